// The totals window's lines as data.
#include "tender/totals_view.h"

#include "platform/rounding.h"
#include "platform/utilities.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/discounts.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Appends `text` after the label in reading order (before its bytes in the
// right-to-left edition, which holds visual order).
void append_reading(char* label, const char* text)
{
    // Joins into a buffer of the label's full size and then copies all of it back, so `label` must
    // hold LM_TOTALS_LABEL_MAX bytes; longer results are cut by snprintf.
    char buf[LM_TOTALS_LABEL_MAX];
    if (LmBiDiMode)
        std::snprintf(buf, sizeof buf, "%s%s", text, label);
    else
        std::snprintf(buf, sizeof buf, "%s%s", label, text);
    std::memcpy(label, buf, sizeof buf);
}

void prefix_reading(char* label, const char* text)
{
    // Works in a buffer twice the label's size so the prefix and the label fit together, then
    // copies back cut to LM_TOTALS_LABEL_MAX.
    char joined[2 * LM_TOTALS_LABEL_MAX];
    lm_copy_text(joined, sizeof joined, label);
    lm_text_prefix(joined, text);
    lm_copy_text(label, LM_TOTALS_LABEL_MAX, joined);
}

LmTotalsLine& add(LmTotalsView* v, LmTotalsLineKind kind, int level)
{
    LmTotalsLine& l = v->lines[v->count++];
    // Zeroing leaves percent, last, label and value_text empty or 0 unless a caller sets them.
    std::memset(&l, 0, sizeof l);
    l.kind = kind;
    l.level = level;
    return l;
}

void set_value(LmTotalsLine& l, double value)
{
    l.value = value;
    cvdbtost_n(value, l.value_text, 11, 2, 0, 1);
}

// "text" then the percentage's absolute value in 6 characters, in reading
// order; `mid` goes between them.
void percent_label(LmTotalsLine& l, int text, const char* mid, double percent)
{
    char number[16];
    // The sign is carried by the choice of text (discount or surcharge), so only the magnitude is
    // printed.
    cvdbtost_n(std::fabs(percent), number, 6, 2, 0, 0);
    std::snprintf(l.label, sizeof l.label, "%s", number);
    if (*mid)
        prefix_reading(l.label, mid);
    prefix_reading(l.label, lm_text(text));
    l.text = text;
    l.percent = percent;
}

} // namespace

int lm_totals_view(const short* n, int list_level, const char* const* level_names,
                   LmTotalsView* out)
{
    std::memset(out, 0, sizeof *out);
    lm_tender_select();
    // A list of level 4, the items, shows the same totals as level 3.
    int deepest = list_level > 3 ? 3 : list_level;
    double level0_net = 0;
    // Runs from the deepest level up to 0, so level 0 comes last and level0_net is set before the
    // general lines use it.
    for (int level = deepest; level >= 0; --level) {
        if (level > 0 && lm_tender->level.widths[level] == 0)
            continue;
        // Numbers beyond `level` stay 0, so the key holds only the first level+1 numbers of n.
        short path[LM_LEVELS] = {};
        std::memcpy(path, n, sizeof(short) * static_cast<std::size_t>(level + 1));
        std::vector<unsigned char> rec;
        int rc = lm_tender_read(LM_KIND_TOTALS, level, path, &rec, LM_TOTALS_LEN);
        // A missing totals record is not an error; its line shows 0.
        if (rc != 0 && rc != LM_ERR_NOT_FOUND)
            return LM_TENDER_READ_FAILED;
        const double net = lm_get_double(rec.data(), LM_TOTALS_AMOUNT) -
                           lm_get_double(rec.data(), LM_TOTALS_DISCOUNTS);
        const double discount = lm_get_double(rec.data(), LM_TOTALS_DISCOUNT);

        if (out->count > 0)
            add(out, LM_LINE_BLANK, level);
        LmTotalsLine& l = add(out, LM_LINE_LEVEL, level);
        l.text = 3531;
        set_value(l, net);
        if (level > 0) {
            char number[LM_LEVEL_CODE_MAX];
            // The width modulo 10 gives the zero-padded digit count: width 3 and number 7 give "
            // 007 ".
            std::snprintf(number, sizeof number, " %0*d ", lm_tender->level.widths[level] % 10,
                          path[level]);
            lm_copy_text(l.label, sizeof l.label, number);
            if (level_names && level_names[level])
                prefix_reading(l.label, level_names[level]);
            append_reading(l.label, lm_text(3531));
            if (discount != 0) {
                LmTotalsLine& d = add(out, LM_LINE_AFTER_DISCOUNT, level);
                // For example, a net of 200.00 with a 5 percent discount gives 200 - 10 = 190.00.
                set_value(d, round2(net - net * discount / 100));
                percent_label(d, discount >= 0 ? 3535 : 3534, "", discount);
            }
        } else {
            std::snprintf(l.label, sizeof l.label, "%s", lm_text(3531));
            prefix_reading(l.label, " ");
            prefix_reading(l.label, lm_text(3530));
            level0_net = net;
        }
    }
    LmDiscountLine lines[LM_DISCOUNT_LINES];
    lm_read_discount_lines(lines);
    // Each general line applies to the value left by the previous one, starting from the level-0
    // net.
    double value = level0_net;
    for (const LmDiscountLine& g : lines) {
        // A line with percent 0 ends the general discount lines.
        if (g.percent == 0)
            break;
        LmTotalsLine& l = add(out, LM_LINE_GENERAL, 0);
        // As the bid takes each line (the discount rounded, not the result),
        // so that the window shows the bid's total also at an exact half cent.
        value = lm_after_general_line(value, g.percent);
        set_value(l, value);
        percent_label(l, g.percent >= 0 ? 3533 : 3532, " %", g.percent);
    }
    if (out->count > 0)
        out->lines[out->count - 1].last = 1;
    return 0;
}
