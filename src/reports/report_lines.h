// The line loop: asks the producers for one band at a time, keeps the page
// header, body and footer in order, and collects the bands of a page into
// its draw operations.
#pragma once
#include "reports/report_page.h"

// Page height, band width, footer reserve and bottom limit of lm_report from
// its paper and the report fonts; bid_mode: a submission is current.
void lm_report_compute_geometry(int bid_mode);

// Starts a pass (the preview's preparation or one printed copy): producers
// reset, page counter 1, the walk on the first item. For a summary-only
// report the work pair is filled first. 0, or -1 when the pass cannot run.
int lm_report_pass_start();
// Prepares the next page of the pass into *page. 1 when a page was made, 0
// when the pass has no more.
int lm_report_next_page(LmReportPage* page);
// One call of the loop (the need-data event): lays out one band in the
// label pool. 1 when there is a band, 0 when the pass ends. Sets *new_page
// when the band starts a new page.
int lm_report_need_data(int* new_page);
// Turns the enabled labels of the pool into draw operations at y.
void lm_report_emit_band(LmReportPage* page, int y);

// Shown by the loop when the page is too small for the header (texts 2086,
// 2087); the pass then ends.
void lm_report_page_too_small();
