// The bid computation of a submission: every item's amount added up level by
// level with each level's discount, the nets written into the level records
// in one group, then the general discount lines.
#include "platform/rounding.h"
#include "store/record_store.h"
#include "tender/discounts.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// What the computation needs of an item.
struct Item {
    short n[LM_LEVELS];
    unsigned char flags, unit;
    double price, quantity;
};

// Reads every item in key order (before anything else is read, so that no
// other read disturbs the walk).
int read_items(std::vector<Item>* items)
{
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_ITEM, 0, nullptr);
    int rc = lm_first_in_set(target, 2);
    for (; rc == 0; rc = lm_next_in_set()) {
        const auto* rec = reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf);
        LmTenderKey key;
        lm_key_get(rec, &key);
        Item it;
        std::memcpy(it.n, key.n, sizeof it.n);
        it.flags = rec[LM_ITEM_FLAGS];
        it.unit = rec[LM_ITEM_UNIT];
        it.price = lm_get_double(rec, LM_ITEM_PRICE);
        it.quantity = lm_get_double(rec, LM_ITEM_QUANTITY);
        items->push_back(it);
    }
    return rc;
}

struct Run {
    int deepest = 2;    // d: 3 when level T is used
    int top = 1;        // the highest level closed: 1 with level M, else 2
    double running = 0; // the deepest level's sum
    double acc[3] = {}; // accumulators of levels M (1) and R (2)
    double grand = 0;
    short prev[LM_LEVELS] = {};
    bool started = false;
    int written = 0;
};

// Closes level `level` of path run.prev with `sum`: the net after the level
// record's discount is written into it; a missing record leaves the sum.
int close_level(Run& r, int level, double sum, double* net)
{
    short path[LM_LEVELS] = {};
    std::memcpy(path, r.prev, sizeof(short) * static_cast<std::size_t>(level + 1));
    std::vector<unsigned char> rec;
    int rc = lm_tender_read(lm_level_letters[level], 0, path, &rec, LM_LEVEL_LEN);
    if (rc == LM_ERR_NOT_FOUND) {
        *net = sum;
        return 0;
    }
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    const double s = round2(sum);
    *net = round2(s - round2(s) * lm_get_float(rec.data(), LM_LEVEL_DISCOUNT) / 100);
    lm_put_double(rec.data(), LM_LEVEL_NET_TOTAL, *net);
    ++r.written;
    return lm_tender_put(rec.data(), static_cast<int>(rec.size())) == 0 ? 0
                                                                        : LM_TENDER_WRITE_FAILED;
}

bool same_path(const short* a, const short* b, int last)
{
    for (int i = 0; i <= last; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// An item of another path closes the levels whose path changed, deepest
// first, each adding its net to the level above.
int level_change(Run& r, const short* n)
{
    if (!r.started) {
        std::memcpy(r.prev, n, sizeof r.prev);
        r.started = true;
        return 0;
    }
    for (int level = r.deepest; level >= r.top && !same_path(r.prev, n, level); --level) {
        double& sum = level == r.deepest ? r.running : r.acc[level];
        double net = 0;
        if (int rc = close_level(r, level, sum, &net); rc != 0)
            return rc;
        sum = 0;
        if (level == 1)
            r.grand += net;
        else
            r.acc[level - 1] += net;
    }
    std::memcpy(r.prev, n, sizeof r.prev);
    return 0;
}

int compute(const std::vector<Item>& items, LmBid* out)
{
    Run r;
    r.deepest = lm_tender->has_level_t ? 3 : 2;
    r.top = lm_tender->has_level_m ? 1 : 2;
    for (const Item& it : items) {
        const bool counts = it.flags & LM_ITEM_COUNTS;
        if (!((it.unit != LM_UNIT_NOTE && !(it.flags & LM_ITEM_INCLUDED)) || counts))
            continue;
        if (lm_price_value(it.price) != 0) {
            if (int rc = level_change(r, it.n); rc != 0)
                return rc;
            r.running += lm_item_amount(it.price, it.quantity);
        } else if (!counts && it.n[5] == 0) {
            ++out->unpriced;
            if (lm_quantity_value(it.quantity) == 0)
                ++out->unpriced_no_quantity;
            if (int rc = level_change(r, it.n); rc != 0)
                return rc;
        }
    }
    if (!r.started)
        std::memcpy(r.prev, items.front().n, sizeof r.prev);
    double net = 0;
    double r_sum = r.acc[2] + r.running;
    if (r.deepest == 3) {
        if (int rc = close_level(r, 3, r.running, &net); rc != 0)
            return rc;
        r_sum = r.acc[2] + net;
    }
    if (int rc = close_level(r, 2, round2(r_sum), &net); rc != 0)
        return rc;
    if (r.top == 1) {
        double m_net = 0;
        if (int rc = close_level(r, 1, round2(r.acc[1] + net), &m_net); rc != 0)
            return rc;
        r.grand += m_net;
    } else {
        r.grand = r.acc[1] + net;
    }
    out->levels_written = r.written;
    out->level_total = r.grand;
    return 0;
}

} // namespace

int lm_bid_compute(LmBid* out)
{
    std::memset(out, 0, sizeof *out);
    lm_tender_select();
    std::vector<Item> items;
    int rc = read_items(&items);
    out->items = static_cast<int>(items.size());
    if (rc != LM_ERR_NOT_FOUND)
        return LM_TENDER_READ_FAILED;
    if (items.empty())
        return LM_TENDER_NO_ITEMS;
    if (lm_store_begin() != 0)
        return LM_TENDER_WRITE_FAILED;
    rc = compute(items, out);
    if (rc != 0) {
        lm_store_rollback();
        return rc;
    }
    if (lm_store_commit() != 0)
        return LM_TENDER_WRITE_FAILED;
    LmDiscountLine lines[LM_DISCOUNT_LINES];
    lm_read_discount_lines(lines);
    double total = out->level_total;
    for (const LmDiscountLine& l : lines) {
        if (l.percent == 0)
            break;
        total = lm_after_general_line(total, l.percent);
    }
    out->grand_total = total;
    return 0;
}
