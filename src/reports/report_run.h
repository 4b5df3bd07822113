// Running a prepared report: the work pair, the preview's pass preparing
// pages into the page store (and the pages file of script mode), the
// preview and its print button.
#pragma once
#include "reports/report_preview.h"

// Runs the report on lm_report as the page set-up left it: bid_mode for the
// footer reserve, window the calling text window (hidden meanwhile unless
// it is the main window).
void lm_report_run(int kind, int preview_only, int bid_mode, int window);

// Opens the preview on the source: lm_preview_run; tests drive the source
// through their own.
extern void (*lm_report_preview_runner)(const LmPreviewSource& source);

// The preview's source of the running report (for tests that drive it
// without a preview window).
LmPreviewSource lm_report_preview_source();
// Starts the preview's pass on an open work pair: 0, or -1.
int lm_report_preview_start();
// Ends it: page store and pages file closed.
void lm_report_preview_end();
