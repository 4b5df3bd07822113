// The fatal-error window that shows an lm_fatal report.
#pragma once

struct LmFatalReport;

// Shows the report: a message box with the category, then the error window;
// returns after one key.
void lm_fatal_window(const LmFatalReport& report);

// Installs lm_fatal_window as the fatal-error presenter.
void lm_install_fatal_window();
