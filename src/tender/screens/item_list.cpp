// The item list of an unlocked bid: the element update of the records
// layer with the unit price as the line's one field; a price is written
// with its totals' stale mark in one durable group when its line is left.
#include "tender/screens/item_list.h"

#include "entry/getfield.h"
#include "records/update.h"
#include "tender/screens/level_browser.h"
#include "tender/tender_file.h"
#include "tender/totals.h"
#include "textwin/keys.h"

#include <cstring>

namespace
{

// The line has one field, the unit price, in the price column.
enum : int { PRICE_COLUMN = 4, PRICE_LEVEL = 19 };
const int fieldColumns[] = {PRICE_COLUMN};
double price = 0;
void* vars[1] = {&price};
bool leave = false;

// Items that take no price and notes show their price read-only.
void load_line(ListNode* node, void*)
{
    auto* it = reinterpret_cast<LmItemNode*>(node);
    price = it->row.price;
    userlevel = lm_item_node_priceable(it) ? 99 : 9;
}

int save_price(ListNode* node)
{
    auto* it = reinterpret_cast<LmItemNode*>(node);
    if (!lm_item_node_priceable(it))
        return 0;
    int rc = lm_item_set_price(it->n, price);
    if (rc != 0)
        return rc;
    lm_item_row_set_price(&it->row, price);
    lm_browse_draw_line(node);
    return 0;
}

void row_changed(ListNode*, int)
{
    lm_browse_take_path();
    lm_browse_title_refresh();
}

// A move past the set's end crosses into the neighbouring set, or leaves
// the list as Esc does.
int end_of_list(int key, int result)
{
    if (result >= 0)
        return result;
    int r = lm_browse_cross(key);
    lm_list->flags |= LL_ENTRY_ORDER;
    if (r == LM_BROWSE_UP) {
        leave = true;
        keystuffsh(K_ESC, 0);
    }
    return 0;
}

const LmKeyAction keys[] = {
    {K_F5, lm_browse_totals},
    {K_F8, lm_browse_search},
    {347, lm_browse_search},
    {357, lm_browse_search},
    {0, nullptr},
};
const int endKeys[] = {K_DOWN, K_UP, K_PGDN, K_PGUP, K_ESC, 0};

} // namespace

int lm_item_list_update(LmBrowseList* l)
{
    if (l->level != 4)
        return 0;
    GetTable* table =
        lmaget(nullptr, l->view.wno, 0, PRICE_COLUMN, &price, lm_tender->picture_price, nullptr,
               nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, VC_DEFAULT,
               GF_REAL | GF_CLEARFIRST | PRICE_LEVEL, nullptr, nullptr, nullptr, nullptr);
    if (!table)
        return LM_BROWSE_UP;
    auto* savedHook = DfdufGetHook;
    DfdufGetHook = end_of_list;
    leave = false;
    const LmBrowseEdit edit = {table,      vars,        fieldColumns, PRICE_COLUMN, load_line,
                               save_price, row_changed, keys,         endKeys};
    int shift = 0;
    lm_browse_buttons(true);
    int key = lm_browse_edit(l, &edit, &shift);
    DfdufGetHook = savedHook;
    if (key == K_ESC && shift == 3 && !leave)
        return LM_BROWSE_END;
    return LM_BROWSE_UP;
}
