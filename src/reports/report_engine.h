// The report engine: runs one report of the open tender from the main
// command table, with the printer choice, the page set-up, the preview, the
// print-range dialog, the progress window, cancelling and the work pair.
#pragma once
#include "reports/report_state.h"
#include "textwin/menu.h"

// Produces one report. title: the command's caption (a text or a text name
// "msptN"); kind: LM_REPORT_KIND_*; window: the calling text window;
// preview_only: 0 from the menu (set by the engine when no printer exists).
void run_report(const char* title, int kind, int window, int preview_only);

// The routine of main command 7 (summary and totals) and 8 (full report),
// null for other commands.
LmMenuRoutine lm_report_command(int command);
