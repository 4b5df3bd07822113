// The current path of the bill-of-quantities browser: the numbers N0 to N5
// of the current row, kept per file slot between commands, and the rules
// that reset it.
#pragma once

struct LmBrowsePath {
    short n[6];
    int level; // list level shown last (-1 before the first display)
};

// The path of file slot `slot` (cleared at the first call of a run).
LmBrowsePath* lm_browse_path(int slot);

// Forgets every slot's path, as at the start of a run.
void lm_browse_reset_run();

// The levels the open tender uses, in order, ending with the items (4):
// levels 0 to 3 with a non-zero width, those not deeper than `deepest`.
// Returns how many (at most 5).
int lm_browse_used_levels(int deepest, int* used);

// Compares the path with the open tender before the first list of `level`
// is shown: it stays when a record of that level exists for it, or a record
// of the next used level above with the path's numbers down to that level.
// Otherwise it becomes the first record of the level in key order; for the
// items, the first one with no price that is not a note (the first item
// when every one is priced). Returns 1 when the path was reset, 0 when it
// stays, -1 when the level holds no record at all.
int lm_browse_path_check(short* n, int level, const int* used, int usedCount);
