// Width measures and the line breaker, added up from the fonts' per-byte
// width tables: the big reports measure millions of strings.
#include "reports/report_fonts.h"
#include "reports/report_glyphs.h"

#include <algorithm>
#include <cstring>

int lm_script_class(const char* text, int n)
{
    if (!text)
        return 0;
    if (n < 0)
        n = static_cast<int>(std::strlen(text));
    int latin = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > 126)
            return -1;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            latin = 1;
    }
    return latin;
}

namespace
{
const unsigned char* bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

// The table a text is measured with: the printed glyphs for Hebrew texts
// when asked, else face 0 / 1 (one family, one size: one table).
const int* table_for(const LmFontWidths& w, const char* text, int n, int script_aware)
{
    if (script_aware && lm_script_class(text, n) == -1)
        return w.aware;
    return w.plain;
}

int sum64(const int* table, const char* text, int n)
{
    const unsigned char* t = bytes(text);
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += table[t[i]];
    return sum;
}

int to_pixels(int w64)
{
    return (w64 + 32) / 64;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_line_end(char c)
{
    return c == 0x10 || c == 0x18;
}

// Length of the next line of text (n bytes), and where the following line
// starts (n when nothing is left).
int next_line(int kind, const char* text, int n, int width, int font, int* next)
{
    int brk = 0;
    while (brk < n && !is_line_end(text[brk]))
        ++brk;
    int len = brk;
    while (len > 0 && text[len - 1] == ' ')
        --len;
    const int after = brk < n ? brk + 1 : n;
    if (report_text_width(text, len, font, 1) <= width) {
        *next = after;
        return len;
    }
    // The last character that fits: glyph widths each widened like the
    // text width, from the count that fits whatever the characters are.
    const LmFontWidths& fw = lm_report_widths(font);
    const int* table = table_for(fw, text, n, 1);
    const unsigned char* t = bytes(text);
    const long limit = static_cast<long>(width) * 64;
    const int sure = std::min(len, width / std::max(1, lm_report_font(font).max_char_width));
    long cum = 0;
    for (int i = 0; i < sure; ++i)
        cum += fw.widen ? table[t[i]] + table[t[i]] / 20 : table[t[i]];
    int fit = sure;
    while (fit < len) {
        const int g = fw.widen ? table[t[fit]] + table[t[fit]] / 20 : table[t[fit]];
        if (cum + g > limit)
            break;
        cum += g;
        ++fit;
    }
    if (fit >= len) {
        // The glyph sum fits where the rounded total did not.
        *next = after;
        return len;
    }
    // A break character at i ends the line when the line up
    // to and including it fits (i < fit), or, for a blank, the line before it.
    const bool reverse = (kind & LM_TEXT_REVERSE_LINES) != 0;
    int first_text = 0;
    while (first_text < len && text[first_text] == ' ')
        ++first_text;
    for (int i = fit; i > first_text; --i) {
        const char c = text[i];
        bool breaks = false;
        if (c == ',' || c == '.')
            breaks = !(is_digit(text[i - 1]) && i + 1 < len && is_digit(text[i + 1]));
        else if (c == ' ')
            breaks = true;
        else if (c == '+')
            breaks = !reverse;
        if (!breaks)
            continue;
        if (c == ' ') {
            *next = i + 1;
            return i;
        }
        if (i < fit) {
            *next = i + 1;
            return i + 1;
        }
    }
    fit = std::max(fit, 1);
    *next = fit;
    return fit;
}
} // namespace

int report_text_width(const char* text, int n, int font, int script_aware)
{
    if (!text)
        return 0;
    if (n < 0)
        n = static_cast<int>(std::strlen(text));
    const LmFontWidths& w = lm_report_widths(font);
    int width = to_pixels(sum64(table_for(w, text, n, script_aware), text, n));
    if (w.widen)
        width += width / 20;
    return width;
}

int report_column_width(int kind, int n, int font)
{
    if (n <= 0)
        return 0;
    if (kind & LM_TEXT_NUMERIC_WIDTH) {
        const LmFontWidths& w = lm_report_widths(font);
        int width = to_pixels(w.plain[static_cast<unsigned char>('0')] * n);
        if (w.widen)
            width += width / 20;
        return width + 2;
    }
    int w = std::max(report_text_width("a", 1, font, 0), report_text_width("0", 1, font, 0));
    return n * (w + 1);
}

int wrap_line_count(int kind, const char* text, int width, int font)
{
    if (!text || !*text || width < 1)
        return 1;
    int lines = 0;
    int n = static_cast<int>(std::strlen(text));
    while (n > 0) {
        int next = 0;
        next_line(kind, text, n, width, font, &next);
        text += next;
        n -= next;
        ++lines;
    }
    return std::max(lines, 1);
}

int cut_wrapped_line(int kind, const char** text, int width, char* out, int out_size, int font,
                     unsigned char* attributes_out, const unsigned char** attribute_cursor)
{
    const char* start = text ? *text : nullptr;
    if (out && out_size > 0)
        out[0] = 0;
    if (!start || !out || out_size < 1) {
        if (text)
            *text = nullptr;
        return 0;
    }
    const int n = static_cast<int>(std::strlen(start));
    int next = n;
    int len = n > 0 ? next_line(kind, start, n, width < 1 ? 1 : width, font, &next) : 0;
    len = std::min(len, out_size - 1);
    std::memcpy(out, start, static_cast<std::size_t>(len));
    out[len] = 0;
    int any = 0;
    if (attribute_cursor && *attribute_cursor) {
        for (int i = 0; i < len; ++i)
            any |= (*attribute_cursor)[i] != 0;
        if (any && attributes_out)
            std::memcpy(attributes_out, *attribute_cursor, static_cast<std::size_t>(len));
        else
            any = 0;
        *attribute_cursor += next;
    }
    if (kind & LM_TEXT_REVERSE_LINES) {
        std::reverse(out, out + len);
        if (any)
            std::reverse(attributes_out, attributes_out + len);
    }
    *text = next < n ? start + next : nullptr;
    return any;
}
