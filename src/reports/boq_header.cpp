// The page header block of the bill of quantities (and, through the
// summary's column titles, of the summary and totals parts): one band per
// step.
#include "platform/rounding.h"
#include "reports/boq_internal.h"
#include "reports/number_fit.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"

#include <cstdio>
#include <vector>

// Reset to its defaults by lm_boq_read_bid before each read, so a failed read leaves submitted at
// 0 and the name and identity empty; header steps 1 to 4 print from it.
LmBoqBid lm_boq_bid;
// While nonzero in the bill-of-quantities phase, the header goes on past step 11 to the
// brought-forward line, which sets it back to 0.
int lm_boq_carry = 0;

namespace
{
// x of the table's finishing edge in reading order: with x0 = 800 and width 600 it is 200 right to
// left and 1400 left to right. Used with right-aligned, non-advancing puts, whose *x is the
// finishing edge.
int far_edge(int x0)
{
    int w = lm_report_table_width();
    return lm_report.rtl ? x0 - w : x0 + w;
}

// Left x whatever the direction: right to left, x0 is the right edge, so the width is taken off.
int table_left(int x0)
{
    return lm_report.rtl ? x0 - lm_report_table_width() : x0;
}

std::string text_of(int number)
{
    return lm_text(number);
}

// Text `number` formatted with the single integer value into a 200-byte buffer.
std::string formatted(int number, int value)
{
    char out[200];
    lm_format_text(out, sizeof out, lm_text(number), {value});
    return out;
}

// The display code (kept for windows) in the stored form labels hold.
std::string display_code()
{
    std::u16string u = lm_cp1255_decode(lm_tender->display_code);
    QByteArray d =
        lm_display_to_dos(QString::fromStdU16String(u), lm_report.rtl ? LM_DIR_RTL : LM_DIR_LTR);
    // Built with the explicit size, so the copy does not stop at a NUL byte.
    return std::string(d.constData(), static_cast<std::size_t>(d.size()));
}

// Labels 0 and 1 from x0 in reading order, two blanks' width of the font apart.
void start_text_gap_text(int x0, const std::string& a, const std::string& b, int font)
{
    int x = x0;
    lm_boq_put(1, 0, a, &x, font, LM_ALIGN_LEFT);
    lm_boq_skip(&x, report_text_width("  ", 2, font, 0));
    lm_boq_put(1, 1, b, &x, font, LM_ALIGN_LEFT);
}

void centred(int label, int x0, const std::string& text, int font)
{
    lm_boq_label(label, table_left(x0), lm_report_table_width(), lm_boq_trimmed(text), font,
                 LM_ALIGN_CENTRE);
    lm_boq_band(font);
}

// The rule starts 3 pixels inside the table's left edge; a band height of 3 puts the next band
// just under it.
void ruled_line(int x0)
{
    place_horizontal_rule(table_left(x0) + 3, lm_report_table_width() - 1, 0);
    lm_report.band_height = 3;
}

// Seven rules of font 3's height, then titles 2015 onward as labels 7 to 12, each 3 pixels right
// of its column's rule.
void column_titles(int x0)
{
    for (int i = 0; i <= LM_BOQ_COLUMNS; ++i)
        place_vertical_rule(lm_boq_rule_x(i, x0), i, lm_report_font(3).line_height);
    for (int i = 0; i < LM_BOQ_COLUMNS; ++i)
        lm_boq_label(LM_BOQ_COLUMNS + 1 + i, lm_boq_column_left(i, x0) + 3,
                     lm_boq->cells[i].pixel_width + 1, lm_boq_trimmed(lm_text(2015 + i)), 3,
                     LM_ALIGN_CENTRE);
    lm_boq_band(3);
}

// Vertical rules of every column and the brought-forward total.
void brought_forward(int x0)
{
    for (int i = 0; i <= LM_BOQ_COLUMNS; ++i)
        place_vertical_rule(lm_boq_rule_x(i, x0), i, lm_report_font(5).line_height);
    lm_boq_label(7, lm_boq_column_left(LM_COL_DESCRIPTION, x0) + 3,
                 lm_boq->cells[LM_COL_DESCRIPTION].pixel_width + 1, lm_boq_trimmed(lm_text(2076)),
                 4, LM_ALIGN_LEFT);
    // Rounded to 2 decimals before it is fitted into the amount column's character width.
    char out[40] = {};
    double total = lm_boq_pass.section_total;
    round_double(&total, 2);
    fit_number_to_column(total, out, lm_boq->cells[LM_COL_AMOUNT].chars, 2, 0, 1, 5);
    lm_boq_label(8, lm_boq_column_left(LM_COL_AMOUNT, x0) + 3,
                 lm_boq->cells[LM_COL_AMOUNT].pixel_width + 1, lm_boq_trimmed(out), 5,
                 LM_ALIGN_RIGHT);
    // Raising the band for both fonts leaves it at the taller line height.
    lm_boq_band(4);
    lm_boq_band(5);
}

// Whether header step `step` lays out nothing in the current phase.
bool skipped(int step)
{
    // Step 6 needs the bill-of-quantities phase and level M. Steps 9 and 10 need another phase,
    // and step 10 also needs LmLanguage 1. Step 12 needs the bill-of-quantities phase and a carry.
    // Every other step prints.
    const int phase = lm_report.phase;
    if (step == 6)
        return phase != LM_PHASE_BOQ || !lm_tender->has_level_m;
    if (step == 9 || step == 10) {
        if (phase == LM_PHASE_BOQ)
            return true;
        return step == 10 && LmLanguage != 1;
    }
    if (step == 12)
        return phase != LM_PHASE_BOQ || !lm_boq_carry;
    return false;
}
} // namespace

void lm_boq_read_bid()
{
    lm_boq_bid = LmBoqBid();
    std::vector<unsigned char> k1;
    lm_tender_select();
    if (lm_tender_read(LM_KIND_SETTINGS, 1, nullptr, &k1, LM_SET_LEN) != 0)
        return;
    lm_boq_bid.count = lm_get_i16(k1.data(), LM_SET_SUBMISSION_COUNT);
    int current = lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION);
    lm_get_text(k1.data(), LM_SET_CHECK_CODE, 4, lm_boq_bid.check_code, false);
    // With no current submission, or a count outside 1 to 99, submitted stays 0, though count and
    // check code keep what was read.
    if (current == 0 || lm_boq_bid.count < 1 || lm_boq_bid.count > 99)
        return;
    std::vector<unsigned char> b;
    // The submission record read is the one numbered by count.
    if (lm_tender_read(LM_KIND_SUBMISSION, lm_boq_bid.count, nullptr, &b, LM_SUB_LEN) != 0)
        return;
    char text[32];
    lm_get_text(b.data(), LM_SUB_NAME, LM_SUB_NAME_LEN, text, false);
    lm_boq_bid.name = lm_boq_trimmed(text);
    lm_get_text(b.data(), LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, text, false);
    lm_boq_bid.identity = lm_boq_trimmed(text);
    // Set only after both records were read.
    lm_boq_bid.submitted = 1;
}

void lm_report_header_line(int x0)
{
    LmReportRun& r = lm_report;
    // Skipped steps are passed before one is taken. The post-increment leaves header_step on the
    // next step for the following call.
    while (r.header_active && skipped(r.header_step))
        ++r.header_step;
    const int step = r.header_step++;
    const int h0 = lm_report_font(0).line_height;
    switch (step) {
    case 0:
        r.band_height = h0;
        break;
    case 1:
        // Outside the bill-of-quantities phase, the summary columns are prepared here, before
        // steps 8 to 10 print their title lines.
        if (r.phase != LM_PHASE_BOQ)
            lm_summary_prepare_columns();
        start_text_gap_text(x0, text_of(2058), lm_boq_bid.name, 2);
        break;
    case 2: {
        int x = far_edge(x0);
        lm_boq_put(0, 2, formatted(2059, lm_tender->tender_number), &x, 2, LM_ALIGN_RIGHT);
        start_text_gap_text(x0, text_of(2060), lm_boq_bid.identity, 2);
        break;
    }
    case 3: {
        std::string status = text_of(lm_boq_bid.submitted ? 2063 : 2064);
        std::string title = lm_boq_join({status, text_of(2061)}, " ");
        // Two blanks between the title and the code; right to left, the join stores the last piece
        // first.
        centred(0, x0, lm_boq_join({title, display_code()}, "  "), 1);
        break;
    }
    case 4: {
        if (lm_boq_bid.submitted) {
            char count[40];
            // A count of 7 prints "007 / " followed by the check code.
            std::snprintf(count, sizeof count, "%03d / %s", lm_boq_bid.count,
                          lm_boq_bid.check_code);
            int x = far_edge(x0);
            lm_boq_put(0, 1, lm_boq_join({text_of(2065), count}, " "), &x, 2, LM_ALIGN_RIGHT);
        }
        int x = x0;
        lm_boq_put(1, 0, lm_state ? lm_state->tender_name : "", &x, 2, LM_ALIGN_LEFT);
        break;
    }
    case 5: {
        int x = far_edge(x0);
        lm_boq_put(0, 0, formatted(2066, r.page_number), &x, 2, LM_ALIGN_RIGHT);
        // In the totals phase the header ends after the page number.
        if (r.phase == LM_PHASE_TOTALS)
            r.header_active = 0;
        break;
    }
    case 6: {
        const LmBoqLevel& l = lm_boq_pass.level[1];
        int x = x0;
        lm_boq_put(1, 0, text_of(2067), &x, 2, LM_ALIGN_LEFT);
        lm_boq_skip(&x, report_text_width(" ", 1, 2, 0));
        lm_boq_put(1, 1, l.code, &x, 2, LM_ALIGN_LEFT);
        lm_boq_put(1, 2, "-", &x, 2, LM_ALIGN_LEFT);
        std::string title = l.title;
        // The header prints the title on one line, so control bytes, line breaks included, become
        // blanks.
        for (char& c : title)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        lm_boq_put(1, 3, title, &x, 2, LM_ALIGN_LEFT);
        break;
    }
    case 7:
        ruled_line(x0);
        break;
    case 8:
        if (r.phase == LM_PHASE_BOQ)
            column_titles(x0);
        else
            lm_summary_title_line(0, x0);
        break;
    case 9:
        lm_summary_title_line(1, x0);
        break;
    case 10:
        lm_summary_title_line(2, x0);
        break;
    case 11:
        ruled_line(x0);
        // Step 11 ends the header unless a carry is due in the bill-of-quantities phase; then step
        // 12 follows.
        if (r.phase != LM_PHASE_BOQ || !lm_boq_carry)
            r.header_active = 0;
        break;
    default:
        brought_forward(x0);
        lm_boq_carry = 0;
        r.header_active = 0;
        break;
    }
    // Each step moves down by the band height it left.
    r.cur_y += r.band_height;
}
