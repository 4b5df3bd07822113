// The totals window of the bill-of-quantities lists (F5).
#pragma once

// Recomputes the stale totals (the wait cursor on meanwhile), shows the
// totals of path n[0..5] for a list of level list_level (4, the items,
// counts as 3) in the window at the bottom right of the main window, and
// reads keys until Enter or F7; F7 recomputes everything from the items and
// shows the window again. Returns the key that closed it (Enter, or Esc and
// the like when the window was left otherwise).
int lm_show_totals(const short* n, int list_level);
