// Speed of the bill-of-quantities screen on a generated tender of 100,000
// items, next to a raw SQLite ordered scan of the same items: command 1's
// first display on the first unpriced item (with 90% of the items priced
// before it, so that the walk to it is long), and one price entry from the
// key that leaves the line to the next key read (the durable write, the
// list's move and redraw), beside the write alone.
// Usage: bench_browse [TENDER]  (default: one generated here with
// tt_generate, as "tender-tool generate --items 100000" makes it).
#include "entry/reset_state.h"
#include "exchange/tender_json.h"
#include "raw_scan.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/screens/browse_command.h"
#include "tender/screens/browse_path.h"
#include "tender/screens/level_browser.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"
#include "tender/totals.h"
#include "textwin/keys.h"

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void check(int rc, const char* what)
{
    if (rc != 0) {
        std::fprintf(stderr, "%s failed: %d (isam_err %d)\n", what, rc, isam_err);
        std::exit(1);
    }
}

// The items in key order with plain SQLite: what any reader must at least do.
double raw_scan(const std::string& path)
{
    long n = 0;
    double ms = raw_item_scan(path, [&](const unsigned char*, int len) { n += len > 0; });
    return n > 0 ? ms : -1;
}

std::vector<LmTenderKey> item_keys()
{
    std::vector<LmTenderKey> out;
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, LM_KIND_ITEM, 0, nullptr);
    for (int rc = lm_first_in_set(target, 2); rc == 0; rc = lm_next_in_set()) {
        LmTenderKey k;
        lm_key_get(reinterpret_cast<const unsigned char*>(lm_curr_desc->fixed_buf), &k);
        out.push_back(k);
    }
    return out;
}

// Prices the first `count` items that take one, in one group.
void price_first(const std::vector<LmTenderKey>& keys, std::size_t count)
{
    check(lm_store_begin(), "begin");
    for (std::size_t i = 0; i < count && i < keys.size(); ++i) {
        std::vector<unsigned char> rec;
        check(lm_tender_read(LM_KIND_ITEM, 0, keys[i].n, &rec, LM_TENDER_FIXED_LEN), "read");
        lm_put_double(rec.data(), LM_ITEM_PRICE, 3.25);
        check(lm_rewrite_record(rec.data(), static_cast<int>(rec.size())), "rewrite");
    }
    check(lm_store_commit(), "commit");
}

// The keys the screen reads, one per call; the time of every call.
std::vector<int> script;
std::size_t at = 0;
std::vector<Clock::time_point> asked;

bool typist()
{
    asked.push_back(Clock::now());
    int k = at < script.size() ? script[at++] : -1;
    if (k < 0)
        lm_record_key(K_ESC, SS_SHIFT);
    else if (k == K_DOWN)
        lm_record_key(0x28, 0);
    else
        lm_record_typed(static_cast<char32_t>(k));
    return true;
}

void row(const char* what, double ms, double raw, const char* goal)
{
    std::printf("%-52s %9.2f ms   raw scan %7.2f ms   x%6.2f   goal: %s\n", what, ms, raw, ms / raw,
                goal);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lm_reset_state();
    lm_state_create();
    lm_set_edition(1);
    std::string texts = std::string(PRICORA_TEXTS_DIR) + "/pricora.txt";
    if (lm_load_texts(texts.c_str(), lm_catalogue_to_dos_ltr) != 0) {
        std::fprintf(stderr, "cannot load %s\n", texts.c_str());
        return 1;
    }
    QTemporaryDir dir;
    std::string path = argc > 1 ? argv[1] : dir.path().toStdString() + "/bench";
    if (argc <= 1) {
        QString error;
        if (tt_make(tt_generate(100000, 3, 7, false), QString::fromStdString(path), true, &error) !=
            0) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
    }
    std::vector<double> raws;
    for (int i = 0; i < 5; ++i)
        raws.push_back(raw_scan(path));
    const double raw = median(raws);

    lm_open_tender(path.c_str());
    lm_tender_select();
    std::vector<LmTenderKey> keys = item_keys();
    const std::size_t priced = keys.size() * 9 / 10;
    price_first(keys, priced);
    std::printf("items %zu, the first %zu priced\n\n", keys.size(), priced);
    lm_set_key_source(typist);

    // First display: from the command's start to its first key read.
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) {
        lm_browse_reset_run();
        lm_tender->lists_first_display = 1;
        script.clear();
        at = 0;
        asked.clear();
        auto t = Clock::now();
        lm_browse_tender(nullptr);
        if (!asked.empty())
            first.push_back(ms_between(t, asked.front()));
    }
    row("command 1: first display on the first unpriced item", median(first), raw, "under 50 ms");

    // Price entries: from the key that leaves the line to the next key read.
    lm_browse_reset_run();
    lm_tender->lists_first_display = 1;
    script.clear();
    for (int i = 0; i < 40; ++i) {
        script.push_back('1' + i % 9);
        script.push_back(K_DOWN);
    }
    at = 0;
    asked.clear();
    lm_browse_tender(nullptr);
    std::vector<double> entry;
    for (std::size_t i = 1; i + 1 < asked.size(); i += 2)
        entry.push_back(ms_between(asked[i], asked[i + 1]));
    row("one price entry: key to next key (write, move, redraw)", median(entry), raw,
        "under 2 ms plus the commit");

    std::vector<double> write;
    for (int i = 0; i < 20; ++i) {
        auto t = Clock::now();
        check(lm_item_set_price(keys[priced + static_cast<std::size_t>(i)].n, 4.5 + i), "price");
        write.push_back(ms_between(t, Clock::now()));
    }
    row("  the durable write alone (price + stale mark)", median(write), raw, "the commit");
    lm_set_key_source(nullptr);
    lm_close_tender();
    return 0;
}
