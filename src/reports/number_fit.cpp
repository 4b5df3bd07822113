// First version of the column fitting of numbers.
#include "reports/number_fit.h"

#include "platform/rounding.h"
#include "reports/report_fonts.h"

#include <cstring>

void fit_number_to_column(double value, char* out, int chars, int decimals, int force_sign,
                          int group_thousands, int font)
{
    char buf[32];
    cvdbtost_n(value, buf, 30, decimals, force_sign, group_thousands);
    const char* p = buf;
    while (*p == ' ')
        ++p;
    int limit = report_column_width(LM_TEXT_NUMERIC, chars, font);
    if (report_text_width(p, -1, font, 0) < limit && static_cast<int>(std::strlen(p)) <= chars) {
        std::strcpy(out, p);
        return;
    }
    if (chars > 30)
        chars = 30;
    std::memset(out, '*', static_cast<std::size_t>(chars));
    out[chars] = 0;
}

int abbreviate_number(int room, char* text, int font)
{
    (void)room;
    (void)text;
    (void)font;
    return 1;
}
