// The element update run on one column of a browser list (unit prices,
// level discounts).
#include "entry/getfield.h"
#include "tender/screens/level_browser.h"
#include "textwin/keys.h"

int lm_browse_edit(LmBrowseList* l, const LmBrowseEdit* e, int* shift)
{
    ListMode mode{};
    mode.mode = UM_UPDATE;
    mode.wno = l->view.wno;
    mode.msgWno = l->view.wno;
    mode.vars = e->vars;
    mode.table = e->table;
    mode.fieldColumns = e->fieldColumns;
    mode.loadLine = e->loadLine;
    mode.saveOnly = e->saveOnly;
    mode.rowChanged = e->rowChanged;
    mode.toColumns = l->search.toColumns; // the text of the text-block columns
    ListMode* savedMode = lm_mode;
    const int savedLevel = userlevel;
    userlevel = 99;
    lm_mode = &mode;
    // The line is written through the tender's own call, not rewritten by
    // the list: the list takes the route of lists that save themselves.
    l->list.flags |= LL_ENTRY_ORDER;
    l->view.currentColumn = e->column;
    int key = lm_update(e->keys, e->endKeys);
    *shift = Shift_st_curr;
    l->list.flags &= ~LL_ENTRY_ORDER;
    l->view.currentColumn = 0;
    lm_mode = savedMode;
    userlevel = savedLevel;
    clrgets(e->table);
    vcfree(e->table);
    return key;
}
