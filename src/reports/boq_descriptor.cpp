// The report descriptor of the bill of quantities: six columns with their
// widths, fonts, cell buffers and pixel widths, and the table's widths.
#include "platform/utilities.h"
#include "reports/boq_internal.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "tender/tender_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Null until lm_boq_build_descriptor runs and again after lm_boq_free_descriptor; the helpers
// below fall back to 0 widths while it is null.
LmBoqDescriptor* lm_boq = nullptr;

namespace
{
// Width in characters of each column, by column index; the number and description columns are
// adjusted when the descriptor is built.
const int column_chars[LM_BOQ_COLUMNS] = {11, 35, 7, 9, 10, 12};
const int column_fonts[LM_BOQ_COLUMNS] = {5, 4, 4, 5, 5, 5};
// Floor for the description column when the number column widens: with 35 characters, the number
// column can gain at most 25.
const int min_description_chars = 10;

// Width of the longest item number the tender's format can write.
int longest_item_number()
{
    // Formats a code with 1 at every level and measures it, as the width the number column must
    // hold.
    short ones[LM_LEVELS] = {1, 1, 1, 1, 1, 1};
    char code[LM_LEVEL_CODE_MAX];
    lm_level_code(ones, code, sizeof code, 1, 4);
    return static_cast<int>(std::strlen(code));
}
} // namespace

int lm_boq_build_descriptor()
{
    lm_boq_free_descriptor();
    lm_boq = new LmBoqDescriptor();
    LmBoqDescriptor& d = *lm_boq;
    // Example: a 14-character item number gives widen 3, so the number column gets 14 characters
    // and the description 32.
    int widen = std::max(0, longest_item_number() - column_chars[LM_COL_NUMBER]);
    widen = std::min(widen, column_chars[LM_COL_DESCRIPTION] - min_description_chars);
    // Measured in font 4, the description's font; the description column gets room for two of
    // these.
    d.bullet_width = report_text_width("\xF9", 1, 4, 1);
    // Both totals start at 1 and each column adds a separator: 1 character, 7 pixels. With no
    // widening, char_width is 1 + 84 + 6 = 91.
    d.char_width = 1;
    d.pixel_width = 1;
    for (int i = 0; i < LM_BOQ_COLUMNS; ++i) {
        LmBoqCell& c = d.cells[i];
        c.chars = column_chars[i];
        if (i == LM_COL_NUMBER)
            c.chars += widen;
        if (i == LM_COL_DESCRIPTION)
            c.chars -= widen;
        c.font = column_fonts[i];
        c.kind = i == LM_COL_DESCRIPTION ? LM_TEXT_HEBREW : LM_TEXT_NUMERIC;
        c.pixel_width = report_column_width(c.kind, c.chars, c.font);
        if (i == LM_COL_DESCRIPTION)
            c.pixel_width += 2 * lm_boq_bullet_width();
        d.char_width += c.chars + 1;
        d.pixel_width += c.pixel_width + 7;
    }
    d.sub_amount.chars = LM_BOQ_SUB_AMOUNT_CHARS;
    d.sub_amount.kind = LM_TEXT_NUMERIC;
    d.sub_amount.font = 5;
    d.sub_text.chars = LM_BOQ_SUB_TEXT_CHARS;
    d.sub_text.kind = LM_TEXT_HEBREW;
    d.sub_text.font = 6;
    TodayDate(d.today);
    lm_boq_read_bid();
    // The table's pixel width is published for the report layout.
    lm_report.table_width = d.pixel_width;
    return 0;
}

void lm_boq_free_descriptor()
{
    delete lm_boq;
    lm_boq = nullptr;
}

int lm_boq_bullet_width()
{
    return lm_boq ? lm_boq->bullet_width : 0;
}

int lm_report_table_width()
{
    // Outside the bill-of-quantities phase the summary table's width applies.
    if (lm_report.phase != LM_PHASE_BOQ)
        return lm_summary_table_width();
    return lm_boq ? lm_boq->pixel_width : 0;
}

int lm_boq_deepest()
{
    return lm_tender->has_level_t ? 3 : 2;
}

int lm_boq_table_left(int x0)
{
    int w = lm_boq ? lm_boq->pixel_width : 0;
    // Right to left the table extends leftward from x0, otherwise rightward.
    return lm_report.rtl ? x0 - w : x0;
}

int lm_boq_rule_x(int rule, int x0)
{
    int off = 0;
    // A rule's offset is the sum of the preceding columns' widths plus 7 each; rule LM_BOQ_COLUMNS
    // is the table's far edge.
    for (int i = 0; i < rule && i < LM_BOQ_COLUMNS && lm_boq; ++i)
        off += lm_boq->cells[i].pixel_width + 7;
    int left = lm_boq_table_left(x0);
    int w = lm_boq ? lm_boq->pixel_width : 0;
    // Right to left, the first column stands at the right edge.
    return lm_report.rtl ? left + w - 1 - off : left + off;
}

int lm_boq_column_left(int column, int x0)
{
    // Right to left a column's left edge is the rule after it, because rules are counted from the
    // right.
    return lm_boq_rule_x(lm_report.rtl ? column + 1 : column, x0);
}

void lm_boq_label(int label, int x, int width, const std::string& text, int font, int align,
                  const std::string& attrs)
{
    // Labels outside the label table are ignored.
    if (label < 0 || label >= lm_label_count)
        return;
    const unsigned char* a =
        attrs.empty() ? nullptr : reinterpret_cast<const unsigned char*>(attrs.data());
    std::string padded;
    // Attributes shorter than the text are padded with zero bytes so every character of the text
    // has one.
    if (a && attrs.size() < text.size()) {
        padded = attrs;
        padded.resize(text.size(), '\0');
        a = reinterpret_cast<const unsigned char*>(padded.data());
    }
    place_text_label(x, width, label, text.c_str(), lm_report_font(font).line_height, a);
    lm_labels[label].font = font;
    // Right to left, every alignment except centred becomes right.
    lm_labels[label].align =
        lm_report.rtl && align != LM_ALIGN_CENTRE ? static_cast<int>(LM_ALIGN_RIGHT) : align;
}

std::string lm_boq_reversed(const std::string& s)
{
    return std::string(s.rbegin(), s.rend());
}

std::string lm_boq_trimmed(const std::string& s)
{
    // Only spaces are trimmed; an empty or all-space string gives an empty result.
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

int lm_boq_put(int advance, int label, const std::string& text, int* x, int font, int align)
{
    std::string t = lm_boq_trimmed(text);
    int w = report_text_width(t.c_str(), static_cast<int>(t.size()), font, 1) + 2;
    const bool rtl = lm_report.rtl != 0;
    int left;
    // With advance, x moves past the label in reading direction; without it, x marks the label's
    // trailing edge. The returned width is the text width plus 2.
    if (advance) {
        if (rtl) {
            *x -= w;
            left = *x;
        } else {
            left = *x;
            *x += w;
        }
    } else {
        left = rtl ? *x : *x - w;
    }
    lm_boq_label(label, left, w, t, font, align);
    lm_boq_band(font);
    return w;
}

void lm_boq_skip(int* x, int pixels)
{
    *x += lm_report.rtl ? -pixels : pixels;
}

void lm_boq_band(int font)
{
    // The band height only grows, to the tallest font placed in it.
    lm_report.band_height = std::max(lm_report.band_height, lm_report_font(font).line_height);
}

std::string lm_boq_join(std::initializer_list<std::string> pieces, const char* gap)
{
    std::vector<std::string> v;
    for (const std::string& p : pieces) {
        std::string t = lm_boq_trimmed(p);
        if (!t.empty())
            v.push_back(t);
    }
    if (lm_report.rtl)
        std::reverse(v.begin(), v.end());
    std::string out;
    for (const std::string& p : v)
        out += (out.empty() ? "" : gap) + p;
    return out;
}
