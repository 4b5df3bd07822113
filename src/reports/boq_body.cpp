// The body of the bill of quantities: item blocks between vertical rules,
// the subtotal block at the end of each section, the carried-forward block
// at a page break inside a section, one band per call.
#include "platform/rounding.h"
#include "reports/boq_internal.h"
#include "reports/number_fit.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "shell/texts.h"

#include <algorithm>
#include <vector>

namespace
{
struct Body {
    int started = 0;
    int pending = 0;     // an item is read and waits to be printed
    int block_lines = 0; // lines of the open item block, 0 when none
    int block_line = 0;  // its next line
    int sep = 0;         // the empty ruled line before the block is due

    int sub_active = 0; // a subtotal block is under way
    int sub_pad = 0;    // empty ruled lines first, down to the block's height
    int sub_step = 0;   // 0 top rule, 1 to sub_lines its text, then the bottom rule
    int sub_lines = 1;
    int sub_carry = 0;  // the carried-forward block (text across columns 1 to 4)
    int sub_footer = 0; // the footer follows the block
    int sub_final = 0;  // the block closes the last section
    std::string sub_text;
    const char* sub_cursor = nullptr;
    double sub_amount = 0;

    // Subtotal lines of the current deepest section, for the fit test.
    std::string deep_code, deep_title;
    int deep_lines = 0;

    int done = 0;       // every item and the last block are printed
    int page = -1;      // page counter the band count belongs to
    int page_bands = 0; // body bands laid out on this page
};
Body b;

int line_height(int font_a, int font_b)
{
    return std::max(lm_report_font(font_a).line_height, lm_report_font(font_b).line_height);
}

int item_height()
{
    return line_height(5, 4);
}

int subtotal_height()
{
    return line_height(5, 6);
}

int cut_kind()
{
    return lm_report.rtl ? LM_TEXT_HEBREW : LM_TEXT_LATIN;
}

// Left x and width of the text across columns first to last.
void span(int x0, int first, int last, int* left, int* width)
{
    int a = lm_boq_rule_x(first, x0), c = lm_boq_rule_x(last + 1, x0);
    *left = std::min(a, c) + 3;
    *width = std::max(1, std::abs(c - a) - 6);
}

int subtotal_lines(const std::string& text, int carry)
{
    int left = 0, width = 0;
    span(0, 0, carry ? LM_COL_QUANTITY : LM_COL_PRICE, &left, &width);
    return std::max(1, wrap_line_count(cut_kind(), text.c_str(), width, 6));
}

void rules(int x0, int height, std::initializer_list<int> which)
{
    int label = 0;
    for (int rule : which)
        place_vertical_rule(lm_boq_rule_x(rule, x0), label++, height);
}

void all_rules(int x0, int height)
{
    rules(x0, height, {0, 1, 2, 3, 4, 5, 6});
}

void column_text(int label, int column, int x0, const std::string& text, int font, int align,
                 const std::string& attrs = std::string())
{
    if (text.empty())
        return;
    lm_boq_label(label, lm_boq_column_left(column, x0) + 3, lm_boq->cells[column].pixel_width + 1,
                 text, font, align, attrs);
}

std::string amount_text(double value)
{
    round_double(&value, 2);
    char out[40] = {};
    fit_number_to_column(value, out, lm_boq->cells[LM_COL_AMOUNT].chars, 2, 0, 1, 5);
    return lm_boq_trimmed(out);
}

void band(int height)
{
    lm_report.band_height = height;
    lm_report.cur_y += height;
    ++b.page_bands;
}

void request_footer()
{
    lm_report.footer_active = 1;
    lm_report.footer_step = 0;
}

// Starts the subtotal block of the section closed last, or the
// carried-forward block of the current section.
void start_block(int carry, int pad, int footer, int final)
{
    const LmBoqPass& p = lm_boq_pass;
    b.sub_active = 1;
    b.sub_pad = pad;
    b.sub_step = 0;
    b.sub_carry = carry;
    b.sub_footer = footer;
    b.sub_final = final;
    if (carry) {
        std::string t = lm_boq_trimmed(lm_text(2023));
        b.sub_text = lm_report.rtl ? lm_boq_reversed(t) : t;
        b.sub_amount = p.section_total;
    } else {
        b.sub_text = lm_boq_subtotal_text(p.closed_code, p.closed_title, p.closed_title_rtl);
        b.sub_amount = p.closed_total;
    }
    b.sub_lines = subtotal_lines(b.sub_text, carry);
    b.sub_cursor = b.sub_text.c_str();
}

int block_height()
{
    return 3 + b.sub_lines * subtotal_height() + 3;
}

void ruled_columns(int x0)
{
    for (int i = 0; i < LM_BOQ_COLUMNS; ++i)
        place_horizontal_rule(lm_boq_column_left(i, x0) + 3, lm_boq->cells[i].pixel_width + 6, i);
    band(3);
}

void subtotal_band(int x0)
{
    LmReportRun& r = lm_report;
    const int h0 = lm_report_font(0).line_height;
    if (b.sub_pad && r.cur_y + h0 + block_height() <= r.bottom_limit) {
        all_rules(x0, h0);
        band(h0);
        return;
    }
    b.sub_pad = 0;
    if (b.sub_step == 0) {
        ruled_columns(x0);
        ++b.sub_step;
        return;
    }
    if (b.sub_step > b.sub_lines) {
        ruled_columns(x0);
        b.sub_active = 0;
        if (b.sub_footer)
            request_footer();
        if (b.sub_final)
            b.done = 1;
        return;
    }
    const int h = subtotal_height();
    rules(x0, h, {0, LM_COL_AMOUNT, LM_BOQ_COLUMNS});
    int left = 0, width = 0;
    span(x0, 0, b.sub_carry ? LM_COL_QUANTITY : LM_COL_PRICE, &left, &width);
    std::vector<char> out(b.sub_text.size() + 2, '\0');
    if (b.sub_cursor)
        cut_wrapped_line(cut_kind(), &b.sub_cursor, width, out.data(), static_cast<int>(out.size()),
                         6, nullptr, nullptr);
    lm_boq_label(3, left, width, out.data(), 6, LM_ALIGN_RIGHT);
    if (b.sub_step == 1)
        column_text(4, LM_COL_AMOUNT, x0, amount_text(b.sub_amount), 5, LM_ALIGN_RIGHT);
    ++b.sub_step;
    band(h);
}

void open_block(int lines)
{
    b.block_lines = lines;
    b.block_line = 0;
    b.sep = lm_boq_pass.section_items > 0;
    b.pending = 0;
}

void item_band(int x0)
{
    LmBoqPass& p = lm_boq_pass;
    LmBoqDescriptor& d = *lm_boq;
    const int h = item_height();
    all_rules(x0, h);
    const int line = b.block_line++;
    if (line == 0) {
        if (p.counts) {
            p.item_total += p.amount;
            p.section_total += p.amount;
        }
        ++p.section_items;
        column_text(7, LM_COL_NUMBER, x0, d.cells[LM_COL_NUMBER].text, 5, LM_ALIGN_LEFT);
    }
    const LmBoqCell& desc = d.cells[LM_COL_DESCRIPTION];
    if (line < static_cast<int>(desc.line_texts.size()))
        column_text(8, LM_COL_DESCRIPTION, x0, desc.line_texts[static_cast<std::size_t>(line)], 4,
                    LM_ALIGN_LEFT, desc.line_attrs[static_cast<std::size_t>(line)]);
    if (line == b.block_lines - 1) {
        // Centred left to right; right to left every column's text is right-aligned.
        column_text(9, LM_COL_UNIT, x0, d.cells[LM_COL_UNIT].text, 4,
                    lm_report.rtl ? LM_ALIGN_RIGHT : LM_ALIGN_CENTRE);
        column_text(10, LM_COL_QUANTITY, x0, d.cells[LM_COL_QUANTITY].text, 5, LM_ALIGN_RIGHT);
        column_text(11, LM_COL_PRICE, x0, d.cells[LM_COL_PRICE].text, 5, LM_ALIGN_RIGHT);
        const LmBoqCell& amount = d.cells[LM_COL_AMOUNT];
        if (amount.from_start && !amount.text.empty()) {
            // Longer than the column: written from the column's start onward.
            int w =
                report_text_width(amount.text.c_str(), static_cast<int>(amount.text.size()), 5, 1) +
                2;
            int left = lm_boq_column_left(LM_COL_AMOUNT, x0) + 3;
            if (lm_report.rtl)
                left = left + amount.pixel_width + 1 - w;
            lm_boq_label(12, left, w, amount.text, 5, LM_ALIGN_LEFT);
        } else {
            column_text(12, LM_COL_AMOUNT, x0, amount.text, 5, LM_ALIGN_RIGHT);
        }
        b.block_lines = 0;
    }
    band(h);
}

// The fit test of the pending item: its block, the separating line and the
// subtotal line that may follow it, above the bottom limit.
int item_fits(int lines)
{
    const LmBoqPass& p = lm_boq_pass;
    const LmBoqLevel& deep = p.level[lm_boq_deepest()];
    if (!b.deep_lines || deep.code != b.deep_code || deep.title != b.deep_title) {
        b.deep_code = deep.code;
        b.deep_title = deep.title;
        b.deep_lines =
            subtotal_lines(lm_boq_subtotal_text(deep.code, deep.title, deep.title_rtl), 0);
    }
    int needed = lines * item_height() + 6 + b.deep_lines * subtotal_height();
    if (p.section_items > 0)
        needed += lm_report_font(0).line_height;
    return lm_report.cur_y + needed <= lm_report.bottom_limit;
}
} // namespace

void lm_boq_body_reset()
{
    b = Body();
    lm_boq_carry = 0;
    lm_boq_footer_reset();
}

int lm_boq_body_line(int x0)
{
    LmReportRun& r = lm_report;
    LmBoqPass& p = lm_boq_pass;
    if (!lm_boq)
        return 1;
    if (!b.started) {
        b.started = 1;
        b.pending = p.have_item;
        b.done = !p.have_item;
    }
    if (b.page != r.page_counter) {
        b.page = r.page_counter;
        b.page_bands = 0;
    }
    for (int round = 0; round < 8; ++round) {
        if (b.sub_active) {
            subtotal_band(x0);
            return 0;
        }
        if (b.block_lines) {
            if (b.sep) {
                all_rules(x0, lm_report_font(0).line_height);
                band(lm_report_font(0).line_height);
                b.sep = 0;
                return 0;
            }
            if (r.cur_y + item_height() > r.bottom_limit && b.page_bands > 0) {
                // A block taller than a page goes on over the page break.
                lm_boq_carry = 1;
                request_footer();
                return 0;
            }
            item_band(x0);
            return 0;
        }
        if (b.done)
            return 1;
        if (!b.pending) {
            if (lm_boq_read_item(0) != 0) {
                lm_boq_section_change(1);
                if (p.closed_level)
                    start_block(0, 1, 0, 1);
                else
                    b.done = 1;
                continue;
            }
            b.pending = 1;
            if (lm_boq_section_change(0)) {
                start_block(0, p.closed_new_page, p.closed_new_page, 0);
                continue;
            }
        }
        int lines = lm_boq_fill_cells();
        if (!item_fits(lines) && b.page_bands > 0) {
            if (p.section_items > 0) {
                lm_boq_carry = 1;
                start_block(1, 1, 1, 0);
                continue;
            }
            request_footer();
            return 0;
        }
        open_block(lines);
    }
    return 0;
}
