// The preview window of a report: shows the prepared pages one at a time
// (first, previous, next, last, go to page, three zooms) while the engine
// prepares the rest, and offers the print button when the report is complete.
#pragma once
#include "reports/report_page.h"

// What the preview asks of the engine.
struct LmPreviewSource {
    int preview_only = 0; // no printer: no print button
    // Prepares more pages (a slice of about 50 ms); returns 1 when the report
    // is complete (or ended), else 0.
    int (*prepare_more)() = nullptr;
    int (*page_count)() = nullptr;                        // pages prepared so far
    int (*complete)() = nullptr;                          // 1 when all pages are prepared
    int (*page)(int number, LmReportPage* out) = nullptr; // 0, or -1 when not prepared
    void (*print)() = nullptr;                            // the print button
    // The close button or the window's close: 1 when the preview may close now.
    int (*close_requested)() = nullptr;
};

// Opens the preview modally; returns when it is closed.
void lm_preview_run(const LmPreviewSource& source);
// Closes an open preview (after a cancelled print).
void lm_preview_close();
// 1 while the preview window is open.
int lm_preview_open();
