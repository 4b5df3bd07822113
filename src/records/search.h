// Search in a list: a value typed for the current column (a text with "*"
// wildcards, an integer or a real) is looked for in the loaded records after
// the current one, then in the file beyond the loaded window, then from the
// first loaded record. The last value stays in the update mode for repeats.
#pragma once
#include "records/update.h"

// Column kinds, as the view's column table (and the grid) flag them. A
// right-to-left text block holds each line from the right (its first byte
// is the rightmost character), as the grids show and the editor keeps it.
enum : int {
    LM_COL_INTEGER = 0x02,
    LM_COL_REAL = 0x04,
    LM_COL_TEXT_KINDS = 0x08 | 0x10 | 0x80,
    LM_COL_BLOCK_LTR = 0x20,
    LM_COL_BLOCK_RTL = 0x40,
};

// The search keys.
enum : int { LM_SEARCH_NEW = 322, LM_SEARCH_WIDE = 347, LM_SEARCH_REPEAT = 357 };

// One column value of a record, as the mode's toColumns callback gives it.
struct LmSearchCell {
    const char* text; // texts and text blocks in stored form (null: empty)
    int length;       // bytes of text that may be read (-1: up to its NUL)
    int integer;
    double real;
};

enum : int { LM_SEARCH_COLUMNS = 16, LM_MATCH_POSITIONS = 10 };

// toColumns puts the node's values here, one per column of the view.
extern LmSearchCell lm_search_cells[LM_SEARCH_COLUMNS];

// Where the parts of the last text-block match lie, for the text editor.
struct LmMatchPosition {
    int line, column, length;
};
extern LmMatchPosition lm_match_positions[LM_MATCH_POSITIONS];
extern int lm_match_count;

// The kind the search uses for a column flag word: integer, real, a text
// kind or a text block; a right-to-left block counts as left-to-right in the
// left-to-right edition. 0 when the column cannot be searched.
int lm_search_kind(int flags);

// 1 when the cell matches the value. Integers: equal; reals (held in the
// value's first bytes): |cell - value| < 0.00001; texts: the parts of the
// value between "*" occur in the cell in order, the first anywhere. A text
// block reads every byte below 32 and 127 as a blank and ends at its 127
// (or the cell's length); its match positions are recorded.
int lm_match(const LmSearchCell* cell, int kind, const char* value);

// Asks for a search value of this kind in a small window; the previous
// value is shown and the new one stored back into value (80 bytes). 1 when
// the user pressed Esc (value unchanged), 0 otherwise.
int Get_bitui(char* value, int kind);

// The records of the set that are not loaded (flag LL_MORE_AFTER: from the
// last loaded node on; LL_MORE_BEFORE: from the set's first record up to the
// first loaded node), each read into one scratch node and tested with match
// (unless skip, when given, says the store's current record cannot match);
// Esc pressed meanwhile stops it (*stopped = 1). Returns the scratch node
// holding the matching record (the caller owns it: lm_list_around takes it),
// null when none matched. No memory for the node: fatal "Look_In_File".
ListNode* Look_In_File(int (*match)(ListNode* node), int (*skip)(), int* stopped);

// Optional quick test of the store's current record before the search reads
// it into a node, for a text value: 0 when its value in `column` cannot
// match (the record is passed over unread), nonzero when it may. `value` is
// the value as a left-to-right record is searched, `visual` as a
// right-to-left one is: each part between "*" in visual order from the right,
// as a right-to-left text block holds its lines (null when the column is not
// right to left). Null:
// every record is read. A screen sets it while it searches a column whose
// text it can find in the record as stored; it must never refuse a record
// that matches.
extern int (*lm_search_quick)(int column, const char* value, const char* visual);

// ListMode.searchValue holds the text (NUL-terminated, reading order) or the
// number in its first bytes; its last byte the kind it was typed as (0: no
// value yet). The search: key 322 asks for a new value, any other key repeats the last
// one (asking when there is none or it was typed for another column).
// setLength: the key prefix of the set to search; when it differs from the
// list's own the whole set is searched in the file, and a record found in
// another set of it moves the list to that set. 1 when a record was found
// and made current, 0 otherwise.
int lm_search(int key, int setLength);

// Counters for tests and the benchmark: records read from the file by the
// last search.
extern long lm_search_reads;
