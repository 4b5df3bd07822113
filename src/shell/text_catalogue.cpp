// Line parser of the text catalogue files.
#include "shell/text_catalogue.h"

namespace
{

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

int lm_catalogue_parse_line(const std::string& raw, int* number, std::string* text)
{
    std::string line = raw;
    // The line is copied so that a CRLF file's CR can be dropped without touching the caller's
    // string.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();

    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first]))
        ++first;
    if (first == line.size() || line[first] == '#')
        return LM_LINE_SKIP;
    // A blank or '#' line is skipped even when it is indented, while an indented entry is
    // malformed.
    if (first != 0)
        return LM_LINE_MALFORMED; // an entry starts with its number

    const std::size_t tab = line.find('\t');
    // The number must have 1 to 5 digits, which caps it at 99999 before the range check:
    // "70000\t..." passes here and fails at the 65535 limit.
    if (tab == std::string::npos || tab == 0 || tab > 5)
        return LM_LINE_MALFORMED;
    long value = 0;
    for (std::size_t i = 0; i < tab; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return LM_LINE_MALFORMED;
        value = value * 10 + (line[i] - '0');
    }
    if (value < 1 || value > LM_TEXT_NUMBER_MAX)
        return LM_LINE_MALFORMED;

    // Blanks that the wording needs at its ends are written as \s, so that
    // invisible trailing blanks in the file never matter.
    std::size_t begin = tab + 1;
    std::size_t end = line.size();
    while (begin < end && is_blank(line[begin]))
        ++begin;
    // Trimming happens before escapes are resolved, so "12\tTotal:\s" keeps its final blank as
    // "Total: ".
    while (end > begin && is_blank(line[end - 1]))
        --end;

    std::string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        if (i + 1 >= end)
            return LM_LINE_MALFORMED;
        switch (line[++i]) {
        case 's':
            out += ' ';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return LM_LINE_MALFORMED;
        }
    }
    // The outputs are written only for a valid entry, so a malformed line leaves them unchanged.
    if (number)
        *number = static_cast<int>(value);
    if (text)
        *text = std::move(out);
    return LM_LINE_ENTRY;
}
