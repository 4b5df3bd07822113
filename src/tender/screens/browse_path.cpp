// The browser's current path per file slot and the rules that reset it.
#include "tender/screens/browse_path.h"

#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <cstring>
#include <vector>

namespace
{

// One path per file slot; lm_browse_path maps any slot outside 0 to LM_MAX_FILES - 1 onto slot 0.
LmBrowsePath paths[LM_MAX_FILES];
// Lets the first lm_browse_path call of a run clear every slot before handing one out.
bool runStarted = false;

// The path's numbers of levels 0..level, zeros below.
void cut_path(const short* n, int level, short* out)
{
    // Example: level 1 with n = {3,2,5,1,4,0} gives {3,2,0,0,0,0}, the key of the level 1 record
    // above the path.
    for (int i = 0; i < LM_LEVELS; ++i)
        out[i] = i <= level ? n[i] : 0;
}

bool level_record_exists(const short* n, int level)
{
    short k[LM_LEVELS];
    cut_path(n, level, k);
    std::vector<unsigned char> rec;
    // Only whether the read succeeds matters; the record itself is dropped.
    return lm_tender_read(lm_level_letters[level], 0, k, &rec, LM_TENDER_FIXED_LEN) == 0;
}

void numbers_of(const unsigned char* key, short* n)
{
    LmTenderKey k;
    lm_key_get(key, &k);
    std::memcpy(n, k.n, sizeof k.n);
}

} // namespace

LmBrowsePath* lm_browse_path(int slot)
{
    if (!runStarted) {
        lm_browse_reset_run();
        runStarted = true;
    }
    if (slot < 0 || slot >= LM_MAX_FILES)
        slot = 0;
    return &paths[slot];
}

void lm_browse_reset_run()
{
    for (LmBrowsePath& p : paths) {
        std::memset(p.n, 0, sizeof p.n);
        // -1 marks that no list has been shown yet for this slot.
        p.level = -1;
    }
    runStarted = true;
}

int lm_browse_used_levels(int deepest, int* used)
{
    int count = 0;
    // Levels of width 0 are skipped, and with no tender open none of 0 to 3 counts. Example:
    // deepest 4 and widths {2,0,3,2} give used = {0,2,3,4}, count 4.
    for (int level = 0; level < 4 && level <= deepest; ++level)
        if (lm_tender && lm_tender->level.widths[level] > 0)
            used[count++] = level;
    if (deepest >= 4)
        used[count++] = 4;
    return count;
}

int lm_browse_path_check(short* n, int level, const int* used, int usedCount)
{
    lm_tender_select();
    const bool items = level == 4;
    if (items) {
        std::vector<unsigned char> rec;
        if (lm_tender_read(LM_KIND_ITEM, 0, n, &rec, LM_TENDER_FIXED_LEN) == 0)
            return 0;
    } else if (level_record_exists(n, level)) {
        return 0;
    }
    // Stays -1 when `level` is the first used level or is not in `used`, so no parent test is
    // made.
    int above = -1;
    for (int i = 0; i < usedCount; ++i)
        if (used[i] == level && i > 0)
            above = used[i - 1];
    if (above >= 0 && level_record_exists(n, above))
        return 0;

    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, lm_level_letters[level], 0, nullptr);
    // On an empty set, n is returned unchanged.
    if (lm_first_in_set(key, 1) != 0)
        return -1;
    short first[LM_LEVELS];
    numbers_of(reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf), first);
    // n takes the first record first, so it still holds the first item when every item has a
    // price.
    std::memcpy(n, first, sizeof first);
    if (!items)
        return 1;
    // Rows with N5 above 0 continue an item and take no price of their own.
    do {
        const auto* r = reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf);
        short k[LM_LEVELS];
        numbers_of(r, k);
        // A continue in this do-while still reaches lm_next_in_set, so skipped rows advance the
        // scan.
        if (k[5] > 0 || r[LM_ITEM_UNIT] == LM_UNIT_NOTE)
            continue;
        if (lm_price_value(lm_get_double(r, LM_ITEM_PRICE)) == 0) {
            std::memcpy(n, k, sizeof k);
            return 1;
        }
    } while (lm_next_in_set() == 0);
    return 1;
}
