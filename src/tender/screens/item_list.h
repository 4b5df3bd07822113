// The item list of the bill-of-quantities browser for an unlocked bid.
#pragma once
#include "tender/screens/browse_lists.h"

// Runs the item list with the unit price editable; LM_BROWSE_UP on Esc (or
// after the end of the set was crossed upward), LM_BROWSE_END on Shift+Esc;
// 0 for a level list (the browser reads it).
int lm_item_list_update(LmBrowseList* list);
