// The preview's go-to-page dialog: a small dialog with a label, a four-digit
// field holding the current page, OK and Cancel, read through the key reader
// so that typed, queued and scripted keys answer it alike.
#pragma once

class QWidget;

// Asks for a page of 1 .. count. Returns the page to show (a field that is
// not a number, or a number outside 1 .. count, gives 1), or 0 when the
// dialog was cancelled or *abandon became non-zero while it waited.
// answer > 0 (script mode): the field gets that number and the dialog is
// accepted without waiting for keys.
int lm_preview_goto_dialog(QWidget* owner, int current, int count, int answer, const int* abandon);
