// Matching one column value against the search value: numbers by value,
// texts by the parts between "*" in order, text blocks with their control
// bytes read as blanks and the places of the matched parts kept.
#include "records/search.h"

#include "shell/state.h"

#include <cmath>
#include <cstring>

LmSearchCell lm_search_cells[LM_SEARCH_COLUMNS];
LmMatchPosition lm_match_positions[LM_MATCH_POSITIONS];
int lm_match_count = 0;

namespace
{

inline unsigned char blank_read(unsigned char c)
{
    return c < 32 || c == 127 ? ' ' : c;
}

// The bytes of a cell that may be read: up to its NUL, its length and, for
// a text block, its end mark (which reads as one blank).
int cell_length(const LmSearchCell* cell, bool block)
{
    if (!cell->text)
        return 0;
    const int limit = cell->length >= 0 ? cell->length : 0x7fffffff;
    int n = 0;
    while (n < limit && cell->text[n]) {
        if (block && static_cast<unsigned char>(cell->text[n]) == 127)
            return n + 1;
        ++n;
    }
    return n;
}

// First place at or after `from` where part[0..plen) occurs in text[0..len).
int find(const unsigned char* text, int len, int from, const unsigned char* part, int plen,
         bool block)
{
    if (plen == 0)
        return from;
    const unsigned char first = block ? blank_read(part[0]) : part[0];
    for (int i = from; i + plen <= len; ++i) {
        if ((block ? blank_read(text[i]) : text[i]) != first)
            continue;
        int k = 1;
        if (block) {
            while (k < plen && blank_read(text[i + k]) == blank_read(part[k]))
                ++k;
        } else {
            while (k < plen && text[i + k] == part[k])
                ++k;
        }
        if (k == plen)
            return i;
    }
    return -1;
}

struct Found {
    int at, length;
};

// The value's parts in order in text; the places of up to `max` parts go to
// found. Returns the number of parts (0 when one was missing, 1 at least
// for a value of only "*").
int match_parts(const unsigned char* text, int len, const char* value, bool block, Found* found,
                int max, int* count)
{
    const auto* v = reinterpret_cast<const unsigned char*>(value);
    const int vlen = static_cast<int>(std::strlen(value));
    int pos = 0, i = 0, n = 0;
    while (i <= vlen) {
        int j = i;
        while (j < vlen && v[j] != '*')
            ++j;
        const int plen = j - i;
        if (plen > 0) {
            const int at = find(text, len, pos, v + i, plen, block);
            if (at < 0)
                return 0;
            if (n < max)
                found[n] = {at, plen};
            ++n;
            pos = at + plen;
        }
        i = j + 1;
    }
    *count = n < max ? n : max;
    return 1;
}

bool line_end(unsigned char c)
{
    return c >= 16 && c <= 31;
}

// Splits the found parts of a block at its line ends into (line, column,
// length) places; lineOf / columnOf map a byte of the searched text.
template <class Place>
void record_places(const unsigned char* text, const Found* found, int count, Place place)
{
    lm_match_count = 0;
    for (int p = 0; p < count && lm_match_count < LM_MATCH_POSITIONS; ++p) {
        int start = found[p].at;
        const int end = found[p].at + found[p].length;
        while (start < end && lm_match_count < LM_MATCH_POSITIONS) {
            int stop = start;
            while (stop < end && !line_end(text[stop]))
                ++stop;
            if (stop > start) {
                int line = 0, column = 0;
                place(start, &line, &column);
                lm_match_positions[lm_match_count++] = {line, column, stop - start};
            }
            start = stop + 1;
        }
    }
}

} // namespace

int lm_search_kind(int flags)
{
    if (flags & LM_COL_INTEGER)
        return LM_COL_INTEGER;
    if (flags & LM_COL_REAL)
        return LM_COL_REAL;
    if (flags & LM_COL_BLOCK_RTL)
        return LmBiDiMode == 1 ? LM_COL_BLOCK_RTL : LM_COL_BLOCK_LTR;
    if (flags & LM_COL_BLOCK_LTR)
        return LM_COL_BLOCK_LTR;
    if (flags & LM_COL_TEXT_KINDS)
        return flags & LM_COL_TEXT_KINDS;
    return 0;
}

int lm_match(const LmSearchCell* cell, int kind, const char* value)
{
    if (!cell || !value)
        return 0;
    if (kind == LM_COL_INTEGER) {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        return cell->integer == v;
    }
    if (kind == LM_COL_REAL) {
        double v;
        std::memcpy(&v, value, sizeof v);
        return std::fabs(cell->real - v) < 0.00001;
    }
    const bool block = kind == LM_COL_BLOCK_LTR || kind == LM_COL_BLOCK_RTL;
    const int len = cell_length(cell, block);
    const auto* text = reinterpret_cast<const unsigned char*>(cell->text);
    Found found[LM_MATCH_POSITIONS];
    int count = 0;
    if (!match_parts(text, len, value, block, found, LM_MATCH_POSITIONS, &count))
        return 0;
    if (block)
        record_places(text, found, count, [&](int at, int* line, int* column) {
            for (int i = 0; i < at; ++i) {
                if (line_end(text[i])) {
                    ++*line;
                    *column = 0;
                } else {
                    ++*column;
                }
            }
        });
    return 1;
}
