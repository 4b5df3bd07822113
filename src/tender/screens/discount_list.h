// Command 2 of the bidder: discount percentages on the levels.
#pragma once

struct LmMenuEntry;

// Browses the levels of the open tender down to level 3 with a discount
// column; 128 when the bid is locked and the menu bar is switching.
int lm_level_discounts(const LmMenuEntry* entry);
