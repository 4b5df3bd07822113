// Damaged records and indexes: unreadable records skipped by stepping but
// reported by other reads, and the damaged-index path while stepping.
#include "store_fixture.h"

#include "records/store_ui.h"

#include <filesystem>
#include <fstream>
#include <sqlite3.h>

using namespace storetest;
namespace fs = std::filesystem;

namespace {

void raw_exec(const std::string& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::string hex(const Bytes& b)
{
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : b)
        s += std::string{d[c >> 4], d[c & 15]};
    return s;
}

} // namespace

class StoreUnreadable : public StoreTest {
protected:
    // Items N0 = 0..6. Damaged afterwards, each in another way:
    // 0 record missing, 2 too short for its key, 3 another key inside,
    // 5 data row gone, 6 empty record.
    void SetUp() override
    {
        StoreTest::SetUp();
        std::vector<Bytes> recs;
        for (short i = 0; i <= 6; ++i)
            recs.push_back(make_record('S', 0, {i}, 60 + i));
        create_with(recs);
        close_pair();
        const std::string data = base() + ".lrm";
        auto key = [](short i) { return "x'" + hex(make_key('S', 0, {i})) + "'"; };
        Bytes foreign = make_record('S', 0, {9}, 60);
        raw_exec(data, "UPDATE records SET rec = NULL WHERE key = " + key(0) + ";"
                       "UPDATE records SET rec = x'5300' WHERE key = " + key(2) + ";"
                       "UPDATE records SET rec = x'" + hex(foreign) + "' WHERE key = " + key(3) + ";"
                       "DELETE FROM records WHERE key = " + key(5) + ";"
                       "UPDATE records SET rec = x'' WHERE key = " + key(6) + ";");
        // keep the newest data row so that the index is still taken as current
        reopen();
    }

    std::vector<short> walk(bool backward)
    {
        std::vector<short> seen;
        Bytes t = make_key('S', 0, {});
        int rc = backward ? lm_last_in_set(t.data(), 2) : lm_first_in_set(t.data(), 2);
        while (rc == 0) {
            seen.push_back(static_cast<short>(fixed[2] | fixed[3] << 8));
            rc = backward ? lm_prev_in_set() : lm_next_in_set();
        }
        EXPECT_EQ(rc, LM_ERR_NOT_FOUND);
        return seen;
    }
};

TEST_F(StoreUnreadable, SteppingSkipsThemBothWays)
{
    EXPECT_EQ(walk(false), (std::vector<short>{1, 4}));
    EXPECT_EQ(walk(true), (std::vector<short>{4, 1}));
}

TEST_F(StoreUnreadable, OtherReadsReturnMinusOne)
{
    for (short i : {0, 2, 3, 5, 6}) {
        SCOPED_TRACE(i);
        Bytes k = make_key('S', 0, {i});
        desc.var_len = 99;
        EXPECT_EQ(lm_get_equal(k.data()), LM_ERR_UNREADABLE);
        EXPECT_EQ(isam_err, LM_ERR_UNREADABLE);
        EXPECT_EQ(desc.var_len, 0);
        EXPECT_EQ(lm_get_ge(k.data()), LM_ERR_UNREADABLE);
    }
    EXPECT_EQ(lm_first_record(), LM_ERR_UNREADABLE);  // S/0 is the first key
    // ... and the position is on it: stepping goes on to the next readable one
    ASSERT_EQ(lm_next_in_set(), 0);
    EXPECT_EQ(fixed[2], 1);
    EXPECT_EQ(lm_last_record(), LM_ERR_UNREADABLE);  // S/6
    ASSERT_EQ(lm_prev_in_set(), 0);
    EXPECT_EQ(fixed[2], 4);
}

TEST_F(StoreUnreadable, RewritingAnUnreadableRecordRepairsIt)
{
    for (short i : {0, 5}) {
        SCOPED_TRACE(i);
        Bytes k = make_key('S', 0, {i});
        ASSERT_EQ(lm_get_equal(k.data()), LM_ERR_UNREADABLE);
        Bytes fresh = make_record('S', 0, {i}, 70, 0x61);
        ASSERT_EQ(lm_rewrite_record(fresh.data(), 70), 0);
        ASSERT_EQ(lm_get_equal(k.data()), 0);
        EXPECT_EQ(last_read(), fresh);
    }
    EXPECT_EQ(walk(false), (std::vector<short>{0, 1, 4, 5}));
}

class StoreDamagedIndex : public StoreTest {
protected:
    // Enough keys for many index pages; then the last pages of the index
    // file are overwritten, so that opening works and stepping fails.
    void SetUp() override
    {
        StoreTest::SetUp();
        std::vector<Bytes> recs;
        for (short i = 0; i < 3000; ++i)
            recs.push_back(make_record('S', 0, {static_cast<short>(i / 100), static_cast<short>(i % 100)}, 50));
        create_with(recs);
        close_pair();
        auto size = fs::file_size(base() + ".lmx");
        ASSERT_GT(size, 4096u * 8);
        std::fstream f(base() + ".lmx", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 4096 * 3));
        for (int i = 0; i < 4096 * 3; ++i)
            f.put(static_cast<char>(0xA5 ^ i));
    }
};

TEST_F(StoreDamagedIndex, SteppingIntoItDeletesTheIndexAndEnds)
{
    EXPECT_EXIT(
        {
            if (lm_open_file(LM_DEF_TENDER, base().c_str()) != 0)
                std::exit(7);
            Bytes t = make_key('S', 0, {});
            for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
                ;
            std::exit(8);  // the damage was not noticed
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(fs::exists(base() + ".lmx"));
    // the next open rebuilds it and every record is there again
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    int count = 0;
    Bytes t = make_key('S', 0, {});
    for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
        ++count;
    EXPECT_EQ(count, 3000);
}

TEST_F(StoreDamagedIndex, TheWindowHookShowsBeforeTheEnd)
{
    EXPECT_EXIT(
        {
            LmStoreUi ui{};
            ui.damaged_index = [] { std::fprintf(stderr, "damaged-index window\n"); };
            lm_set_store_ui(&ui);
            lm_open_file(LM_DEF_TENDER, base().c_str());
            Bytes t = make_key('S', 0, {});
            for (int rc = lm_last_in_set(t.data(), 2); rc == 0; rc = lm_prev_in_set())
                ;
            for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
                ;
            std::exit(8);
        },
        ::testing::ExitedWithCode(0), "damaged-index window");
}
