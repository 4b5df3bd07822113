// Power cuts during writes: the power goes at every write and sync of an
// add or rewrite in turn, and right after the call returned. Reopened, the
// pair holds every acknowledged write, and an unacknowledged one either
// whole or not at all. A cut while the next open recovers is tried too.
#include "test_store_power_fixture.h"

#include "kill_records.h"

#include <cstdlib>
#include <random>

using namespace storetest;

namespace
{

struct WriteCase {
    const char* name;
    std::function<void()> op;
    std::function<void(std::map<Bytes, Bytes>&)> change; // on the data rows by key
};

int find_rewrite(const Bytes& key, const Bytes& rec)
{
    return lm_find_rewrite(key.data(), rec.data(), static_cast<int>(rec.size()));
}

std::vector<WriteCase> write_cases()
{
    std::vector<WriteCase> cases;
    const Bytes fresh = make_record('S', 0, {100}, 300, 0x70);
    cases.push_back({"add", [=] { lm_add_record(fresh.data(), 300); },
                     [=](std::map<Bytes, Bytes>& d) { d[make_key('S', 0, {100})] = fresh; }});
    // overflow pages: more pages to journal and write
    const Bytes longer = make_record('S', 0, {101}, 20000, 0x20);
    cases.push_back({"add of a long record", [=] { lm_add_record(longer.data(), 20000); },
                     [=](std::map<Bytes, Bytes>& d) { d[make_key('S', 0, {101})] = longer; }});
    // a rewrite under the same key writes the data file alone
    const Bytes k7 = make_key('S', 0, {7});
    const Bytes r7 = make_record('S', 0, {7}, 500, 0x30);
    cases.push_back({"rewrite in place", [=] { find_rewrite(k7, r7); },
                     [=](std::map<Bytes, Bytes>& d) { d[k7] = r7; }});
    const Bytes k3 = make_key('S', 0, {3});
    const Bytes moved = make_record('S', 0, {3, 1}, 90, 0x31);
    cases.push_back({"rewrite with a new key", [=] { find_rewrite(k3, moved); },
                     [=](std::map<Bytes, Bytes>& d) {
                         d.erase(k3);
                         d[make_key('S', 0, {3, 1})] = moved;
                     }});
    // a record under a zero key is stored but not indexed
    const Bytes unkeyed = make_record(0, 0, {}, 60, 0x50);
    cases.push_back({"add under a zero key", [=] { lm_add_record(unkeyed.data(), 60); },
                     [=](std::map<Bytes, Bytes>& d) { d[make_key(0, 0, {})] = unkeyed; }});
    return cases;
}

} // namespace

class StorePower : public PowerTest
{
  protected:
    void SetUp() override
    {
        PowerTest::SetUp();
        std::vector<Bytes> recs;
        for (short i = 0; i < 30; ++i)
            recs.push_back(make_record('S', 0, {i}, 80 + i * 7));
        make_pristine(recs);
    }

    // The pair after a cut: it opens whole, holds `after` when the write was
    // acknowledged and `before` or `after` otherwise. Returns 1 when it
    // holds `after`.
    int check_after_cut(const std::map<Bytes, Bytes>& after, bool acknowledged)
    {
        Reopened got = reopen_and_read();
        expect_whole(got);
        const bool is_before = got.raw.data == before.data;
        const bool is_after = got.raw.data == after;
        if (acknowledged) {
            EXPECT_TRUE(is_after) << "an acknowledged write was lost";
        } else {
            EXPECT_TRUE(is_before || is_after) << "half a write is there";
        }
        return is_after ? 1 : 0;
    }

    // Cuts the power while the store's open recovers the state a cut left
    // (saved in `cut_state`), at each of its writes and syncs in turn.
    void cut_during_recovery(const std::string& cut_state, const std::map<Bytes, Bytes>& after,
                             bool acknowledged)
    {
        put_back(cut_state);
        auto [writes, syncs] = count_steps_of_open();
        for (int i = 0; i < writes + syncs; ++i) {
            const int w = i < writes ? i : -1;
            const int s = i < writes ? -1 : i - writes;
            SCOPED_TRACE(testing::Message() << "recovery cut at write " << w << " sync " << s);
            put_back(cut_state);
            const int status = in_child([&] {
                fault_vfs_power_arm(w, s);
                lm_open_file(LM_DEF_TENDER, pair().c_str());
            });
            EXPECT_TRUE(exited_with(status, POWER_CUT_EXIT)) << status;
            check_after_cut(after, acknowledged);
        }
    }

    std::pair<int, int> count_steps_of_open()
    {
        std::pair<int, int> steps{0, 0};
        in_child([&] {
            fault_vfs_power_arm(-1, -1);
            lm_open_file(LM_DEF_TENDER, pair().c_str());
            ack(std::to_string(fault_vfs_writes()) + " " + std::to_string(fault_vfs_syncs()));
        });
        auto lines = acks();
        if (!lines.empty())
            std::istringstream(lines.back()) >> steps.first >> steps.second;
        return steps;
    }
};

TEST_F(StorePower, CutAtEveryStepOfAWriteLosesNothingAcknowledged)
{
    for (const WriteCase& c : write_cases()) {
        SCOPED_TRACE(c.name);
        auto after = before.data;
        c.change(after);
        ASSERT_NE(after, before.data);
        auto [writes, syncs] = count_steps(c.op);
        ASSERT_GT(writes, 0);
        ASSERT_GT(syncs, 0);
        int whole_after = 0, recovered = 0;
        // the last moment is right after the call returned
        for (int i = 0; i <= writes + syncs; ++i) {
            const int w = i < writes ? i : -1;
            const int s = i >= writes && i < writes + syncs ? i - writes : -1;
            SCOPED_TRACE(testing::Message() << "cut at write " << w << " sync " << s);
            restore();
            const int status = in_child([&] {
                if (lm_open_file(LM_DEF_TENDER, pair().c_str()) != LM_OK)
                    return;
                fault_vfs_power_arm(w, s);
                c.op();
                ack("done");
                fault_vfs_power_cut();
            });
            ASSERT_TRUE(exited_with(status, POWER_CUT_EXIT)) << status;
            const bool acknowledged = !acks().empty();
            const std::vector<std::string> left = folder_names();
            save_folder(dir() + "/cut");
            whole_after += check_after_cut(after, acknowledged);
            // a journal left by the cut is played back by the next open;
            // the power may go during that as well (tried after cuts at
            // syncs: a cut at a write leaves what the sync before it left)
            if (left.size() > 2 && i >= writes) {
                ++recovered;
                cut_during_recovery(dir() + "/cut", after, acknowledged);
            }
        }
        // the cut after the return at least finds the write
        EXPECT_GE(whole_after, 1);
        RecordProperty(std::string(c.name) + " recoveries", recovered);
    }
}

TEST_F(StorePower, CutRightAfterEachOfManyWritesKeepsThemAll)
{
    // Several writes in one session, the power going after the last:
    // journals of earlier commits must not come back either.
    const int n = 6;
    for (int last = 1; last <= n; ++last) {
        SCOPED_TRACE(testing::Message() << "cut after write " << last);
        restore();
        auto after = before.data;
        const int status = in_child([&] {
            if (lm_open_file(LM_DEF_TENDER, pair().c_str()) != LM_OK)
                return;
            fault_vfs_power_arm(-1, -1);
            for (int i = 0; i < last; ++i) {
                Bytes r =
                    make_record('S', 0, {static_cast<short>(i % 2 ? 200 + i : i)}, 120 + i, 0x11);
                if (i % 2)
                    lm_add_record(r.data(), static_cast<int>(r.size()));
                else
                    find_rewrite(make_key('S', 0, {static_cast<short>(i)}), r);
                ack(std::to_string(i));
            }
            fault_vfs_power_cut();
        });
        ASSERT_TRUE(exited_with(status, POWER_CUT_EXIT)) << status;
        ASSERT_EQ(acks().size(), static_cast<std::size_t>(last));
        for (int i = 0; i < last; ++i) {
            const short k = static_cast<short>(i % 2 ? 200 + i : i);
            after[make_key('S', 0, {k})] = make_record('S', 0, {k}, 120 + i, 0x11);
        }
        check_after_cut(after, true);
    }
}

namespace
{

int env_int(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

} // namespace

// STORE_POWER_RUNS sets the number of runs (scripts/stress-store.sh) and
// STORE_POWER_SEED the seed of the cut moments.
TEST_F(StorePower, RandomCutsLoseNoAcknowledgedWrite)
{
    const int runs = env_int("STORE_POWER_RUNS", 12);
    const auto seed =
        static_cast<unsigned>(env_int("STORE_POWER_SEED", 1 + static_cast<int>(::getpid())));
    std::mt19937 rng(seed);
    constexpr int max_writes = 24;
    int total_acks = 0, in_flight_seen = 0;
    for (int run = 0; run < runs; ++run) {
        // a cut at a write or at a sync of the first max_writes writes
        const bool at_sync = rng() % 2;
        const int moment = static_cast<int>(rng() % (at_sync ? 8 * max_writes : 12 * max_writes));
        SCOPED_TRACE(testing::Message() << "run " << run << " seed " << seed << " cut at "
                                        << (at_sync ? "sync " : "write ") << moment);
        std::filesystem::remove_all(pair_folder());
        std::filesystem::create_directories(pair_folder());
        ASSERT_EQ(lm_create_file(LM_DEF_TENDER, pair().c_str()), LM_OK);
        close_pair();
        const int status = in_child([&] {
            if (lm_open_file(LM_DEF_TENDER, pair().c_str()) != LM_OK)
                return;
            fault_vfs_power_arm(at_sync ? -1 : moment, at_sync ? moment : -1);
            int version[killrec::KEYS];
            for (int& v : version)
                v = -1;
            std::uint32_t state = static_cast<std::uint32_t>(run + 1);
            for (int i = 0; i < max_writes; ++i) {
                int k = static_cast<int>(killrec::next_random(state) % killrec::KEYS);
                int v = version[k] + 1;
                Bytes r = killrec::record(k, v);
                int rc;
                if (v == 0) {
                    rc = lm_add_record(r.data(), static_cast<int>(r.size()));
                } else {
                    Bytes key(r.begin(), r.begin() + 14);
                    lm_key_transform(desc.key_no, key.data());
                    rc = find_rewrite(key, r);
                }
                if (rc != 0)
                    ::_exit(5);
                version[k] = v;
                ack(std::to_string(k) + " " + std::to_string(v));
            }
            fault_vfs_power_cut();
        });
        ASSERT_TRUE(exited_with(status, POWER_CUT_EXIT)) << status;

        int acked[killrec::KEYS];
        for (int& v : acked)
            v = -1;
        for (const std::string& line : acks()) {
            int k = -1, v = -1;
            std::istringstream(line) >> k >> v;
            ASSERT_TRUE(k >= 0 && k < killrec::KEYS && v == acked[k] + 1) << line;
            acked[k] = v;
            ++total_acks;
        }
        Reopened got = reopen_and_read();
        expect_whole(got);
        int in_flight = 0;
        std::size_t present = 0;
        for (int k = 0; k < killrec::KEYS; ++k) {
            Bytes key = killrec::record(k, 0);
            key.resize(14);
            lm_key_transform(-1, key.data());
            auto it = got.stepped.find(key);
            if (it == got.stepped.end()) {
                EXPECT_LT(acked[k], 0)
                    << "record " << k << " acknowledged at version " << acked[k] << " is lost";
                continue;
            }
            ++present;
            const int v = killrec::version_of(it->second);
            if (v != acked[k]) {
                EXPECT_EQ(v, acked[k] + 1) << "record " << k;
                ++in_flight;
            }
            EXPECT_EQ(it->second, killrec::record(k, v)) << "record " << k << " torn";
        }
        EXPECT_LE(in_flight, 1);
        EXPECT_EQ(got.stepped.size(), present);
        in_flight_seen += in_flight;
    }
    RecordProperty("acknowledged_writes", total_acks);
    RecordProperty("in_flight_found", in_flight_seen);
}
