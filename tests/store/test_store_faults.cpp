// Injected write and sync failures: every failed add or rewrite ends the
// program through the fatal report, and the pair keeps a whole state.
#include "store_fixture.h"

#include "fault_vfs.h"
#include "records/store_internal.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <sqlite3.h>

using namespace storetest;
namespace fs = std::filesystem;

class StoreFaults : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        desc.flags &= static_cast<unsigned char>(~LM_DESC_NO_SYNC);
        fault_vfs_install();
        fault_vfs_arm(-1, -1);
        std::vector<Bytes> recs;
        for (short i = 0; i < 30; ++i)
            recs.push_back(make_record('S', 0, {i}, 80 + i));
        create_with(recs);
        close_pair();
        fs::create_directory(dir() + "/pristine");
        for (const char* ext : {".lrm", ".lmx"})
            fs::copy_file(base() + ext, dir() + "/pristine/t" + ext);
        before = read_raw(base());
    }
    void TearDown() override
    {
        fault_vfs_arm(-1, -1);
        StoreTest::TearDown();
    }

    // Puts the pristine pair back, removing any journals left behind.
    void restore()
    {
        for (const auto& e : fs::directory_iterator(dir()))
            if (e.path().filename().string().rfind("t.", 0) == 0)
                fs::remove(e.path());
        for (const char* ext : {".lrm", ".lmx"})
            fs::copy_file(dir() + "/pristine/t" + ext, base() + ext);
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

    // Fails each write, then each sync, of `op` in turn. The program must
    // end with -99 naming `place`; reopened afterwards the pair holds either
    // its old state or the whole change, never a part, and its index agrees.
    void break_every_step(const std::function<void()>& op, const char* place,
                          const std::function<bool(const RawPair&)>& changed_fully)
    {
        auto [writes, syncs] = count(op);
        ASSERT_GT(writes, 0);
        ASSERT_GT(syncs, 0);
        int unchanged = 0, late = 0;
        for (int i = 0; i < writes + syncs; ++i) {
            const int w = i < writes ? i : -1;
            const int s = i < writes ? -1 : i - writes;
            SCOPED_TRACE(testing::Message() << "failing write " << w << " sync " << s);
            restore();
            // A failing sync after the commit point is not reported by
            // SQLite: the change is then complete and the call succeeds.
            const std::string survived = dir() + "/survived";
            fs::remove(survived);
            EXPECT_EXIT(
                {
                    lm_open_file(LM_DEF_TENDER, base().c_str());
                    fault_vfs_arm(w, s);
                    op();
                    fault_vfs_arm(-1, -1);
                    std::ofstream(survived).put('1');
                    std::fprintf(stderr, "survived\n");
                    std::exit(3);
                },
                [](int status) {
                    return ::testing::ExitedWithCode(157)(status) || ::testing::ExitedWithCode(3)(status);
                },
                std::string(place) + "|survived");
            const bool op_succeeded = fs::exists(survived);
            if (op_succeeded)
                ++late;
            // the store's own open recovers what the dead process left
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

    RawPair before;
};

TEST_F(StoreFaults, FailedAddIsFatal369)
{
    const Bytes fresh = make_record('S', 0, {100}, 300, 0x70);
    break_every_step([&] { lm_add_record(fresh.data(), 300); }, "lmct1pcr \\(369\\)",
                     [&](const RawPair& now) {
                         auto expected = before.data;
                         expected[make_key('S', 0, {100})] = fresh;
                         return now.data == expected;
                     });
}

TEST_F(StoreFaults, FailedRewriteOfCurrentIsFatal427)
{
    const Bytes k = make_key('S', 0, {7});
    const Bytes fresh = make_record('S', 0, {7}, 500, 0x30);
    break_every_step(
        [&] {
            lm_get_equal(k.data());
            lm_rewrite_record(fresh.data(), 500);
        },
        "lmct1pcr \\(427\\)",
        [&](const RawPair& now) {
            auto expected = before.data;
            expected[k] = fresh;
            return now.data == expected;
        });
}

TEST_F(StoreFaults, FailedFindRewriteIsFatal409)
{
    const Bytes k = make_key('S', 0, {3});
    const Bytes moved = make_record('S', 0, {3, 1}, 90, 0x31);  // the key changes too
    break_every_step([&] { lm_find_rewrite(k.data(), moved.data(), 90); }, "lmct1pcr \\(409\\)",
                     [&](const RawPair& now) {
                         auto expected = before.data;
                         expected.erase(k);
                         expected[make_key('S', 0, {3, 1})] = moved;
                         return now.data == expected;
                     });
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
    fault_vfs_arm(-1, 0);  // any sync would fail the add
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

namespace {
int failing_init(void*) { return SQLITE_NOMEM; }
} // namespace

TEST(StoreInit, FailureIsFatal1At194)
{
    EXPECT_EXIT(
        {
            for (int d = 0; d < LM_MAX_FILES; ++d)
                lm_close_file(d);
            sqlite3_shutdown();
            static sqlite3_mem_methods methods;
            sqlite3_config(SQLITE_CONFIG_GETMALLOC, &methods);
            methods.xInit = failing_init;
            sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
            lmstore::store_ready = false;
            lm_store_init();
            std::exit(3);
        },
        ::testing::ExitedWithCode(157), "lmct1pcr \\(194\\)");
}
