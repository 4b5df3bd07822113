// One reset for the widget layers: every module of the text windows and of
// the entry fields back to how the program starts (tests run each case so).
#pragma once

// Closes every window (forms, menus, grids, prompts with them), frees the
// menu records and styles, the default field table and the cell font, empties
// the key queue, drops every hook, filter and key source, and puts the key
// table, the colours, the symbols and the edition (English) back. Installs
// the read loop's click hooks as start-up does. Cannot fail.
void lm_reset_state();
