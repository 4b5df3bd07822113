// The totals part, the last of the report: the grand total, the general
// discount lines with their running totals, the total, the levy and the
// total with the levy, one band per call. In submission mode a printed pass
// then writes the totals back into the tender.
#include "platform/rounding.h"
#include "reports/number_fit.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/summary_layout.h"
#include "reports/totals_writeback.h"
#include "shell/texts.h"
#include "tender/discounts.h"
#include "tender/tender_file.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace
{

// A ruled band and an underline band are rules only, 3 pixels high by band_height; only a line
// band shows its text and amount.
enum : int { BAND_RULED, BAND_LINE, BAND_UNDERLINE };

struct TotalsBand {
    int type = BAND_LINE;
    std::string text;
    double amount = 0;
    int write_back = 0; // the bid's totals are written after this band
};

// State kept between calls. started and last_counter tell a new pass: the page counter has fallen
// below the last one seen. on_page counts the bands placed on page number page.
struct Totals {
    int started = 0;
    int last_counter = 0;
    int on_page = 0, page = -1;
    double after_discounts = 0;
    std::deque<TotalsBand> queue;
};
Totals t;

std::string trimmed(std::string s)
{
    std::size_t b = s.find_first_not_of(' ');
    std::size_t e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string number(double value, int width)
{
    char buf[64];
    cvdbtost_n(value, buf, width, 2, 0, 0);
    return trimmed(buf);
}

void push(int type, const std::string& text = std::string(), double amount = 0)
{
    TotalsBand b;
    b.type = type;
    b.text = text;
    b.amount = amount;
    t.queue.push_back(b);
}

// Queues every band of the part at once. With a grand total of 1000, one 10% discount and a 17%
// levy the queue is: ruled, 1000, -100, underline, 900, 153, underline, 1053 (write-back), ruled.
// A positive percent takes away and a negative one adds.
void build()
{
    double total = lm_summary_grand_total();
    LmDiscountLine lines[LM_DISCOUNT_LINES];
    const int rc = lm_read_discount_lines(lines);
    // Missing discount records read as no lines: the damage is the
    // business of the discount screen and the size check.
    const int count =
        rc == 0 || rc == LM_TENDER_NO_DISCOUNT_RECORD ? lm_discount_line_count(lines) : 0;
    push(BAND_RULED);
    push(BAND_LINE, lm_text(count ? 2105 : 2104), total);
    if (!count)
        push(BAND_UNDERLINE);
    for (int i = 0; i < count; ++i) {
        const double percent = lines[i].percent;
        const std::string name = trimmed(lines[i].label);
        const std::string text =
            lm_summary_join(lm_summary_join(lm_text(percent > 0 ? 2094 : 2095), name),
                            number(std::fabs(percent), 9) + "%");
        // Rounding the running total before each percent makes each discount come from the
        // two-decimal amount shown above it.
        doh_round_double(&total, 2);
        double amount = total * percent * -0.01;
        doh_round_double(&amount, 2);
        total += amount;
        push(BAND_LINE, text, amount);
        push(BAND_UNDERLINE);
        // A running total appears only between discounts; after the last one the total line of
        // 2101 shows it.
        if (i + 1 < count)
            push(BAND_LINE,
                 lm_summary_join(
                     lm_summary_join(lm_text(2100), trimmed(lm_text(percent > 0 ? 2097 : 2098))),
                     name),
                 total);
    }
    push(BAND_LINE, lm_text(2101), total);
    t.after_discounts = total;
    const double levy_percent = lm_tender ? lm_tender->levy_percent : 0;
    const double levy = total * levy_percent * 0.01;
    push(BAND_LINE, lm_summary_join(lm_text(2102), number(levy_percent, 5)), levy);
    push(BAND_UNDERLINE);
    push(BAND_LINE, lm_text(2103), total + levy);
    // Marked on the total with the levy, so the write-back runs once that band has been placed.
    t.queue.back().write_back = 1;
    push(BAND_RULED);
}

int band_height(const TotalsBand& b)
{
    if (b.type != BAND_LINE)
        return 3;
    return std::max(lm_report_font(4).line_height, lm_report_font(5).line_height);
}

void lay_out(const TotalsBand& b, int x0)
{
    const LmSummaryLayout& l = lm_summary_layout;
    const int rtl = lm_report.rtl;
    const int h = band_height(b);
    int label = 0;
    if (b.type == BAND_RULED) {
        lm_summary_ruled_line(x0, &label);
        return;
    }
    // The amount sits half a column before the final-amount column.
    const int w = l.px[LM_SUM_FINAL];
    // With a column 80 wide whose rule is at 500, the amount spans 460 to 540 and the closing rule
    // stands at 544, or at 456 right to left.
    const int amount_left = lm_summary_rule_x(x0, LM_SUM_FINAL) - w / 2;
    const int rule_after = rtl ? amount_left - 4 : amount_left + w + 4;
    place_vertical_rule(lm_summary_rule_x(x0, 0), label++, h);
    place_vertical_rule(rule_after, label++, h);
    if (b.type == BAND_UNDERLINE) {
        // The underline covers only the amount column, 3 pixels in, and is as high as band_height
        // gives a rule band.
        place_horizontal_rule(amount_left + 3, w, label++);
        lm_report.band_height = 3;
        return;
    }
    // Right to left, the label fills from past the amount column to 6 pixels short of x0; its
    // width is kept at least 1.
    const int text_left = rtl ? amount_left + w + 4 : x0 + 6;
    const int text_right = rtl ? x0 - 6 : amount_left - 4;
    place_text_label(text_left, std::max(text_right - text_left, 1), label, b.text.c_str(),
                     lm_report_font(4).line_height, nullptr);
    lm_labels[label].font = 4;
    lm_labels[label].align = rtl ? LM_ALIGN_RIGHT : LM_ALIGN_LEFT;
    ++label;
    char amount[64];
    fit_number_to_column(b.amount, amount, 14, 2, 0, 1, 5);
    place_text_label(amount_left, w, label, amount, lm_report_font(5).line_height, nullptr);
    lm_labels[label].font = 5;
    lm_labels[label].align = LM_ALIGN_RIGHT;
    lm_report.band_height = h;
}

} // namespace

void lm_totals_reset()
{
    t = Totals();
}

// Places one band per call and returns 0, or returns 1 once the queue is empty. The queue is built
// on the first call and again whenever the page counter has gone back.
int lm_totals_body_line(int x0)
{
    if (!t.started || lm_report.page_counter < t.last_counter) {
        t = Totals();
        t.started = 1;
        build();
    }
    t.last_counter = lm_report.page_counter;
    if (!lm_summary_layout.built)
        lm_summary_layout_build();
    lm_report.band_height = 0;
    if (t.queue.empty()) {
        // The part is done: the next pass starts the summary again.
        lm_summary_reset();
        return 1;
    }
    if (lm_report.page_number != t.page) {
        t.page = lm_report.page_number;
        t.on_page = 0;
    }
    const TotalsBand b = t.queue.front();
    // A band that would cross the bottom limit stays queued and the footer starts, so the next
    // page places it. The first band of a page is never held back, so no band waits forever.
    if (t.on_page && lm_report.cur_y + band_height(b) > lm_report.bottom_limit) {
        lm_report.footer_active = 1;
        lm_report.footer_step = 0;
        return 0;
    }
    t.queue.pop_front();
    lay_out(b, x0);
    ++t.on_page;
    lm_report.cur_y += lm_report.band_height;
    // Only a printed pass writes back, and it uses the total after discounts, before the levy.
    if (b.write_back && lm_report.printing)
        lm_totals_write_back(t.after_discounts);
    return 0;
}
