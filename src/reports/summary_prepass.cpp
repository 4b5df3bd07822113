// The summary report alone (kind 2) has no bill of quantities to fill the
// work pair: a silent walk over the items adds up every section as the bill
// does and leaves each closed section's level record there with its total.
#include "platform/rounding.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "reports/summary_layout.h"
#include "shell/fatal.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <cstring>
#include <vector>

namespace
{

struct Item {
    short n[LM_LEVELS];
    double amount; // 0 for notes and items included in others
};

// Every item in key order, read before anything else moves the position.
int read_items(std::vector<Item>* items)
{
    lm_tender_select();
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_ITEM, 0, nullptr);
    int rc = lm_first_in_set(target, 2);
    for (; rc == 0; rc = lm_next_in_set()) {
        const auto* rec = reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf);
        LmTenderKey key;
        lm_key_get(rec, &key);
        Item it;
        std::memcpy(it.n, key.n, sizeof it.n);
        it.amount = 0;
        if (rec[LM_ITEM_UNIT] != LM_UNIT_NOTE && !(rec[LM_ITEM_FLAGS] & LM_ITEM_INCLUDED)) {
            double price = lm_get_double(rec, LM_ITEM_PRICE);
            double quantity = lm_get_double(rec, LM_ITEM_QUANTITY);
            round_double(&price, 2);
            round_double(&quantity, 2);
            it.amount = price * quantity;
            round_double(&it.amount, 2);
        }
        items->push_back(it);
    }
    return rc == LM_ERR_NOT_FOUND ? 0 : -1;
}

// The level record (level, path of prev) of the tender with its total, added
// to the work pair or replacing the copy there.
int write_section(int level, const short* prev, double total)
{
    short path[LM_LEVELS] = {};
    std::memcpy(path, prev, sizeof(short) * static_cast<std::size_t>(level + 1));
    lm_tender_select();
    std::vector<unsigned char> rec;
    if (lm_tender_read(lm_level_letters[level], 0, path, &rec, LM_LEVEL_LEN) != 0) {
        // A section without its level record: the tender is damaged.
        lm_fatal(lm_place("HSHZPT", 439), 3, LM_FATAL_CONTINUE);
        return -1;
    }
    if (!lm_summary_has_work())
        return 0;
    lm_put_double(rec.data(), LM_LEVEL_SECTION_TOTAL, total);
    lm_file_desc* previous = lm_work_select();
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, lm_level_letters[level], 0, path);
    const int len = static_cast<int>(rec.size());
    int rc = lm_get_equal(key) == 0 ? lm_rewrite_record(rec.data(), len)
                                    : lm_add_record(rec.data(), len);
    lm_work_unselect(previous);
    if (rc != 0) {
        lm_fatal(lm_place("HSHZPT", 532), 5, LM_FATAL_CONTINUE);
        return -1;
    }
    return 0;
}

} // namespace

int lm_summary_prepass()
{
    lm_summary_reset();
    lm_file_desc* current = lm_curr_desc;
    std::vector<Item> items;
    int rc = read_items(&items);
    const int deepest = lm_tender && lm_tender->has_level_t ? 3 : 2;
    const int top = lm_tender && lm_tender->has_level_m ? 1 : 2;
    double total[4] = {};
    double running = 0;
    const short* prev = items.empty() ? nullptr : items.front().n;
    // One past the last item closes every level.
    for (std::size_t i = 0; rc == 0 && i <= items.size(); ++i) {
        const short* n = i < items.size() ? items[i].n : nullptr;
        int changed = 0;
        if (!n) {
            changed = 1;
        } else {
            for (int level = 1; level <= deepest && !changed; ++level)
                if (n[level] != prev[level])
                    changed = level;
        }
        if (changed && prev) {
            total[deepest] += running;
            running = 0;
            for (int level = deepest; level >= changed; --level) {
                if (level > 1)
                    total[level - 1] += total[level];
                if (level >= top && write_section(level, prev, total[level]) != 0) {
                    rc = -1;
                    break;
                }
            }
            for (int level = changed; level <= deepest; ++level)
                total[level] = 0;
        }
        if (n) {
            running += items[i].amount;
            prev = n;
        }
    }
    lm_curr_desc = current;
    lm_report.first_read = 1;
    return rc;
}
