// Injected write and sync failures: every failed add or rewrite returns its
// code with SQLite's kept, the pair keeps a whole state, and the program's
// reactions turn the failure into the fatal report.
#include "fault_pair_fixture.h"

#include "fault_vfs.h"
#include "store/store_internal.h"
#include "store/store_ui.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>

using namespace storetest;
namespace fs = std::filesystem;

class StoreFaults : public FaultPairTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        make_pristine(30, 80);
    }

    // Writes and syncs one operation makes, counted on the pristine pair.
    std::pair<int, int> count(const std::function<void()>& op)
    {
        restore();
        reopen();
        fault_vfs_arm(-1, -1);
        op();
        std::pair<int, int> seen{fault_vfs_writes(), fault_vfs_syncs()};
        close_pair();
        return seen;
    }

    // Fails each write, then each sync, of `op` in turn, in this process.
    // A failed op returns `code` after reporting it, with `line`, to the
    // reactions, and keeps SQLite's code; reopened afterwards the pair holds
    // either its old state or the whole change, never a part, and its index
    // agrees.
    void break_every_step(const std::function<int()>& op, int code, unsigned line,
                          const std::function<bool(const RawPair&)>& changed_fully)
    {
        auto [writes, syncs] = count([&] { op(); });
        ASSERT_GT(writes, 0);
        ASSERT_GT(syncs, 0);
        int unchanged = 0, late = 0;
        for (int i = 0; i < writes + syncs; ++i) {
            const int w = i < writes ? i : -1;
            const int s = i < writes ? -1 : i - writes;
            SCOPED_TRACE(testing::Message() << "failing write " << w << " sync " << s);
            restore();
            ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
            reported_code = 0;
            reported_line = 0;
            fault_vfs_arm(w, s);
            const int rc = op();
            fault_vfs_arm(-1, -1);
            // A failing sync after the commit point is not reported by
            // SQLite: the change is then complete and the call succeeds.
            const bool op_succeeded = rc == LM_OK;
            if (op_succeeded) {
                ++late;
                EXPECT_EQ(reported_code, 0);
            } else {
                EXPECT_EQ(rc, code);
                EXPECT_EQ(isam_err, code);
                EXPECT_EQ(reported_code, code);
                EXPECT_EQ(reported_line, line);
                EXPECT_NE(lm_store_sqlite_code(), 0);
            }
            close_pair();
            // the store's own open recovers what the failed write left
            ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
            close_pair();
            RawPair now = read_raw(base());
            ASSERT_TRUE(now.ok);
            EXPECT_TRUE(now.integrity);
            EXPECT_TRUE(index_matches(now));
            if (!op_succeeded && now.data == before.data && now.rows.size() == before.rows.size())
                ++unchanged;
            else
                EXPECT_TRUE(changed_fully(now));
        }
        // failures before the commit point must leave everything as it was;
        // only the last syncs may come after it
        EXPECT_GE(unchanged, writes);
        EXPECT_LE(late, 2);
    }

    static inline int reported_code = 0;
    static inline unsigned reported_line = 0;
    static void note_write_failed(int code, unsigned line)
    {
        reported_code = code;
        reported_line = line;
    }
};

TEST_F(StoreFaults, FailedAddReturns37AndChangesNothing)
{
    const LmStoreReactions r{note_write_failed, nullptr, nullptr, nullptr};
    lm_set_store_reactions(&r);
    const Bytes fresh = make_record('S', 0, {100}, 300, 0x70);
    break_every_step([&] { return lm_add_record(fresh.data(), 300); }, LM_ERR_ADD_FAILED, 369,
                     [&](const RawPair& now) {
                         auto expected = before.data;
                         expected[make_key('S', 0, {100})] = fresh;
                         return now.data == expected;
                     });
    lm_set_store_reactions(nullptr);
}

TEST_F(StoreFaults, FailedRewriteOfCurrentReturns105AndChangesNothing)
{
    const LmStoreReactions r{note_write_failed, nullptr, nullptr, nullptr};
    lm_set_store_reactions(&r);
    const Bytes k = make_key('S', 0, {7});
    const Bytes fresh = make_record('S', 0, {7}, 500, 0x30);
    break_every_step(
        [&] {
            lm_get_equal(k.data());
            return lm_rewrite_record(fresh.data(), 500);
        },
        LM_ERR_REWRITE_FAILED, 427,
        [&](const RawPair& now) {
            auto expected = before.data;
            expected[k] = fresh;
            return now.data == expected;
        });
    lm_set_store_reactions(nullptr);
}

TEST_F(StoreFaults, FailedFindRewriteReturns105AndChangesNothing)
{
    const LmStoreReactions r{note_write_failed, nullptr, nullptr, nullptr};
    lm_set_store_reactions(&r);
    const Bytes k = make_key('S', 0, {3});
    const Bytes moved = make_record('S', 0, {3, 1}, 90, 0x31); // the key changes too
    break_every_step([&] { return lm_find_rewrite(k.data(), moved.data(), 90); },
                     LM_ERR_REWRITE_FAILED, 409,
                     [&](const RawPair& now) {
                         auto expected = before.data;
                         expected.erase(k);
                         expected[make_key('S', 0, {3, 1})] = moved;
                         return now.data == expected;
                     });
    lm_set_store_reactions(nullptr);
}

// The program's reactions end it at the places its users know.
TEST_F(StoreFaults, ProgramReactionsEndFailedWritesWithFatal5AtTheirPlace)
{
    const Bytes k = make_key('S', 0, {7});
    const Bytes fresh = make_record('S', 0, {7}, 120, 0x30);
    const struct {
        std::function<void()> op;
        const char* place;
    } cases[] = {
        {[&] { lm_add_record(fresh.data(), 120); }, "lmct1pcr \\(369\\)"},
        {[&] {
             lm_get_equal(k.data());
             lm_rewrite_record(fresh.data(), 120);
         },
         "lmct1pcr \\(427\\)"},
        {[&] { lm_find_rewrite(k.data(), fresh.data(), 120); }, "lmct1pcr \\(409\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        restore();
        EXPECT_EXIT(
            {
                lm_store_use_program_reactions();
                lm_open_file(LM_DEF_TENDER, base().c_str());
                fault_vfs_arm(0, -1);
                c.op();
                std::exit(3);
            },
            ::testing::ExitedWithCode(157), c.place);
    }
}

TEST_F(StoreFaults, TemporaryPairsNeverSync)
{
    restore();
    reopen();
    const Bytes r = make_record('S', 0, {200}, 100);
    fault_vfs_arm(-1, -1);
    ASSERT_EQ(add(r), 0);
    EXPECT_GT(fault_vfs_syncs(), 0);
    close_pair();

    desc.flags |= LM_DESC_NO_SYNC;
    reopen();
    const Bytes r2 = make_record('S', 0, {201}, 100);
    fault_vfs_arm(-1, 0); // any sync would fail the add
    ASSERT_EQ(add(r2), 0);
    EXPECT_EQ(fault_vfs_syncs(), 0);
    fault_vfs_arm(-1, -1);
}

TEST_F(StoreFaults, ReadsNeverWrite)
{
    restore();
    reopen();
    fault_vfs_arm(0, 0);
    Bytes t = make_key('S', 0, {});
    int n = 0;
    for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
        ++n;
    EXPECT_EQ(n, 30);
    EXPECT_EQ(fault_vfs_writes(), 0);
    fault_vfs_arm(-1, -1);
}

TEST_F(StoreFaults, ReadOnlyFileOfThePairIsRefused)
{
    restore();
    for (const char* ext : {".lrm", ".lmx"}) {
        SCOPED_TRACE(ext);
        fault_vfs_read_only((std::string("/t") + ext).c_str());
        EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_READ_ONLY);
        EXPECT_EQ(isam_err, LM_ERR_READ_ONLY);
        EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1);
        fault_vfs_read_only("");
    }
    // a read-only data file with its index missing is not rebuilt either
    fs::remove(base() + ".lmx");
    fault_vfs_read_only("/t.lrm");
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_READ_ONLY);
    fault_vfs_read_only("");
    EXPECT_FALSE(fs::exists(base() + ".lmx"));
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
}

namespace
{
int failing_init(void*)
{
    return SQLITE_NOMEM;
}
} // namespace

TEST(StoreInit, FailureReturnsItsCodeAndIsFatal1At194ForTheProgram)
{
    for (bool program : {false, true}) {
        EXPECT_EXIT(
            {
                if (program)
                    lm_store_use_program_reactions();
                for (int d = 0; d < LM_MAX_FILES; ++d)
                    lm_close_file(d);
                sqlite3_shutdown();
                static sqlite3_mem_methods methods;
                sqlite3_config(SQLITE_CONFIG_GETMALLOC, &methods);
                methods.xInit = failing_init;
                sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
                lmstore::store_ready = false;
                const int rc = lm_store_init();
                std::exit(rc == LM_ERR_NO_SLOT && lm_store_sqlite_code() != 0 ? 3 : 4);
            },
            ::testing::ExitedWithCode(program ? 157 : 3), program ? "lmct1pcr \\(194\\)" : "");
    }
}
