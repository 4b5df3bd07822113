// Command 1: the bill of quantities level by level, down to the items,
// where the unit prices are entered.
#include "tender/screens/browse_command.h"

#include "tender/screens/item_list.h"
#include "tender/screens/level_browser.h"
#include "tender/screens/screens.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "textwin/keys.h"

int lm_browse_tender(const LmMenuEntry* entry)
{
    (void)entry;
    if (!lm_tender)
        return 0;
    const int locked = lm_bid_locked() != 0;
    if (locked && lm_menu_switching()) {
        lm_drain_input();
        return 128;
    }
    LmBrowseSetup setup{};
    setup.listMode = 1;
    setup.deepest = 4;
    setup.locked = locked;
    // The first start opens the items; later starts the first used level.
    setup.startLevel = lm_tender->lists_first_display ? lm_tender->lists_start : -1;
    lm_tender->lists_first_display = 0;
    setup.titleText = 3554;
    setup.helpText = 3527;
    setup.itemHelp = locked ? 3527 : 3537;
    setup.emptyText = locked ? 3536 : 3538;
    setup.runList = lm_item_list_update;
    lm_level_browser(&setup);
    return 0;
}
