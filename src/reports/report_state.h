// The state of the running report that the engine's line loop and the line
// producers share. One report runs at a time.
#pragma once
#include "reports/report_page.h"

enum : int {
    LM_REPORT_KIND_SUMMARY = 2, // summary and totals only
    LM_REPORT_KIND_FULL = 3,    // bill of quantities, then summary and totals
};

enum : int {
    LM_PHASE_BOQ = 0,
    LM_PHASE_SUMMARY = 1,
    LM_PHASE_TOTALS = 2,
};

struct LmReportRun {
    int kind = LM_REPORT_KIND_FULL;
    int preview_only = 0;
    int pdf = 0;      // the chosen printer is the PDF printer
    int printing = 0; // this pass prints (printer or PDF), not the preview's preparation
    int rtl = 0;      // right-to-left layout (Hebrew edition)

    // Geometry, band pixels.
    LmReportPaper paper;
    int band_width = 0;
    int page_height = 0;
    int footer_reserve = 0;
    int bottom_limit = 0;
    int band_height = 0; // height of the line being laid out
    int cur_y = 0;       // height used on the current page; producers add band_height
    int table_width = 0; // pixel width of the table of the current part

    // Line loop phases.
    int first_call = 1;    // first need-data call of the pass
    int header_active = 0; // with its step
    int header_step = 0;
    int footer_active = 0;
    int footer_step = 0;
    int phase = LM_PHASE_BOQ;
    int end_of_page = 0; // the end of the page was requested
    int finished = 0;    // the current phase's producer has finished its part
    int end_of_data = 0;
    int first_read = 1; // the producers' record walk starts again

    int page_number = 1;  // of the descriptor, in the page header
    int page_counter = 1; // pages generated in this pass, also those before the print range
    int first_page = 1, last_page = 0, copies = 1; // print range
    int progress_open = 0; // the progress window of a print pass is open (pages still to print)
    int cancel = 0;        // 0 running, 1 cancel confirmed, 9 preview closing
    int page_count = 0;    // of the prepared report (set when the preview pass ends)
};

extern LmReportRun lm_report;
