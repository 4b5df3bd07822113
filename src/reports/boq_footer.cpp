// The page footer block: the page filled with empty lines, then the
// submission's date, name and signature lines (or the draft notice) and the
// program line. One band per step.
#include "platform/version.h"
#include "reports/boq_internal.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "shell/texts.h"

namespace
{
int blank_lines = 0; // empty lines the footer added on this page

int table_left(int x0)
{
    return lm_report.rtl ? x0 - lm_report_table_width() : x0;
}

// Three labels in the thirds of the table, centred: start, centre, far end
// in reading order.
void thirds(int x0, const std::string& a, const std::string& b, const std::string& c, int font)
{
    const int w = lm_report_table_width() / 3;
    const int left = table_left(x0);
    const std::string* order[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        int slot = lm_report.rtl ? 2 - i : i;
        lm_boq_label(i, left + slot * w, w, lm_boq_trimmed(*order[i]), font, LM_ALIGN_CENTRE);
    }
    lm_boq_band(font);
}

std::string today()
{
    return lm_boq ? lm_boq->today : "";
}
} // namespace

void lm_boq_footer_reset()
{
    blank_lines = 0;
}

int lm_report_footer_line(int x0)
{
    LmReportRun& r = lm_report;
    const int h0 = lm_report_font(0).line_height;
    const bool bid = lm_boq_bid.submitted != 0;
    if (r.footer_step == 0) {
        if (r.cur_y + h0 <= r.bottom_limit - 3) {
            r.band_height = h0;
            ++blank_lines;
            r.cur_y += r.band_height;
            return 0;
        }
        // The page is full: the closing rule goes at the top of the next band.
        if (blank_lines > 3)
            place_horizontal_rule(table_left(x0) + 3, lm_report_table_width() - 1, 3);
        r.footer_step = 1;
    }
    const int step = r.footer_step++;
    int ended = 0;
    switch (step) {
    case 1:
        if (bid) {
            int x = x0;
            lm_boq_put(1, 0, today(), &x, 7, LM_ALIGN_LEFT);
            lm_boq_label(1, table_left(x0), lm_report_table_width(), lm_boq_bid.name, 7,
                         LM_ALIGN_CENTRE);
            lm_boq_band(7);
        } else {
            int x = x0;
            lm_boq_put(1, 0, lm_text(2081), &x, 7, LM_ALIGN_LEFT);
        }
        break;
    case 2:
        if (bid) {
            thirds(x0, today(), lm_boq_bid.name, lm_text(2077), 7);
        } else {
            r.band_height = h0;
            r.footer_step = 5;
        }
        break;
    case 3:
        thirds(x0, lm_text(2078), lm_text(2079), lm_text(2080), 7);
        break;
    case 4:
        r.band_height = h0;
        break;
    default: {
        int x = x0;
        lm_boq_put(1, 0, lm_text(2085), &x, 8, LM_ALIGN_LEFT);
        lm_boq_skip(&x, report_text_width(" ", 1, 8, 0));
        lm_boq_put(1, 1, PRICORA_VERSION_TEXT, &x, 8, LM_ALIGN_LEFT);
        lm_boq_skip(&x, report_text_width(" ", 1, 8, 0));
        lm_boq_put(1, 2, lm_text(2084), &x, 8, LM_ALIGN_LEFT);
        blank_lines = 0;
        ended = 1;
        break;
    }
    }
    r.cur_y += r.band_height;
    return ended;
}
