// The summary table's columns: their widths and fonts, where they lie on
// the band, the pieces its lines are made of, and the column titles.
#include "reports/number_fit.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/summary_layout.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_file.h"

#include <algorithm>
#include <cstring>

// Built lazily; lm_summary_reset clears built, so the next use builds it again.
LmSummaryLayout lm_summary_layout;

namespace
{
// Font number for each column in LM_SUM_* order: the title column uses font 4, the others font 5.
const int column_fonts[LM_SUM_COLUMNS] = {5, 4, 5, 5, 5, 5};
// Text ids of each column's title, passed to lm_text.
const int title_texts[LM_SUM_COLUMNS] = {2070, 2016, 2068, 2073, 2069, 2075};

// Column titles cut into their lines, aligned to the bottom line.
std::vector<std::string> title_rows[LM_SUM_COLUMNS];
// Title lines shown per column, 3 or 2, set by build_titles and used to bound the line asked for
// in lm_summary_title_line.
int title_row_count = 0;

// Only the title column is measured as Hebrew text; the others as numeric.
int kind_of(int c)
{
    return c == LM_SUM_TITLE ? LM_TEXT_HEBREW : LM_TEXT_NUMERIC;
}

void build_titles()
{
    // The third title line is printed in the English edition only.
    title_row_count = LmLanguage == 1 ? 3 : 2;
    for (int c = 0; c < LM_SUM_COLUMNS; ++c) {
        std::vector<std::string> lines =
            lm_summary_wrap(lm_text(title_texts[c]), lm_report.rtl, lm_summary_layout.px[c], 3);
        if (static_cast<int>(lines.size()) > title_row_count)
            lines.resize(static_cast<std::size_t>(title_row_count));
        // Each title is wrapped to its column's pixel width in font 3 and cut to title_row_count
        // lines. Empty rows are then put in front so its last line sits on the bottom row: a
        // one-line title with 3 rows becomes two empty rows and the text.
        std::vector<std::string> rows(static_cast<std::size_t>(title_row_count - lines.size()));
        rows.insert(rows.end(), lines.begin(), lines.end());
        title_rows[c] = rows;
    }
}
} // namespace

void lm_summary_column_chars(int rtl, int chars[LM_SUM_COLUMNS])
{
    // Base widths in characters; the discount column is two wider in right-to-left layout.
    const int base[LM_SUM_COLUMNS] = {14, 26, 12, rtl ? 10 : 8, 12, 13};
    std::copy(base, base + LM_SUM_COLUMNS, chars);
    if (!lm_tender)
        return;
    // The code column's need is a fixed part (7 right-to-left, 11 otherwise) plus the widths of
    // levels 0 to 3 that are in the long code, skipping widths outside 1..LM_LEVEL_WIDTH_MAX. For
    // example, right-to-left with long-code widths 2, 3 and 2 gives 14 and keeps the base widths,
    // while 15 sets the code column to 15 and the title column to 25.
    int need = rtl ? 7 : 11;
    for (int level = 0; level <= 3; ++level) {
        const int w = lm_tender->level.widths[level];
        if (w > 0 && w <= LM_LEVEL_WIDTH_MAX &&
            (lm_tender->level.flags[level] & LM_LEVEL_IN_LONG_CODE))
            need += w;
    }
    if (need > 14) {
        chars[LM_SUM_CODE] = need;
        // A title column narrower than this could not hold a word.
        chars[LM_SUM_TITLE] = std::max(40 - need, 6);
    }
}

void lm_summary_layout_build()
{
    LmSummaryLayout& l = lm_summary_layout;
    lm_summary_column_chars(lm_report.rtl, l.chars);
    // Starts at 1 for the closing rule; each column adds its text width plus 7 for its rule and
    // spacing.
    l.table_px = 1;
    for (int c = 0; c < LM_SUM_COLUMNS; ++c) {
        l.font[c] = column_fonts[c];
        l.px[c] = report_column_width(kind_of(c), l.chars[c], l.font[c]);
        l.table_px += l.px[c] + 7;
    }
    l.built = 1;
    // Titles come last because they wrap to the pixel widths just computed.
    build_titles();
}

int lm_summary_rule_x(int x0, int c)
{
    int off = 0;
    // The offset is the sum of (px + 7) over the columns before c. Right-to-left it is subtracted,
    // so x0 is then the table's right edge.
    for (int i = 0; i < c && i < LM_SUM_COLUMNS; ++i)
        off += lm_summary_layout.px[i] + 7;
    return lm_report.rtl ? x0 - off : x0 + off;
}

int lm_summary_text_x(int x0, int c)
{
    const int rule = lm_summary_rule_x(x0, c);
    // Text starts 4 pixels past the rule. Right-to-left, the column ends 4 pixels left of its
    // rule, so its left x is rule - 4 - px.
    return lm_report.rtl ? rule - 4 - lm_summary_layout.px[c] : rule + 4;
}

void lm_summary_text(int x0, int c, int* label, const std::string& text, int font, int align)
{
    // Empty text takes no label, and once labels run out the piece is dropped without notice.
    if (text.empty() || *label >= lm_label_count)
        return;
    const LmReportFont& f = lm_report_font(font);
    place_text_label(lm_summary_text_x(x0, c), lm_summary_layout.px[c], *label, text.c_str(),
                     f.line_height, nullptr);
    lm_labels[*label].font = font;
    // Right-to-left layout right-aligns every label but the centred titles.
    lm_labels[*label].align = lm_report.rtl && align != LM_ALIGN_CENTRE ? LM_ALIGN_RIGHT : align;
    ++*label;
}

void lm_summary_rules(int x0, int* label, int height, unsigned skip)
{
    // c runs up to LM_SUM_COLUMNS so that the closing rule is drawn; skip cannot suppress that
    // one.
    for (int c = 0; c <= LM_SUM_COLUMNS && *label < lm_label_count; ++c) {
        if (c < LM_SUM_COLUMNS && (skip & (1u << c)))
            continue;
        place_vertical_rule(lm_summary_rule_x(x0, c), (*label)++, height);
    }
}

void lm_summary_ruled_line(int x0, int* label)
{
    for (int c = 0; c < LM_SUM_COLUMNS && *label < lm_label_count; ++c) {
        const int w = lm_summary_layout.px[c] + 7;
        // Each rule spans a column plus its spacing. Right-to-left it starts w to the left of the
        // column's rule, and every rule is shifted 3 pixels.
        const int left = lm_report.rtl ? lm_summary_rule_x(x0, c) - w : lm_summary_rule_x(x0, c);
        place_horizontal_rule(left + 3, w, (*label)++);
    }
    // A ruled line always takes 3 pixels, whatever the fonts.
    lm_report.band_height = 3;
}

int lm_summary_line_height()
{
    return std::max(lm_report_font(5).line_height, lm_report_font(4).line_height);
}

int lm_summary_total_height()
{
    return std::max(lm_report_font(5).line_height, lm_report_font(6).line_height);
}

std::string lm_summary_join(const std::string& first, const std::string& second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    // Right-to-left texts are stored in visual order, so the second text comes first: "a" and "b"
    // give "b a".
    return lm_report.rtl ? second + " " + first : first + " " + second;
}

std::string lm_summary_number(double value, int chars, int separators)
{
    char out[64];
    // Fitted into chars characters with 2 decimals in font 5.
    fit_number_to_column(value, out, chars, 2, 0, separators, 5);
    return out;
}

std::vector<std::string> lm_summary_wrap(const std::string& text, int visual, int width, int font)
{
    std::string t = text;
    // Cut in reading order; the Hebrew kind turns each cut line back.
    if (visual)
        std::reverse(t.begin(), t.end());
    const int kind = visual ? LM_TEXT_HEBREW : LM_TEXT_LATIN;
    std::vector<std::string> lines;
    const char* p = t.c_str();
    // Leading blanks are skipped so the first line does not start with them.
    while (p && *p == ' ')
        ++p;
    char out[512];
    // Output is capped at 64 lines.
    while (p && *p && lines.size() < 64) {
        cut_wrapped_line(kind, &p, width, out, sizeof out, font, nullptr, nullptr);
        lines.emplace_back(out);
    }
    if (lines.empty())
        lines.emplace_back();
    return lines;
}

// ---- the producers' interface ------------------------------------------------

int lm_summary_table_width()
{
    if (!lm_summary_layout.built)
        lm_summary_layout_build();
    return lm_summary_layout.table_px;
}

void lm_summary_prepare_columns()
{
    // Always rebuilds, so the current tender, edition and fonts are picked up.
    lm_summary_layout_build();
}

void lm_summary_title_line(int line, int x0)
{
    if (!lm_summary_layout.built)
        lm_summary_layout_build();
    const int h = lm_report_font(3).line_height;
    int label = 0;
    // Rules are drawn even for a line beyond the title rows, which gives a ruled empty band.
    lm_summary_rules(x0, &label, h);
    if (line >= 0 && line < title_row_count)
        for (int c = 0; c < LM_SUM_COLUMNS; ++c)
            lm_summary_text(x0, c, &label, title_rows[c][static_cast<std::size_t>(line)], 3,
                            LM_ALIGN_CENTRE);
    lm_report.band_height = h;
}
