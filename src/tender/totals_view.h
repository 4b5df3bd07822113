// The lines of the totals window as data: labels in the edition's reading
// order, values and their texts, which line is last; the window only draws
// them. Read the totals after lm_totals_refresh.
#pragma once
#include "tender/tender_codes.h"

enum : int {
    LM_TOTALS_LINES_MAX = 24,
    LM_TOTALS_LABEL_MAX = 96,
    LM_TOTALS_CAPTION_TEXT = 3529,
    LM_TOTALS_WINDOW_WIDTH = 43, // columns; the window ends at row 23, column 79
};

enum LmTotalsLineKind : int {
    LM_LINE_LEVEL,          // a level's net
    LM_LINE_AFTER_DISCOUNT, // a level's net after its own discount (or surcharge)
    LM_LINE_GENERAL,        // the total after one general discount line
    LM_LINE_BLANK,          // between levels
};

struct LmTotalsLine {
    LmTotalsLineKind kind;
    int level;                       // 0 to 3
    int text;                        // the label's text: 3531 (level), 3535 / 3534, 3533 / 3532
    double value;                    // the net or the value after the discount
    double percent;                  // the discount of this line (0 for a level net)
    char label[LM_TOTALS_LABEL_MAX]; // whole label, right-aligned one column from the edge
    char value_text[12];             // 11 characters, money decimals, thousands separators
    int last;                        // 1 on the line whose value is shown in red
};

struct LmTotalsView {
    int count;
    LmTotalsLine lines[LM_TOTALS_LINES_MAX];
};

// Fills `out` for path n[0..5] of a list of level `list_level` (4, the
// items, counts as 3): each level from the deepest shown (levels of width 0
// skipped, level 0 always) up to 0, with its discount line, level 0 followed
// by the general discount lines, each from the previous value. level_names
// (may be null) are the six level names put in front of a level's number.
// 0, or LM_TENDER_READ_FAILED. A missing totals record shows 0.
int lm_totals_view(const short* n, int list_level, const char* const* level_names,
                   LmTotalsView* out);
