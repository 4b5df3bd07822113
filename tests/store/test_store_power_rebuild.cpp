// Faults, kills and power cuts while the open rebuilds an index, and while
// a failed create cleans up. Afterwards the pair opens (rebuilding again
// when it must) with every record, and a failed create leaves nothing that
// opens as an empty pair or stands in the way of the next create.
#include "test_store_power_fixture.h"

using namespace storetest;
namespace fs = std::filesystem;

namespace
{

// How a moment of the operation goes wrong.
enum class Blow { Fail, Kill, Cut };

const char* name_of(Blow b)
{
    return b == Blow::Fail ? "fail" : b == Blow::Kill ? "kill" : "cut";
}

// Arms `b` at write w or sync s (one of them -1).
void arm(Blow b, int w, int s)
{
    if (b == Blow::Fail)
        fault_vfs_arm(w, s);
    else if (b == Blow::Kill)
        fault_vfs_kill_arm(w, s);
    else
        fault_vfs_power_arm(w, s);
}

int expected_exit(Blow b)
{
    return b == Blow::Kill ? KILLED_EXIT : POWER_CUT_EXIT;
}

} // namespace

class StorePowerRebuild : public PowerTest
{
  protected:
    // A pair of 40 records; `stale` keeps the index as it was before the
    // last 5 were added (an index older than its data file).
    void make_pair_needing_rebuild(bool stale)
    {
        ASSERT_EQ(lm_create_file(LM_DEF_TENDER, pair().c_str()), LM_OK);
        for (short i = 0; i < 40; ++i) {
            if (i == 35) {
                close_pair();
                fs::copy_file(pair() + ".lmx", dir() + "/old.lmx");
                reopen_pair();
            }
            ASSERT_EQ(add(make_record('S', 0, {i}, 70 + i)), LM_OK);
        }
        close_pair();
        all = read_raw(pair());
        fs::remove(pair() + ".lmx");
        if (stale)
            fs::copy_file(dir() + "/old.lmx", pair() + ".lmx");
        save_folder(dir() + "/pristine");
    }
    void reopen_pair() { ASSERT_EQ(lm_open_file(LM_DEF_TENDER, pair().c_str()), LM_OK); }

    RawPair all;
};

TEST_F(StorePowerRebuild, EveryStepOfARebuildingOpenMayGoWrong)
{
    const Bytes added = make_record('S', 0, {500}, 90, 0x61);
    // the open alone, and the open followed by a write that makes the
    // folder durable after the new index was renamed into place
    for (bool then_add : {false, true}) {
        for (bool stale : {false, true}) {
            SCOPED_TRACE(testing::Message() << (stale ? "stale index" : "missing index")
                                            << (then_add ? ", then an add" : ""));
            fs::remove_all(pair_folder());
            fs::create_directories(pair_folder());
            fs::remove(dir() + "/old.lmx");
            make_pair_needing_rebuild(stale);
            auto op = [&] {
                int rc = lm_open_file(LM_DEF_TENDER, pair().c_str());
                ack("open " + std::to_string(rc));
                if (rc == LM_OK && then_add)
                    ack("add " + std::to_string(add(added)));
            };
            int writes = 0, syncs = 0;
            {
                restore();
                in_child([&] {
                    fault_vfs_power_arm(-1, -1);
                    op();
                    ack("steps " + std::to_string(fault_vfs_writes()) + " " +
                        std::to_string(fault_vfs_syncs()));
                });
                for (const std::string& l : acks())
                    if (l.rfind("steps ", 0) == 0)
                        std::istringstream(l.substr(6)) >> writes >> syncs;
                ASSERT_GT(writes, 0);
                ASSERT_GT(syncs, 0);
            }
            for (Blow b : {Blow::Fail, Blow::Kill, Blow::Cut}) {
                for (int i = 0; i <= writes + syncs; ++i) {
                    const int w = i < writes ? i : -1;
                    const int s = i >= writes && i < writes + syncs ? i - writes : -1;
                    if (b == Blow::Fail && i == writes + syncs)
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << name_of(b) << " at write " << w << " sync " << s);
                    restore();
                    const int status = in_child([&] {
                        arm(b, w, s);
                        op();
                        if (b != Blow::Fail)
                            fault_vfs_power_cut(); // after the return (kill mode: only ends)
                    });
                    bool added_ok = false;
                    for (const std::string& l : acks())
                        if (l == "add 0")
                            added_ok = true;
                    if (b == Blow::Fail)
                        // a failed add is fatal; a failed rebuild leaves the pair closed
                        EXPECT_TRUE(exited_with(status, 0) || exited_with(status, 157)) << status;
                    else {
                        EXPECT_TRUE(exited_with(status, expected_exit(b))) << status;
                    }
                    Reopened got = reopen_and_read();
                    expect_whole(got);
                    auto expected = all.data;
                    if (added_ok)
                        expected[make_key('S', 0, {500})] = added;
                    const bool is_all = got.raw.data == all.data;
                    const bool is_added = got.raw.data == expected;
                    EXPECT_TRUE(is_all || (then_add && got.raw.data.size() == all.data.size() + 1 &&
                                           got.raw.data.count(make_key('S', 0, {500}))))
                        << "records lost or changed";
                    if (added_ok) {
                        EXPECT_TRUE(is_added) << "the acknowledged add was lost";
                    }
                    EXPECT_FALSE(fs::exists(pair() + ".lmx-rebuild"));
                }
            }
        }
    }
}

class StorePowerCreate : public PowerTest
{
  protected:
    void SetUp() override
    {
        PowerTest::SetUp();
        in_child([&] {
            fault_vfs_power_arm(-1, -1);
            lm_create_file(LM_DEF_TENDER, pair().c_str());
            ack(std::to_string(fault_vfs_writes()) + " " + std::to_string(fault_vfs_syncs()));
        });
        ASSERT_EQ(acks().size(), 1u);
        std::istringstream(acks()[0]) >> writes >> syncs;
        ASSERT_GT(writes, 0);
        ASSERT_GT(syncs, 0);
    }

    // Runs a create in a child with `b` armed at each of its writes and
    // syncs in turn (and, with `cut_after`, the power going once it
    // returned), then `check(create's result or -1 when none came)`.
    void every_moment(Blow b, bool cut_after, const std::function<void(int)>& check)
    {
        for (int i = 0; i < writes + syncs; ++i) {
            const int w = i < writes ? i : -1;
            const int s = i >= writes ? i - writes : -1;
            SCOPED_TRACE(testing::Message() << name_of(b) << " at write " << w << " sync " << s);
            fs::remove_all(pair_folder());
            fs::create_directories(pair_folder());
            const int status = in_child([&] {
                if (cut_after) {
                    fault_vfs_power_arm(-1, -1);
                    fault_vfs_fail_too(w, s);
                } else {
                    arm(b, w, s);
                }
                ack(std::to_string(lm_create_file(LM_DEF_TENDER, pair().c_str())));
                if (b != Blow::Fail || cut_after)
                    fault_vfs_power_cut();
            });
            const int code = b == Blow::Kill               ? KILLED_EXIT
                             : b == Blow::Cut || cut_after ? POWER_CUT_EXIT
                                                           : 0;
            EXPECT_TRUE(exited_with(status, code)) << status;
            const auto lines = acks();
            check(lines.empty() ? -1 : std::stoi(lines[0]));
        }
    }

    std::string left_text() const
    {
        std::string names;
        for (const auto& n : folder_names())
            names += n + " ";
        return names;
    }

    // What is left opens as the empty pair, or does not open and leaves
    // the way free for a new create.
    void expect_empty_pair_or_free_way(int create_rc)
    {
        const std::string left = left_text();
        const int open_rc = lm_open_file(LM_DEF_TENDER, pair().c_str());
        if (open_rc == LM_OK) {
            EXPECT_NE(create_rc, LM_ERR_CREATE_FAILED) << "a failed create opens as an empty pair";
            EXPECT_EQ(lm_first_record(), LM_ERR_NOT_FOUND);
            close_pair();
            return;
        }
        EXPECT_NE(create_rc, LM_OK) << "an acknowledged create is lost";
        EXPECT_EQ(lm_create_file(LM_DEF_TENDER, pair().c_str()), LM_OK)
            << "a new create is refused; left: " << left;
        close_pair();
    }

    int writes = 0, syncs = 0;
};

// DISABLED_: fails on the store as it is. A failed create leaves its
// super-journal (t.lrm-mj...) behind (fail write 4 or sync 2 of the
// create); and when the commit went through but the open after it fails
// (fail sync 6..11 or write 8), the create returns 14 and leaves a whole
// pair, with t.lmx-rebuild-journal, that refuses the next create (707).
TEST_F(StorePowerCreate, FailedCreateLeavesNothing)
{
    every_moment(Blow::Fail, false, [&](int rc) {
        EXPECT_TRUE(rc == LM_OK || rc == LM_ERR_CREATE_FAILED) << rc;
        if (rc != LM_OK) {
            EXPECT_TRUE(folder_names().empty()) << "left: " << left_text();
        }
        expect_empty_pair_or_free_way(rc);
    });
}

// DISABLED_: fails on the store as it is. The clean-up of a failed create
// removes the files without syncing their folder: after a power cut they
// come back (the journal's first sync made them durable), do not open
// (14) and refuse the next create (707) - e.g. fail write 0, then cut.
TEST_F(StorePowerCreate, PowerCutAfterAFailedCreateLeavesNoHalfPair)
{
    every_moment(Blow::Fail, true, [&](int rc) { expect_empty_pair_or_free_way(rc); });
}

// DISABLED_: fails on the store as it is. A create killed or cut at any
// of its writes or syncs leaves files that do not open (14) and refuse
// the next create (707) until someone deletes them by hand.
TEST_F(StorePowerCreate, KilledOrCutCreateLeavesNoHalfPairInTheWay)
{
    for (Blow b : {Blow::Kill, Blow::Cut})
        every_moment(b, false, [&](int rc) {
            EXPECT_EQ(rc, -1);
            expect_empty_pair_or_free_way(rc);
        });
}
