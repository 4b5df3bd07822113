// Level totals: stale marks, the decision, the roll-up of a group and the two
// recomputations, each in one group of the record store.
#include "tender/totals.h"

#include "platform/rounding.h"
#include "store/record_store.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <array>
#include <cstring>
#include <map>
#include <vector>

LmTotalsStats lm_totals_stats;

namespace
{

struct Sums {
    double amount = 0, discounts = 0, third = 0;
};

// One level-B group: its path and what its items add up to.
struct Group {
    short n[LM_LEVELS] = {};
    Sums sums;
    unsigned char stale = 0;
    bool has_stored = false;
    unsigned char stored[LM_TOTALS_LEN] = {}; // its totals record as read
};

// Stored totals records of the levels above B, by level and path.
using Stored = std::map<std::array<short, LM_LEVELS + 1>, std::array<unsigned char, LM_TOTALS_LEN>>;

std::array<short, LM_LEVELS + 1> stored_key(int level, const short* n)
{
    std::array<short, LM_LEVELS + 1> k{};
    k[0] = static_cast<short>(level);
    for (int i = 0; i <= level; ++i)
        k[static_cast<std::size_t>(i + 1)] = n[i];
    return k;
}

int read_code(int rc)
{
    return rc == LM_ERR_ADD_FAILED || rc == LM_ERR_REWRITE_FAILED ? LM_TENDER_WRITE_FAILED
                                                                  : LM_TENDER_READ_FAILED;
}

bool same_path(const short* a, const short* b, int last)
{
    for (int i = 0; i <= last; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Sums the items of the set (target, n) into groups by N0..Nb, in key order.
// Rows with N5 above 0 continue an item's text and are not counted; items
// included in other items add nothing. 0 or a store code.
int sum_items(const unsigned char* target, int set_len, int b, std::vector<Group>* groups)
{
    int rc = lm_first_in_set(target, set_len);
    for (; rc == 0; rc = lm_next_in_set()) {
        const auto* rec = reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf);
        LmTenderKey key;
        lm_key_get(rec, &key);
        ++lm_totals_stats.items_read;
        if (key.n[5] > 0)
            continue;
        if (groups->empty() || !same_path(groups->back().n, key.n, b)) {
            Group g;
            std::memcpy(g.n, key.n, sizeof(short) * static_cast<std::size_t>(b + 1));
            groups->push_back(g);
        }
        if (!(rec[LM_ITEM_FLAGS] & LM_ITEM_INCLUDED))
            groups->back().sums.amount += lm_item_amount(lm_get_double(rec, LM_ITEM_PRICE),
                                                         lm_get_double(rec, LM_ITEM_QUANTITY));
    }
    return rc == LM_ERR_NOT_FOUND ? 0 : rc;
}

// The discount percentage of the level record (level, n[0..level]); 0 when
// the record is missing.
int level_discount(int level, const short* n, double* out)
{
    short path[LM_LEVELS] = {};
    std::memcpy(path, n, sizeof(short) * static_cast<std::size_t>(level + 1));
    std::vector<unsigned char> rec;
    int rc = lm_tender_read(lm_level_letters[level], 0, path, &rec, LM_LEVEL_LEN);
    *out = rc == 0 ? lm_get_float(rec.data(), LM_LEVEL_DISCOUNT) : 0.0;
    return rc == LM_ERR_NOT_FOUND ? 0 : rc;
}

struct Rollup {
    int b = 0;
    Sums work[4];
    // Levels whose sums took in a group recomputed from its items. A level
    // that did not, in an incremental recompute, holds the sums it had
    // when its totals record was written: that record's discount is the
    // level record's (every discount change asks for the full recompute),
    // and an unchanged record needs no write.
    bool dirty[4] = {};
    bool everything = true; // the recompute from all items: as dirty
    const Stored* stored = nullptr;
    const Group* group = nullptr; // the group being rolled up
};

// Closes the levels of group path `cur` from B down to the first level whose
// path `next` shares (all of them when next is null, after the last group):
// writes their totals records and adds each into its parent. 0 or a code.
int roll_up(Rollup& r, const short* cur, const short* next)
{
    int same = 0;
    if (next)
        while (same <= r.b && cur[same] == next[same])
            ++same;
    short n[LM_LEVELS] = {};
    std::memcpy(n, cur, sizeof(short) * static_cast<std::size_t>(r.b + 1));
    for (int level = r.b; level >= same; --level) {
        const unsigned char* old = nullptr;
        if (!r.everything) {
            if (level == r.b && r.group->has_stored) {
                old = r.group->stored;
            } else if (level < r.b) {
                auto it = r.stored->find(stored_key(level, n));
                if (it != r.stored->end())
                    old = it->second.data();
            }
        }
        const bool known = old && !r.dirty[level];
        double discount = 0;
        if (known)
            discount = lm_get_double(old, LM_TOTALS_DISCOUNT);
        else if (level > 0)
            if (int rc = level_discount(level, n, &discount); rc != 0)
                return read_code(rc);
        Sums& s = r.work[level];
        if (level == 0 || lm_tender->level.widths[level] != 0) {
            unsigned char rec[LM_TOTALS_LEN] = {};
            LmTenderKey key = {LM_KIND_TOTALS, static_cast<unsigned char>(level), {}};
            std::memcpy(key.n, n, sizeof key.n);
            lm_key_put(rec, &key);
            lm_put_double(rec, LM_TOTALS_AMOUNT, s.amount);
            lm_put_double(rec, LM_TOTALS_DISCOUNTS, s.discounts);
            lm_put_double(rec, LM_TOTALS_THIRD, s.third);
            lm_put_double(rec, LM_TOTALS_DISCOUNT, discount);
            if (!(old && std::memcmp(old, rec, sizeof rec) == 0)) {
                ++lm_totals_stats.records_put;
                if (int rc = lm_tender_put(rec, LM_TOTALS_LEN); rc != 0)
                    return read_code(rc);
            }
        }
        if (level > 0) {
            Sums& p = r.work[level - 1];
            p.amount += s.amount;
            p.discounts +=
                round2(s.discounts + (s.amount - s.third - s.discounts) * discount / 100);
            p.third += s.third;
            r.dirty[level - 1] = r.dirty[level - 1] || r.dirty[level];
        }
        // Level 0 is cleared too: a tender with several top-level paths
        // must not carry one path's sums into the next.
        s = Sums{};
        r.dirty[level] = false;
        n[level] = 0;
    }
    return 0;
}

// Rolls up `groups` in order, each starting from its own sums. With
// `stored` (an incremental recompute) the groups' and upper levels' stored
// records spare the reads and writes of what did not change.
int roll_up_all(int b, const std::vector<Group>& groups, const Stored* stored)
{
    Rollup r;
    r.b = b;
    r.everything = stored == nullptr;
    r.stored = stored;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        Sums& s = r.work[b];
        s.amount += groups[i].sums.amount;
        s.discounts += groups[i].sums.discounts;
        s.third += groups[i].sums.third;
        r.dirty[b] = r.everything || groups[i].stale || !groups[i].has_stored;
        r.group = &groups[i];
        const short* next = i + 1 < groups.size() ? groups[i + 1].n : nullptr;
        if (int rc = roll_up(r, groups[i].n, next); rc != 0)
            return rc;
    }
    return 0;
}

// The totals records of levels 0 to b - 1 as stored.
int read_upper(int b, Stored* out)
{
    for (int level = 0; level < b; ++level) {
        unsigned char target[LM_TENDER_KEY_LEN];
        lm_make_key(target, LM_KIND_TOTALS, level, nullptr);
        int rc = lm_first_in_set(target, 2);
        for (; rc == 0; rc = lm_next_in_set()) {
            const auto* rec = reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf);
            LmTenderKey key;
            lm_key_get(rec, &key);
            std::array<unsigned char, LM_TOTALS_LEN> bytes;
            std::memcpy(bytes.data(), rec, bytes.size());
            (*out)[stored_key(level, key.n)] = bytes;
        }
        if (rc != LM_ERR_NOT_FOUND)
            return rc;
    }
    return 0;
}

// Runs `job` in one group: its writes land together or not at all.
int in_group(int (*job)())
{
    lm_tender_select();
    if (lm_store_begin() != 0)
        return LM_TENDER_WRITE_FAILED;
    int rc = job();
    if (rc != 0) {
        lm_store_rollback();
        return rc;
    }
    return lm_store_commit() == 0 ? 0 : LM_TENDER_WRITE_FAILED;
}

int all_items()
{
    const int b = lm_totals_level_b();
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_ITEM, 0, nullptr);
    std::vector<Group> groups;
    if (int rc = sum_items(target, 2, b, &groups); rc != 0)
        return read_code(rc);
    return roll_up_all(b, groups, nullptr);
}

int stale_groups()
{
    const int b = lm_totals_level_b();
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_TOTALS, b, nullptr);
    std::vector<Group> groups;
    int rc = lm_first_in_set(target, 2);
    for (; rc == 0; rc = lm_next_in_set()) {
        const auto* rec = reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf);
        LmTenderKey key;
        lm_key_get(rec, &key);
        Group g;
        std::memcpy(g.n, key.n, sizeof(short) * static_cast<std::size_t>(b + 1));
        g.stale = rec[LM_TOTALS_STALE];
        g.has_stored = true;
        std::memcpy(g.stored, rec, sizeof g.stored);
        g.sums = {lm_get_double(rec, LM_TOTALS_AMOUNT), lm_get_double(rec, LM_TOTALS_DISCOUNTS),
                  lm_get_double(rec, LM_TOTALS_THIRD)};
        groups.push_back(g);
    }
    if (rc != LM_ERR_NOT_FOUND)
        return read_code(rc);
    if (groups.empty())
        return all_items();
    for (Group& g : groups) {
        if (!g.stale) {
            ++lm_totals_stats.groups_reused;
            continue;
        }
        ++lm_totals_stats.groups_summed;
        std::vector<Group> found;
        lm_make_key(target, LM_KIND_ITEM, 0, g.n);
        if (int code = sum_items(target, 2 + 2 * (b + 1), b, &found); code != 0)
            return read_code(code);
        g.sums = Sums{};
        if (!found.empty())
            g.sums.amount = found.front().sums.amount;
    }
    Stored upper;
    if (int rc = read_upper(b, &upper); rc != 0)
        return read_code(rc);
    return roll_up_all(b, groups, &upper);
}

} // namespace

int lm_totals_level_b()
{
    for (int level = 3; level >= 1; --level)
        if (lm_tender->level.widths[level] != 0)
            return level;
    return 0;
}

int lm_mark_totals_stale(const short* n, int kind)
{
    lm_tender_select();
    std::vector<unsigned char> rec;
    if (kind == LM_STALE_PRICE) {
        const int b = lm_totals_level_b();
        short path[LM_LEVELS] = {};
        std::memcpy(path, n, sizeof(short) * static_cast<std::size_t>(b + 1));
        int rc = lm_tender_read(LM_KIND_TOTALS, b, path, &rec, LM_TOTALS_LEN);
        if (rc == 0) {
            rec[LM_TOTALS_STALE] = LM_STALE_PRICE;
            rc = lm_rewrite_record(rec.data(), static_cast<int>(rec.size()));
            return rc == 0 ? 0 : read_code(rc);
        }
        if (rc != LM_ERR_NOT_FOUND)
            return read_code(rc);
    }
    short top[LM_LEVELS] = {n[0]};
    int rc = lm_tender_read(LM_KIND_TOTALS, 0, top, &rec, LM_TOTALS_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return 0;
    if (rc != 0)
        return read_code(rc);
    rec[LM_TOTALS_STALE] = LM_STALE_DISCOUNT;
    rc = lm_rewrite_record(rec.data(), static_cast<int>(rec.size()));
    return rc == 0 ? 0 : read_code(rc);
}

int lm_totals_decide(short n0)
{
    lm_tender_select();
    std::vector<unsigned char> rec;
    short top[LM_LEVELS] = {n0};
    int rc = lm_tender_read(LM_KIND_TOTALS, 0, top, &rec, LM_TOTALS_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return LM_RECOMPUTE_ALL;
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    int flag = rec[LM_TOTALS_STALE];
    if (flag == 0) {
        unsigned char target[LM_TENDER_KEY_LEN];
        lm_make_key(target, LM_KIND_TOTALS, lm_totals_level_b(), nullptr);
        for (rc = lm_first_in_set(target, 2); rc == 0 && flag == 0; rc = lm_next_in_set())
            flag = static_cast<unsigned char>(lm_curr_desc->fixed_buf[LM_TOTALS_STALE]);
        if (rc != 0 && rc != LM_ERR_NOT_FOUND)
            return LM_TENDER_READ_FAILED;
    }
    if (flag == 0)
        return LM_RECOMPUTE_NONE;
    // Any other mark than a price change asks for the safe full recompute.
    return flag == LM_STALE_PRICE ? LM_RECOMPUTE_INCREMENTAL : LM_RECOMPUTE_ALL;
}

int lm_totals_recompute_all()
{
    lm_totals_stats = {};
    return in_group(all_items);
}

int lm_totals_recompute_incremental()
{
    lm_totals_stats = {};
    return in_group(stale_groups);
}

int lm_totals_refresh(short n0, int force_all, int* ran)
{
    int what = force_all ? LM_RECOMPUTE_ALL : lm_totals_decide(n0);
    if (ran)
        *ran = what < 0 ? LM_RECOMPUTE_NONE : what;
    switch (what) {
    case LM_RECOMPUTE_NONE:
        return 0;
    case LM_RECOMPUTE_INCREMENTAL:
        return lm_totals_recompute_incremental();
    case LM_RECOMPUTE_ALL:
        return lm_totals_recompute_all();
    default:
        return what;
    }
}

int lm_item_set_price(const short* n, double price)
{
    lm_tender_select();
    if (lm_bid_locked())
        return LM_TENDER_LOCKED;
    std::vector<unsigned char> rec;
    int rc = lm_tender_read(LM_KIND_ITEM, 0, n, &rec, LM_TENDER_FIXED_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return LM_TENDER_NO_ITEM;
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    lm_put_double(rec.data(), LM_ITEM_PRICE, price);
    if (lm_store_begin() != 0)
        return LM_TENDER_WRITE_FAILED;
    rc = lm_rewrite_record(rec.data(), static_cast<int>(rec.size()));
    if (rc != 0) {
        lm_store_rollback();
        return read_code(rc);
    }
    rc = lm_mark_totals_stale(n, LM_STALE_PRICE);
    if (rc != 0) {
        lm_store_rollback();
        return rc;
    }
    return lm_store_commit() == 0 ? 0 : LM_TENDER_WRITE_FAILED;
}
