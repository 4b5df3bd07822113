// Command 2: a discount percentage on the levels of the bill of quantities,
// on the level browser of command 1 with a discount column, down to level 3.
// Each level list of an unlocked bid is an element update whose one field is
// the percentage; it is written with the totals' stale mark in one group.
#include "tender/screens/discount_list.h"

#include "entry/getfield.h"
#include "records/update.h"
#include "shell/texts.h"
#include "tender/discounts.h"
#include "tender/screens/browse_path.h"
#include "tender/screens/level_browser.h"
#include "tender/screens/screens.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/menu.h"
#include "textwin/msgwin.h"

#include <QByteArray>
#include <cmath>
#include <cstring>

namespace
{

enum : int { PERCENT_COLUMN = 2, PERCENT_LEVEL = 19 };
const int fieldColumns[] = {PERCENT_COLUMN};
double percent = 0;
void* vars[1] = {&percent};
int deepest = 3;

void load_line(ListNode* node, void*)
{
    percent = reinterpret_cast<LmLevelNode*>(node)->discount;
}

// The percentage typed: -999 to 100, 0 allowed (it removes the discount).
int valid_percent(char* buf, GetTable*)
{
    if (lm_check_percent_text(buf, 1, 0, nullptr) == 0)
        return 0;
    lm_show_percent_refused();
    return 1;
}

// Texts 3512 and 3513, 9 rows from the top and 4 columns in; Enter confirms.
bool removal_confirmed()
{
    LmMsgLine lines[] = {{1, 0, lm_text(3512), -1, AT_CENTRE},
                         {3, 0, lm_text(3513), -1, AT_CENTRE}};
    int w = lm_msgwin_open(9, 4, 15, 48, nullptr, 0, 0, false, lines, 2);
    return lm_msgwin_wait(w) == K_ENTER;
}

int save_percent(ListNode* node)
{
    auto* l = reinterpret_cast<LmLevelNode*>(node);
    const int level = lm_browse_current_level();
    const bool removing = std::fabs(percent) < 0.001;
    if (removing && std::fabs(l->discount) >= 0.001 && !removal_confirmed()) {
        lm_browse_draw_line(node);
        return 0;
    }
    int rc = lm_level_discount_set(level, l->n, removing ? 0 : percent);
    if (rc == LM_TENDER_NO_LEVEL) {
        // The row's record went: nothing is written.
        lm_tender_report(rc, 3, removing ? "czhan (392)" : "czhan (277)");
        return 0;
    }
    if (rc != 0)
        return rc;
    l->discount = static_cast<float>(removing ? 0 : percent);
    lm_browse_draw_line(node);
    return 0;
}

void row_changed(ListNode*, int)
{
    lm_browse_take_path();
}

const LmKeyAction keys[] = {
    {K_ENTER, nullptr},      {K_F5, lm_browse_totals}, {K_F8, lm_browse_search},
    {347, lm_browse_search}, {357, lm_browse_search},  {0, nullptr},
};
const LmKeyAction deepestKeys[] = {
    {K_F5, lm_browse_totals},
    {K_F8, lm_browse_search},
    {347, lm_browse_search},
    {357, lm_browse_search},
    {0, nullptr},
};
const int endKeys[] = {K_DOWN, K_UP, K_PGDN, K_PGUP, K_ESC, 0};

int run_list(LmBrowseList* l)
{
    GetTable* table =
        lmaget(nullptr, l->view.wno, 0, PERCENT_COLUMN, &percent, "-###$##", valid_percent, nullptr,
               nullptr, VC_DEFAULT, VC_DEFAULT, VC_DEFAULT, GF_REAL | GF_CLEARFIRST | PERCENT_LEVEL,
               nullptr, nullptr, nullptr, nullptr);
    if (!table)
        return 0;
    const LmBrowseEdit edit = {
        table,     vars,         fieldColumns, PERCENT_COLUMN,
        load_line, save_percent, row_changed,  l->level < deepest ? keys : deepestKeys,
        endKeys};
    int shift = 0;
    lm_browse_buttons(true);
    int key = lm_browse_edit(l, &edit, &shift);
    if (key == K_ENTER)
        return LM_BROWSE_DOWN;
    if (key == K_ESC && shift == 3)
        return LM_BROWSE_END;
    return LM_BROWSE_UP;
}

} // namespace

int lm_level_discounts(const LmMenuEntry* entry)
{
    if (!lm_tender)
        return 0;
    const int locked = lm_bid_locked() != 0;
    if (locked) {
        if (lm_bid_take_locked_notice())
            lm_show_locked_message();
        if (lm_menu_switching()) {
            lm_drain_input();
            return 128;
        }
    }
    // The command walks from the top with a path of its own; command 1's
    // path comes back afterwards.
    LmBrowsePath* path = lm_browse_path(lm_curr_file_num);
    const LmBrowsePath saved = *path;
    std::memset(path->n, 0, sizeof path->n);
    path->level = -1;
    QByteArray help = entry && entry->label ? QByteArray(lm_text_by_name(entry->label)) : "";
    help += lm_text(3511);
    LmBrowseSetup setup{};
    setup.listMode = 2;
    setup.deepest = deepest;
    setup.startLevel = -1;
    setup.locked = locked;
    setup.titleText = 3557;
    setup.helpText = 3559;
    setup.helpLine = help.constData();
    setup.itemHelp = 3559;
    setup.emptyText = 3536;
    setup.runList = run_list;
    lm_level_browser(&setup);
    *path = saved;
    return 0;
}
