// Killed at random moments, a program that recomputes totals leaves them
// either complete and right or still marked stale, never half fresh; one
// that writes prices loses no acknowledged price and no stale mark.
// TENDER_KILL_RUNS sets the number of runs of each.
#include "bidder_fixture.h"
#include "exchange/tender_json.h"
#include "kill_prices.h"
#include "tender/totals.h"

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <thread>

using namespace bidder_test;
namespace fs = std::filesystem;

namespace
{

int runs()
{
    const char* v = std::getenv("TENDER_KILL_RUNS");
    return v && *v ? std::atoi(v) : 12;
}

// A generated tender of 1,500 items with its totals computed; its path.
std::string base_tender()
{
    static std::string path;
    if (path.empty()) {
        path = tender_test::make(tt_generate(1500, 3, 11, false), "base");
        if (!lm_state)
            lm_state_create();
        lm_open_tender(path.c_str());
        EXPECT_EQ(lm_totals_recompute_all(), 0);
        lm_close_tender();
    }
    return path;
}

std::string copy_of(const std::string& from, int run)
{
    std::string to = testsupport::temp_dir() + "/k" + std::to_string(run);
    for (const char* ext : {".lrm", ".lmx"})
        fs::copy_file(from + ext, to + ext);
    return to;
}

// Runs the helper on `path`, kills it at a random moment after a few
// acknowledgements, and returns the complete lines it wrote.
std::vector<std::string> run_and_kill(const char* mode, const std::string& path, unsigned seed,
                                      std::mt19937& rng)
{
    QProcess p;
    p.start(TENDER_HELPER, {mode, QString::fromStdString(path), QString::number(seed)});
    EXPECT_TRUE(p.waitForStarted(10000));
    QByteArray seen;
    while (!seen.contains('\n') && p.waitForReadyRead(10000))
        seen += p.readAllStandardOutput();
    const int let_through = 1 + static_cast<int>(rng() % 6);
    while (seen.count('\n') < let_through && p.waitForReadyRead(10000))
        seen += p.readAllStandardOutput();
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    p.kill();
    p.waitForFinished(10000);
    seen += p.readAllStandardOutput();
    std::vector<std::string> lines;
    std::istringstream in(seen.toStdString());
    std::string line;
    while (std::getline(in, line))
        if (!in.eof()) // a line cut by the kill is no acknowledgement
            lines.push_back(line);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ready");
    return lines;
}

bool any_stale()
{
    for (auto& r : all_totals())
        if (r[LM_TOTALS_STALE] != 0)
            return true;
    return false;
}

} // namespace

class TotalsKill : public BidderTest
{
};

TEST_F(TotalsKill, AKilledRecomputeLeavesTheTotalsMarkedStale)
{
    const std::string base = base_tender();
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    int cut = 0, whole = 0;
    for (int run = 0; run < runs(); ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const std::string path = copy_of(base, run);
        run_and_kill("recompute", path, static_cast<unsigned>(run + 1), rng);
        open_existing(path);
        auto stored = all_totals();
        if (!any_stale()) {
            // Nothing marked: what is stored must be exactly what a
            // recompute gives.
            ++whole;
            ASSERT_EQ(lm_totals_recompute_all(), 0);
            EXPECT_EQ(all_totals(), stored);
        } else {
            ++cut;
            EXPECT_NE(lm_totals_decide(0), LM_RECOMPUTE_NONE);
            ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
            EXPECT_EQ(lm_totals_decide(0), LM_RECOMPUTE_NONE);
            auto refreshed = all_totals();
            ASSERT_EQ(lm_totals_recompute_all(), 0);
            EXPECT_EQ(all_totals(), refreshed);
        }
        lm_close_tender();
    }
    RecordProperty("stale_after_kill", cut);
    RecordProperty("complete_after_kill", whole);
}

TEST_F(TotalsKill, AKilledPriceWriterLosesNoAcknowledgedPriceOrMark)
{
    const std::string base = base_tender();
    open_existing(base);
    std::vector<std::vector<unsigned char>> items;
    for (auto& r : all_records())
        if (r[0] == LM_KIND_ITEM)
            items.push_back(r);
    lm_close_tender();
    std::mt19937 rng(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    int acknowledged = 0;
    for (int run = 0; run < runs(); ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        const std::string path = copy_of(base, 100 + run);
        auto lines = run_and_kill("prices", path, 1, rng);
        std::map<int, int> acked;
        for (std::size_t l = 1; l < lines.size(); ++l) {
            int i = -1, v = -1;
            std::istringstream(lines[l]) >> i >> v;
            ASSERT_EQ(v, acked[i] + 1) << lines[l];
            acked[i] = v;
            ++acknowledged;
        }
        open_existing(path);
        int in_flight = 0, i = 0;
        for (auto& r : all_records()) {
            if (r[0] != LM_KIND_ITEM)
                continue;
            const double price = at(r, LM_ITEM_PRICE);
            const int v = acked.count(i) ? acked[i] : 0;
            const double want = v ? killprice::price(i, v) : at(items[i], LM_ITEM_PRICE);
            if (price != want) {
                EXPECT_EQ(price, killprice::price(i, v + 1)) << "item " << i;
                ++in_flight;
            }
            ++i;
        }
        EXPECT_LE(in_flight, 1);
        // Every written price left its group marked: the refresh gives what
        // a recompute from all items gives.
        ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
        auto refreshed = all_totals();
        ASSERT_EQ(lm_totals_recompute_all(), 0);
        EXPECT_EQ(all_totals(), refreshed);
        lm_close_tender();
    }
    RecordProperty("acknowledged_prices", acknowledged);
    EXPECT_GT(acknowledged, 0);
}
