// Clicks by caption: what a user's mouse does to the button, menu title or
// menu entry that shows a given caption. Script mode and tests start
// commands with it.
#pragma once
#include <QString>

enum : int {
    LM_CLICK_DONE = 0,
    LM_CLICK_NOT_SHOWN = -1, // no visible control has the caption
    LM_CLICK_DISABLED = -2,  // it is shown but greyed: a click does nothing
};

// The caption as a user reads it: no mnemonic mark ("&&" stays one "&"), no
// shortcut column of a menu entry, no direction marks, trimmed.
QString lm_click_plain(const QString& text);

// Clicks the visible control whose plain caption is `caption`: an open
// drop-down menu's entries first, then the menu bars' titles, then buttons
// (those of the current window before others). Returns a LM_CLICK_ code.
// The click runs whatever it starts (a command may read keys meanwhile).
int lm_click_caption(const QString& caption);
