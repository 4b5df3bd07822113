// The lists of the bill-of-quantities browser: one per used level, each
// with its record list, view, descriptor and grid, all in one window; their
// nodes and the callbacks that read and draw them.
#pragma once
#include "records/list_grid.h"
#include "records/update.h"
#include "tender/item_rows.h"
#include "tender/tender_records.h"
#include "textwin/grid.h"

#include <memory>

enum : int {
    LM_BROWSE_CAPACITY = 60,
    LM_BROWSE_TITLE_MAX = 63,
    LM_BROWSE_ROWS_MAX = 8, // grid rows of one item at most
};

// A level record ("P", "M", "R", "T") as its list holds it.
struct LmLevelNode {
    ListNode head;
    unsigned char key[LM_TENDER_KEY_LEN];
    short n[LM_LEVELS];
    char code[LM_LEVEL_CODE_MAX];
    char title[LM_BROWSE_TITLE_MAX + 1];
    int rtl;
    float discount;
};

// An item record ("S") as its list holds it.
struct LmItemNode {
    ListNode head;
    unsigned char key[LM_TENDER_KEY_LEN];
    short n[LM_LEVELS];
    LmItemRow row;
};

// The width of a character of the lists' grids (descriptions laid out for
// another are wrapped again).
extern double lm_browse_cell_width;

// The list mode of the running browser (1 prices, 2 level discounts).
extern int lm_browse_list_mode;

// A level discount as its cell shows it: the value and "%", blank below
// 0.001; out holds LM_ITEM_CELL_MAX + 1 bytes.
void lm_browse_percent_text(double percent, char* out);

// True when the item takes a price (not a note, not flag bit 4).
bool lm_item_node_priceable(const LmItemNode* node);

// One list of the browser.
struct LmBrowseList {
    int level;
    RecordList list;
    ListView view;
    ListDescriptor desc;
    ListContext ctx;
    std::unique_ptr<TLmGrid> grid;
    int built; // its records are loaded
    // The list's search: the last value, its column and the set it was
    // searched over (kept while the browser runs).
    ListMode search;
    int searchLength;
};

// Set length of the list of `level` under the path: the kind, the sub-code
// and the numbers of the used levels above it.
int lm_browse_set_length(int level, const int* used, int usedCount);

// Readers, comparison and drawing of the two node kinds.
void lm_browse_describe(LmBrowseList* l);
int lm_browse_node_size(int level);

// The numbers of a node of either kind.
const short* lm_browse_node_numbers(const ListNode* node);

// The kinds of a list's columns for its view, and the callback that puts a
// node's values into lm_search_cells (the description and title as text
// blocks).
const ListColumn* lm_browse_view_columns(int level);
void (*lm_browse_to_columns(int level))(ListNode*);

// The search's quick test of an item record for the description column
// (lm_search_quick): 0 when a piece of the value is not in its description.
int lm_browse_item_quick(int column, const char* value, const char* visual);

// Grid columns of a list of `level` (6 for the items, 2 for levels).
const LmGridColumn* lm_browse_columns(int level, int* count);

// The column headings of a list of `level` in list mode `mode`, each whole
// (lines joined by "@"), and the rows of the heading area.
QStringList lm_browse_headings(int level, int mode, int* headingRows);

// Draws a node's line into its list's grid (also after a price was written).
void lm_browse_draw_line(ListNode* node);
