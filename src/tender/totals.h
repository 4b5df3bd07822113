// Level totals of the open tender: the stale marks a price or discount change
// leaves, deciding what to recompute, and the two recomputations (from all
// items, and only the stale groups). Each recomputation writes its totals
// records in one group of the record store: a kill part-way leaves the old
// records, stale marks included, so the next totals window recomputes.
#pragma once
#include "tender/tender_codes.h"

// Kinds of change for lm_mark_totals_stale, and the stale flags they leave.
enum : int {
    LM_STALE_DISCOUNT = 1, // a level discount changed: recompute from all items
    LM_STALE_PRICE = 2,    // an item price changed: recompute its group
};

// What the totals window must recompute.
enum : int {
    LM_RECOMPUTE_NONE = 0,
    LM_RECOMPUTE_ALL = 1,
    LM_RECOMPUTE_INCREMENTAL = 2,
};

// Deepest grouping level B of the open tender: the deepest of levels 1, 2
// and 3 with a non-zero width; 0 when none is used.
int lm_totals_level_b();

// Marks the totals of path n[0..5] stale after a change of `kind`.
// LM_STALE_PRICE: the level-B totals record of n gets flag 2; when it does
// not exist, as LM_STALE_DISCOUNT. LM_STALE_DISCOUNT: the level-0 totals
// record of n[0] gets flag 1; when it does not exist nothing is written (the
// next totals window recomputes everything anyway). 0, or
// LM_TENDER_WRITE_FAILED / LM_TENDER_READ_FAILED. Call it inside the group
// that writes the change, so that both land together (lm_item_set_price).
int lm_mark_totals_stale(const short* n, int kind);

// Decides what the totals window recomputes for the path whose first
// number is n0: LM_RECOMPUTE_* (0 or more), or LM_TENDER_READ_FAILED.
int lm_totals_decide(short n0);

// Recomputes every totals record from the items (in one group). 0, or
// LM_TENDER_WRITE_FAILED (nothing of it written) / LM_TENDER_READ_FAILED.
int lm_totals_recompute_all();

// Recomputes the stale level-B groups from their items and rolls every
// level-B record up (in one group); recomputes from all items when no
// level-B record exists. Codes as lm_totals_recompute_all.
int lm_totals_recompute_incremental();

// The totals window's first step: decides for n0 (force_all: as after F7)
// and runs what is needed. *ran (may be null) receives LM_RECOMPUTE_*.
// Codes as lm_totals_recompute_all.
int lm_totals_refresh(short n0, int force_all, int* ran);

// Writes a unit price into the item n[0..5] and marks its group stale, in
// one group, durable when it returns 0. LM_TENDER_LOCKED when the bid is
// locked, LM_TENDER_NO_ITEM when the item is missing (nothing written),
// LM_TENDER_WRITE_FAILED / LM_TENDER_READ_FAILED.
int lm_item_set_price(const short* n, double price);

// Statistics of the last recomputation, for tests and benchmarks.
struct LmTotalsStats {
    int items_read;    // item records read
    int groups_summed; // level-B groups summed from their items
    int groups_reused; // level-B groups whose stored sums were taken
    int records_put;   // totals records handed to the store (unchanged ones cost no write)
};
extern LmTotalsStats lm_totals_stats;
