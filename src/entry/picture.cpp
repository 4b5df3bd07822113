// Number pictures: value to buffer, buffer to shown text, tidying after an
// edit and widening of the working picture.
#include "entry/picture.h"

#include "entry/symbols.h"
#include "platform/rounding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
bool is_sign(char c)
{
    return c == '-' || c == '+';
}
char point()
{
    return static_cast<char>(vcsym[0]);
}

// Positions of a numeric picture that take a digit (or the sign).
bool is_digit_position(char c)
{
    return c == '#' || c == '9' || c == '-' || c == '*' || c == static_cast<char>(vcsym[2]);
}

// Input positions of a template picture; everything else is a literal.
bool is_input_position(char c)
{
    return c != '\0' && std::strchr("9AaXxHh#", c) != nullptr;
}

// 1 when the picture's first character is a fill character, not a digit.
int lead_of(const char* picture)
{
    return picture[0] && !std::strchr("#-9", picture[0]) ? 1 : 0;
}

// Characters at the start of a picture that are fill, not digits: the first
// when it is not "#", "-" or "9", and the second too when it repeats it.
int fill_count(const char* picture)
{
    if (!lead_of(picture))
        return 0;
    return picture[1] == picture[0] ? 2 : 1;
}

// Decimal position of a caller's picture: its first "."; without one its
// first "$" beyond the fill characters ("$###" is a floating "$", not a
// point). -1 when it has neither.
int picture_point(const char* picture)
{
    const char* dot = std::strchr(picture, point());
    if (dot)
        return static_cast<int>(dot - picture);
    const char* dollar = std::strchr(picture + fill_count(picture), static_cast<char>(vcsym[2]));
    return dollar ? static_cast<int>(dollar - picture) : -1;
}

// What widenmask needs to know about a picture with its point at b.
struct Shape {
    int lead = 0; // fill character in front
    int sum = 0;  // integer digit positions
    int n = 0;    // separators in the integer part
    int e = 0;    // decimals
    char sep = ',';
};

Shape shape_of(const std::string& p, int b)
{
    Shape s;
    s.lead = lead_of(p.c_str());
    s.sep = static_cast<char>(vcsym[1]);
    bool sep_seen = false;
    for (int k = s.lead; k < b; ++k) {
        if (is_digit_position(p[k])) {
            ++s.sum;
        } else {
            ++s.n;
            if (!sep_seen)
                s.sep = p[k];
            sep_seen = true;
        }
    }
    s.e = b < static_cast<int>(p.size()) ? static_cast<int>(p.size()) - b - 1 : 0;
    return s;
}

// Digit positions laid out right to left with a separator after every three
// of them while separators remain.
std::string regroup(const std::string& digits, int nsep, char sep)
{
    std::string out;
    int in_group = 0;
    for (int i = static_cast<int>(digits.size()) - 1; i >= 0; --i) {
        if (in_group == 3 && nsep > 0) {
            out += sep;
            --nsep;
            in_group = 0;
        }
        out += digits[i];
        ++in_group;
    }
    // Separators with no digits left to stand between become digit positions:
    // a literal in front would read as a fill character.
    out.append(nsep, '#');
    std::reverse(out.begin(), out.end());
    return out;
}

std::string digit_positions(const std::string& region)
{
    std::string d;
    for (char c : region)
        if (is_digit_position(c))
            d += c;
    return d;
}

// Moves buf's decimal point to newp: decimals are dropped from the right when
// the point must move right; zeros (and the point itself, when buf has none)
// are shifted in from the right when it must move left, as far as buf's
// leading blanks allow.
void realign(char* buf, int newp)
{
    const int blen = static_cast<int>(std::strlen(buf));
    int bp = numdecpos(buf);
    const bool had_point = bp >= 0;
    if (!had_point)
        bp = blen;
    while (bp < newp) {
        numdrop(buf, blen);
        ++bp;
    }
    if (bp > newp) {
        int m = 0;
        while (m < blen && buf[m] == ' ')
            ++m;
        m = std::min(m, bp - newp);
        if (!had_point && m > 1) {
            numshiftin(buf, blen, point());
            for (int k = 1; k < m; ++k)
                numshiftin(buf, blen, '0');
        } else if (had_point) {
            for (int k = 0; k < m; ++k)
                numshiftin(buf, blen, '0');
        }
    }
}

} // namespace

int numdecpos(const char* s)
{
    const char* p = std::strchr(s, point());
    return p ? static_cast<int>(p - s) : -1;
}

int picture_decimals(const char* picture)
{
    if (!picture)
        return 0;
    const int k = picture_point(picture);
    return k >= 0 ? static_cast<int>(std::strlen(picture)) - k - 1 : 0;
}

int numfieldlen(const char* picture, int flags)
{
    if (picture && *picture)
        return static_cast<int>(std::strlen(picture));
    return (flags & PIC_INTEGER) ? 6 : 20;
}

int numsetup(const void* var, const char* picture, char* buf, char* mask, int flags)
{
    if (!var || !buf || !mask || !(flags & (PIC_INTEGER | PIC_REAL)))
        return -1;
    const int len = numfieldlen(picture, flags);
    std::memset(buf, ' ', len);
    buf[len] = '\0';
    if (picture && *picture)
        std::memcpy(mask, picture, len);
    else
        std::memset(mask, '#', len);
    mask[len] = '\0';
    const int decimals = picture_decimals(mask);
    std::string text;
    if (flags & PIC_INTEGER) {
        text = std::to_string(*static_cast<const std::int32_t*>(var));
    } else {
        // "%.9lf" without the C library, so the locale cannot change the point.
        LmFcvt f;
        if (lm_fcvt(*static_cast<const double*>(var), 9, &f) != 0) {
            std::memset(buf, '*', len); // not a number: the overflow mark
            return 0;
        }
        std::string digits = f.digits;
        if (static_cast<int>(digits.size()) < 10)
            digits.insert(0, 10 - digits.size(), '0');
        if (f.neg && !f.digits.empty())
            text = "-";
        text += digits.substr(0, digits.size() - 9);
        text += point();
        text += digits.substr(digits.size() - 9);
    }
    numtofield(buf, text.c_str(), decimals);
    return 0;
}

int numtofield(char* buf, const char* number, int decimals)
{
    const int len = static_cast<int>(std::strlen(buf));
    std::string text = number ? number : "";
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const int p = numdecpos(text.c_str());
    if (p >= 0) {
        text.resize(p + 1 + std::max(decimals, 0), '0');
        while (static_cast<int>(text.size()) > len && text.back() != point())
            text.pop_back();
        if (text.back() == point())
            text.pop_back();
    }
    if (static_cast<int>(text.size()) > len) {
        std::memset(buf, '*', len);
        return 1;
    }
    std::memset(buf, ' ', len);
    std::memcpy(buf + len - text.size(), text.data(), text.size());
    return 0;
}

int sprtnum(char* out, const char* digits, const char* picture)
{
    const int plen = static_cast<int>(std::strlen(picture));
    const int dlen = static_cast<int>(std::strlen(digits));
    std::memset(out, ' ', plen);
    out[plen] = '\0';
    int a = numdecpos(digits);
    if (a < 0)
        a = dlen;
    int b = numdecpos(picture);
    if (b < 0)
        b = plen;
    const int lead = lead_of(picture);
    const char fill = lead ? picture[0] : ' ';
    const bool repeat = lead && plen > 1 && picture[1] == picture[0];

    int i = a - 1;
    int j = b - 1;
    while (i >= 0 && j >= lead && (is_digit(digits[i]) || is_sign(digits[i]))) {
        if (is_digit_position(picture[j])) {
            out[j--] = digits[i--];
        } else if (is_sign(digits[i])) {
            out[j--] = digits[i--]; // a sign takes the separator's place and ends the number
            break;
        } else {
            out[j] = picture[j]; // a separator, printed only with a digit on its left
            --j;
        }
    }
    bool overflow = false;
    if (j < lead)
        for (int k = 0; k <= i; ++k)
            if (is_digit(digits[k]) || is_sign(digits[k]))
                overflow = true;
    if (overflow) {
        if (b > 0)
            out[0] = fill;
        for (int k = 1; k < b; ++k)
            out[k] = '*';
    } else {
        for (int k = j; k >= 0; --k)
            out[k] = (k == j || repeat) ? fill : ' ';
    }
    if (b < plen) {
        out[b] = point();
        int k = 1;
        for (; b + k < plen && a + k < dlen; ++k)
            out[b + k] = digits[a + k];
        for (; b + k < plen; ++k)
            out[b + k] = '0';
    }
    return j < lead && lead < dlen && digits[lead] != '0' ? 1 : 0;
}

int widenmask(const char* picture, char* mask, char* buf, int adding, int decimalsWanted)
{
    const std::string pic = picture;
    const int plen = static_cast<int>(pic.size());
    if (buf[0] == '*')
        return 1;

    // The number: d integer characters from its first significant one, a decimals.
    const int blen = static_cast<int>(std::strlen(buf));
    int bp = numdecpos(buf);
    if (bp < 0)
        bp = blen;
    int first = 0;
    while (first < bp && !is_sign(buf[first]) && !(buf[first] >= '1' && buf[first] <= '9'))
        ++first;
    const int d = bp - first + adding;
    const int a = bp < blen ? blen - bp - 1 : 0;

    int b = numdecpos(picture);
    if (b < 0) {
        // No point: a "$" marks the decimal position in the working copy.
        std::string copy = pic;
        const int dollar = picture_point(picture);
        if (dollar >= 0)
            copy[dollar] = point();
        std::memcpy(mask, copy.data(), plen);
        mask[plen] = '\0';
        int cb = numdecpos(mask);
        const Shape s = shape_of(copy, cb < 0 ? plen : cb);
        return (s.sum < d || s.e < a) ? 1 : 0;
    }

    const Shape s = shape_of(pic, b);
    const std::string prefix = pic.substr(0, s.lead);
    const std::string region = pic.substr(s.lead, b - s.lead);
    const std::string decimals = pic.substr(b + 1);
    const int wanted = decimalsWanted >= 0 ? decimalsWanted : s.e;
    std::string result;
    int rc = 0;

    if (s.sum >= d && s.e >= a) {
        result = pic;
    } else if (s.sum < d && d <= s.sum + s.n) {
        // Separators become digit positions, from the right.
        std::string r = region;
        int convert = d - s.sum;
        for (int k = static_cast<int>(r.size()) - 1; k >= 0 && convert > 0; --k) {
            if (!is_digit_position(r[k])) {
                r[k] = '#';
                --convert;
            }
        }
        result =
            prefix + regroup(digit_positions(r), s.n - (d - s.sum), s.sep) + point() + decimals;
        rc = s.e < a ? 1 : 0;
    } else if (s.sum < d) {
        // No separators left to give: decimals go, the point moving right
        // (with the last decimal the point itself goes).
        const int total = plen - s.lead;
        int k = s.e - 1;
        int width = 0;
        for (; k >= 0; --k) {
            width = k > 0 ? total - k - 1 : total;
            if (width >= d)
                break;
        }
        if (k < 0)
            return 1;
        std::string r = digit_positions(region);
        r.append(width - r.size(), '#');
        result = prefix + r;
        if (k > 0)
            result += point() + decimals.substr(0, k);
        realign(buf, k > 0 ? s.lead + width : plen);
    } else if (wanted >= a && d < s.sum) {
        // More decimals than the picture holds: integer positions give way.
        const int x = std::min(a - s.e, s.sum - d);
        std::string r = digit_positions(region);
        r.erase(r.size() - x);
        result = prefix + regroup(r, s.n, s.sep) + point() + decimals + std::string(x, '#');
        rc = s.e + x < a ? 1 : 0;
    } else {
        result = pic;
        rc = 1;
    }
    std::memcpy(mask, result.data(), plen);
    mask[plen] = '\0';
    return rc;
}

int normalizenum(char* buf, char* mask, const char* picture, int type)
{
    const int blen = static_cast<int>(std::strlen(buf));
    const int mlen = static_cast<int>(std::strlen(mask));
    if (type != 1) {
        for (int k = 0; k < std::min(blen, mlen); ++k)
            if (!is_input_position(mask[k]))
                buf[k] = mask[k];
        return 0;
    }
    int i = numdecpos(buf);
    if (i < 0)
        i = blen;
    int j = numdecpos(mask);
    const bool mask_point = j >= 0;
    if (j < 0)
        j = mlen;
    bool blank = true;
    for (int k = 0; k < blen; ++k)
        if (buf[k] != ' ')
            blank = false;
    if (mask_point && i == blen && blank) {
        // Aligned with the mask's point, so that every decimal can be typed.
        const int at = blen - (mlen - j - 1) - 1;
        if (at >= 0)
            buf[at] = point();
    } else if (mask_point && j < i) {
        realign(buf, j);
    }
    const int p = numdecpos(buf);
    if (p >= 0) {
        numzerodecimals(buf);
        if (p > 0 && buf[p - 1] == ' ')
            buf[p - 1] = '0';
    } else if (blen > 0 && buf[blen - 1] == ' ') {
        buf[blen - 1] = '0';
    }
    return widenmask(picture, mask, buf, 0, -1);
}

int shownum(char* out, char* mask, char* buf, const char* picture)
{
    if (buf[0] == '*') {
        std::strcpy(out, buf);
        return 0;
    }
    std::strcpy(mask, picture);
    widenmask(picture, mask, buf, 0, -1);
    return sprtnum(out, buf, mask);
}

int numpoints(char* buf, const char* mask, int* bufpoint, int* maskpoint)
{
    const int bp = numdecpos(buf);
    const int mp = numdecpos(mask);
    *bufpoint = bp >= 0 ? bp : static_cast<int>(std::strlen(buf));
    *maskpoint = mp >= 0 ? mp : static_cast<int>(std::strlen(mask));
    if (std::strchr(mask, '-'))
        return 1;
    for (char* c = buf; *c; ++c)
        if (*c == '-')
            *c = ' ';
    return 0;
}

void numshiftin(char* s, int n, char c)
{
    if (n <= 0)
        return;
    std::memmove(s, s + 1, n - 1);
    s[n - 1] = c;
}

void numdrop(char* s, int n)
{
    if (n <= 0)
        return;
    std::memmove(s + 1, s, n - 1);
    s[0] = ' ';
}

void numzerodecimals(char* buf)
{
    const int p = numdecpos(buf);
    if (p < 0)
        return;
    for (int k = static_cast<int>(std::strlen(buf)) - 1; k > p; --k) {
        if (buf[k] == ' ')
            buf[k] = '0';
        else if (buf[k] != '0')
            break;
    }
}
