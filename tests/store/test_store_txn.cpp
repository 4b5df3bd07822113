// Groups of writes: one transaction around many adds and rewrites. Reads
// inside see the group's writes; the outermost commit makes them durable;
// a rollback, a failed write or a failed commit leaves the pair as before
// the group, never a part of it.
#include "fault_pair_fixture.h"

#include "fault_vfs.h"
#include "store/store_ui.h"

#include <filesystem>
#include <functional>

using namespace storetest;
namespace fs = std::filesystem;

namespace
{

int reported_code = 0;
unsigned reported_line = 0;
int reports = 0;
void note_write_failed(int code, unsigned line)
{
    reported_code = code;
    reported_line = line;
    ++reports;
}

} // namespace

class StoreGroups : public FaultPairTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        make_pristine(20, 60);
        const LmStoreReactions r{note_write_failed, nullptr, nullptr, nullptr};
        lm_set_store_reactions(&r);
        reported_code = 0;
        reported_line = 0;
        reports = 0;
    }
    void TearDown() override
    {
        lm_set_store_reactions(nullptr);
        FaultPairTest::TearDown();
    }

    // The group every test writes: two adds and three rewrites, stopping at
    // the first failure as the tender's jobs do. Its first failing code.
    static int group_writes()
    {
        for (short i = 100; i < 102; ++i) {
            Bytes r = make_record('S', 0, {i}, 90, 0x60);
            if (int rc = lm_add_record(r.data(), 90); rc != 0)
                return rc;
        }
        for (short i = 0; i < 3; ++i) {
            Bytes k = make_key('S', 0, {i});
            Bytes r = make_record('S', 0, {i}, 200, 0x70);
            if (int rc = lm_find_rewrite(k.data(), r.data(), 200); rc != 0)
                return rc;
        }
        return 0;
    }
    std::map<Bytes, Bytes> after_group() const
    {
        auto expected = before.data;
        for (short i = 100; i < 102; ++i)
            expected[make_key('S', 0, {i})] = make_record('S', 0, {i}, 90, 0x60);
        for (short i = 0; i < 3; ++i)
            expected[make_key('S', 0, {i})] = make_record('S', 0, {i}, 200, 0x70);
        return expected;
    }
    RawPair now()
    {
        close_pair();
        reopen(); // the store's own open recovers what was left
        close_pair();
        RawPair raw = read_raw(base());
        EXPECT_TRUE(raw.ok);
        EXPECT_TRUE(raw.integrity);
        EXPECT_TRUE(index_matches(raw));
        return raw;
    }
};

TEST_F(StoreGroups, CommitMakesEveryWriteOfTheGroupDurable)
{
    reopen();
    ASSERT_EQ(lm_store_begin(), 0);
    EXPECT_EQ(lm_store_group_depth(), 1);
    ASSERT_EQ(group_writes(), 0);
    // Reads inside the group see its writes, stepping included.
    Bytes k = make_key('S', 0, {100});
    ASSERT_EQ(lm_get_equal(k.data()), 0);
    EXPECT_EQ(last_read(), make_record('S', 0, {100}, 90, 0x60));
    int stepped = 0;
    for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set())
        ++stepped;
    EXPECT_EQ(stepped, 22);
    // A duplicate add is refused without harming the group.
    Bytes dup = make_record('S', 0, {5}, 70);
    EXPECT_EQ(lm_add_record(dup.data(), 70), LM_ERR_DUPLICATE);
    ASSERT_EQ(lm_store_commit(), 0);
    EXPECT_EQ(lm_store_group_depth(), 0);
    EXPECT_EQ(lm_store_commit(), -1); // no group open
    EXPECT_EQ(now().data, after_group());
    EXPECT_EQ(reports, 0);
}

TEST_F(StoreGroups, RollbackAndNesting)
{
    struct Case {
        const char* what;
        std::function<int()> run; // the last end's code
        bool written;
    } cases[] = {
        {"rollback undoes the group",
         [] {
             lm_store_begin();
             group_writes();
             return lm_store_rollback();
         },
         false},
        {"only the outermost commit commits",
         [] {
             lm_store_begin();
             lm_store_begin();
             group_writes();
             EXPECT_EQ(lm_store_commit(), 0);
             EXPECT_EQ(lm_store_group_depth(), 1);
             return lm_store_commit();
         },
         true},
        {"an inner rollback undoes the outer group too",
         [] {
             lm_store_begin();
             lm_store_begin();
             group_writes();
             EXPECT_EQ(lm_store_rollback(), 0);
             return lm_store_commit() == LM_ERR_GROUP_UNDONE ? 0 : -1;
         },
         false},
        {"closing the pair inside a group undoes it",
         [] {
             lm_store_begin();
             group_writes();
             lm_close_file(LM_DEF_TENDER);
             return 0;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore();
        reopen();
        EXPECT_EQ(c.run(), 0);
        EXPECT_EQ(lm_store_group_depth(), 0);
        EXPECT_EQ(now().data, c.written ? after_group() : before.data);
    }
    EXPECT_EQ(reports, 0);
}

// Every write and every sync of a group fails in turn: the group is then
// undone whole, the failure is reported once as a write failure and comes
// back from the commit; a late sync failure may leave it complete.
TEST_F(StoreGroups, AFailureAnywhereLeavesNothingOrEverything)
{
    restore();
    reopen();
    fault_vfs_arm(-1, -1);
    lm_store_begin();
    group_writes();
    lm_store_commit();
    const int writes = fault_vfs_writes(), syncs = fault_vfs_syncs();
    ASSERT_GT(writes, 0);
    ASSERT_GT(syncs, 0);
    close_pair();
    int undone = 0, late = 0;
    for (int i = 0; i < writes + syncs; ++i) {
        const int w = i < writes ? i : -1;
        const int s = i < writes ? -1 : i - writes;
        SCOPED_TRACE(testing::Message() << "failing write " << w << " sync " << s);
        restore();
        reopen();
        reports = 0;
        reported_code = 0;
        fault_vfs_arm(w, s);
        int rc = lm_store_begin();
        int failed = rc == 0 ? group_writes() : rc;
        int end = rc == 0 ? lm_store_commit() : rc;
        fault_vfs_arm(-1, -1);
        EXPECT_EQ(lm_store_group_depth(), 0);
        RawPair raw = now();
        if (end == 0) {
            ++late;
            EXPECT_EQ(failed, 0);
            EXPECT_EQ(reports, 0);
            EXPECT_EQ(raw.data, after_group());
            continue;
        }
        ++undone;
        EXPECT_TRUE(end == LM_ERR_ADD_FAILED || end == LM_ERR_REWRITE_FAILED) << end;
        if (failed != 0) {
            EXPECT_EQ(end, failed);
        }
        EXPECT_EQ(reports, 1);
        EXPECT_EQ(reported_code, end);
        EXPECT_EQ(raw.data, before.data);
    }
    EXPECT_GE(undone, writes);
    EXPECT_LE(late, 2);
}

TEST_F(StoreGroups, AGroupOnNoOpenFileIsRefused)
{
    lm_file_desc* saved = lm_curr_desc;
    lm_curr_desc = nullptr;
    EXPECT_EQ(lm_store_begin(), LM_ERR_NOT_OPEN);
    EXPECT_EQ(lm_store_rollback(), -1);
    lm_curr_desc = saved;
}
