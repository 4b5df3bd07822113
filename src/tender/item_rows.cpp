// Item rows of the bill-of-quantities lists.
#include "tender/item_rows.h"

#include "platform/rounding.h"
#include "platform/utilities.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_codes.h"
#include "tender/tender_file.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// Cells whose value is at most this far from zero, in absolute value, are shown blank.
constexpr double BLANK_AT = 0.0001;

// Formatting codes 1 to 7 are taken out of the text and kept as marks. They do not count as
// characters, so they never advance the source order.
bool is_mark(unsigned char c)
{
    return c >= 1 && c <= 7;
}

// Bytes 0x10 to 0x1F start a new description line.
bool is_break(unsigned char c)
{
    return c >= 0x10 && c <= 0x1F;
}

// One character of the description, and where it came from in the text
// without formatting codes (its order there).
struct Glyph {
    char ch;
    // Order of the character in the text with codes and breaks removed. Marks record this same
    // counter, so a mark can be placed again after re-wrapping.
    int src;
};
using Line = std::vector<Glyph>;

// Greedy word wrap of one stream into lines of at most `columns`: a line
// breaks at its last blank, a word longer than a line is cut; the blanks at
// a break are dropped.
std::vector<Line> wrap(const Line& stream, int columns)
{
    std::vector<Line> out;
    std::size_t p = 0, n = stream.size();
    while (p < n) {
        // The rest fits, so it becomes the last line whole.
        if (n - p <= static_cast<std::size_t>(columns)) {
            out.emplace_back(stream.begin() + static_cast<long>(p), stream.end());
            break;
        }
        std::size_t end = p + static_cast<std::size_t>(columns); // first char not fitting
        std::size_t cut = end;
        // The search starts at index end, the first character that does not fit. A blank there
        // still lets the line hold all `columns` characters. Example with columns 5 and "ab
        // cdefg": indexes 5 to 3 are letters and index 2 is a blank, so the line is "ab" and the
        // next one starts at "c".
        for (std::size_t i = end; i > p; --i)
            if (stream[i].ch == ' ') {
                cut = i;
                break;
            }
        // Blanks just before the cut are left out of the line.
        std::size_t last = cut;
        while (last > p && stream[last - 1].ch == ' ')
            --last;
        out.emplace_back(stream.begin() + static_cast<long>(p),
                         stream.begin() + static_cast<long>(last));
        // cut is always past p, so the loop moves forward. Skipping the blanks at the cut keeps
        // the next line from starting with one.
        p = cut;
        while (p < n && stream[p].ch == ' ')
            ++p;
    }
    // An empty stream still gives one empty line, because callers expect at least one.
    if (out.empty())
        out.emplace_back();
    return out;
}

// The issuer's lines joined into one stream: each break becomes a blank
// unless a blank already stands beside it.
Line join(const std::vector<Line>& lines)
{
    Line out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line adds no blank. The inserted blank takes the order of the next line's first
        // character, so a mark there can land on the blank.
        if (i > 0 && !out.empty() && out.back().ch != ' ' &&
            !(lines[i].empty() || lines[i].front().ch == ' '))
            out.push_back({' ', lines[i].empty() ? out.back().src : lines[i].front().src});
        out.insert(out.end(), lines[i].begin(), lines[i].end());
    }
    return out;
}

// Splits, re-wraps and stores the description rec[48..len).
void read_description(const unsigned char* rec, int len, bool rewrap, LmItemRow* out)
{
    // The description starts on one line even when the record has no text.
    std::vector<Line> lines(1);
    struct Pending {
        int src;
        unsigned char code;
    };
    std::vector<Pending> marks;
    int src = 0;
    for (int i = LM_ITEM_DESCRIPTION; i < len; ++i) {
        unsigned char c = rec[i];
        // A NUL ends it too: nothing after it could be shown.
        if (c == 127 || c == 0)
            break;
        if (is_mark(c)) {
            // Codes past the limit are dropped, but the text after them is kept.
            if (marks.size() < LM_ITEM_MARKS_MAX)
                marks.push_back({src, c});
        } else if (is_break(c)) {
            // Past the line limit a break becomes a blank, so the words on either side do not run
            // together.
            if (lines.size() < LM_ITEM_LINES_MAX)
                lines.emplace_back();
            else
                lines.back().push_back({' ', src++});
        } else {
            lines.back().push_back({static_cast<char>(c), src++});
        }
    }
    // Visual right-to-left lines turn into reading order for wrapping and
    // back afterwards; words stay whole, so the breaks fall between words.
    auto reverse_all = [&](std::vector<Line>& ls) {
        for (Line& l : ls)
            std::reverse(l.begin(), l.end());
    };
    if (rewrap) {
        if (out->rtl)
            reverse_all(lines);
        // The stored line breaks are discarded, and only the 31-column wrap decides the lines.
        lines = wrap(join(lines), LM_ITEM_WRAP_COLUMNS);
        if (lines.size() > LM_ITEM_LINES_MAX)
            lines.resize(LM_ITEM_LINES_MAX);
        if (out->rtl)
            reverse_all(lines);
        out->rewrapped = 1;
    }
    int pos = 0;
    out->line_count = static_cast<int>(lines.size());
    // Lines are packed one after another into text. The byte count was capped at
    // LM_ITEM_RECORD_MAX minus the description offset, which keeps pos within the buffer.
    for (std::size_t li = 0; li < lines.size(); ++li) {
        out->line_start[li] = static_cast<short>(pos);
        out->line_len[li] = static_cast<short>(lines[li].size());
        for (const Glyph& g : lines[li])
            out->text[pos++] = g.ch;
    }
    out->text[pos] = '\0';
    // A code stays before the first character that followed it.
    for (const Pending& m : marks) {
        // The smallest order at or after the mark is searched over every character, not just the
        // first one found. Reversed right-to-left lines do not hold their characters in order.
        int best = -1;
        // If no character follows the code, it goes at the end of the last line.
        LmItemMark at{static_cast<short>(out->line_count - 1), out->line_len[out->line_count - 1],
                      m.code};
        for (std::size_t li = 0; li < lines.size(); ++li)
            for (std::size_t c = 0; c < lines[li].size(); ++c) {
                int s = lines[li][c].src;
                if (s >= m.src && (best < 0 || s < best)) {
                    best = s;
                    at.line = static_cast<short>(li);
                    at.column = static_cast<short>(c);
                }
            }
        out->marks[out->mark_count++] = at;
    }
}

const char* picture_of(int which)
{
    // Built on the first call with no tender picture, and kept for every later call.
    static char fallback[3][16];
    static bool ready = false;
    if (lm_tender) {
        const char* p[3] = {lm_tender->picture_quantity, lm_tender->picture_price,
                            lm_tender->picture_amount};
        if (*p[which])
            return p[which];
    }
    if (!ready) {
        const char* base[3] = {lm_picture_quantity, lm_picture_price, lm_picture_amount};
        for (int i = 0; i < 3; ++i) {
            lm_copy_text(fallback[i], sizeof fallback[i], base[i]);
            lm_adjust_picture(fallback[i], 2);
        }
        ready = true;
    }
    return fallback[which];
}

// Reading order of a stored text of the running edition.
QString reading(const char* stored, int length = -1)
{
    return lm_dos_to_display(stored, length, LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR);
}

} // namespace

int lm_item_row_read(const unsigned char* rec, int len, double cell_width, LmItemRow* out)
{
    // A failed read still leaves a cleared row with one empty line.
    std::memset(out, 0, sizeof *out);
    out->line_count = 1;
    if (!rec || len < LM_TENDER_FIXED_LEN || rec[0] != LM_KIND_ITEM)
        return LM_TENDER_READ_FAILED;
    // The length is capped so the description always fits in text.
    if (len > LM_ITEM_RECORD_MAX)
        len = LM_ITEM_RECORD_MAX;
    LmTenderKey key;
    lm_key_get(rec, &key);
    std::memcpy(out->n, key.n, sizeof out->n);
    if (lm_tender) {
        lm_level_code(out->n, out->code, sizeof out->code, 1, LM_LEVELS - 1);
        lm_level_code(out->n, out->short_code, sizeof out->short_code, 0, LM_LEVELS - 1);
    }
    out->flags = rec[LM_ITEM_FLAGS];
    out->unit = rec[LM_ITEM_UNIT];
    lm_copy_text(out->unit_name, sizeof out->unit_name, lm_unit_name(out->unit));
    out->rtl = rec[LM_ITEM_RTL] == 1;
    out->quantity = lm_quantity_value(lm_get_double(rec, LM_ITEM_QUANTITY));
    out->price = lm_price_value(lm_get_double(rec, LM_ITEM_PRICE));
    out->amount = lm_item_amount(out->price, out->quantity);
    const bool no_price = (out->flags & LM_ITEM_NO_PRICE) != 0;
    const bool note = out->unit == LM_UNIT_NOTE;
    out->priceable = !(no_price || note);
    out->red = no_price || note;
    // Without an open tender, cell_width is compared with itself, so nothing is re-wrapped.
    // Example: a text_metric of 8.0 against a cell_width of 7.5 re-wraps.
    const double metric = lm_tender ? lm_tender->text_metric : cell_width;
    read_description(rec, len, std::fabs(metric - cell_width) > 0.001, out);
    return 0;
}

int lm_item_row_line(const LmItemRow* row, int line, char* out, int size)
{
    // out is emptied first, so it is empty on the -1 return too.
    if (size > 0)
        *out = '\0';
    if (!row || line < 0 || line >= row->line_count)
        return -1;
    int n = row->line_len[line];
    if (size > 0) {
        // The copy is cut to fit, but the full length is returned. Example: a 40-character line
        // with size 16 copies 15 characters and returns 40.
        int copied = n < size - 1 ? n : size - 1;
        std::memcpy(out, row->text + row->line_start[line], static_cast<std::size_t>(copied));
        out[copied] = '\0';
    }
    return n;
}

void lm_item_picture_text(double value, const char* picture, char* out)
{
    int width = static_cast<int>(std::strlen(picture));
    // The width is capped so the text and its NUL fit in a cell.
    if (width >= LM_ITEM_CELL_MAX)
        width = LM_ITEM_CELL_MAX - 1;
    if (std::fabs(value) <= BLANK_AT || std::isnan(value)) {
        std::memset(out, ' ', static_cast<std::size_t>(width));
        out[width] = '\0';
        return;
    }
    const char* point = std::strpbrk(picture, ".$");
    // Decimals are the characters after the first "." or "$". Example: "-#,###.##" gives width 9,
    // 2 decimals and separators.
    int decimals = point ? static_cast<int>(std::strlen(point + 1)) : 0;
    cvdbtost_n(value, out, width, decimals, 0, std::strchr(picture, ',') != nullptr);
}

void lm_item_row_cells(const LmItemRow* row, LmItemCells* out)
{
    // A note returns here with every cell an empty string.
    std::memset(out, 0, sizeof *out);
    if (row->unit == LM_UNIT_NOTE)
        return;
    lm_copy_text(out->unit, sizeof out->unit, row->unit_name);
    lm_item_picture_text(row->quantity, picture_of(0), out->quantity);
    lm_item_picture_text(row->price, picture_of(1), out->price);
    // "Included" is checked before "no price". An item that takes no price and is not included
    // keeps an empty amount.
    if (row->flags & LM_ITEM_INCLUDED)
        lm_copy_text(out->amount, sizeof out->amount, lm_text(3541));
    else if (!(row->flags & LM_ITEM_NO_PRICE))
        lm_item_picture_text(row->amount, picture_of(2), out->amount);
}

double lm_item_row_set_price(LmItemRow* row, double price)
{
    if (row->priceable) {
        row->price = lm_price_value(price);
        row->amount = lm_item_amount(row->price, row->quantity);
    }
    return row->amount;
}

void lm_browse_title(const LmItemRow* row, char* out, int size)
{
    // out is left untouched when there is no room.
    if (size <= 0)
        return;
    QString title;
    if (row) {
        // An item list names the item instead: the tender stands in the
        // window's caption, and the panel has no room for both.
        QString description;
        // Description lines are converted in the row's own stored direction. The code uses the
        // edition's direction.
        const int dir = row->rtl ? LM_DIR_RTL : LM_DIR_LTR;
        for (int i = 0; i < row->line_count; ++i) {
            QString line =
                lm_dos_to_display(row->text + row->line_start[i], row->line_len[i], dir).trimmed();
            if (line.isEmpty())
                continue;
            if (!description.isEmpty())
                description += ' ';
            description += line;
        }
        // Only the start is kept. Example: a 55-character description becomes "..." followed by
        // its first 40 characters.
        if (description.size() > LM_ITEM_TITLE_DESCRIPTION)
            description = "..." + description.left(LM_ITEM_TITLE_DESCRIPTION);
        title = reading(row->code).trimmed() + "  " + description;
    } else if (lm_state) {
        QString name = reading(lm_state->tender_name).trimmed();
        QString code = reading(lm_state->tender_code).trimmed();
        // Capitals of the Latin letters only: the stored form keeps Hebrew
        // letters in code page 862.
        for (QChar& c : code)
            if (c.unicode() < 128)
                c = c.toUpper();
        // With no tender name, the panel still shows text 1710 alone.
        title = name + " : " + code + "  " + reading(lm_text(1710));
    } else {
        title = reading(lm_text(1710));
    }
    // The whole title is put back into the stored form of the edition and cut to size.
    QByteArray stored = lm_display_to_dos(title, LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR);
    lm_copy_text(out, static_cast<std::size_t>(size), stored.constData());
}
