// The line loop of a pass and the collection of bands into pages.
#include "reports/report_lines.h"

#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_line_hooks.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"

#include <climits>

namespace
{
LmReportPage current; // the page being filled
int page_y = 0;       // where the next band goes on it
// Set once lm_report_need_data returns 0; from then on lm_report_next_page only hands over the
// page still being filled, and after that it returns 0.
int pass_done = 0;
// 1 while current holds bands that have not been handed to the caller yet.
int page_started = 0;

// Moves to the next part or ends the pass when the body's part is finished.
// Returns 1 while there is more to print.
int next_part()
{
    // A part that is not finished goes on, so a page break in the middle of a part continues that
    // part on the next page.
    if (!lm_report.finished)
        return 1;
    if (lm_report.phase == LM_PHASE_TOTALS)
        return 0;
    // Parts run BOQ, then summary, then totals; a summary report starts in the summary phase, so
    // it only goes on to totals.
    lm_report.phase = lm_report.phase == LM_PHASE_BOQ ? LM_PHASE_SUMMARY : LM_PHASE_TOTALS;
    lm_report.finished = 0;
    return 1;
}

// The attribute bytes go straight after the text and are cut or padded with zero bytes to the
// text's length, so op.len attribute bytes always follow op.attrs: text "abc" with attrs "x"
// stores "abc" then "x\0\0". With empty attrs, op.attrs keeps -1.
void add_text(LmReportPage* page, LmReportOp op, const std::string& text, const std::string& attrs)
{
    op.text = static_cast<int>(page->pool.size());
    op.len = static_cast<int>(text.size());
    page->pool += text;
    if (!attrs.empty()) {
        op.attrs = static_cast<int>(page->pool.size());
        page->pool.append(attrs, 0, text.size());
        if (attrs.size() < text.size())
            page->pool.append(text.size() - attrs.size(), '\0');
    }
    page->ops.push_back(op);
}

short clamp_short(int v)
{
    // Op positions are shorts, so out-of-range values are held at the limits instead of wrapping:
    // 40000 becomes 32767.
    return static_cast<short>(v < SHRT_MIN ? SHRT_MIN : v > SHRT_MAX ? SHRT_MAX : v);
}
} // namespace

LmReportLineProducers lm_report_default_producers()
{
    // The entries must follow the order of the fields of LmReportLineProducers, because the struct
    // is filled by aggregate initialisation.
    return {lm_boq_build_descriptor, lm_boq_free_descriptor, lm_report_table_width,
            lm_boq_first_item,       lm_report_pass_reset,   lm_summary_prepass,
            lm_report_header_line,   lm_report_footer_line,  lm_boq_body_line,
            lm_summary_body_line,    lm_totals_body_line};
}

// Every producer call in the loop goes through this table, so assigning to it swaps the producers
// for a whole pass.
LmReportLineProducers lm_report_producers = lm_report_default_producers();

void lm_report_compute_geometry(int bid_mode)
{
    LmReportRun& r = lm_report;
    const int h0 = lm_report_font(0).line_height;
    const int h7 = lm_report_font(7).line_height;
    const int h8 = lm_report_font(8).line_height;
    r.band_width = r.paper.width - r.paper.left - r.paper.right;
    r.page_height = r.paper.height - r.paper.top - r.paper.bottom - 4;
    // With every line height at 10, bid mode reserves 10 + 30 + 10 + 10 + 3 = 63, and otherwise 10
    // + 20 + 10 + 10 = 50.
    r.footer_reserve = h0 + (bid_mode ? 3 * h0 + h7 + h8 + 3 : 2 * h0 + h7 + h8);
    r.bottom_limit = r.page_height - r.footer_reserve - 1;
    r.band_height = h0;
}

int lm_report_pass_start()
{
    lm_report.first_call = 1;
    lm_report.page_counter = 1;
    lm_report.page_number = 1;
    lm_report.cur_y = 0;
    lm_report.first_read = 1;
    // The producers are reset before the summary prepass runs. A failing prepass returns -1 and
    // leaves the page collector as it was.
    lm_report_producers.pass_reset();
    if (lm_report.kind == LM_REPORT_KIND_SUMMARY && lm_report_producers.summary_prepass() != 0)
        return -1;
    // The collector statics are cleared so that lm_report_next_page starts this pass with an empty
    // page 1.
    current = LmReportPage();
    current.number = 1;
    page_y = 0;
    pass_done = 0;
    page_started = 0;
    return 0;
}

int lm_report_need_data(int* new_page)
{
    *new_page = 0;
    LmReportRun& r = lm_report;
    const LmReportLineProducers& p = lm_report_producers;
    // This centres the table in the band. Right to left, x0 is measured back from the right edge:
    // band 700 and table 500 give 100, then 600.
    int x0 = (r.band_width - p.table_width()) / 2;
    if (r.rtl)
        x0 = r.band_width - x0;
    // Recomputed on every call, so it always follows page_height and footer_reserve as they stand
    // now.
    r.bottom_limit = r.page_height - r.footer_reserve - 1;
    lm_labels_reset();
    // The first call of a pass opens page 1 with its header, in the part that matches the report
    // kind.
    if (r.first_call) {
        r.first_call = 0;
        r.header_active = 1;
        r.header_step = 0;
        r.footer_active = 0;
        r.footer_step = 0;
        r.phase = r.kind == LM_REPORT_KIND_SUMMARY ? LM_PHASE_SUMMARY : LM_PHASE_BOQ;
        r.finished = 0;
        r.end_of_page = 0;
        r.end_of_data = 0;
        *new_page = 1;
    }
    // A band per call; a finished part or a finished footer takes another
    // round of the loop before a band is laid out.
    for (int rounds = 0; rounds < 64; ++rounds) {
        if (r.printing && (!r.progress_open || r.cancel == 1))
            r.end_of_page = 1;
        if (r.end_of_page) {
            r.end_of_page = 0;
            // When printing and the progress window is closed or cancel is 1, the pass ends here
            // instead of moving to the next part or page.
            bool stop = r.printing && (!r.progress_open || r.cancel == 1);
            if (!next_part() || stop) {
                r.end_of_data = 1;
                return 0;
            }
            // A page ends after its last footer band; the next page starts again with its header
            // at y 0.
            ++r.page_number;
            ++r.page_counter;
            r.header_active = 1;
            r.header_step = 0;
            r.footer_active = 0;
            r.footer_step = 0;
            r.cur_y = 0;
            *new_page = 1;
        }
        // Producers set the height of the band they lay out; lm_report_next_page advances page_y
        // by it.
        r.band_height = 0;
        if (r.header_active) {
            p.header_line(x0);
            // After a header band, fewer than 150 band pixels above bottom_limit leave no room for
            // a body, so the pass is stopped.
            if (r.bottom_limit - r.cur_y < 150) {
                lm_report_page_too_small();
                r.end_of_data = 1;
                return 0;
            }
            return 1;
        }
        if (r.footer_active) {
            // A nonzero result marks the footer's last band; the page then ends at the start of
            // the next call.
            if (p.footer_line(x0)) {
                r.footer_active = 0;
                r.end_of_page = 1;
            }
            return 1;
        }
        int done = r.phase == LM_PHASE_TOTALS    ? p.totals_body_line(x0)
                   : r.phase == LM_PHASE_SUMMARY ? p.summary_body_line(x0)
                                                 : p.boq_body_line(x0);
        // A zero result means a body band was laid out. Nonzero means the part has no more lines
        // and no band was laid out, so the footer starts in the next round of this loop.
        if (!done)
            return 1;
        r.finished = 1;
        if (!r.footer_active) {
            r.footer_active = 1;
            r.footer_step = 0;
        }
    }
    // A producer that never lays out a band would loop for ever.
    r.end_of_data = 1;
    return 0;
}

void lm_report_emit_band(LmReportPage* page, int y)
{
    // Each enabled label yields at most one op, checked in this order: a left frame gives a rule
    // over the whole band height (the label's height when the band has none), a top frame gives a
    // horizontal rule, and otherwise a non-empty text gives a text op.
    for (int i = 0; i < lm_label_count; ++i) {
        const LmReportLabel& l = lm_labels[i];
        if (!l.enabled)
            continue;
        LmReportOp op;
        op.font = static_cast<unsigned char>(l.font);
        op.align = static_cast<unsigned char>(l.align);
        op.script = static_cast<signed char>(l.script);
        op.x = clamp_short(l.left);
        // Label tops are relative to the band, and y is the band's top on the page.
        op.y = clamp_short(y + l.top);
        op.w = clamp_short(l.width);
        op.h = clamp_short(l.height);
        if (l.frame_left) {
            op.kind = LM_OP_VRULE;
            op.h = clamp_short(lm_report.band_height > 0 ? lm_report.band_height : l.height);
            op.y = clamp_short(y);
            page->ops.push_back(op);
        } else if (l.frame_top) {
            op.kind = LM_OP_HRULE;
            page->ops.push_back(op);
        } else if (!l.text.empty()) {
            op.kind = LM_OP_TEXT;
            add_text(page, op, l.text, l.attrs);
        }
    }
}

int lm_report_next_page(LmReportPage* page)
{
    for (;;) {
        if (pass_done) {
            if (!page_started)
                return 0;
            page_started = 0;
            *page = std::move(current);
            current = LmReportPage();
            return 1;
        }
        int new_page = 0;
        // A band that starts a new page first moves the filled page into *page. A fresh current is
        // then opened for the new page number and the band is laid on it before returning, so no
        // band is lost.
        int more = lm_report_need_data(&new_page);
        if (!more) {
            // Going round again delivers the last, partly filled page in this same call.
            pass_done = 1;
            continue;
        }
        bool deliver = new_page && page_started;
        if (deliver)
            *page = std::move(current);
        if (new_page || !page_started) {
            current = LmReportPage();
            current.number = lm_report.page_number;
            page_y = 0;
            page_started = 1;
        }
        lm_report_emit_band(&current, page_y);
        page_y += lm_report.band_height;
        if (deliver)
            return 1;
    }
}
