// Showing a field's buffer in its control and moving values between the
// buffers and the caller's variables.
#include "entry/getfield.h"

#include "entry/picture.h"
#include "textwin/grid.h"
#include "textwin/vcmemo.h"
#include "textwin/window.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// Shows field buffers in their controls and copies field values to and from the caller's
// variables. showfield normalizes a field's buffer, builds its display text in dispBuf and hands
// that to the control, which is a memo or a grid cell. setfieldvalue writes a value into the
// buffer and then calls showfield. storegets walks a GetTable's field list and parses each buffer
// back into its variable according to the field's flags. Numbers are read from their leading
// characters only, so anything after the digits is ignored, and fieldblank decides emptiness by
// the field's type.
bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading number of a buffer, blanks skipped: a minus, digits and, for
// reals, a point and decimals (a plus sign is passed over). The point is
// always "." whatever the locale.
std::string leading_number(const char* buf, bool real)
{
    // Worked example: " -12.5x" gives "-12.5" for a real and "-12" for an integer, and "+7" gives
    // "7".
    std::string s;
    const char* p = buf;
    while (*p == ' ')
        ++p;
    if (*p == '-')
        s += *p++;
    else if (*p == '+')
        ++p;
    while (is_digit(*p))
        s += *p++;
    if (real && *p == '.') {
        s += *p++;
        while (is_digit(*p))
            s += *p++;
    }
    return s;
}

std::int32_t read_integer(const char* buf)
{
    const std::string s = leading_number(buf, false);
    long long v = 0;
    // On an empty or sign-only text, from_chars fails without writing, so v stays 0. Values beyond
    // the 32-bit range are clamped, so "3000000000" stores 2147483647.
    std::from_chars(s.data(), s.data() + s.size(), v);
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double read_real(const char* buf)
{
    // A trailing point, as in "12.", is cut so that only the digits before it are parsed.
    std::string s = leading_number(buf, true);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

void set_control_text(GetField* f, const char* text)
{
    // Any other control gets nothing, and a grid gets nothing when the field's row and column are
    // not one of its cells.
    if (auto* memo = qobject_cast<TVcMemo*>(f->control))
        memo->setFieldText(QByteArray(text));
    else if (auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
             grid && grid->inCell(f->row, f->col))
        grid->setCell(f->row, f->col, QByteArray(text));
}

} // namespace

int showfield(GetField* f)
{
    // Returns -1 with VCE_NOACCESS only when the field can be neither edited nor seen.
    if (!fieldcanedit(f) && !fieldcansee(f)) {
        vcerrno = VCE_NOACCESS;
        return -1;
    }
    if (!f->buf || !f->mask || !f->dispBuf)
        return 0;
    // Numeric fields are normalized and formatted against basePicture, not against the mask.
    if (f->type == GT_NUMERIC) {
        normalizenum(f->buf, f->mask, f->basePicture, GT_NUMERIC);
        shownum(f->dispBuf, f->mask, f->buf, f->basePicture);
        set_control_text(f, f->dispBuf);
        return 0;
    }
    if (f->type >= GT_TEXTBLOCK)
        return 0;
    normalizenum(f->buf, f->mask, f->mask, f->type);
    const int len = static_cast<int>(std::strlen(f->buf));
    // Only the visible window of the buffer is copied. With a length of 10, a scroll of 8 and a
    // width of 5, from is 8 and n is 2.
    const int from = std::clamp<int>(f->scroll, 0, len);
    const int n = std::clamp<int>(f->dispWidth, 0, len - from);
    std::memcpy(f->dispBuf, f->buf + from, n);
    f->dispBuf[n] = '\0';
    // A blank template still holds its mask's literal characters, so a single blank is shown in
    // their place.
    if (f->type == GT_TEMPLATE && fieldblank(f))
        set_control_text(f, " ");
    else
        set_control_text(f, f->dispBuf);
    return 0;
}

void storegets(GetTable* table)
{
    if (!table || table->magic != GETTABLE_MAGIC)
        return;
    for (GetField* f = table->first; f; f = f->next) {
        if (!f->var || !f->buf)
            continue;
        // Text fields copy the whole buffer, padding included, into the variable.
        if ((f->flags & (GF_INTEGER | GF_REAL)) && f->buf[0] == '*')
            continue; // the overflow mark stands for a value too wide to show, not for 0
        if (f->flags & (GF_TEXT | GF_TEXTBLOCK)) {
            std::strcpy(static_cast<char*>(f->var), f->buf);
        } else if (f->flags & GF_INTEGER) {
            *static_cast<std::int32_t*>(f->var) = read_integer(f->buf);
        } else if (f->flags & GF_REAL) {
            *static_cast<double*>(f->var) = read_real(f->buf);
        }
    }
}

void setfieldvalue(GetField* f, const void* value)
{
    if (!f || !f->buf || !value)
        return;
    // The buffer keeps its current length: with a 5-byte buffer, "ab" becomes "ab   " and
    // "abcdefg" becomes "abcde".
    if (f->flags & GF_TEXT) {
        const char* s = static_cast<const char*>(value);
        const int len = static_cast<int>(std::strlen(f->buf));
        std::memset(f->buf, ' ', len);
        std::memcpy(f->buf, s, std::min<int>(len, static_cast<int>(std::strlen(s))));
    } else if (f->flags & (GF_INTEGER | GF_REAL)) {
        numsetup(value, f->basePicture, f->buf, f->mask, f->flags & (GF_INTEGER | GF_REAL));
    }
    showfield(f);
}

int fieldblank(const GetField* f)
{
    if (!f->buf || !f->mask)
        return 1;
    // A text block counts as blank when it holds only blanks and bytes 8 to 31, up to its end or
    // to a byte of value 127.
    if (f->type == GT_TEXTBLOCK) {
        for (const char* c = f->buf; *c && *c != 127; ++c)
            if (*c != ' ' && !(*c >= 8 && *c <= 31))
                return 0;
        return 1;
    }
    // Only the shorter of buffer and mask is compared. A number is blank when it holds only
    // blanks, zeros and points, as in "  0.00". Other fields need blanks at input positions and
    // the mask's own character everywhere else.
    const bool number = (f->flags & (GF_INTEGER | GF_REAL)) != 0;
    const int n = std::min<int>(static_cast<int>(std::strlen(f->buf)),
                                static_cast<int>(std::strlen(f->mask)));
    for (int k = 0; k < n; ++k) {
        const char b = f->buf[k];
        if (number) {
            if (b != ' ' && b != '0' && b != '.')
                return 0;
        } else if (isinputpos(f->mask[k])) {
            if (b != ' ')
                return 0;
        } else if (b != f->mask[k]) {
            return 0;
        }
    }
    return 1;
}
