// Tender record layouts: the key, the byte offsets of every record kind, the
// units of measure, level codes, the price and quantity range rules and the
// number pictures. The offsets are a file format shared with the issuer.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- file definition ------------------------------------------------------

enum : int {
    LM_TENDER_FIXED_LEN = 48, // fixed part of every record
    LM_TENDER_KEY_LEN = 14,   // kind, sub-code, six 16-bit numbers
    LM_LEVELS = 6,
};

// Level letters, indexed by the level 0 to 5.
extern const char lm_level_letters[7]; // "PMRTSE"

// Record kinds besides the level letters.
enum : unsigned char {
    LM_KIND_TOTALS = 2,
    LM_KIND_HEADER = 'A',
    LM_KIND_SUBMISSION = 'B',
    LM_KIND_FILE_INFO = 'G',
    LM_KIND_SETTINGS = 'K',
    LM_KIND_DISCOUNTS = 'N',
    LM_KIND_ITEM = 'S',
};

// ---- little-endian field access ------------------------------------------
// All take the record and a byte offset; the caller makes sure the record is
// long enough (the lm_*_LEN constants below).

int lm_get_i16(const unsigned char* rec, int off);
void lm_put_i16(unsigned char* rec, int off, int value);
std::int32_t lm_get_i32(const unsigned char* rec, int off);
void lm_put_i32(unsigned char* rec, int off, std::int32_t value);
float lm_get_float(const unsigned char* rec, int off);
void lm_put_float(unsigned char* rec, int off, float value);
double lm_get_double(const unsigned char* rec, int off);
void lm_put_double(unsigned char* rec, int off, double value);

// ---- key ------------------------------------------------------------------

// The first 14 bytes of a record, decoded.
struct LmTenderKey {
    unsigned char kind;
    unsigned char sub;
    short n[LM_LEVELS];
};

void lm_key_get(const unsigned char* rec, LmTenderKey* key);
void lm_key_put(unsigned char* rec, const LmTenderKey* key);

// Writes the record-form key of (kind, sub, numbers) into target and turns
// it into the index form the record store searches with. numbers may be
// null (all zero). target must hold 14 bytes.
void lm_make_key(unsigned char* target, int kind, int sub, const short* numbers);

// ---- layouts --------------------------------------------------------------
// Offsets of the fields each layout describes; every other byte belongs to
// the issuer and is kept as read.

enum : int {
    // level record "P", "M", "R", "T"
    LM_LEVEL_DISCOUNT = 16,      // float
    LM_LEVEL_RTL = 20,           // byte
    LM_LEVEL_SECTION_TOTAL = 24, // double
    LM_LEVEL_NET_TOTAL = 32,     // double
    LM_LEVEL_TITLE = 41,         // 63 bytes, ends at 127 or NUL
    LM_LEVEL_TITLE_LEN = 63,
    LM_LEVEL_LEN = 104,

    // item record "S"
    LM_ITEM_FLAGS = 14,
    LM_ITEM_UNIT = 15,
    LM_ITEM_RTL = 20,
    LM_ITEM_PRICE = 24,       // double
    LM_ITEM_QUANTITY = 32,    // double
    LM_ITEM_DESCRIPTION = 48, // to the end, ends at 127

    // level totals, kind byte 2, sub-code = the level
    LM_TOTALS_STALE = 14,
    LM_TOTALS_ZERO = 15,
    LM_TOTALS_AMOUNT = 16,
    LM_TOTALS_DISCOUNTS = 24,
    LM_TOTALS_THIRD = 32,
    LM_TOTALS_DISCOUNT = 40,
    LM_TOTALS_LEN = 48,

    // header "A"
    LM_HEADER_NAME = 14,
    LM_HEADER_NAME_LEN = 40,
    LM_HEADER_LINE1 = 54,
    LM_HEADER_LINE2 = 104,
    LM_HEADER_LINE_LEN = 50,
    LM_HEADER_NUMBER = 154,
    LM_HEADER_REPORT_FLAG1 = 156,
    LM_HEADER_REPORT_FLAG2 = 157,
    LM_HEADER_CODE = 158,
    LM_HEADER_CODE_LEN = 10,
    LM_HEADER_TEXT_DIRECTION = 169,
    LM_HEADER_LEVY = 172,         // float
    LM_HEADER_FORMAT_LEVEL = 180, // short
    LM_HEADER_LEN = 182,

    // settings "K"/1
    LM_SET_WIDTHS = 14,
    LM_SET_SECOND_WIDTHS = 20,
    LM_SET_FLAGS = 26,
    LM_SET_SEPARATOR = 32,
    LM_SET_SEPARATOR_NEXT = 33,
    LM_SET_LOCK = 48,
    LM_SET_SUBMISSION_COUNT = 50,
    LM_SET_CURRENT_SUBMISSION = 52,
    LM_SET_CHECK_CODE = 54, // 4 digits
    LM_SET_UNPRICED = 58,
    LM_SET_MIN_VERSION_GIVEN = 65,
    LM_SET_MIN_VERSION = 66,
    LM_SET_ISSUING_VERSION = 76, // float
    LM_SET_TEXT_METRIC = 80,     // float
    LM_SET_LEN = 84,

    // settings "K"/2
    LM_DISPLAY_CODE = 14,
    LM_DISPLAY_CODE_LEN = 20,

    // file information "G"
    LM_FILE_INFO_STAMP = 44, // int
    LM_FILE_INFO_LEN = 48,

    // submission "B", sub-code = number
    LM_SUB_REPORT_TOTAL = 16,
    LM_SUB_TOTAL = 24,
    LM_SUB_IDENTITY = 32,
    LM_SUB_IDENTITY_LEN = 10,
    LM_SUB_NAME = 42,
    LM_SUB_NAME_LEN = 25,
    LM_SUB_THIRD = 67,
    LM_SUB_THIRD_LEN = 8,
    LM_SUB_DELIVERED = 75,
    LM_SUB_LEN = 80,

    // general discounts "N"/10 and "N"/11
    LM_DISC_FLAGS = 14,    // 3 bytes
    LM_DISC_PERCENTS = 32, // 3 doubles
    LM_DISC_LABELS = 56,   // 3 x 20 chars
    LM_DISC_LABEL_LEN = 20,
    LM_DISC_LEN = 120,
    LM_DISC_SUB_FIRST = 10,
    LM_DISC_SUB_SECOND = 11,
    LM_DISC_LINE_FLAG = 130, // bit 1 (percentage) as the program writes it
};

// item flag bits
enum : unsigned char {
    LM_ITEM_INCLUDED = 0x02, // included in other items: no amount, no total
    LM_ITEM_NO_PRICE = 0x10, // takes no price
    LM_ITEM_COUNTS = 0x80,   // counts in the submission check anyway
};

enum : int {
    LM_UNIT_NOTE = 6, // a text line without quantity, price or amount
    LM_UNIT_COUNT = 39,
    LM_FORMAT_LEVEL_MAX = 7,
};

// Level format of a tender, from settings record K/1.
struct LmLevelFormat {
    signed char widths[LM_LEVELS];
    signed char second_widths[LM_LEVELS];
    unsigned char flags[LM_LEVELS]; // bit 0 long code, bit 1 short code, bit 4 totals
    unsigned char separator;        // 0 = none
    unsigned char separator_next;
};

// Level flag bits.
enum : unsigned char {
    LM_LEVEL_IN_LONG_CODE = 0x01,
    LM_LEVEL_IN_SHORT_CODE = 0x02,
    LM_LEVEL_IN_TOTALS = 0x10,
};

// Copies a fixed-width stored text (stops at NUL, 127 when stop127, or the
// width) into out, NUL-terminated; out holds width + 1 bytes. Returns the
// length copied.
int lm_get_text(const unsigned char* rec, int off, int width, char* out, bool stop127);

// ---- units of measure -----------------------------------------------------

// The 5-character name of unit `code` in the running edition (LmLanguage):
// five blanks for 0, four blanks outside 1 to 39. Hebrew names are in code
// page 862, visual order. The text is static.
const char* lm_unit_name(int code);
// The same for a given edition (1 English, 0 Hebrew).
const char* lm_unit_name_for(int code, int language);

// ---- level codes ----------------------------------------------------------

enum : int {
    LM_LEVEL_WIDTH_MAX = 9,         // widest level number a tender may ask for
    LM_LEVEL_SECOND_WIDTH_MAX = 60, // widest code column a tender may ask for
    LM_LEVEL_CODE_MAX = 64,         // holds any code of widths up to LM_LEVEL_WIDTH_MAX
};

// True when every width of fmt lies within the limits above (the open
// refuses a tender whose settings record says otherwise).
bool lm_level_format_valid(const LmLevelFormat* fmt);

// Writes the level code of numbers n[0..5] for levels 0 to last_level into
// out, which holds out_size bytes (LM_LEVEL_CODE_MAX holds every code of a
// valid format); a longer code is cut, and out is always NUL-terminated.
// long_code 1 uses flag bit 0, 0 uses bit 1. Widths outside
// 1..LM_LEVEL_WIDTH_MAX count as levels not used. lm_level_code uses the
// open tender's format.
void lm_level_code_fmt(const LmLevelFormat* fmt, const short* n, char* out, std::size_t out_size,
                       int long_code, int last_level);
void lm_level_code(const short* n, char* out, std::size_t out_size, int long_code, int last_level);

// ---- values ---------------------------------------------------------------

// A unit price is 0 when |p| < 0.001 or |p| > 1e9; a quantity when
// |q| < 0.001 or |q| > 1e8.
double lm_price_value(double price);
double lm_quantity_value(double quantity);
// round2(round2(price) * round2(quantity)) after the range rules.
double lm_item_amount(double price, double quantity);

// ---- number pictures --------------------------------------------------------

// Adjusts a number picture in place to `decimals` decimals.
void lm_adjust_picture(char* picture, int decimals);

// Base pictures before adjustment.
extern const char lm_picture_quantity[];
extern const char lm_picture_price[];
extern const char lm_picture_amount[];
