// Number pictures: value to buffer, layout, tidying after edits, widening.
#include "entry/picture.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace
{

// Blanks are written as "_" in the tables below.
std::string b(const char* s)
{
    // Makes the tables readable: "_" stands for a blank in inputs and expected text.
    std::string r = s;
    for (auto& c : r)
        if (c == '_')
            c = ' ';
    return r;
}

// Both sides of each check go through shown, so failures print blanks as "_".
std::string shown(const std::string& s)
{
    std::string r = s;
    for (auto& c : r)
        if (c == ' ')
            c = '_';
    return r;
}

// flags picks which of real or integer numsetup reads; buf and mask are the expected outputs.
struct SetupCase {
    int flags;
    double real;
    std::int32_t integer;
    const char* picture;
    const char* buf;
    const char* mask;
};

TEST(Numsetup, Table)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // E.g. 2.999 in ###.## gives __2.99, cut rather than rounded, yet 2.9999999999 gives __3.00;
    // 1234.5 keeps its value by giving up a decimal, 123456.7 gives up both and the point. 12345
    // in ### and 1234567.8 in ###.## fill with stars, as do NaN and 1e300. Without a picture an
    // integer gets six positions and a real twenty.
    const SetupCase cases[] = {
        {PIC_REAL, 0.125, 0, "##.##", "_0.12", "##.##"},
        {PIC_INTEGER, 0, 12345, "###", "***", "###"},
        {PIC_INTEGER, 0, 1234567, nullptr, "******", "######"},
        {PIC_INTEGER, 0, 42, nullptr, "____42", "######"},
        {PIC_INTEGER, 0, -7, "-###", "__-7", "-###"},
        {PIC_REAL, 2.999, 0, "###.##", "__2.99", "###.##"},
        {PIC_REAL, 2.9999999999, 0, "###.##", "__3.00", "###.##"}, // %.9lf rounds first
        {PIC_REAL, -12.5, 0, "-####.##", "__-12.50", "-####.##"},
        {PIC_REAL, 1234.5, 0, "###.##", "1234.5", "###.##"}, // decimals make room
        {PIC_REAL, 123456789.5, 0, "##,###.##", "123456789", "##,###.##"},
        {PIC_REAL, 123456.7, 0, "###.##", "123456", "###.##"},
        {PIC_REAL, 1234567.8, 0, "###.##", "******", "###.##"},
        {PIC_REAL, 3.5, 0, nullptr, "___________________3", "####################"},
        {PIC_REAL, 1.25, 0, "-##$##", "__1.25", "-##$##"},
        {PIC_REAL, -1e-12, 0, "##.##", "_0.00", "##.##"},
        {PIC_REAL, nan, 0, "##.##", "*****", "##.##"},
        {PIC_REAL, 1e300, 0, "##.##", "*****", "##.##"},
    };
    for (const auto& c : cases) {
        // 32 bytes holds the widest case, the twenty-position real.
        char buf[32], mask[32];
        const void* var = c.flags == PIC_REAL ? static_cast<const void*>(&c.real)
                                              : static_cast<const void*>(&c.integer);
        // 0 means success; the mask comes back as the picture, or as #'s of the default width.
        ASSERT_EQ(numsetup(var, c.picture, buf, mask, c.flags), 0);
        const char* what = c.picture ? c.picture : "(none)";
        EXPECT_EQ(shown(buf), shown(b(c.buf)))
            << "value " << (c.flags == PIC_REAL ? c.real : c.integer) << " picture " << what;
        EXPECT_STREQ(mask, c.mask) << what;
    }
}

TEST(Numsetup, RefusesMissingArguments)
{
    double v = 1;
    char buf[8], mask[8];
    EXPECT_EQ(numsetup(nullptr, "###", buf, mask, PIC_REAL), -1);
    EXPECT_EQ(numsetup(&v, "###", nullptr, mask, PIC_REAL), -1);
    EXPECT_EQ(numsetup(&v, "###", buf, nullptr, PIC_REAL), -1);
    // Each null pointer and this flags value are refused with -1.
    EXPECT_EQ(numsetup(&v, "###", buf, mask, 0x0800), -1);
}

TEST(Numtofield, Table)
{
    struct Case {
        const char* before;
        const char* number;
        int decimals;
        const char* after;
        int rc;
    };
    // The number is right-aligned in the buffer's existing width: 12.5 into six with 2 decimals
    // gives _12.50; 12.999 into four keeps 12.9 and into two 12; -1234 cannot fit three, fills
    // with stars and returns 1; trailing blanks are ignored and an empty number leaves the buffer
    // alone.
    const Case cases[] = {
        {"______", "12.5", 2, "_12.50", 0}, {"______", "12.345000000", 0, "____12", 0},
        {"____", "12.999", 2, "12.9", 0},   {"__", "12.999", 2, "12", 0},
        {"___", "-1234", 0, "***", 1},      {"____", "7  ", 0, "___7", 0},
        {"___", "", 0, "___", 0},
    };
    for (const auto& c : cases) {
        std::string buf = b(c.before);
        EXPECT_EQ(numtofield(buf.data(), c.number, c.decimals), c.rc) << c.number;
        EXPECT_EQ(shown(buf), shown(b(c.after)))
            << "numtofield(" << c.before << ", " << c.number << ", " << c.decimals << ")";
    }
}

TEST(Sprtnum, Table)
{
    struct Case {
        const char* digits;
        const char* picture;
        const char* out;
        int full;
    };
    // full is 1 when every digit position is used; a floating $ sits just before the first digit,
    // and ** repeats as fill.
    const Case cases[] = {
        {"__1234", "##,###", "_1,234", 0},
        {"____12", "##,###", "____12", 0}, // no separator without digits on both sides
        {"_12345", "##,###", "12,345", 1},
        {"123456", "##,###", "_*****", 1}, // overflow
        {"___12", "$####", "__$12", 0},    // floating fill character
        {"_1234", "$####", "$1234", 1},    // $### holds one digit fewer than its length
        {"12345", "$####", "$****", 1},
        {"___12", "**###", "***12", 0}, // repeated fill
        {"1234", "####", "1234", 1},
        {"0123", "####", "0123", 0}, // a leading zero is not a full field
        {"__-12.50", "-####.##", "__-12.50", 0},
        {"__-1234", "-##,###", "_-1,234", 0},
        {"__-123", "##,###", "__-123", 0}, // the sign takes the separator's place
        {"_12.3", "###.##", "_12.30", 0},
        {"____12", "###.##", "_12.00", 0},
        {"123.45", "###", "123", 1},
        {"______", "###.##", "___.00", 0},
        {"__1234567.89", "#,###,###.##", "1,234,567.89", 1},
    };
    for (const auto& c : cases) {
        char out[32];
        // Filled with x so the length check below catches a missing terminator.
        std::memset(out, 'x', sizeof out);
        const std::string digits = b(c.digits);
        const int full = sprtnum(out, digits.c_str(), c.picture);
        EXPECT_EQ(shown(out), shown(b(c.out)))
            << "sprtnum(\"" << c.digits << "\", \"" << c.picture << "\")";
        EXPECT_EQ(full, c.full) << "sprtnum(\"" << c.digits << "\", \"" << c.picture << "\")";
        // In every case the output is as long as the picture.
        EXPECT_EQ(std::strlen(out), std::strlen(c.picture)) << c.picture;
    }
}

// adding is the count of digits about to be typed; wanted a decimal count to make room for, -1 for
// none.
struct WidenCase {
    const char* picture;
    const char* mask_before;
    const char* buf_before;
    int adding;
    int wanted;
    const char* mask_after;
    const char* buf_after;
    int rc;
};

TEST(Widenmask, Table)
{
    // E.g. ##,### .## already at ######.## and full with 123456.00: one more digit costs a
    // decimal, so the mask becomes #######.# and the point moves one place right, giving
    // _123456.0.
    const WidenCase cases[] = {
        // fits: the working picture is the picture again
        {"##,###.##", "######.##", "_12345.00", 0, -1, "##,###.##", "_12345.00", 0},
        // separators become digit positions first
        {"##,###.##", "##,###.##", "123456.00", 0, -1, "######.##", "123456.00", 0},
        {"##,###.##", "##,###.##", "_12345.00", 1, -1, "######.##", "_12345.00", 0},
        {"###,###,###.##", "###,###,###.##", "_1234567890.00", 0, -1, "#######,###.##",
         "_1234567890.00", 0},
        // then decimals, the buffer moving with the point
        {"##,###.##", "######.##", "123456.00", 1, -1, "#######.#", "_123456.0", 0},
        {"##,###.##", "#######.#", "1234567.0", 1, -1, "#########", "__1234567", 0},
        {"####.#", "####.#", "1234.5", 1, -1, "######", "__1234", 0},
        // cannot fit: refused, nothing moved
        {"##,###.##", "#########", "123456789", 1, -1, "#########", "123456789", 1},
        {"#,###.##", "#,###.##", "********", 0, -1, "#,###.##", "********", 1},
        // more decimals than the picture: integer positions give way when allowed
        {"#####.##", "#####.##", "_12.3456", 0, 4, "###.####", "_12.3456", 0},
        {"##,###.##", "##,###.##", "___1.2345", 0, 4, "####.####", "___1.2345", 0},
        {"#####.##", "#####.##", "_12.3456", 0, -1, "#####.##", "_12.3456", 1},
        // a picture without "." uses "$" as its point and is not widened
        {"-###$##", "-###$##", "__-1.50", 0, -1, "-###.##", "__-1.50", 0},
        {"-###$##", "-###$##", "12345.5", 0, -1, "-###.##", "12345.5", 1},
        {"####", "####", "1234", 1, -1, "####", "1234", 1},
        {"####", "####", "_123", 1, -1, "####", "_123", 0},
    };
    for (const auto& c : cases) {
        std::string mask = c.mask_before;
        std::string buf = b(c.buf_before);
        const int rc = widenmask(c.picture, mask.data(), buf.data(), c.adding, c.wanted);
        const std::string what = std::string("widenmask(") + c.picture + ", " + c.mask_before +
                                 ", " + c.buf_before + ", adding " + std::to_string(c.adding) +
                                 ", wanted " + std::to_string(c.wanted) + ")";
        EXPECT_EQ(mask, c.mask_after) << what;
        EXPECT_EQ(shown(buf), shown(b(c.buf_after))) << what;
        EXPECT_EQ(rc, c.rc) << what;
        // The working mask keeps the picture's length; only which positions are digits changes.
        EXPECT_EQ(mask.size(), std::strlen(c.picture)) << what;
    }
}

struct NormCase {
    const char* picture;
    const char* mask;
    const char* before;
    const char* after;
    const char* mask_after;
};

TEST(Normalizenum, NumericTable)
{
    // Blanks become the picture's zeros: ______ gives __0.00, ___.5_ gives __0.50, and a blank
    // last decimal becomes 0.
    const NormCase cases[] = {
        {"###.##", "###.##", "______", "__0.00", "###.##"},
        {"###.##", "###.##", "___123", "123.00", "###.##"},
        {"##.###", "##.###", "__12.5", "12.500", "##.###"},
        {"###.##", "###.##", "123.4_", "123.40", "###.##"},
        {"###.##", "###.##", "___.5_", "__0.50", "###.##"},
        {"#####", "#####", "_____", "____0", "#####"},
        {"#####", "#####", "___12", "___12", "#####"},
        // the working picture is widened to the number
        {"##,###.##", "##,###.##", "123456.00", "123456.00", "######.##"},
    };
    for (const auto& c : cases) {
        std::string buf = b(c.before);
        std::string mask = c.mask;
        normalizenum(buf.data(), mask.data(), c.picture, 1);
        const std::string what =
            std::string("normalizenum(\"") + c.before + "\", " + c.mask + ", " + c.picture + ")";
        EXPECT_EQ(shown(buf), shown(b(c.after))) << what;
        EXPECT_EQ(mask, c.mask_after) << what;
    }
}

// Deleting digits after a widening gives the picture its decimals back: the
// first pass restores the picture, the next one realigns the buffer.
TEST(Normalizenum, DecimalsComeBack)
{
    std::string mask = "#######.#";
    std::string buf = b("___1234.5");
    EXPECT_EQ(normalizenum(buf.data(), mask.data(), "##,###.##", 1), 0);
    EXPECT_EQ(mask, "##,###.##");
    EXPECT_EQ(normalizenum(buf.data(), mask.data(), "##,###.##", 1), 0);
    EXPECT_EQ(shown(buf), shown(b("__1234.50")));
    char out[16];
    // shownum puts the separator back for display: _1,234.50.
    shownum(out, mask.data(), buf.data(), "##,###.##");
    EXPECT_EQ(shown(out), shown(b("_1,234.50")));

    // with every decimal given up the point itself comes back
    mask = "#########";
    buf = b("____12345");
    normalizenum(buf.data(), mask.data(), "##,###.##", 1);
    EXPECT_EQ(mask, "##,###.##");
    normalizenum(buf.data(), mask.data(), "##,###.##", 1);
    EXPECT_EQ(shown(buf), shown(b("_12345.00")));
}

TEST(Normalizenum, TemplateLiterals)
{
    std::string buf = "12 34 5678";
    std::string mask = "99/99/9999";
    // Blanks at the mask's literal positions take the literal: 12 34 5678 becomes 12/34/5678.
    EXPECT_EQ(normalizenum(buf.data(), mask.data(), "99/99/9999", 0), 0);
    EXPECT_EQ(buf, "12/34/5678");
    buf = "AB-12";
    mask = "XX-99x";
    // Here the buffer already holds its literal and comes back unchanged.
    normalizenum(buf.data(), mask.data(), "XX-99x", 2);
    EXPECT_EQ(buf, "AB-12");
}

TEST(Shownum, Table)
{
    struct Case {
        const char* picture;
        const char* buf;
        const char* out;
        int full;
    };
    // full is 1 when the shown text fills the picture: _1,234.50 leaves a blank and gives 0, while
    // 123456.00 shows without its separator and gives 1.
    const Case cases[] = {
        {"##,###.##", "__1234.50", "_1,234.50", 0},
        {"##,###.##", "123456.00", "123456.00", 1},
        {"##,###.##", "123456789", "123456789", 1},
        {"######", "******", "******", 0},
        {"-####.##", "__-12.50", "__-12.50", 0},
        {"###.##", "__2.99", "__2.99", 0},
        {"#,###,###.##", "__1234567.50", "1,234,567.50", 1},
        {"-##$##", "__1.25", "__1.25", 0},
        {"$###", "__12", "_$12", 0},
        {"####", "1234", "1234", 1},
    };
    for (const auto& c : cases) {
        char out[32];
        // Filled with "?" at the picture's length and passed with it.
        std::string mask(std::strlen(c.picture), '?');
        std::string buf = b(c.buf);
        const int full = shownum(out, mask.data(), buf.data(), c.picture);
        EXPECT_EQ(shown(out), shown(b(c.out)))
            << "shownum(\"" << c.buf << "\", " << c.picture << ")";
        EXPECT_EQ(full, c.full) << "shownum(\"" << c.buf << "\", " << c.picture << ")";
    }
}

// From a value to the shown text, the way a field is declared and shown.
TEST(NumberField, ValueToShownText)
{
    struct Case {
        double value;
        const char* picture;
        const char* out;
    };
    const Case cases[] = {
        {1234567.5, "#,###,###.##", "1,234,567.50"},
        {2.999, "###.##", "__2.99"},
        {-12.5, "-####.##", "__-12.50"},
        {123456789.5, "##,###.##", "123456789"},
        {1234.5, "###.##", "1234.5"},
        {0, "##,###.##", "_____0.00"},
    };
    // The order a field uses: numsetup fills buffer and mask, normalizenum tidies, shownum
    // formats; 0 in ##,###.## shows as _____0.00.
    for (const auto& c : cases) {
        char buf[32], mask[32], out[32];
        ASSERT_EQ(numsetup(&c.value, c.picture, buf, mask, PIC_REAL), 0);
        normalizenum(buf, mask, c.picture, 1);
        shownum(out, mask, buf, c.picture);
        EXPECT_EQ(shown(out), shown(b(c.out))) << c.value << " through " << c.picture;
    }
    std::int32_t big = 1234567;
    char buf[8], mask[8], out[8];
    // The integer's default six positions cannot hold 1234567, so it shows as stars.
    ASSERT_EQ(numsetup(&big, nullptr, buf, mask, PIC_INTEGER), 0);
    shownum(out, mask, buf, "######");
    EXPECT_STREQ(out, "******") << "an integer field of width 6 holding 1234567";
}

// Digits typed calculator-style into "##,###.##": the picture gives up its
// separator, then its decimals, then refuses.
TEST(NumberField, TypingOutgrowsThePicture)
{
    const char* picture = "##,###.##";
    // Five digits fill 12,345.00; the sixth costs the separator, the seventh one decimal, the
    // eighth the other decimal and the point.
    const char* expected[] = {"_____1.00", "____12.00", "___123.00", "_1,234.00", "12,345.00",
                              "123456.00", "1234567.0", "_12345678", "123456789"};
    // Nine blanks for the nine-position picture; the first normalizenum turns them into _____0.00.
    char buf[16] = "         ";
    char mask[16] = "##,###.##";
    char out[16];
    normalizenum(buf, mask, picture, 1);
    for (int n = 1; n <= 10; ++n) {
        // Digits 1 to 9; the tenth would be 0 but is refused before it is placed.
        const char digit = static_cast<char>('0' + n % 10);
        // Widening comes before the digit is placed, since a full field must give up a separator
        // or a decimal to take it.
        const int rc = widenmask(picture, mask, buf, 1, -1);
        if (n == 10) {
            EXPECT_NE(rc, 0) << "a tenth digit cannot fit";
            break;
        }
        ASSERT_EQ(rc, 0) << "digit " << n;
        // bp is the point's index, or the buffer's length once the decimals are gone.
        int bp = numdecpos(buf);
        if (bp < 0)
            bp = static_cast<int>(std::strlen(buf));
        // A lone 0 just before the point, at the start or after a blank, is replaced by the digit;
        // otherwise the digits shift left and the new one goes in just before the point, provided
        // the buffer starts with a blank.
        if (buf[bp - 1] == '0' && (bp == 1 || buf[bp - 2] == ' '))
            buf[bp - 1] = digit;
        else if (buf[0] == ' ')
            numshiftin(buf, bp, digit);
        else
            FAIL() << "no room for digit " << n << " in '" << buf << "'";
        normalizenum(buf, mask, picture, 1);
        shownum(out, mask, buf, picture);
        EXPECT_EQ(shown(out), shown(b(expected[n - 1]))) << "after " << n << " digits";
    }
}

TEST(NumberHelpers, Table)
{
    EXPECT_EQ(numdecpos("12.5"), 2);
    EXPECT_EQ(numdecpos("125"), -1);
    EXPECT_EQ(numdecpos(""), -1);
    EXPECT_EQ(picture_decimals("###.##"), 2);
    // A "$" past the front counts as the point.
    EXPECT_EQ(picture_decimals("-###$##"), 2);
    EXPECT_EQ(picture_decimals("####"), 0);
    EXPECT_EQ(picture_decimals("$###"), 0); // a leading "$" floats
    EXPECT_EQ(picture_decimals("$$#$##"), 2);
    EXPECT_EQ(picture_decimals("$##.#"), 1);
    EXPECT_EQ(picture_decimals(nullptr), 0);
    EXPECT_EQ(numfieldlen("##.##", PIC_REAL), 5);
    // Without a picture an integer takes six positions; an empty real picture twenty.
    EXPECT_EQ(numfieldlen(nullptr, PIC_INTEGER), 6);
    EXPECT_EQ(numfieldlen("", PIC_REAL), 20);

    char s[] = "abcd";
    // Shifts the first n characters left by one and puts the new one at n - 1: abcd becomes bcdx.
    numshiftin(s, 4, 'x');
    EXPECT_STREQ(s, "bcdx");
    // Removes character n - 1, shifts the ones before it right and puts a blank at the front;
    // characters from n on stay.
    numdrop(s, 4);
    EXPECT_STREQ(s, " bcd");
    char t[] = "abcd";
    numdrop(t, 3); // only the first three take part
    EXPECT_STREQ(t, " abd");

    char d[] = "12.3  ";
    // Blanks after the point become zeros; a buffer without a point is left as it is.
    numzerodecimals(d);
    EXPECT_STREQ(d, "12.300");
    char n[] = "12 4 ";
    numzerodecimals(n);
    EXPECT_STREQ(n, "12 4 ");

    char buf[] = " -12.5";
    int bp = 0, mp = 0;
    // Returns 1 with the point at index 4 in the buffer and 3 in the picture; the buffer keeps its
    // sign, since the picture has a sign position.
    EXPECT_EQ(numpoints(buf, "-##.##", &bp, &mp), 1);
    EXPECT_STREQ(buf, " -12.5");
    EXPECT_EQ(bp, 4);
    EXPECT_EQ(mp, 3);
    // Against a picture with no point, mp is the picture's length, 5, and 0 is returned.
    EXPECT_EQ(numpoints(buf, "#####", &bp, &mp), 0);
    EXPECT_STREQ(buf, "  12.5"); // no sign position: the sign goes
    EXPECT_EQ(mp, 5);
}

} // namespace
