// Numbers fitted to report columns and their K/M/G abbreviation.
#include "fonts_support.h"
#include "reports/number_fit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using fonts_test::ReportFonts;
using fonts_test::width;

namespace
{
// Fills the buffer with 'x' before the call, so any position the call leaves unwritten ahead of
// its terminator shows up in the returned string and fails the length and content checks.
std::string fit(double value, int chars, int decimals, int force_sign, int groups, int font = 0)
{
    char out[64];
    std::memset(out, 'x', sizeof out);
    fit_number_to_column(value, out, chars, decimals, force_sign, groups, font);
    return out;
}

// Strips only leading blanks, since fitted numbers come back padded on the left. A text made only
// of blanks gives an empty string.
std::string trimmed(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Gives the pixel bound a fitted number must stay under: the width of a column of `chars`
// Hebrew-kind characters in `font`, minus half the width of a "0" glyph in that font.
int limit_of(int chars, int font)
{
    return report_column_width(LM_TEXT_HEBREW, chars, font) - width("0", font) / 2;
}
} // namespace

TEST_F(ReportFonts, FitNumberChoosesTheMostInformativeForm)
{
    struct Case {
        double value;
        int chars, decimals, force_sign, groups;
        const char* expected; // without leading blanks
    };
    // Forms are tried until one fits. For example, 1234.5 in 5 characters: "1,234.50" takes 8 and
    // "1234.50" takes 7, so the decimals go and the value rounds to "1,235". In 4 characters the
    // separator goes as well. 12345678 in 6 characters becomes "12.34M", not "12.35M".
    const Case cases[] = {
        {1234.5, 10, 2, 0, 1, "1,234.50"},
        {1234.5, 8, 2, 0, 1, "1,234.50"},
        {-1234.5, 10, 2, 0, 1, "-1,234.50"},
        {1234.5, 5, 2, 0, 1, "1,235"}, // decimals dropped, separators kept
        {1234.5, 4, 2, 0, 1, "1235"},  // both dropped
        {5, 6, 2, 1, 0, "+5.00"},
        {0, 6, 2, 1, 0, "0.00"},
        {0.05, 6, 2, 0, 0, "0.05"},
        {12345678, 6, 0, 0, 0, "12.34M"}, // truncated, not rounded
        {123456, 5, 0, 0, 0, "123K"},     // six digits never with M
        {1e15, 2, 0, 0, 0, "**"},         // too wide even for G
        {std::nan(""), 4, 2, 0, 0, "****"},
    };
    for (const Case& c : cases) {
        std::string got = fit(c.value, c.chars, c.decimals, c.force_sign, c.groups);
        EXPECT_EQ(trimmed(got), c.expected) << c.value << " in " << c.chars;
        // Checks the untrimmed result, so the left padding counts against the column too.
        EXPECT_LE(static_cast<int>(got.size()), c.chars) << c.value;
    }
}

TEST_F(ReportFonts, FitNumberNeverWiderOrLongerThanTheColumn)
{
    const double values[] = {0,      0.5,          7,           12.34,        999.99,
                             1234.5, 99999.99,     123456.78,   1234567.891,  12345678.9,
                             -0.5,   -1234.5,      987654321.1, -987654321.0, 12345678901.0,
                             1e14,   -99999999.99, 1000000,     999999.995,   42};
    // Sweeps every combination: 4 fonts, 20 values, 14 widths, and two choices each of decimals,
    // sign and groups, which is 8960 calls.
    for (int font : {0, 1, 6, 8})
        for (double v : values)
            for (int chars = 1; chars <= 14; ++chars)
                for (int decimals : {0, 2})
                    for (int sign : {0, 1})
                        for (int groups : {0, 1}) {
                            std::string got = fit(v, chars, decimals, sign, groups, font);
                            SCOPED_TRACE(std::to_string(v) + " chars " + std::to_string(chars) +
                                         " font " + std::to_string(font) + ": " + got);
                            ASSERT_FALSE(got.empty());
                            // An overflow is all stars, exactly `chars` of them, with nothing else
                            // mixed in.
                            if (got.find('*') != std::string::npos) {
                                EXPECT_EQ(got, std::string(static_cast<std::size_t>(chars), '*'));
                                continue;
                            }
                            EXPECT_LE(static_cast<int>(got.size()), chars);
                            EXPECT_LT(width(got, font), limit_of(chars, font));
                            // What is shown is the value, or its leading digits.
                            std::string digits;
                            // Keeps the sign, the point and any suffix letter, dropping group
                            // commas and padding so that atof can read the rest.
                            for (char ch : got)
                                if (ch != ',' && ch != ' ')
                                    digits += ch;
                            double mult = 1;
                            const char last = digits.back();
                            if (last == 'K' || last == 'M' || last == 'G') {
                                mult = last == 'K' ? 1e3 : last == 'M' ? 1e6 : 1e9;
                                digits.pop_back();
                            }
                            const double shown = std::atof(digits.c_str()) * mult;
                            std::size_t point = digits.find('.');
                            // Step is the value of the last shown digit. "12.34" gives 0.01, and
                            // with an M suffix that is 10000 units of the value.
                            double step = 1;
                            if (point != std::string::npos)
                                step = std::pow(10.0, -double(digits.size() - point - 1));
                            // Unabbreviated numbers are rounded, so they lie within half a last
                            // digit of v. Abbreviated ones are truncated: the shown value must not
                            // exceed |v|, but one more last-digit step must pass it. For example,
                            // 12345678.9 shown as "12.34M" gives 12340000 ≤ 12345679.4 and
                            // 12350000 > 12345678.4.
                            if (mult == 1) {
                                EXPECT_LE(std::fabs(shown - v), 0.5 * step + 1e-9);
                            } else {
                                EXPECT_LE(std::fabs(shown), std::fabs(v) + 0.5);
                                EXPECT_GT(std::fabs(shown) + step * mult, std::fabs(v) - 0.5);
                            }
                        }
}

TEST_F(ReportFonts, AbbreviateNumber)
{
    struct Case {
        const char* text;
        int room;
        int result;
        const char* expected; // when result is 0
    };
    // A result of 1 means buf was left as it was; 0 means buf now holds the abbreviation. Room is
    // a pixel width: the 8-digit number with room 10 cannot be shortened enough.
    const Case cases[] = {
        {"***", 1000, 1, nullptr},
        {"  123", 1000, 1, nullptr}, // three characters: no row drops fewer
        {"1234", 1000, 0, "1.2K"},   // never longer than the text it replaces
        {"  12,345,678.90", 1000, 0, "12.345678M"},
        {"-12345678", 1000, 0, "-12.3456M"},
        {"12345678", 10, 1, nullptr},
        {"1234567890", 1000, 0, "1.2345678G"},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.text);
        EXPECT_EQ(abbreviate_number(c.room, buf, 0), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_STREQ(buf, c.expected) << c.text;
        }
    }
    // The room decides how many digits follow the point.
    char buf[32] = "12345678";
    // Room just one pixel above the width of "12.34M" allows exactly two digits after the point.
    EXPECT_EQ(abbreviate_number(width("12.34M") + 1, buf, 0), 0);
    EXPECT_STREQ(buf, "12.34M");
}
