// The item walk of the bill of quantities and the filling of the six column
// cells from an item. Item records come from an untrusted tender: every read
// stays within the record.
#include "platform/rounding.h"
#include "reports/boq_internal.h"
#include "reports/number_fit.h"
#include "reports/report_fonts.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

LmBoqPass lm_boq_pass;

namespace
{
enum : unsigned char {
    DESCRIPTION_END = 127,
    BREAK_A = 0x10, // forced line breaks
    BREAK_B = 0x18,
};

std::string trimmed(const char* s)
{
    std::string t = s ? s : "";
    std::size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

std::string number_text(double value, int chars)
{
    round_double(&value, 2);
    if (std::fabs(value) < 0.001)
        return std::string();
    char out[40] = {};
    fit_number_to_column(value, out, chars, 2, 0, 1, 5);
    return trimmed(out);
}

// The description as printed: formatting codes 1 to 7 switch the
// attributes of what follows (bit 1 bold, 2 italic, 4 underline) and print
// as blanks, like the other control bytes; 0x10 and 0x18 stay as line
// breaks. A description in visual order is turned back to reading order
// piece by piece between the breaks, so that its lines are cut in reading
// order and each is reversed back when it is cut.
void description_cell(const unsigned char* d, int n, int visual, LmBoqCell* cell)
{
    std::string text, attrs;
    unsigned char attr = 0;
    bool any_attr = false;
    for (int i = 0; i < n; ++i) {
        unsigned char c = d[i];
        if (c >= 1 && c <= 7)
            attr ^= c;
        if (c != BREAK_A && c != BREAK_B && c < 0x20)
            c = ' ';
        text.push_back(static_cast<char>(c));
        attrs.push_back(static_cast<char>(attr));
        any_attr = any_attr || attr != 0;
    }
    if (visual) {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] != char(BREAK_A) && text[i] != char(BREAK_B))
                continue;
            std::reverse(text.begin() + static_cast<long>(start),
                         text.begin() + static_cast<long>(i));
            std::reverse(attrs.begin() + static_cast<long>(start),
                         attrs.begin() + static_cast<long>(i));
            start = i + 1;
        }
    }
    cell->text = text;
    cell->attrs = any_attr ? attrs : std::string();
    cell->rtl = visual;
    cell->kind = visual ? LM_TEXT_HEBREW : LM_TEXT_LATIN;
    // Cut once: the line count is the number of lines the cutter gives.
    const int width = cell->pixel_width - lm_boq_bullet_width();
    const int size = static_cast<int>(cell->text.size()) + 2;
    std::vector<char> out(static_cast<std::size_t>(size));
    std::vector<unsigned char> line_attrs(static_cast<std::size_t>(size));
    const char* cursor = cell->text.empty() ? nullptr : cell->text.c_str();
    const unsigned char* attr_cursor =
        any_attr ? reinterpret_cast<const unsigned char*>(cell->attrs.data()) : nullptr;
    while (cursor) {
        int marked = cut_wrapped_line(cell->kind, &cursor, width, out.data(), size, cell->font,
                                      attr_cursor ? line_attrs.data() : nullptr,
                                      attr_cursor ? &attr_cursor : nullptr);
        cell->line_texts.emplace_back(out.data());
        cell->line_attrs.emplace_back(
            marked ? std::string(reinterpret_cast<const char*>(line_attrs.data()),
                                 cell->line_texts.back().size())
                   : std::string());
    }
    cell->lines = std::max(1, static_cast<int>(cell->line_texts.size()));
}
} // namespace

int lm_boq_read_item(int first)
{
    LmBoqPass& p = lm_boq_pass;
    p.have_item = 0;
    lm_tender_select();
    int rc;
    if (first) {
        unsigned char key[LM_TENDER_KEY_LEN];
        lm_make_key(key, LM_KIND_ITEM, 0, nullptr);
        rc = lm_first_in_set(key, 1);
    } else {
        rc = lm_next_in_set();
    }
    int len = 0;
    const unsigned char* r = rc == 0 ? lm_tender_last_record(&len) : nullptr;
    if (!r || len < 1 || r[0] != LM_KIND_ITEM) {
        p.items_done = 1;
        return 1;
    }
    // The fixed bytes (zero-filled when the record is shorter), then the
    // description up to its end mark, at most LM_BOQ_DESCRIPTION_MAX bytes.
    int fixed = std::min(len, static_cast<int>(LM_ITEM_DESCRIPTION));
    p.record.assign(reinterpret_cast<const char*>(r), static_cast<std::size_t>(fixed));
    p.record.resize(LM_ITEM_DESCRIPTION, '\0');
    for (int i = LM_ITEM_DESCRIPTION;
         i < len && r[i] != DESCRIPTION_END && i - LM_ITEM_DESCRIPTION < LM_BOQ_DESCRIPTION_MAX;
         ++i)
        p.record.push_back(static_cast<char>(r[i]));
    p.record.push_back(static_cast<char>(DESCRIPTION_END));
    LmTenderKey k;
    lm_key_get(reinterpret_cast<const unsigned char*>(p.record.data()), &k);
    for (int i = 0; i < LM_LEVELS; ++i)
        p.key[i] = k.n[i];
    p.have_item = 1;
    return 0;
}

void lm_boq_item_amount()
{
    LmBoqPass& p = lm_boq_pass;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(p.record.data());
    p.amount = lm_item_amount(lm_get_double(r, LM_ITEM_PRICE), lm_get_double(r, LM_ITEM_QUANTITY));
    p.counts = r[LM_ITEM_UNIT] != LM_UNIT_NOTE && !(r[LM_ITEM_FLAGS] & LM_ITEM_INCLUDED);
}

int lm_boq_fill_cells()
{
    LmBoqPass& p = lm_boq_pass;
    LmBoqDescriptor& d = *lm_boq;
    const unsigned char* r = reinterpret_cast<const unsigned char*>(p.record.data());
    const int unit = r[LM_ITEM_UNIT];
    const bool note = unit == LM_UNIT_NOTE;
    const bool included = (r[LM_ITEM_FLAGS] & LM_ITEM_INCLUDED) != 0;
    double price = round2(lm_price_value(lm_get_double(r, LM_ITEM_PRICE)));
    double quantity = round2(lm_quantity_value(lm_get_double(r, LM_ITEM_QUANTITY)));
    lm_boq_item_amount();

    for (LmBoqCell& c : d.cells) {
        c.text.clear();
        c.attrs.clear();
        c.lines = 1;
        c.rtl = 0;
        c.from_start = 0;
        c.line_texts.clear();
        c.line_attrs.clear();
    }
    char code[LM_LEVEL_CODE_MAX];
    lm_level_code(p.key, code, sizeof code, 1, 4);
    if (!note)
        d.cells[LM_COL_NUMBER].text = trimmed(code);
    const int desc_len = static_cast<int>(p.record.size()) - LM_ITEM_DESCRIPTION - 1;
    description_cell(r + LM_ITEM_DESCRIPTION, desc_len, r[LM_ITEM_RTL] == 1,
                     &d.cells[LM_COL_DESCRIPTION]);
    if (!note) {
        d.cells[LM_COL_UNIT].text = trimmed(lm_unit_name(unit));
        d.cells[LM_COL_QUANTITY].text = number_text(quantity, d.cells[LM_COL_QUANTITY].chars);
        d.cells[LM_COL_PRICE].text = number_text(price, d.cells[LM_COL_PRICE].chars);
    }
    LmBoqCell& amount = d.cells[LM_COL_AMOUNT];
    if (included) {
        std::string t = trimmed(lm_text(2021));
        int n = static_cast<int>(t.size());
        if (n < amount.chars + 20)
            amount.text = t;
        amount.from_start = n > amount.chars;
    } else if (!note) {
        amount.text = number_text(p.amount, amount.chars);
    }
    ++d.item_counter;
    int lines = 1;
    for (const LmBoqCell& c : d.cells)
        lines = std::max(lines, c.lines);
    return lines;
}
