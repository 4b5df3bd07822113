// Column fitting of numbers: the full form, without separators, without
// decimals, abbreviated with K/M/G, or asterisks.
#include "reports/number_fit.h"

#include "platform/rounding.h"
#include "reports/report_fonts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The widest text cvdbtost_n is asked for and the most asterisks stars writes, so buffers here
// hold FIELD + 1 bytes.
constexpr int FIELD = 30;

int width_of(const char* text, int font)
{
    return report_text_width(text, -1, font, 0);
}

const char* skip_blanks(const char* text)
{
    while (*text == ' ')
        ++text;
    return text;
}

// Narrower than the room and, without its leading blanks, at most `chars`
// characters: the column is `chars` characters wide whatever the widths say.
bool fits(const char* text, int limit, int chars, int font)
{
    return width_of(text, font) < limit &&
           static_cast<int>(std::strlen(skip_blanks(text))) <= chars;
}

void stars(char* out, int chars)
{
    // Clamping keeps the write inside FIELD + 1 bytes; a negative count writes an empty string.
    chars = std::clamp(chars, 0, FIELD);
    std::memset(out, '*', static_cast<std::size_t>(chars));
    out[chars] = 0;
}
} // namespace

void fit_number_to_column(double value, char* out, int chars, int decimals, int force_sign,
                          int group_thousands, int font)
{
    if (!out)
        return;
    out[0] = 0;
    if (chars <= 0)
        return;
    // More than 20 decimals are cut to 20 and negative counts become 0.
    decimals = std::clamp(decimals, 0, 20);
    // The room is the column's width less half the width of a "0", and every fit below must be
    // strictly narrower than it.
    const int limit = report_column_width(LM_TEXT_HEBREW, chars, font) - width_of("0", font) / 2;
    LmFcvt f;
    // A value lm_fcvt cannot convert gets the asterisks at once.
    if (lm_fcvt(value, decimals, &f) != 0) {
        stars(out, chars);
        return;
    }
    const int is_signed = value < 0 || force_sign ? 1 : 0;
    // One separator per full group of three integer digits before the first: f.dp of 7 gives (7 -
    // 1) / 3 = 2, and a dp of 0 or below gives none instead of a negative count.
    const int groups = std::max(0, (f.dp - 1) / 3);

    // The full form's width from its parts, without formatting it.
    int estimate = width_of(f.digits.c_str(), font);
    int length = static_cast<int>(f.digits.size());
    if (is_signed) {
        estimate += width_of(value < 0 ? "-" : "+", font);
        ++length;
    }
    if (group_thousands) {
        estimate += width_of(",", font) * groups;
        length += groups;
    }
    if (decimals > 0) {
        estimate += width_of(".", font);
        ++length;
    }
    int use_decimals = decimals;
    int use_groups = group_thousands;
    // Only when the full form is too wide or too long are the two reduced forms made and compared.
    if (!(estimate < limit && length <= chars)) {
        char a[64], b[64];
        // Each trial field leaves room for what that form still carries: a for the sign, decimals
        // and point; b for the sign and separators.
        const int wa = std::min(FIELD, chars + is_signed + decimals + (decimals > 0 ? 1 : 0));
        const int wb = std::min(FIELD, chars + is_signed + groups);
        cvdbtost_n(value, a, wa, decimals, force_sign, 0);
        cvdbtost_n(value, b, wb, 0, force_sign, group_thousands);
        // An asterisk means cvdbtost_n could not fit the field; b is judged without its padding
        // blanks.
        const bool a_fits = std::strchr(a, '*') == nullptr && fits(a, limit, chars, font);
        const bool b_fits =
            std::strchr(b, '*') == nullptr && fits(skip_blanks(b), limit, chars, font);
        const int a_width = width_of(a, font);
        const int b_width = width_of(skip_blanks(b), font);
        // The form without separators keeps the decimals; it wins when b does not fit or a is at
        // least as wide as b.
        if (a_fits && (!b_fits || a_width >= b_width)) {
            use_groups = 0; // drop the separators
        } else if (b_fits) {
            use_decimals = 0; // drop the decimals
        } else {
            // When neither fits, both are dropped and the bare integer goes on to the abbreviation
            // below.
            use_decimals = 0;
            use_groups = 0;
        }
    }

    char buf[FIELD + 1];
    cvdbtost_n(value, buf, FIELD, use_decimals, force_sign, use_groups);
    char* p = buf;
    // Padding blanks are removed one at a time only while the text is too wide or too long, so
    // blanks that still fit remain.
    while (*p == ' ' && (width_of(p, font) >= limit || static_cast<int>(std::strlen(p)) > chars))
        ++p;
    if (std::strchr(p, '*') == nullptr && fits(p, limit, chars, font)) {
        std::strcpy(out, p);
        return;
    }
    // The abbreviation rewrites p in place, and the result must also stay within chars characters.
    if (abbreviate_number(limit, p, font) == 0 && static_cast<int>(std::strlen(p)) <= chars) {
        std::strcpy(out, p);
        return;
    }
    stars(out, chars);
}

int abbreviate_number(int room, char* text, int font)
{
    // Tried from the largest unit down, so 1234567890 becomes G before M is tried.
    static const struct {
        char suffix;
        int dropped;
    } rows[] = {{'G', 9}, {'M', 6}, {'K', 3}};
    // A text that already overflowed into asterisks has no digits to abbreviate.
    if (!text || std::strchr(text, '*'))
        return 1;
    std::string s;
    // s keeps the sign and integer digits only: separators are skipped and the loop stops at the
    // decimal point.
    for (const char* p = skip_blanks(text); *p && *p != '.'; ++p)
        if (*p != ',')
            s += *p;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    const int n = static_cast<int>(s.size());
    // The result is written over the text: never longer than it.
    const int longest = static_cast<int>(std::strlen(text));
    for (const auto& row : rows) {
        // A unit needs at least one digit in front of it: with n = 7, G (9) is skipped and M keeps
        // 1 digit.
        if (row.dropped >= n)
            continue;
        const int keep = n - row.dropped;
        std::string cand = s.substr(0, static_cast<std::size_t>(keep));
        auto narrower = [&](const std::string& c) {
            std::string m = c + row.suffix;
            return report_text_width(m.c_str(), static_cast<int>(m.size()), font, 0) < room;
        };
        // If even the bare leading digits with the suffix are too wide, the next smaller unit is
        // tried.
        if (!narrower(cand))
            continue;
        cand += '.';
        int next = keep;
        // Digits are added after a point while the text is still narrower than the room, e.g. "1"
        // becomes "1.", "1.2", "1.23" until a digit makes it too wide.
        while (narrower(cand) && next < n && static_cast<int>(cand.size()) + 1 < longest)
            cand += s[static_cast<std::size_t>(next++)];
        // The last character added made it too wide and is taken off again, which may leave a bare
        // point.
        if (!narrower(cand))
            cand.pop_back();
        if (!cand.empty() && cand.back() == '.')
            cand.pop_back();
        cand += row.suffix;
        // A result longer than the original text would overrun its buffer, so this unit is
        // skipped.
        if (static_cast<int>(cand.size()) > longest)
            continue;
        std::memcpy(text, cand.c_str(), cand.size() + 1);
        return 0;
    }
    return 1;
}
