// One row of the item list as data: what an item record shows in the
// bill-of-quantities lists (code, description lines, unit, quantity, price,
// amount and their cell texts, colour), and the title panel's text. Item
// records come from an untrusted file: every read stays within the record.
#pragma once
#include "tender/tender_records.h"

enum : int {
    LM_ITEM_RECORD_MAX = 2048, // longest item record read
    LM_ITEM_TEXT_MAX = LM_ITEM_RECORD_MAX - LM_ITEM_DESCRIPTION,
    LM_ITEM_LINES_MAX = 128, // further line breaks read as blanks
    LM_ITEM_MARKS_MAX = 64,  // further formatting codes are dropped
    LM_ITEM_WRAP_COLUMNS = 31,
    LM_ITEM_CELL_MAX = 32,
    LM_ITEM_TITLE_DESCRIPTION = 40, // description characters in the title panel
};

// A formatting code (1 to 7) taken out of the description, and the place of
// the character it stood before (column = the line's length when it stood
// at the end of the text).
struct LmItemMark {
    short line;
    short column;
    unsigned char code;
};

struct LmItemRow {
    short n[LM_LEVELS];
    char code[LM_LEVEL_CODE_MAX];       // long level code, levels 0 to 5
    char short_code[LM_LEVEL_CODE_MAX]; // short level code, levels 0 to 5
    int unit;                           // unit-of-measure code
    char unit_name[8];                  // lm_unit_name: 5 characters
    double quantity;                    // after the range rules
    double price;                       // after the range rules
    double amount;                      // round2(round2(price) x round2(quantity))
    unsigned char flags;                // LM_ITEM_INCLUDED, LM_ITEM_NO_PRICE, ...
    int priceable;                      // 0 for items that take no price and notes
    int red;                            // drawn red: takes no price, or a note
    int rtl;                            // description stored in visual right-to-left order
    int rewrapped;                      // the description was re-wrapped to 31 columns

    // The description without its formatting codes, in stored form, split
    // into lines: line i is text[line_start[i] .. + line_len[i]).
    int line_count; // at least 1
    short line_start[LM_ITEM_LINES_MAX];
    short line_len[LM_ITEM_LINES_MAX];
    char text[LM_ITEM_TEXT_MAX + 1];
    int mark_count;
    LmItemMark marks[LM_ITEM_MARKS_MAX];
};

// Builds the row of the item record rec[0..len) (at most LM_ITEM_RECORD_MAX
// bytes are looked at). The description is re-wrapped to 31 columns when
// the open tender's text_metric differs from cell_width by more than 0.001.
// 0, or LM_TENDER_READ_FAILED (record shorter than 48 bytes or not an item;
// *out is then cleared).
int lm_item_row_read(const unsigned char* rec, int len, double cell_width, LmItemRow* out);

// Copies description line `line` (stored form) into out (size bytes, cut
// and NUL-terminated). Returns its length, or -1 for a line that does not
// exist (out empty).
int lm_item_row_line(const LmItemRow* row, int line, char* out, int size);

// The texts of the row's cells, in stored form.
struct LmItemCells {
    char unit[LM_ITEM_CELL_MAX];
    char quantity[LM_ITEM_CELL_MAX]; // quantity picture, blank when |q| <= 0.0001
    char price[LM_ITEM_CELL_MAX];    // price picture, blank when |p| <= 0.0001
    char amount[LM_ITEM_CELL_MAX];   // amount picture, text 3541 for included items
};

// Notes show no unit, quantity, price or amount; items that take no price
// show no amount; included items show text 3541 as their amount.
void lm_item_row_cells(const LmItemRow* row, LmItemCells* out);

// A number in a picture ("-#,###.##"): as wide as the picture, its
// decimals, thousands separators when it has ","; blank when |value| <=
// 0.0001. out holds LM_ITEM_CELL_MAX bytes.
void lm_item_picture_text(double value, const char* picture, char* out);

// Takes a newly entered price into the row (range rules applied) and
// recomputes its amount, which it returns. A row that is not priceable
// keeps its price and amount.
double lm_item_row_set_price(LmItemRow* row, double price);

// The title panel's text, in stored form: the tender name (leading blanks
// removed), " :", the tender code in capitals and text 1710; with a row
// (item lists) the item's code and the start of its description instead, at
// most 40 characters with "..." in front when longer. The parts stand in
// reading order; the right-to-left edition stores the whole in visual order.
void lm_browse_title(const LmItemRow* row_or_null, char* out, int size);
