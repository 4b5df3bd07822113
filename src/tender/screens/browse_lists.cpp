// Nodes of the browser's lists: reading level and item records into them,
// their order, and drawing their lines into the lists' grids.
#include "tender/screens/browse_lists.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "textwin/grid.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{

// The record the store read last, whole.
const unsigned char* current_record(int* len)
{
    *len = lm_tender_desc.var_len;
    if (lm_tender_record && *len > 0)
        return reinterpret_cast<const unsigned char*>(lm_tender_record);
    *len = LM_TENDER_FIXED_LEN;
    return reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf);
}

// Copies text from `from` until `end`, 127 or NUL, at most `width` bytes:
// formatting codes 1 to 7 left out; a line break ends it (lineOnly) or
// becomes a blank.
int copy_text(const unsigned char* from, const unsigned char* end, char* out, int width,
              bool lineOnly)
{
    int n = 0;
    for (const unsigned char* p = from; p < end && n < width; ++p) {
        unsigned char c = *p;
        if (c == 0 || c == 127)
            break;
        if (c >= 1 && c <= 7)
            continue;
        if (c >= 0x10 && c <= 0x1F) {
            if (lineOnly)
                break;
            c = ' ';
        }
        out[n++] = static_cast<char>(c);
    }
    while (n > 0 && out[n - 1] == ' ')
        --n;
    out[n] = 0;
    return n;
}

void take_key(ListNode* node, unsigned char* key, short* n, const unsigned char* rec)
{
    std::memcpy(key, rec, LM_TENDER_KEY_LEN);
    node->key = key;
    LmTenderKey k;
    lm_key_get(rec, &k);
    std::memcpy(n, k.n, sizeof k.n);
}

int read_level(ListNode* node)
{
    auto* l = reinterpret_cast<LmLevelNode*>(node);
    int len = 0;
    const unsigned char* r = current_record(&len);
    take_key(node, l->key, l->n, r);
    node->rows = 1;
    node->extra = 0;
    int level = static_cast<int>(std::strchr(lm_level_letters, r[0]) - lm_level_letters);
    lm_level_code(l->n, l->code, sizeof l->code, 1, level);
    l->title[0] = 0;
    if (len > LM_LEVEL_TITLE)
        copy_text(r + LM_LEVEL_TITLE, r + std::min(len, LM_LEVEL_TITLE + LM_LEVEL_TITLE_LEN),
                  l->title, LM_BROWSE_TITLE_MAX, false);
    l->rtl = len > LM_LEVEL_RTL && r[LM_LEVEL_RTL] == 1;
    l->discount = len >= LM_LEVEL_DISCOUNT + 4 ? lm_get_float(r, LM_LEVEL_DISCOUNT) : 0;
    node->direction = l->rtl ? 0 : 1;
    return 0;
}

int read_item(ListNode* node)
{
    auto* it = reinterpret_cast<LmItemNode*>(node);
    int len = 0;
    const unsigned char* r = current_record(&len);
    take_key(node, it->key, it->n, r);
    node->rows = 1;
    node->extra = 0;
    lm_level_code(it->n, it->code, sizeof it->code, 1, 4);
    it->flags = r[LM_ITEM_FLAGS];
    it->unit = r[LM_ITEM_UNIT];
    it->rtl = r[LM_ITEM_RTL] == 1;
    it->price = lm_get_double(r, LM_ITEM_PRICE);
    it->quantity = lm_get_double(r, LM_ITEM_QUANTITY);
    it->description[0] = it->fullStart[0] = 0;
    if (len > LM_ITEM_DESCRIPTION) {
        copy_text(r + LM_ITEM_DESCRIPTION, r + len, it->description, LM_BROWSE_DESC_MAX, true);
        copy_text(r + LM_ITEM_DESCRIPTION, r + len, it->fullStart,
                  static_cast<int>(sizeof it->fullStart) - 1, false);
    }
    node->direction = it->rtl ? 0 : 1;
    return 0;
}

int compare_nodes(ListNode* node, int mode, const void* other)
{
    unsigned char a[LM_LIST_KEY_MAX], b[LM_LIST_KEY_MAX];
    lm_list_node_key(node, a);
    if (mode == 2)
        lm_list_node_key(static_cast<const ListNode*>(other), b);
    else
        std::memcpy(b, other, LM_TENDER_KEY_LEN);
    return std::memcmp(a, b, LM_TENDER_KEY_LEN);
}

int grid_row(int fromRow)
{
    return lm_view->firstRow + fromRow - 1;
}

void put_text(TLmBaseGrid* g, int row, int col, const char* text, bool rtl)
{
    g->setCell(row, col, QByteArray(text));
    g->setCellDirection(row, col, rtl ? GD_RTL : GD_LTR);
}

void draw_level(ListNode* node, int from, int first, int last)
{
    if (from < first || from > last || !lm_view->grid)
        return;
    auto* l = reinterpret_cast<LmLevelNode*>(node);
    TLmBaseGrid* g = lm_view->grid;
    int row = grid_row(from);
    put_text(g, row, 0, l->code, false);
    put_text(g, row, 1, l->title, l->rtl);
}

void draw_item(ListNode* node, int from, int first, int last)
{
    if (from < first || from > last || !lm_view->grid)
        return;
    auto* it = reinterpret_cast<LmItemNode*>(node);
    TLmBaseGrid* g = lm_view->grid;
    int row = grid_row(from);
    put_text(g, row, 0, it->code, false);
    put_text(g, row, 1, it->description, it->rtl);
    const bool note = it->unit == LM_UNIT_NOTE;
    put_text(g, row, 2, note ? "" : lm_unit_name(it->unit), LmLanguage != 1);
    const char* blank = " ";
    const double q = lm_quantity_value(it->quantity);
    const double p = lm_price_value(it->price);
    if (note || std::fabs(q) <= 0.0001)
        g->setCell(row, 3, blank);
    else
        vcgridnumber(g, row, 3, q, lm_tender->picture_quantity, 0);
    if (note || std::fabs(p) <= 0.0001)
        g->setCell(row, 4, blank);
    else
        vcgridnumber(g, row, 4, p, lm_tender->picture_price, 0);
    const double amount = lm_item_amount(it->price, it->quantity);
    if (!note && (it->flags & LM_ITEM_INCLUDED))
        put_text(g, row, 5, lm_text(3541), LmLanguage != 1);
    else if (note || (it->flags & LM_ITEM_NO_PRICE) || amount <= 0.0001)
        g->setCell(row, 5, blank);
    else
        vcgridnumber(g, row, 5, amount, lm_tender->picture_amount, 0);
    g->setRowTextColour(row, lm_item_node_priceable(it) ? QColor() : QColor(Qt::red));
}

void clear_rows(int from, int to)
{
    lm_grid_clear_rows(from, to);
    if (TLmBaseGrid* g = lm_view->grid)
        for (int r = from; r <= to; ++r)
            g->setRowTextColour(grid_row(r), QColor());
}

const char* const level_headings[] = {"mspt3585", "mspt3586"};
const char* const item_headings[] = {"mspt3585", "mspt3586", "mspt3587",
                                     "mspt3588", "mspt3589", "mspt3590"};

const LmGridColumn level_columns[] = {
    {0, 10, 11, GC_STRING1, 0, nullptr, nullptr},
    {12, 71, 60, GC_TEXT, 0, nullptr, nullptr},
};
const LmGridColumn item_columns[] = {
    {0, 10, 11, GC_STRING1, 0, nullptr, nullptr},
    {12, 42, LM_BROWSE_DESC_MAX, GC_TEXT, 0, nullptr, nullptr},
    {44, 48, 5, GC_STRING1, 0, nullptr, nullptr},
    {50, 59, 10, GC_REAL, 0, nullptr, nullptr},
    {61, 70, 10, GC_REAL, 0, nullptr, nullptr},
    {72, 82, 11, GC_REAL, 0, nullptr, nullptr},
};

} // namespace

bool lm_item_node_priceable(const LmItemNode* node)
{
    return node->unit != LM_UNIT_NOTE && !(node->flags & LM_ITEM_NO_PRICE);
}

int lm_browse_set_length(int level, const int* used, int usedCount)
{
    int parent = -1;
    for (int i = 0; i < usedCount && used[i] < level; ++i)
        parent = used[i];
    return 2 + 2 * (parent + 1);
}

void lm_browse_describe(LmBrowseList* l)
{
    l->desc = ListDescriptor{};
    l->desc.readRecord = l->level == 4 ? read_item : read_level;
    l->desc.compare = compare_nodes;
    l->desc.drawNode = l->level == 4 ? draw_item : draw_level;
    l->desc.showCurrent = lm_grid_show_current;
    l->desc.clearRows = clear_rows;
}

int lm_browse_node_size(int level)
{
    return level == 4 ? static_cast<int>(sizeof(LmItemNode))
                      : static_cast<int>(sizeof(LmLevelNode));
}

const short* lm_browse_node_numbers(const ListNode* node)
{
    // Both node kinds keep key and numbers at the same place.
    static_assert(offsetof(LmItemNode, n) == offsetof(LmLevelNode, n));
    return reinterpret_cast<const LmLevelNode*>(node)->n;
}

const LmGridColumn* lm_browse_columns(int level, int* count, const char* const** headings,
                                      int* headingRows)
{
    if (level == 4) {
        *count = 6;
        *headings = item_headings;
        *headingRows = 2;
        return item_columns;
    }
    *count = 2;
    *headings = level_headings;
    *headingRows = 1;
    return level_columns;
}

void lm_browse_draw_line(ListNode* node)
{
    int row = lm_list_node_row(node);
    if (row >= 1 && row <= lm_view->rows && lm_desc->drawNode)
        lm_desc->drawNode(node, row, 1, lm_view->rows);
}
