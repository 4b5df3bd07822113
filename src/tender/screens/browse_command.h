// Command 1 of the bidder: the bill-of-quantities screen.
#pragma once

struct LmMenuEntry;

// Browses the open tender level by level and takes the unit prices.
int lm_browse_tender(const LmMenuEntry* entry);
