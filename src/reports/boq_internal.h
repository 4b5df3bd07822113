// What the producers of the bill of quantities share: the report descriptor
// with its six column cells, the item walk, the level texts and totals of a
// pass, and the body's state between two bands. Private to boq_*.cpp.
#pragma once
#include "tender/tender_records.h"

#include <initializer_list>
#include <string>
#include <vector>

enum : int {
    LM_BOQ_COLUMNS = 6,
    LM_BOQ_DESCRIPTION_MAX = 1000, // description characters an item prints
    LM_BOQ_CODE_MAX = 40,          // section code text
    LM_BOQ_TITLE_MAX = 100,        // section title text
    LM_BOQ_SUB_AMOUNT_CHARS = 31,
    LM_BOQ_SUB_TEXT_CHARS = 265,
};

enum : int {
    LM_COL_NUMBER = 0,
    LM_COL_DESCRIPTION = 1,
    LM_COL_UNIT = 2,
    LM_COL_QUANTITY = 3,
    LM_COL_PRICE = 4,
    LM_COL_AMOUNT = 5,
};

struct LmBoqCell {
    int chars = 0;       // column width in characters
    int kind = 0;        // text kind of report_column_width
    int font = 0;        // report font
    int pixel_width = 0; // report_column_width, + two bullets for the description
    int lines = 1;
    std::string text;   // the cell's text (stored form)
    std::string attrs;  // one byte per text byte, or empty
    int rtl = 0;        // text cut with reversed lines (stored in visual order)
    int from_start = 0; // aligned to the column's reading start, not its end
    // The description's lines as printed (cut once when the cell is filled)
    // and their attribute bytes (empty when a line has none).
    std::vector<std::string> line_texts, line_attrs;
};

struct LmBoqDescriptor {
    int columns = LM_BOQ_COLUMNS;
    int item_counter = 0;
    int char_width = 0;  // sum of (column width + 1) + 1
    int pixel_width = 0; // sum of (column pixel width + 7) + 1
    int bullet_width = 0;
    char today[11] = {};
    LmBoqCell cells[LM_BOQ_COLUMNS];
    LmBoqCell sub_amount; // subtotal amount and text
    LmBoqCell sub_text;
};

extern LmBoqDescriptor* lm_boq;

// Level texts and totals of one level of a pass (levels 1 to 3).
struct LmBoqLevel {
    std::string code;  // current section's code and title (stored form)
    std::string title; // title with its line breaks as 0x10
    int title_rtl = 0; // title stored in visual order
    double total = 0;
};

// The pass's walk, sections and totals.
struct LmBoqPass {
    LmBoqLevel level[4]; // 1 to 3
    short prev[LM_LEVELS] = {};
    int have_prev = 0;
    double item_total = 0;    // running total of the deepest section
    double section_total = 0; // the same for carrying across pages
    int section_items = 0;    // items of the current section printed so far

    // The item read last (whole record, bounded) and its fields.
    std::string record;
    short key[LM_LEVELS] = {};
    int have_item = 0;
    int items_done = 0; // the walk reached the end of the items
    double amount = 0;  // its line amount
    int counts = 0;     // its amount goes into the totals

    // The closed section whose subtotal block is due.
    int closed_level = 0; // deepest level, 0 when no block is due
    int closed_new_page = 0;
    std::string closed_code, closed_title;
    int closed_title_rtl = 0;
    double closed_total = 0;
};

extern LmBoqPass lm_boq_pass;

// Deepest grouping level of the open tender (3 when level 3 is used, else 2).
int lm_boq_deepest();
// x of rule `rule` (0 to 6) of the table whose reading-start edge is x0:
// rule i stands at the reading-start side of column i, rule 6 closes the
// table.
int lm_boq_rule_x(int rule, int x0);
// x of the rule at the left side of column `column` (its text goes 3
// pixels right of it, pixel_width + 1 wide).
int lm_boq_column_left(int column, int x0);
// Left x of the table.
int lm_boq_table_left(int x0);
// Width of the bullet character in the description's font.
int lm_boq_bullet_width();

// Reads the next item record of the walk into lm_boq_pass (the first one
// when first is set). 0, or 1 at the end of the items.
int lm_boq_read_item(int first);
// The line amount of the item read last and whether it counts in totals.
void lm_boq_item_amount();
// Fills the six cells from the item read last; returns its line count.
int lm_boq_fill_cells();

// The section change for the item read last (at_end: the items ended).
// Returns the changed level (0 when none) and sets the closed block.
int lm_boq_section_change(int at_end);
// Loads the current section texts of the levels of key n (all three).
void lm_boq_load_levels(const short* n);
// Code text of the level `level` section of key n.
std::string lm_boq_section_code(int level, const short* n);

// Text of the subtotal line (2024, code and name, 2025), in the order its
// label is cut: reading order for a left-to-right report, reversed pieces
// for a right-to-left one.
std::string lm_boq_subtotal_text(const std::string& code, const std::string& title, int title_rtl);

// Body state reset at the start of a pass.
void lm_boq_body_reset();
// The carry flag: a page break inside a section; the header's step 12
// prints the brought-forward line and clears it.
extern int lm_boq_carry;

// Places a text label with its font and alignment (right in a right-to-left
// report unless centred). Returns nothing; out-of-range labels are ignored.
void lm_boq_label(int label, int x, int width, const std::string& text, int font, int align,
                  const std::string& attrs = std::string());
// Reverses bytes [0, n) of s (a visual-order piece to reading order).
std::string lm_boq_reversed(const std::string& s);
std::string lm_boq_trimmed(const std::string& s);

// Places a text measured in its font: with advance, *x is its reading-start
// edge and moves past it; without, *x is its finishing edge. Raises the band
// height to the font's line height. Returns the width.
int lm_boq_put(int advance, int label, const std::string& text, int* x, int font, int align);
// Moves *x by pixels in reading direction.
void lm_boq_skip(int* x, int pixels);
// Raises the band height to the line height of font.
void lm_boq_band(int font);
// Stored-form pieces joined with gap in reading order (a right-to-left
// report stores the line in visual order: last piece first).
std::string lm_boq_join(std::initializer_list<std::string> pieces, const char* gap);

// The submission status as the report shows it (read when the descriptor
// is built).
struct LmBoqBid {
    int submitted = 0; // a submission is current
    int count = 0;
    char check_code[5] = {};
    std::string name;     // stored form, trimmed
    std::string identity; // digits
};
extern LmBoqBid lm_boq_bid;

// Reads the submission status into lm_boq_bid.
void lm_boq_read_bid();
// The footer's count of empty lines at the start of a pass.
void lm_boq_footer_reset();
