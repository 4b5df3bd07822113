// Money rounding and fixed-width number texts. The decimal conversion works on
// the exact binary value of the double, so results are the same with every C
// library and locale.
#include "platform/rounding.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

// Rounding step shared by both variants, on a = |value|.
double round_magnitude(double a, int decimals)
{
    // Built by repeated multiplication and kept as doubles: for 2 decimals the
    // half unit is the double just above 0.005, a bias the stored amounts of
    // existing tenders were computed with.
    double scale = 1.0;
    double half = 0.5;
    for (int i = 0; i < decimals; ++i) {
        scale = 10 * scale;
        half = 0.1 * half;
    }
    // The sum and product in extended precision, then back to double: this is
    // what makes 12.345 (stored just below) still round up. Where long double
    // is plain double (MSVC) this step loses the extra bits.
    const long double t = (static_cast<long double>(a) + half) * scale;
    const double td = static_cast<double>(t);
    if (!std::isfinite(td))
        return a; // more decimals than a double holds: nothing to round
    return std::floor(td) / scale;
}

// Unsigned big number in base 1e9, least significant limb first.
using Limbs = std::vector<std::uint32_t>;
constexpr std::uint32_t kBase = 1000000000u;

void mul_small(Limbs& n, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (auto& limb : n) {
        const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(t % kBase);
        carry = t / kBase;
    }
    while (carry) {
        n.push_back(static_cast<std::uint32_t>(carry % kBase));
        carry /= kBase;
    }
}

std::string to_decimal(const Limbs& n)
{
    std::string s;
    for (std::size_t i = n.size(); i-- > 0;) {
        std::string part = std::to_string(n[i]);
        if (!s.empty())
            part.insert(0, 9 - part.size(), '0');
        if (!s.empty() || n[i] != 0)
            s += part;
    }
    return s; // empty for zero
}

// Exact decimal expansion of a finite a >= 0: integer digits (no leading
// zeros, empty for 0) and all fraction digits.
void exact_decimal(double a, std::string* int_part, std::string* frac_part)
{
    int_part->clear();
    frac_part->clear();
    if (a == 0)
        return;
    int exp2 = 0;
    const double f = std::frexp(a, &exp2);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53)); // exact
    int e = exp2 - 53;
    while ((m & 1) == 0 && e < 0) {
        m >>= 1;
        ++e;
    }
    Limbs n;
    while (m) {
        n.push_back(static_cast<std::uint32_t>(m % kBase));
        m /= kBase;
    }
    if (e >= 0) {
        for (; e >= 31; e -= 31)
            mul_small(n, 1u << 31);
        if (e)
            mul_small(n, 1u << e);
        *int_part = to_decimal(n);
        return;
    }
    // m * 2^e = m * 5^k / 10^k with k = -e.
    int k = -e;
    for (int left = k; left > 0; left -= 13) {
        std::uint32_t p = 1;
        for (int i = 0; i < std::min(left, 13); ++i)
            p *= 5;
        mul_small(n, p);
    }
    std::string s = to_decimal(n);
    if (static_cast<int>(s.size()) <= k) {
        frac_part->assign(k - s.size(), '0');
        *frac_part += s;
    } else {
        *int_part = s.substr(0, s.size() - k);
        *frac_part = s.substr(s.size() - k);
    }
}

// Adds one unit in the last place of a digit string.
void increment(std::string& s)
{
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] != '9') {
            ++s[i];
            return;
        }
        s[i] = '0';
    }
    s.insert(s.begin(), '1');
}

void fill_stars(char* buffer, int width)
{
    std::memset(buffer, '*', width);
    buffer[width] = '\0';
}

} // namespace

int round_double(double* value, int decimals)
{
    const double v = *value;
    const double a = std::fabs(v);
    if (a > 1e16) {
        *value = v >= 0 ? 1e16 : -1e16;
        return 0;
    }
    if (a < 1e-6) {
        *value = 0.0;
        return 0;
    }
    *value = round_magnitude(a, decimals) * (v >= 0 ? 1.0 : -1.0);
    return 0;
}

void doh_round_double(double* value, int decimals)
{
    const double v = *value;
    *value = round_magnitude(std::fabs(v), decimals) * (v >= 0 ? 1.0 : -1.0);
}

double round2(double value)
{
    round_double(&value, 2);
    return value;
}

int lm_fcvt(double value, int decimals, LmFcvt* out)
{
    out->digits.clear();
    out->dp = 0;
    out->neg = 0;
    if (!std::isfinite(value) || decimals < 0 || decimals > LM_FCVT_MAX_DECIMALS)
        return -1;
    out->neg = std::signbit(value) ? 1 : 0;
    // Far below half a unit of the last decimal: zero, without expanding a
    // tiny value's thousand decimal digits.
    if (decimals < 300 && std::fabs(value) < std::pow(10.0, -(decimals + 1))) {
        out->dp = -decimals;
        return 0;
    }
    std::string int_part, frac_part;
    exact_decimal(std::fabs(value), &int_part, &frac_part);
    std::string r = int_part;
    if (static_cast<int>(frac_part.size()) <= decimals) {
        r += frac_part;
        r.append(decimals - frac_part.size(), '0');
    } else {
        r.append(frac_part, 0, decimals);
        // Exact halves go away from zero, like the money rounding.
        if (frac_part[decimals] >= '5')
            increment(r);
    }
    const std::size_t first = r.find_first_not_of('0');
    out->digits = first == std::string::npos ? std::string() : r.substr(first);
    out->dp = static_cast<int>(out->digits.size()) - decimals;
    return 0;
}

int cvdbtost_n(double value, char* buffer, int width, int decimals, int force_sign,
               int group_thousands)
{
    if (!buffer || width < 0)
        return -1;
    std::memset(buffer, ' ', width);
    buffer[width] = '\0';
    if (!std::isfinite(value)) {
        fill_stars(buffer, width);
        return 1;
    }
    // One position is kept for the sign when there will be one.
    const int room = (value >= 0 && !force_sign) ? width : width - 1;
    int dec = std::clamp(decimals, 0, std::max(width, 0)); // more can never show
    LmFcvt f;
    // Each pass either lays the number out or retries with fewer decimals, so
    // that a conversion that rounds up into one more integer digit is laid out
    // by the rules for its new length.
    for (;;) {
        lm_fcvt(value, dec, &f);
        const char* d = f.digits.c_str();
        const int len = static_cast<int>(f.digits.size());
        if (f.dp <= 0) {
            if (room < 1) {
                fill_stars(buffer, width);
                return 1;
            }
            if (dec >= room) {
                dec = room - 1;
                continue;
            }
            if (dec == 0) {
                buffer[width - 1] = '0'; // no point without decimals
            } else {
                std::memset(buffer + width - dec, '0', dec);
                buffer[width - 1 - dec] = '.';
                if (room - dec - 2 >= 0)
                    buffer[width - 2 - dec] = '0';
                std::memcpy(buffer + width - len, d, len);
            }
            break;
        }
        if (f.dp > width || (f.dp > room && value < 0)) {
            fill_stars(buffer, width);
            return 1;
        }
        if (f.dp < room) {
            int groups = group_thousands ? (f.dp - 1) / 3 : 0;
            int frac = room - f.dp - groups;
            if (frac < 0)
                frac = room - f.dp;
            if (frac > 0)
                --frac; // the point
            frac = std::min(frac, dec);
            if (frac != dec) {
                dec = frac;
                continue;
            }
            if (room - frac - f.dp - (frac > 0 ? 1 : 0) < groups)
                groups = 0;
            int pos = width;
            for (int i = len - 1; i >= f.dp; --i)
                buffer[--pos] = d[i];
            if (frac > 0)
                buffer[--pos] = '.';
            int in_group = 0;
            for (int i = f.dp - 1; i >= 0; --i) {
                if (in_group == 3 && groups > 0) {
                    buffer[--pos] = ',';
                    --groups;
                    in_group = 0;
                }
                buffer[--pos] = d[i];
                ++in_group;
            }
            break;
        }
        // The integer part fills the room: no decimals, no separators.
        if (dec != 0) {
            dec = 0;
            continue;
        }
        std::memcpy(buffer + width - f.dp, d, f.dp);
        break;
    }
    bool shows_value = false;
    for (int i = 0; i < width; ++i)
        if (buffer[i] != ' ' && buffer[i] != '0' && buffer[i] != '.')
            shows_value = true;
    if (value < 0 || (force_sign && shows_value)) {
        for (int i = width - 1; i >= 0; --i) {
            if (buffer[i] == ' ') {
                buffer[i] = value < 0 ? '-' : '+';
                break;
            }
        }
    }
    return 0;
}
