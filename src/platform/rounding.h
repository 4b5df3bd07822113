// Money rounding and fixed-width number texts: the rounding rule every amount
// goes through and the right-aligned conversion used by screens and reports.
#pragma once
#include <string>

// Rounds *value in place to `decimals` decimals, half away from zero, after a
// small upward bias of the half unit. Magnitudes above 1e16 are clamped to
// +-1e16 and magnitudes below 1e-6 become +0.0. Negative decimals count as 0.
// Returns 0; it cannot fail.
int round_double(double* value, int decimals);

// The same rule without the clamping: 5e16 stays 5e16, a tiny negative value
// may come back as -0.0.
void doh_round_double(double* value, int decimals);

// Money rounding: round_double to 2 decimals. Amounts are
// round2(round2(price) * round2(quantity)).
double round2(double value);

// Decimal digits of a double, as a fixed-point conversion sees them.
struct LmFcvt {
    std::string digits; // digits of |value| * 10^decimals, rounded; no leading
                        // zeros, empty when that rounds to 0
    int dp = 0;         // digits before the decimal point: digits.size() - decimals
                        // (0 or negative when the rounded value is below 1)
    int neg = 0;        // 1 when the value's sign bit is set
};

// Most decimals lm_fcvt accepts (every double is exact well within this).
constexpr int LM_FCVT_MAX_DECIMALS = 1100;

// Fixed-point conversion of `value` to `decimals` decimals into *out, from the
// exact binary value (no C library, no locale). Exact halves round away from
// zero. Returns 0, or -1 when value is not finite or decimals is outside
// 0..LM_FCVT_MAX_DECIMALS (then *out is cleared).
int lm_fcvt(double value, int decimals, LmFcvt* out);

// Writes `value` right-aligned into buffer[0..width-1], blank-padded on the
// left, NUL at buffer[width] (the buffer holds width + 1 bytes). "." is the
// decimal point and "," the thousands separator whatever the locale. A sign
// is written for negative values, and "+" for positive ones when force_sign
// is set (never for a value shown as zero). Decimals that do not fit are
// dropped first (the value is then rounded to fewer decimals); an integer
// part that does not fit fills the field with "*". Not-finite values also
// give "*".
// Returns 0 when the number is shown, 1 when the field holds asterisks, -1
// (nothing written) when buffer is null or width is negative.
int cvdbtost_n(double value, char* buffer, int width, int decimals, int force_sign,
               int group_thousands);
