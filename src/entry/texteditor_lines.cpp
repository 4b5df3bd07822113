// The encoded buffer: opening and closing room with the style bytes moving
// along, and finding lines.
#include "entry/texteditor_impl.h"

#include <algorithm>
#include <cstring>

namespace
{

// A position that lies after a change moves with the text behind it.
void shift(int* p, int at, int by)
{
    // Only positions at or after `at` move. They never drop below `at`, so a removal cannot push
    // them into the removed range. An offset equal to `at` moves on an insert, so typing at offset
    // 5 leaves the cursor at 6, after the new byte.
    if (*p >= at)
        *p = std::max(at, *p + by);
}

void shift_all(TextEditor* ed, int at, int by)
{
    shift(&ed->offset, at, by);
    // A negative runStart is left as it is.
    if (ed->runStart >= 0)
        shift(&ed->runStart, at, by);
    if (ed->selection) {
        int s = static_cast<int>(ed->selection - ed->start);
        shift(&s, at, by);
        ed->selection = ed->start + s;
    }
}

void set_end(TextEditor* ed, int length)
{
    ed->length = length;
    ed->endMark = ed->start + length;
    ed->start[length] = static_cast<char>(TB_END);
    ed->style[length] = 0;
    // The text is handed on as a C string: the byte after the end mark is NUL.
    ed->start[length + 1] = 0;
}

} // namespace

bool tb_insert(TextEditor* ed, int at, int c, int s, bool spare)
{
    // spare lets length reach capacity + 14. set_end then writes at length and length + 1, which
    // is at most capacity + 15, still inside the capacity + 16 bytes that newtexteditor allocates.
    const int room = ed->capacity + (spare ? 14 : 0);
    if (ed->length + 1 > room)
        return false;
    // The count includes the end mark. set_end rewrites it anyway, together with the NUL after it.
    const auto n = static_cast<std::size_t>(ed->length - at + 1);
    std::memmove(ed->start + at + 1, ed->start + at, n);
    std::memmove(ed->style + at + 1, ed->style + at, n);
    ed->start[at] = static_cast<char>(c);
    // Only the low three bits of a style are kept, as in lm_textblock_set.
    ed->style[at] = static_cast<char>(s & 7);
    set_end(ed, ed->length + 1);
    shift_all(ed, at, 1);
    // The cursor pointer is refreshed because tb_valid checks it against offset. Line and column
    // are not recomputed here; tb_follow does that.
    ed->cursor = ed->start + ed->offset;
    return true;
}

void tb_remove(TextEditor* ed, int at, int n)
{
    // The end mark itself is never removed. Nothing happens when `at` is at or past the length, or
    // when n is 0 or less.
    n = std::min(n, ed->length - at);
    if (n <= 0)
        return;
    const auto rest = static_cast<std::size_t>(ed->length - at - n + 1);
    std::memmove(ed->start + at, ed->start + at + n, rest);
    std::memmove(ed->style + at, ed->style + at + n, rest);
    set_end(ed, ed->length - n);
    // Positions inside the removed bytes land on their start.
    if (ed->offset > at)
        ed->offset = std::max(at, ed->offset - n);
    if (ed->runStart > at)
        ed->runStart = std::max(at, ed->runStart - n);
    if (ed->selection) {
        int s = static_cast<int>(ed->selection - ed->start);
        if (s > at)
            s = std::max(at, s - n);
        ed->selection = ed->start + s;
    }
    ed->cursor = ed->start + ed->offset;
}

int tb_linestart(const TextEditor* ed, int i)
{
    // Walks back to the byte after the previous line end, or to 0 on the first line.
    i = std::clamp(i, 0, ed->length);
    while (i > 0 && !tb_islineend(tb_at(ed, i - 1)))
        --i;
    return i;
}

int tb_lineend(const TextEditor* ed, int i)
{
    i = std::clamp(i, 0, ed->length);
    // The result is the index of the line-end code, or the length (the end mark's index) on the
    // last line.
    while (i < ed->length && !tb_islineend(tb_at(ed, i)))
        ++i;
    return i;
}

int tb_lineof(const TextEditor* ed, int i)
{
    int n = 0;
    // Counts the line ends before i, so the byte right after a line end is on the next line.
    for (int k = 0; k < i && k < ed->length; ++k)
        if (tb_islineend(tb_at(ed, k)))
            ++n;
    return n;
}

int tb_linecount(const TextEditor* ed)
{
    // An empty text still has one line.
    return tb_lineof(ed, ed->length) + 1;
}

int tb_lineoffset(const TextEditor* ed, int n)
{
    int i = 0;
    // Asking for a line past the last one gives the start of the last line. Each call scans from
    // the beginning.
    for (int line = 0; line < n; ++line) {
        const int e = tb_lineend(ed, i);
        if (e >= ed->length)
            break;
        i = e + 1;
    }
    return i;
}

void tb_setcursor(TextEditor* ed, int offset)
{
    // The offset is clamped to [0, length]. Line and column are found by scanning from the start
    // of the text, so each call is linear in its length.
    ed->offset = std::clamp(offset, 0, ed->length);
    ed->cursor = ed->start + ed->offset;
    ed->line = tb_lineof(ed, ed->offset);
    ed->column = ed->offset - tb_linestart(ed, ed->offset);
}

int tb_maxlength(const TextEditor* ed)
{
    int m = lm_editor_globals.maxLength;
    // With no maximum set, for example 3 rows of 60 characters gives 180, always cut to the
    // capacity.
    if (m <= 0)
        m = ed->rows * ed->widthChars;
    return std::clamp(m, 1, ed->capacity);
}
