// Placeholders of numbered texts: reading them, and filling them in with
// values that are checked against what each placeholder shows.
#include "shell/text_format.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the digits at text[*i]; -1 when there are none. The value stops
// growing once it is above `max`, so that a long run of digits still reads
// as too large and never overflows.
int read_number(const char* text, int* i, int max)
{
    if (!is_digit(text[*i]))
        return -1;
    int value = 0;
    while (is_digit(text[*i])) {
        if (value <= max)
            value = value * 10 + (text[*i] - '0');
        ++*i;
    }
    return value;
}

// One placeholder filled in with `value` (already checked against its
// type), appended to `out`.
void append_filled(std::string* out, const LmPlaceholder& p, const LmFormatArg& value)
{
    // The single conversion handed to snprintf is built here from checked
    // parts only, never taken from the text.
    std::string conversion = "%";
    for (const char* f = p.flags; *f; ++f) {
        // '#' means nothing to d, u and s, and '0' nothing to s: for printf
        // either would be undefined there.
        if ((*f == '#' && p.type != 'f') || (*f == '0' && p.type == 's'))
            continue;
        conversion += *f;
    }
    if (p.width >= 0)
        conversion += std::to_string(p.width);
    if (p.precision >= 0)
        conversion += "." + std::to_string(p.precision);
    char buffer[LM_FORMAT_WIDTH_MAX + 400];
    switch (p.type) {
    case 'd':
        conversion += "lld";
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), value.integer);
        break;
    case 'u':
        conversion += "llu";
        std::snprintf(buffer, sizeof buffer, conversion.c_str(),
                      static_cast<unsigned long long>(value.integer));
        break;
    case 'f':
        conversion += "f";
        std::snprintf(buffer, sizeof buffer, conversion.c_str(),
                      value.kind == LmFormatArg::REAL ? value.real
                                                      : static_cast<double>(value.integer));
        break;
    default: // 's': the text may be longer than any buffer
        conversion += "s";
        const char* text = value.text ? value.text : "";
        const int n = std::snprintf(nullptr, 0, conversion.c_str(), text);
        if (n > 0) {
            std::string filled(static_cast<std::size_t>(n) + 1, '\0');
            std::snprintf(filled.data(), filled.size(), conversion.c_str(), text);
            filled.resize(static_cast<std::size_t>(n));
            *out += filled;
        }
        return;
    }
    *out += buffer;
}

bool fits(const LmPlaceholder& p, const LmFormatArg& value)
{
    switch (p.type) {
    case 'd':
    case 'u':
        return value.kind == LmFormatArg::INTEGER;
    case 'f':
        return value.kind != LmFormatArg::TEXT;
    default:
        return value.kind == LmFormatArg::TEXT;
    }
}

} // namespace

int lm_parse_placeholder(const char* text, LmPlaceholder* out)
{
    if (!text || text[0] != '%')
        return 0;
    LmPlaceholder p{};
    int i = 1;
    // "%2$d": digits followed by '$' name the value; otherwise they are
    // flags and width, read again below.
    int number = read_number(text, &i, LM_FORMAT_ARGUMENTS_MAX);
    if (number >= 0 && text[i] == '$') {
        if (number < 1 || number > LM_FORMAT_ARGUMENTS_MAX)
            return 0;
        p.argument = number;
        ++i;
    } else {
        i = 1;
    }
    int f = 0;
    while (text[i] && std::strchr("-+ 0#", text[i])) {
        if (f + 1 >= static_cast<int>(sizeof p.flags))
            return 0;
        p.flags[f++] = text[i++];
    }
    p.width = read_number(text, &i, LM_FORMAT_WIDTH_MAX);
    p.precision = -1;
    if (text[i] == '.') {
        ++i;
        p.precision = read_number(text, &i, LM_FORMAT_WIDTH_MAX);
        if (p.precision < 0)
            p.precision = 0; // "%.f", as printf reads it
    }
    if (p.width > LM_FORMAT_WIDTH_MAX || p.precision > LM_FORMAT_WIDTH_MAX)
        return 0;
    if (text[i] == 'l')
        ++i;
    if (!text[i] || !std::strchr("dusf", text[i]))
        return 0;
    p.type = text[i++];
    p.length = i;
    if (out)
        *out = p;
    return i;
}

int lm_format_text(char* out, int size, const char* format, std::initializer_list<LmFormatArg> args)
{
    std::string result;
    bool faulty = false;
    int next = 0; // values taken by placeholders without a number
    const LmFormatArg* values = args.begin();
    const int count = static_cast<int>(args.size());
    for (const char* s = format ? format : ""; *s;) {
        if (s[0] == '%' && s[1] == '%') {
            result += '%';
            s += 2;
            continue;
        }
        LmPlaceholder p;
        const int n = lm_parse_placeholder(s, &p);
        if (n == 0) {
            result += *s++;
            continue;
        }
        const int index = p.argument > 0 ? p.argument - 1 : next++;
        if (index < count && fits(p, values[index])) {
            append_filled(&result, p, values[index]);
        } else {
            result.append(s, static_cast<std::size_t>(n));
            faulty = true;
        }
        s += n;
    }
    if (out && size > 0) {
        const std::size_t kept =
            result.size() < static_cast<std::size_t>(size) ? result.size() : size - 1;
        std::memcpy(out, result.data(), kept);
        out[kept] = '\0';
    }
    return faulty ? -1 : static_cast<int>(result.size());
}
