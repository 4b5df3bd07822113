// Command 3: the bid's four general discount lines in a window of their own,
// editable while the bid is open and shown read-only while it is locked.
#pragma once
#include "textwin/menu.h"

// The command's routine: 0 when it ended, 128 when the bid is locked and the
// menu bar is switching to another command.
int lm_general_discounts(const LmMenuEntry* entry);

// Asks texts 3516 and 3517 in the delete confirmation window (12 rows from
// the top); true when the user answered Enter.
bool lm_confirm_discount_line_delete();
