// Speed of the bidder's arithmetic on a generated tender of 100,000 items,
// each next to a raw SQLite ordered scan of the same items in the same run:
// the recompute from all items (totals writes included), the incremental
// recompute after one price change, the bid computation, and one price
// write from the call to its durable commit.
// Usage: bench_totals [TENDER]  (default: one generated here with
// tt_generate, as "tender-tool generate --items 100000" makes it).
#include "exchange/tender_json.h"
#include "platform/rounding.h"
#include "raw_scan.h"
#include "shell/state.h"
#include "store/record_store.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"
#include "tender/totals.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median of `rounds` timings of `timed`, each after an untimed `prepare`.
double measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& timed)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        auto t = Clock::now();
        timed();
        ms.push_back(ms_since(t));
    }
    return median(ms);
}

void check(int rc, const char* what)
{
    if (rc != 0) {
        std::fprintf(stderr, "%s failed: %d (isam_err %d)\n", what, rc, isam_err);
        std::exit(1);
    }
}

// The items in key order with plain SQLite, their amounts added up: what
// any reader of the file must at least do.
double raw_scan(const std::string& path, double* sum)
{
    unsigned char fixed[LM_TENDER_FIXED_LEN];
    double total = 0;
    double ms = raw_item_scan(path, [&](const unsigned char* rec, int len) {
        std::memset(fixed, 0, sizeof fixed);
        std::memcpy(fixed, rec, static_cast<std::size_t>(std::min<int>(len, sizeof fixed)));
        if (!(fixed[LM_ITEM_FLAGS] & LM_ITEM_INCLUDED))
            total += lm_item_amount(lm_get_double(fixed, LM_ITEM_PRICE),
                                    lm_get_double(fixed, LM_ITEM_QUANTITY));
    });
    *sum = total;
    return ms;
}

std::vector<LmTenderKey> keys_of(int kind, int sub)
{
    std::vector<LmTenderKey> out;
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, kind, sub, nullptr);
    for (int rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set()) {
        LmTenderKey k;
        lm_key_get(reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf), &k);
        out.push_back(k);
    }
    return out;
}

// Changes one double of every record of `keys` in one group, so that the
// timed step that follows has real writes to make.
void plant(int kind, int sub, const std::vector<LmTenderKey>& keys, int off)
{
    check(lm_store_begin(), "begin");
    for (const LmTenderKey& k : keys) {
        std::vector<unsigned char> rec;
        check(lm_tender_read(kind, sub, k.n, &rec, LM_TENDER_FIXED_LEN), "read");
        lm_put_double(rec.data(), off, lm_get_double(rec.data(), off) + 1);
        check(lm_rewrite_record(rec.data(), static_cast<int>(rec.size())), "rewrite");
    }
    check(lm_store_commit(), "commit");
}

void row(const char* what, double ms, double raw, const char* goal)
{
    std::printf("%-46s %9.2f ms   raw scan %7.2f ms   x%5.2f   goal: %s\n", what, ms, raw, ms / raw,
                goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lm_state_create();
    QTemporaryDir dir;
    std::string path = argc > 1 ? argv[1] : dir.path().toStdString() + "/bench";
    if (argc <= 1) {
        auto t = Clock::now();
        QString error;
        if (tt_make(tt_generate(100000, 3, 7, false), QString::fromStdString(path), true, &error) !=
            0) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        std::printf("generated 100,000 items in %.0f ms\n", ms_since(t));
    }
    double raw_sum = 0;
    std::vector<double> raws;
    for (int i = 0; i < 5; ++i)
        raws.push_back(raw_scan(path, &raw_sum));
    const double raw = median(raws);

    lm_open_tender(path.c_str());
    lm_tender_select();
    std::vector<LmTenderKey> items = keys_of(LM_KIND_ITEM, 0);
    const int b = lm_totals_level_b();
    std::printf("items %zu, deepest grouping level %d, raw scan total %.2f\n\n", items.size(), b,
                raw_sum);

    auto t = Clock::now();
    check(lm_totals_recompute_all(), "first recompute");
    const double first = ms_since(t);
    std::vector<LmTenderKey> groups = keys_of(LM_KIND_TOTALS, b);
    std::vector<LmTenderKey> levels = keys_of('R', 0);
    std::printf("totals records written by the first recompute: %d (%zu groups)\n",
                lm_totals_stats.records_put, groups.size());
    row("recompute from all items, no totals yet", first, raw, "within 3x of the raw scan");

    const double all = measure(
        5, [&] { plant(LM_KIND_TOTALS, b, groups, LM_TOTALS_AMOUNT); },
        [] { check(lm_totals_recompute_all(), "recompute"); });
    row("recompute from all items, every group rewritten", all, raw, "within 3x of the raw scan");

    const double unchanged =
        measure(5, nullptr, [] { check(lm_totals_recompute_all(), "recompute"); });
    row("recompute from all items, nothing changed", unchanged, raw, "within 3x of the raw scan");

    std::size_t next = 0;
    double price = 1;
    auto change_price = [&] {
        next = (next + 7919) % items.size();
        price += 0.01;
        check(lm_item_set_price(items[next].n, price), "price");
    };
    const double incremental = measure(9, change_price, [] {
        int ran = 0;
        check(lm_totals_refresh(0, 0, &ran), "refresh");
        if (ran != LM_RECOMPUTE_INCREMENTAL)
            std::fprintf(stderr, "refresh ran %d\n", ran);
    });
    std::printf("  (the incremental recompute summed %d group(s), reused %d)\n",
                lm_totals_stats.groups_summed, lm_totals_stats.groups_reused);
    row("incremental recompute after one price change", incremental, raw, "under 5 ms");
    // The same work inside an outer group that is rolled back: the time
    // without the one durable commit, whose cost is the disk's.
    const double no_commit = measure(
        9,
        [&] {
            change_price();
            check(lm_store_begin(), "begin");
        },
        [] {
            check(lm_totals_refresh(0, 0, nullptr), "refresh");
            lm_store_rollback();
        });
    row("  the same without its durable commit", no_commit, raw, "under 5 ms");

    LmBid bid{};
    const double compute = measure(
        5, [&] { plant('R', 0, levels, LM_LEVEL_NET_TOTAL); },
        [&] { check(lm_bid_compute(&bid), "bid"); });
    std::printf("  (bid %.2f, %d level nets written, %d unpriced)\n", bid.grand_total,
                bid.levels_written, bid.unpriced);
    row("bid computation, every level net rewritten", compute, raw, "within 3x of the raw scan");

    const double one_price = measure(21, nullptr, change_price);
    // The store's own durable commit of one record, for comparison.
    std::vector<unsigned char> k1;
    const double commit = measure(
        21, [&] { check(lm_tender_read(LM_KIND_SETTINGS, 1, nullptr, &k1, LM_SET_LEN), "K/1"); },
        [&] {
            k1[LM_SET_TEXT_METRIC] ^= 1;
            check(lm_rewrite_record(k1.data(), static_cast<int>(k1.size())), "rewrite");
        });
    row("one price write to its durable commit", one_price, raw, "under 2 ms + the commit");
    std::printf("%-46s %9.2f ms\n", "  the store's durable rewrite of one record", commit);
    lm_close_tender();
    return 0;
}
