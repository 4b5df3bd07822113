// Money rounding, the fixed-point digit conversion and fixed-width number texts.
#include "platform/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace
{

struct RoundCase {
    double value;
    int decimals;
    double expected;
};

// Each row gives the input, the decimals passed to round_double and the double expected
// afterwards. EXPECT_EQ compares exactly, so every expected entry must be the double nearest the
// decimal written. Across the table, halves round away from zero (7.5 -> 8, -7.5 -> -8).
// Magnitudes are clamped to 1e16 with the sign kept, which covers 5e16 and infinity. Values below
// the rounding unit become 0. Decimals of -1, 400 and 330 are accepted, and every row returns 0.
TEST(RoundDouble, Table)
{
    const RoundCase cases[] = {
        {12.344, 2, 12.34},
        {12.345, 2, 12.35},
        {-12.345, 2, -12.35},
        {7.5, 0, 8},
        {-7.5, 0, -8},
        {7.49, 0, 7},
        {0.005, 2, 0.01},
        // these three come out differently when the step is done in double
        {1.125, 2, 1.13},
        {1.045, 2, 1.05},
        {0.145, 2, 0.14}, // stored just below 0.145, and the bias does not reach
        {2.675, 2, 2.68},
        {1234567.891, 2, 1234567.89},
        {99.995, 2, 100.0},
        {0.0000009, 2, 0.0},
        {-0.0000009, 2, 0.0},
        {0.000001, 6, 0.000001},
        {0.0000015, 6, 0.000002},
        {5e16, 2, 1e16},
        {-5e16, 2, -1e16},
        {1e16, 2, 1e16},
        {std::numeric_limits<double>::infinity(), 2, 1e16},
        {12.3456, -1, 12.0},
        {1.5, 400, 1.5},
        {-1234.5678, 330, -1234.5678},
    };
    // Each row is checked three ways: the return code, the exact value, and that the result stays
    // within the 1e16 clamp even when the input was infinite.
    for (const auto& c : cases) {
        double v = c.value;
        EXPECT_EQ(round_double(&v, c.decimals), 0);
        EXPECT_EQ(v, c.expected) << "round_double(" << c.value << ", " << c.decimals << ")";
        EXPECT_LE(std::fabs(v), 1e16) << c.value;
    }
}

TEST(RoundDouble, TinyValuesGivePositiveZero)
{
    // Tiny values of either sign, a subnormal and -0.0 must all come out as +0.0. EXPECT_EQ alone
    // cannot tell -0.0 from 0.0, so the sign bit is checked separately.
    for (double tiny : {0.0000009, -0.0000009, -1e-300, 5e-324, -0.0}) {
        double v = tiny;
        round_double(&v, 2);
        EXPECT_EQ(v, 0.0) << tiny;
        EXPECT_FALSE(std::signbit(v)) << tiny;
    }
}

// doh_round_double rounds halves away from zero like round_double but does not clamp: 5e16 stays
// 5e16, and 1e300 with 20 decimals is unchanged.
TEST(DohRoundDouble, NoClamping)
{
    const RoundCase cases[] = {
        {12.344, 2, 12.34}, {12.345, 2, 12.35}, {-12.345, 2, -12.35},      {7.5, 0, 8},
        {5e16, 2, 5e16},    {-5e16, 2, -5e16},  {0.0000009, 7, 0.0000009}, {1e300, 20, 1e300},
    };
    for (const auto& c : cases) {
        double v = c.value;
        doh_round_double(&v, c.decimals);
        EXPECT_EQ(v, c.expected) << "doh_round_double(" << c.value << ", " << c.decimals << ")";
    }
    // At 7 decimals, 0.0000009 is nine units of the last place and doh_round_double keeps it, yet
    // round_double still returns 0, so its flush to zero reaches past the precision asked for
    // here.
    double v = 0.0000009;
    round_double(&v, 7);
    EXPECT_EQ(v, 0.0) << "round_double clamps what doh_round_double keeps";

    // Here doh_round_double leaves -0.0, the result that TinyValuesGivePositiveZero rules out for
    // round_double.
    v = -0.0000009;
    doh_round_double(&v, 2);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(std::signbit(v)) << "the ordinary rule keeps the sign of a tiny negative";
}

TEST(Round2, MoneyRule)
{
    struct Amount {
        double price, quantity, amount;
    };
    // Price and quantity are each rounded to two places before multiplying, and the product is
    // rounded again. Example: 2.505 x 10.0 becomes 2.51 x 10 = 25.10, where rounding only the
    // product would give 25.05.
    const Amount cases[] = {
        {2.5, 10.004, 25.00},   // the quantity is rounded before multiplying
        {2.504, 10.0, 25.00},   // and so is the price
        {2.505, 10.0, 25.10},   // 2.505 rounds up to 2.51 first
        {1.1, 3.0, 3.30},       // 3.3000000000000003 before the final rounding
        {-12.345, 2.0, -24.70}, // half away from zero, negative prices too
        {0.333, 3.0, 0.99},     {19.99, 0.005, 0.20}, // 0.005 -> 0.01 -> 0.1999 -> 0.20
    };
    for (const auto& c : cases) {
        // Dropping the inner round2 calls would turn the first row into 2.5 x 10.004 = 25.01
        // instead of 25.00.
        const double amount = round2(round2(c.price) * round2(c.quantity));
        EXPECT_EQ(amount, c.amount) << c.price << " x " << c.quantity;
    }
}

// Expected lm_fcvt output: the digits with no point, sign or leading zeros, and dp, the point's
// position counted from the first digit (negative when zeros follow the point). neg is set for
// negative inputs, including -0.0.
struct FcvtCase {
    double value;
    int decimals;
    const char* digits;
    int dp;
    int neg;
};

TEST(LmFcvt, Table)
{
    // 0.999 at 2 decimals rounds to 1.00, giving "100" with dp 1. A result that rounds to nothing
    // gives an empty string with dp equal to minus the decimals (0.001 -> "", -2). 0.1 at 20
    // decimals shows digits beyond 17 significant ones, so the conversion follows the exact stored
    // binary value.
    const FcvtCase cases[] = {
        {1234567.891, 2, "123456789", 7, 0},
        {-5, 2, "500", 1, 1},
        {0.05, 2, "5", -1, 0},
        {0.5, 2, "50", 0, 0},
        {0.001, 2, "", -2, 0},
        {0.0, 2, "", -2, 0},
        {-0.0, 0, "", 0, 1},
        {0.125, 2, "13", 0, 0},  // exact half: away from zero
        {-2.5, 0, "3", 1, 1},    // exact half: away from zero
        {2.675, 2, "267", 1, 0}, // stored just below the half
        {0.999, 2, "100", 1, 0}, // rounds into one more integer digit
        {0.1, 20, "10000000000000000555", 0, 0},
        {1e22, 0, "10000000000000000000000", 23, 0},
        {9007199254740993.0, 0, "9007199254740992", 16, 0},
        {5e-324, 2, "", -2, 0},
        {123.456, 0, "123", 3, 0},
    };
    for (const auto& c : cases) {
        LmFcvt f;
        ASSERT_EQ(lm_fcvt(c.value, c.decimals, &f), 0) << c.value;
        EXPECT_EQ(f.digits, c.digits) << "lm_fcvt(" << c.value << ", " << c.decimals << ")";
        EXPECT_EQ(f.dp, c.dp) << "lm_fcvt(" << c.value << ", " << c.decimals << ")";
        EXPECT_EQ(f.neg, c.neg) << "lm_fcvt(" << c.value << ", " << c.decimals << ")";
    }
}

TEST(LmFcvt, RefusesWhatItCannotConvert)
{
    // A failed conversion returns -1, and the NaN case shows the digits are cleared, not left as
    // "junk". Decimals must lie in 0..LM_FCVT_MAX_DECIMALS inclusive.
    LmFcvt f;
    f.digits = "junk";
    EXPECT_EQ(lm_fcvt(std::nan(""), 2, &f), -1);
    EXPECT_TRUE(f.digits.empty());
    EXPECT_EQ(lm_fcvt(std::numeric_limits<double>::infinity(), 2, &f), -1);
    EXPECT_EQ(lm_fcvt(1.0, -1, &f), -1);
    EXPECT_EQ(lm_fcvt(1.0, LM_FCVT_MAX_DECIMALS + 1, &f), -1);
    EXPECT_EQ(lm_fcvt(1.0, LM_FCVT_MAX_DECIMALS, &f), 0);
}

// Away from exact halves the conversion must agree with a correctly rounded
// reference, for every magnitude.
TEST(LmFcvt, AgreesWithCorrectlyRoundedReference)
{
    // A fixed seed keeps the 20000 random cases reproducible. Magnitudes run from about 1e-12 to
    // 1e19, with 0 to 17 decimals.
    std::mt19937_64 rng(20261213);
    std::uniform_int_distribution<int> exp10(-12, 18);
    std::uniform_int_distribution<int> decs(0, 17);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    for (int n = 0; n < 20000; ++n) {
        const double v = mant(rng) * std::pow(10.0, exp10(rng));
        const int d = decs(rng);
        char ref[512];
        // Exact halves round to even in the reference and away from zero here.
        auto r =
            std::to_chars(ref, ref + sizeof ref, std::fabs(v), std::chars_format::fixed, d + 120);
        ASSERT_EQ(r.ec, std::errc());
        const std::string full(ref, r.ptr);
        const std::string beyond = full.substr(full.find('.') + 1 + d);
        // A tail of one '5' followed only by zeros marks a tie. Only those cases are skipped, and
        // every other value is compared.
        if (beyond[0] == '5' && beyond.find_first_not_of('0', 1) == std::string::npos)
            continue;
        r = std::to_chars(ref, ref + sizeof ref, std::fabs(v), std::chars_format::fixed, d);
        ASSERT_EQ(r.ec, std::errc());
        std::string expected(ref, r.ptr);
        // Removing the point and the leading zeros gives lm_fcvt's digit form. An all-zero result
        // becomes the empty string, as in the 0.001 table row.
        expected.erase(std::remove(expected.begin(), expected.end(), '.'), expected.end());
        expected.erase(0, expected.find_first_not_of('0'));
        if (expected.find_first_not_of('0') == std::string::npos)
            expected.clear();
        LmFcvt f;
        ASSERT_EQ(lm_fcvt(v, d, &f), 0);
        EXPECT_EQ(f.digits, expected) << "lm_fcvt(" << ref << " from " << v << ", " << d << ")";
        // dp is the digit count minus the decimals, e.g. "123456789" at 2 decimals gives 7.
        EXPECT_EQ(f.dp, static_cast<int>(f.digits.size()) - d) << v;
    }
}

// force_sign asks for '+' on positive values, and group asks for commas every three integer
// digits.
struct TextCase {
    double value;
    int width;
    int decimals;
    int force_sign;
    int group;
    const char* expected;
};

TEST(Cvdbtost, Table)
{
    const double nan = std::nan("");
    // When the field is too narrow, decimals are dropped one at a time (12345.678 at width 7 ->
    // "12345.7"). Next the point goes, then the commas (1,234,568 at width 8 -> " 1234568"), then
    // the zero before the point (-0.05 at width 4 -> "-.05"). Stars fill the field only when the
    // integer digits and any minus sign still do not fit. A '+' is dropped rather than starring,
    // and zero never gets '+' or, as -0.0, a minus.
    const TextCase cases[] = {
        // full form, with and without separators
        {1234567.891, 14, 2, 0, 1, "  1,234,567.89"},
        {1234567.891, 14, 2, 0, 0, "    1234567.89"},
        {1234567.891, 14, 2, 1, 1, " +1,234,567.89"},
        {-1234567.891, 14, 2, 0, 1, " -1,234,567.89"},
        {999.5, 10, 0, 0, 1, "     1,000"},
        {100, 8, 2, 0, 1, "  100.00"},
        // signs
        {-5, 6, 2, 0, 0, " -5.00"},
        {5, 6, 2, 1, 0, " +5.00"},
        {5, 6, 2, 0, 0, "  5.00"},
        {0, 6, 2, 1, 0, "  0.00"},
        {0.001, 6, 2, 1, 0, "  0.00"},
        {-0.0, 6, 2, 0, 0, "  0.00"},
        {-0.001, 6, 2, 0, 0, " -0.00"},
        // below one
        {0.05, 6, 2, 0, 0, "  0.05"},
        {0.05, 4, 2, 0, 0, "0.05"},
        {-0.05, 4, 2, 0, 0, "-.05"},
        {0.5, 6, 2, 0, 0, "  0.50"},
        {0.1234, 3, 3, 0, 0, ".12"},
        {0.3, 6, 0, 0, 0, "     0"},
        {0.999, 3, 3, 0, 0, "1.0"},
        // fewer decimals before the integer part is given up
        {12345.678, 8, 2, 0, 0, "12345.68"},
        {12345.678, 7, 2, 0, 0, "12345.7"},
        {12345.678, 6, 2, 0, 0, " 12346"},
        {12345.678, 5, 2, 0, 0, "12346"},
        {12345.678, 4, 2, 0, 0, "****"},
        {99.96, 4, 2, 0, 0, " 100"},
        {99999.6, 5, 2, 0, 0, "*****"},
        {1234567.891, 11, 2, 0, 1, "1,234,567.9"},
        {1234567.891, 10, 2, 0, 1, " 1,234,568"},
        {1234567.891, 9, 2, 0, 1, "1,234,568"},
        {1234567.891, 8, 2, 0, 1, " 1234568"},
        {1234567.891, 7, 2, 0, 1, "1234568"},
        {1e15, 20, 2, 0, 1, " 1000000000000000.00"},
        // the integer part does not fit
        {123456, 5, 2, 0, 0, "*****"},
        {-12345, 6, 0, 0, 0, "-12345"},
        {-123456, 6, 0, 0, 0, "******"},
        {12345, 5, 0, 1, 0, "12345"}, // no blank left for "+"
        {123456, 5, 0, 1, 0, "*****"},
        {1e300, 20, 2, 0, 1, "********************"},
        {nan, 6, 2, 0, 0, "******"},
        {-std::numeric_limits<double>::infinity(), 4, 0, 0, 0, "****"},
        // degenerate widths
        {5, 1, 2, 0, 0, "5"},
        {-5, 1, 0, 0, 0, "*"},
        {0.4, 1, 2, 0, 0, "0"},
        {5, 0, 2, 0, 0, ""},
    };
    for (const auto& c : cases) {
        char buffer[64];
        // Filling with 'x' lets the checks find the NUL at buffer[width] and catch any write
        // beyond it.
        std::memset(buffer, 'x', sizeof buffer);
        const int rc = cvdbtost_n(c.value, buffer, c.width, c.decimals, c.force_sign, c.group);
        const std::string expected = c.expected;
        EXPECT_EQ(std::string(buffer), expected)
            << "cvdbtost_n(" << c.value << ", width " << c.width << ", " << c.decimals
            << " decimals, sign " << c.force_sign << ", groups " << c.group << ")";
        EXPECT_EQ(buffer[c.width], '\0') << c.value;
        EXPECT_EQ(buffer[c.width + 1], 'x') << "wrote past the field for " << c.value;
        // The return code is 1 for a starred field and 0 otherwise. Width 0 is left out because
        // its empty field shows no stars.
        if (c.width > 0) {
            EXPECT_EQ(rc, expected.find('*') != std::string::npos ? 1 : 0) << c.value;
        }
    }
}

// A null buffer or a negative width returns -1 and leaves the buffer untouched.
TEST(Cvdbtost, RefusesBadArguments)
{
    char buffer[4] = "abc";
    EXPECT_EQ(cvdbtost_n(1.0, nullptr, 3, 2, 0, 0), -1);
    EXPECT_EQ(cvdbtost_n(1.0, buffer, -1, 2, 0, 0), -1);
    EXPECT_STREQ(buffer, "abc");
}

// Whatever the value and width, the field is exactly width characters of
// digits, separators, point, sign and blanks, and never lies about the value.
TEST(Cvdbtost, FieldShapeForManyValues)
{
    // Widths 1, 4, ... 19 are tried, alternating the sign and grouping flags. Each unstarred field
    // is parsed back with commas and blanks removed. It must lie within half a unit of its last
    // shown decimal, plus a tiny slack for double error.
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> exp10(-8, 14);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    for (int n = 0; n < 5000; ++n) {
        const double v = mant(rng) * std::pow(10.0, exp10(rng));
        for (int width = 1; width <= 20; width += 3) {
            char buffer[32];
            const int rc = cvdbtost_n(v, buffer, width, 2, n % 2, n % 3 == 0);
            const std::string text = buffer;
            ASSERT_EQ(static_cast<int>(text.size()), width) << v;
            if (rc == 1) {
                EXPECT_EQ(text, std::string(width, '*')) << v << " width " << width;
                continue;
            }
            std::string plain;
            for (char ch : text)
                if (ch != ',' && ch != ' ')
                    plain += ch;
            const double back = std::strtod(plain.c_str(), nullptr);
            // Shown with d >= 0 decimals: off by at most half a unit of the last one.
            const auto point = plain.find('.');
            // shown counts the decimals actually printed, which can be fewer than the 2 asked for
            // when the width forced them out.
            const int shown =
                point == std::string::npos ? 0 : static_cast<int>(plain.size() - point - 1);
            EXPECT_LE(std::fabs(back - v),
                      0.5 * std::pow(10.0, -shown) * (1 + 1e-9) + 1e-9 * std::fabs(v))
                << v << " width " << width << " -> '" << text << "'";
        }
    }
}

} // namespace
