// The progress window of a print pass and the cancel question. In PDF mode
// neither is shown and Esc cancels at once.
#pragma once

// Opens the window for the pages before the range (bar 0 to first).
void lm_progress_open(int first, int last);
// Page `counter` of the pass starts: before the range the bar steps, in the
// range the window says which page of the range prints.
void lm_progress_page(int counter);
// Polls for Esc (the keyboard, the window's button, the type-ahead queue)
// and asks the cancel question. 1 when cancelling is confirmed
// (lm_report.cancel 1), else 0.
int lm_progress_poll();
// The cancel question itself: 1 confirmed (Enter), 0 resumed (Esc).
int lm_report_cancel_question();
void lm_progress_close();
