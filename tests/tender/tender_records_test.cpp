// Record layouts, keys, units of measure, level codes, value rules and
// number pictures.
#include "tender/tender_records.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

std::string key_of(int kind, short n4)
{
    short n[6] = {0, 1, 2, 0, n4, 0};
    unsigned char k[LM_TENDER_KEY_LEN];
    lm_make_key(k, kind, 0, n);
    return std::string(reinterpret_cast<char*>(k), sizeof k);
}

// The listed numbers rise strictly, and each adjacent pair must give rising key bytes, so the key
// has to turn signed shorts into bytes that sort in the same order. The pairs that matter most are
// -1 to 0, where the sign changes, and 255 to 256, where a carry crosses into the other byte.
TEST(TenderKey, SignedNumbersSortAsIntegers)
{
    const short order[] = {-32768, -2, -1, 0, 1, 2, 255, 256, 32767};
    for (std::size_t i = 1; i < sizeof order / sizeof *order; ++i)
        EXPECT_LT(key_of('S', order[i - 1]), key_of('S', order[i]))
            << order[i - 1] << " before " << order[i];
}

// Kind 2 must sort before 'A' whatever the numbers are, and 'R' with 32767 before 'S' with -32768,
// so the kind byte decides before any number. Byte 0 holds the kind and byte 1 the sub-code, both
// exactly as given.
TEST(TenderKey, KindAndSubCodeComeFirstAndStayUnchanged)
{
    EXPECT_LT(key_of(2, 5), key_of('A', -5));
    EXPECT_LT(key_of('R', 32767), key_of('S', -32768));
    unsigned char k[LM_TENDER_KEY_LEN];
    short n[6] = {1, 0, 0, 0, 0, 0};
    lm_make_key(k, 'B', 7, n);
    EXPECT_EQ(k[0], 'B');
    EXPECT_EQ(k[1], 7);
}

// The record form is not ordered. It stores the kind, then the sub-code, then six shorts low byte
// first, so -1 becomes ff ff and 0x1234 becomes 34 12. lm_key_get must rebuild the struct exactly.
TEST(TenderKey, RecordFormIsLittleEndian)
{
    unsigned char rec[LM_TENDER_KEY_LEN];
    LmTenderKey k{'S', 0, {1, -1, 0x1234, 0, 0, -32768}};
    lm_key_put(rec, &k);
    const unsigned char expected[] = {'S', 0, 1, 0, 0xff, 0xff, 0x34, 0x12, 0, 0, 0, 0, 0x00, 0x80};
    EXPECT_EQ(std::memcmp(rec, expected, sizeof expected), 0);
    LmTenderKey back{};
    lm_key_get(rec, &back);
    EXPECT_EQ(std::memcmp(&back, &k, sizeof k), 0);
}

// Filling with 0xAA exposes stray writes. The checks show the float field filling bytes 16 to 19
// and the double filling 24 to 31, both little-endian, so 0x40 of 2.5f lands at byte 19 and 0x3f
// of 1.0 at byte 31.
TEST(TenderLayout, FieldsAtTheirOffsets)
{
    unsigned char rec[LM_LEVEL_LEN];
    std::memset(rec, 0xAA, sizeof rec);
    lm_put_float(rec, LM_LEVEL_DISCOUNT, 2.5f);
    lm_put_double(rec, LM_LEVEL_SECTION_TOTAL, 1.0);
    EXPECT_EQ(rec[16], 0x00);
    EXPECT_EQ(rec[19], 0x40); // 2.5f = 0x40200000
    EXPECT_EQ(rec[18], 0x20);
    EXPECT_EQ(rec[31], 0x3f); // 1.0 = 0x3ff0000000000000
    EXPECT_EQ(rec[30], 0xf0);
    // Bytes outside the fields are left alone.
    EXPECT_EQ(rec[15], 0xAA);
    EXPECT_EQ(rec[20], 0xAA);
    EXPECT_EQ(rec[23], 0xAA);
    EXPECT_EQ(rec[32], 0xAA);
    lm_put_i32(rec, 44, -2);
    EXPECT_EQ(lm_get_i32(rec, 44), -2);
    lm_put_i16(rec, 0, -300);
    EXPECT_EQ(lm_get_i16(rec, 0), -300);
}

// Codes 0 to 39 give five characters, and code 0 gives five blanks. Codes outside that range give
// four blanks, so an unknown code can be told apart from code 0.
TEST(TenderUnits, EnglishNames)
{
    struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "     "},  {1, "m3   "}, {6, "note "}, {16, "asmbl"}, {26, "unt/h"}, {33, "t.r. "},
        {39, "room "}, {40, "    "}, {45, "    "}, {-1, "    "},  {255, "    "},
    };
    for (auto& c : cases)
        EXPECT_STREQ(lm_unit_name_for(c.code, 1), c.name) << "code " << c.code;
}

TEST(TenderUnits, HebrewNamesAreStoredVisualCodePage862)
{
    // Reading order reversed, marks as ASCII, blank-padded to 5.
    struct {
        int code;
        const char* bytes;
    } cases[] = {
        {1, "\x97\"\x8e  "}, // m3: mem gershayim qof
        {5, "'\x87\x89  "},  // unit: yod het geresh
        {8, "%    "},
        {10, "'\x94\x8e\x85\x97"}, // comp: qof vav mem pe geresh (5 characters)
        {22, "\x97/\x95\x90\x80"}, // in/d
        {39, "\x98\x83\x87  "},    // room: het dalet resh
        {0, "     "},
        {40, "    "},
    };
    for (auto& c : cases)
        EXPECT_STREQ(lm_unit_name_for(c.code, 0), c.bytes) << "code " << c.code;
    // Every defined code is exactly five bytes long in the Hebrew table as well.
    for (int code = 0; code <= 39; ++code)
        EXPECT_EQ(std::strlen(lm_unit_name_for(code, 0)), 5u) << "code " << code;
}

// Prices keep values from 0.001 to 1e9 in magnitude, and quantities only up to 1e8. Anything
// outside becomes 0, and negatives keep their sign. For example, 1e8 + 1 stays a price but is
// dropped as a quantity, and 0.0004 is dropped as both.
TEST(TenderValues, RangeRules)
{
    struct {
        double in, price, quantity;
    } cases[] = {
        {0.0004, 0, 0},        {0.001, 0.001, 0.001}, {-0.0009, 0, 0}, {1e8, 1e8, 1e8},
        {1e8 + 1, 1e8 + 1, 0}, {1e9, 1e9, 0},         {1e9 + 1, 0, 0}, {-5, -5, -5},
    };
    for (auto& c : cases) {
        EXPECT_EQ(lm_price_value(c.in), c.price) << c.in;
        EXPECT_EQ(lm_quantity_value(c.in), c.quantity) << c.in;
    }
}

// Rounding comes before multiplying: 10.004 x 2.5 gives 25.00, not 25.01. A half rounds away from
// zero, so -12.345 gives -12.35.
TEST(TenderValues, AmountRoundsPriceAndQuantityFirst)
{
    struct {
        double price, quantity, amount;
    } cases[] = {
        {10.004, 2.5, 25.00}, {10.006, 2, 20.02},   {0.0004, 100, 0},
        {12.345, 1, 12.35},   {-12.345, 1, -12.35}, {3.333, 3.333, 11.09},
    };
    for (auto& c : cases)
        EXPECT_DOUBLE_EQ(lm_item_amount(c.price, c.quantity), c.amount)
            << c.price << " x " << c.quantity;
}

// Every level gets the same flag byte. All other fields, second_widths among them, stay zero.
LmLevelFormat format(const int (&w)[6], unsigned char flags, char sep)
{
    LmLevelFormat f{};
    for (int i = 0; i < 6; ++i) {
        f.widths[i] = static_cast<signed char>(w[i]);
        f.flags[i] = flags;
    }
    f.separator = static_cast<unsigned char>(sep);
    return f;
}

// A level with width 0 is skipped, and only levels up to index `last` are printed, so last = 2
// stops at "04.012". Each number is zero-padded to its width and the sign counts in that width:
// -32768 in width 9 gives "-00032768", and in width 1 just "-". A separator of 0 joins the parts
// with nothing between them.
TEST(TenderLevelCode, Table)
{
    struct {
        int widths[6];
        unsigned char flags;
        char sep;
        short n[6];
        int long_code, last;
        const char* code;
    } cases[] = {
        {{0, 2, 3, 0, 3, 0}, 0xff, '.', {0, 4, 12, 0, 7, 0}, 1, 4, "04.012.007"},
        {{0, 2, 3, 0, 3, 0}, 0xff, '.', {0, 4, 12, 0, 7, 0}, 1, 2, "04.012"},
        {{0, 2, 3, 0, 3, 0}, 0xff, 0, {0, 4, 12, 0, 7, 0}, 1, 4, "04012007"},
        {{1, 2, 0, 0, 3, 0}, 0xff, '-', {5, 4, 0, 0, 7, 0}, 1, 4, "5-04-007"},
        // a number wider than its width is overwritten by what follows
        {{0, 2, 2, 0, 0, 0}, 0xff, 0, {0, 123, 45, 0, 0, 0}, 1, 4, "1245"},
        {{0, 2, 2, 0, 0, 0}, 0xff, 0, {0, 45, 123, 0, 0, 0}, 1, 4, "45123"},
        // long code uses bit 0, short code bit 1
        {{0, 2, 2, 0, 3, 0}, 0x01, '.', {0, 1, 2, 0, 3, 0}, 0, 4, ""},
        {{0, 2, 2, 0, 3, 0}, 0x02, '.', {0, 1, 2, 0, 3, 0}, 0, 4, "01.02.003"},
        {{0, 2, 2, 0, 3, 0}, 0x02, '.', {0, 1, 2, 0, 3, 0}, 1, 4, ""},
        {{0, 0, 0, 0, 0, 0}, 0xff, '.', {1, 2, 3, 4, 5, 6}, 1, 5, ""},
        // boundaries: the widest valid format, the extremes of a number
        {{9, 9, 9, 9, 9, 9},
         0xff,
         '.',
         {32767, -32768, 0, 1, -1, 32767},
         1,
         5,
         "000032767.-00032768.000000000.000000001.-00000001.000032767"},
        {{1, 1, 1, 1, 1, 1}, 0xff, 0, {-32768, -32768, 0, 0, 0, -32768}, 1, 5, "--000-32768"},
        {{2, 0, 0, 0, 0, 0}, 0xff, '.', {-5, 0, 0, 0, 0, 0}, 1, 5, "-5"},
        // widths no valid tender has count as levels not used
        {{20, 20, 20, 20, 20, 20}, 0xff, '.', {1, 2, 3, 4, 5, 6}, 1, 5, ""},
        {{-3, 2, 127, -128, 2, 0}, 0xff, '.', {1, 2, 3, 4, 5, 6}, 1, 5, "02.05"},
    };
    for (auto& c : cases) {
        LmLevelFormat f = format(c.widths, c.flags, c.sep);
        // Guard bytes after the buffer catch a write past its end.
        char out[LM_LEVEL_CODE_MAX + 8];
        std::memset(out, 0x5A, sizeof out);
        // Only LM_LEVEL_CODE_MAX is given as the size, so the eight bytes after it must keep their
        // guard value.
        lm_level_code_fmt(&f, c.n, out, LM_LEVEL_CODE_MAX, c.long_code, c.last);
        EXPECT_STREQ(out, c.code) << "expected " << c.code;
        for (std::size_t i = LM_LEVEL_CODE_MAX; i < sizeof out; ++i)
            EXPECT_EQ(out[i], 0x5A) << "written past the buffer at " << i;
    }
}

// A buffer of `size` bytes gets the first size - 1 characters and a terminator, and nothing at or
// past `size`. The whole code is 59 characters, so size 60 holds it and size 59 loses the last
// digit.
TEST(TenderLevelCode, SmallBufferIsCutAndTerminated)
{
    const int widths[6] = {9, 9, 9, 9, 9, 9};
    LmLevelFormat f = format(widths, 0xff, '.');
    const short n[6] = {1, 2, 3, 4, 5, 6};
    for (std::size_t size : {1u, 2u, 5u, 10u, 11u, 59u, 60u}) {
        char out[80];
        std::memset(out, 0x5A, sizeof out);
        lm_level_code_fmt(&f, n, out, size, 1, 5);
        const std::string whole = "000000001.000000002.000000003.000000004.000000005.000000006";
        EXPECT_EQ(std::string(out), whole.substr(0, size - 1)) << "size " << size;
        for (std::size_t i = size; i < sizeof out; ++i)
            ASSERT_EQ(out[i], 0x5A) << "size " << size << ": written at " << i;
    }
}

// Widths must lie from 0 to 9. Second widths pass at 60 and fail at 61 and at -1.
TEST(TenderLevelCode, FormatLimits)
{
    struct {
        int widths[6];
        int second;
        bool valid;
    } cases[] = {
        {{0, 2, 2, 2, 3, 0}, 3, true},   {{9, 9, 9, 9, 9, 9}, 60, true},
        {{10, 0, 0, 0, 0, 0}, 0, false}, {{0, 0, 0, 0, 0, -1}, 0, false},
        {{0, 2, 0, 0, 0, 0}, 61, false}, {{0, 2, 0, 0, 0, 0}, -1, false},
    };
    for (auto& c : cases) {
        LmLevelFormat f = format(c.widths, 0xff, '.');
        for (auto& w : f.second_widths)
            w = static_cast<signed char>(c.second);
        EXPECT_EQ(lm_level_format_valid(&f), c.valid) << c.widths[0] << " " << c.second;
    }
}

// The picture keeps its length and its leading '-'. The decimal part gets `decimals` '#' marks,
// and the rest is refilled with '#' in comma groups of three counted from the point, so
// "-##,###.##" with 0 becomes "-#,###,###". A picture that already fits, one without '.', and
// "#.#" with 3 are all left unchanged.
TEST(TenderPictures, AdjustedToDecimals)
{
    struct {
        const char* in;
        int decimals;
        const char* out;
    } cases[] = {
        {"-,###.##", 2, "-,###.##"},     {"-#,###.##", 2, "-#,###.##"},
        {"-##,###.##", 2, "-##,###.##"}, {"-##,###.##", 0, "-#,###,###"},
        {"-##,###.##", 1, "-###,###.#"}, {"-##,###.##", 3, "-#,###.###"},
        {"-,###.##", 3, "-###.###"},     {"#.#", 3, "#.#"},
        {"####$##", 2, "####$##"},       {"###.##", 1, "####.#"},
    };
    for (auto& c : cases) {
        char pic[32];
        // lm_adjust_picture changes the text in place, so it gets a writable copy. Every result
        // here is no longer than its input.
        std::strcpy(pic, c.in);
        lm_adjust_picture(pic, c.decimals);
        EXPECT_STREQ(pic, c.out) << c.in << " with " << c.decimals;
    }
}

} // namespace
