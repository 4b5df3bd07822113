// First version of the width measures and the line breaker.
#include "reports/report_fonts.h"

#include "shell/codepage.h"

#include <QFontMetrics>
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

int report_text_width(const char* text, int n, int font, int script_aware)
{
    (void)script_aware;
    if (!text)
        return 0;
    if (n < 0)
        n = static_cast<int>(std::strlen(text));
    const LmReportFont& f = lm_report_font(font);
    int face = lm_script_class(text, n) == 1 ? LM_FACE_LATIN : LM_FACE_HEBREW;
    std::u16string u = lm_cp862_decode(std::string_view(text, static_cast<std::size_t>(n)));
    QString s = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
    return QFontMetrics(f.face[face]).horizontalAdvance(s);
}

int report_column_width(int kind, int n, int font)
{
    if (n <= 0)
        return 0;
    if (kind & LM_TEXT_NUMERIC_WIDTH) {
        std::string zeros(static_cast<std::size_t>(n), '0');
        return report_text_width(zeros.c_str(), n, font, 0) + 2;
    }
    int w = std::max(report_text_width("a", 1, font, 0), report_text_width("0", 1, font, 0));
    return n * (w + 1);
}

namespace
{
// Length of the next line of text and where the following line starts.
int next_line(int kind, const char* text, int width, int font, const char** rest)
{
    int n = static_cast<int>(std::strlen(text));
    int brk = n;
    for (int i = 0; i < n; ++i)
        if (text[i] == 0x10 || text[i] == 0x18) {
            brk = i;
            break;
        }
    int len = brk;
    while (len > 0 && text[len - 1] == ' ')
        --len;
    if (report_text_width(text, len, font, 1) <= width) {
        *rest = brk < n ? text + brk + 1 : nullptr;
        return len;
    }
    int fit = 1;
    while (fit < len && report_text_width(text, fit + 1, font, 1) <= width)
        ++fit;
    int cut = fit;
    for (int i = fit - 1; i > 0; --i) {
        char c = text[i];
        bool digits = i + 1 < n && text[i - 1] >= '0' && text[i - 1] <= '9' && text[i + 1] >= '0' &&
                      text[i + 1] <= '9';
        if (c == ' ' || ((c == ',' || c == '.') && !digits) ||
            (c == '+' && !(kind & LM_TEXT_REVERSE_LINES))) {
            cut = c == ' ' ? i : i + 1;
            break;
        }
    }
    const char* r = text + cut;
    while (*r == ' ')
        ++r;
    *rest = *r ? r : nullptr;
    return cut;
}
} // namespace

int wrap_line_count(int kind, const char* text, int width, int font)
{
    if (!text || !*text || width < 1)
        return 1;
    int lines = 0;
    for (const char* t = text; t; ++lines)
        next_line(kind, t, width, font, &t);
    return std::max(lines, 1);
}

int cut_wrapped_line(int kind, const char** text, int width, char* out, int out_size, int font,
                     unsigned char* attributes_out, const unsigned char** attribute_cursor)
{
    const char* start = *text;
    if (!start || out_size < 1) {
        if (out_size > 0)
            out[0] = 0;
        *text = nullptr;
        return 0;
    }
    const char* rest = nullptr;
    int len = next_line(kind, start, width, font, &rest);
    len = std::min(len, out_size - 1);
    std::memcpy(out, start, static_cast<std::size_t>(len));
    out[len] = 0;
    int any = 0;
    if (attribute_cursor && *attribute_cursor && attributes_out) {
        for (int i = 0; i < len; ++i) {
            attributes_out[i] = (*attribute_cursor)[i];
            any |= attributes_out[i] != 0;
        }
        *attribute_cursor += rest ? rest - start : static_cast<int>(std::strlen(start));
    }
    if (kind & LM_TEXT_REVERSE_LINES) {
        std::reverse(out, out + len);
        if (any)
            std::reverse(attributes_out, attributes_out + len);
    }
    *text = rest;
    return any;
}
