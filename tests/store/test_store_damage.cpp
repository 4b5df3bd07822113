// Damaged and hostile pairs: a record that cannot be read whole, a lost
// record or an index that disagrees with the data file is never passed over;
// the open rebuilds the index where that mends it and refuses the pair
// otherwise; SQL stored in a file never runs; damage met while stepping
// takes the damaged-index path.
#include "store_fixture.h"

#include "store/store_internal.h"
#include "store/store_ui.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;
namespace fs = std::filesystem;

namespace
{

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

static std::string file_bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

static std::string key_sql(short i)
{
    return "x'" + hex(make_key('S', 0, {i})) + "'";
}

class StoreDamage : public StoreTest
{
  protected:
    // Items N0 = 0..6, closed.
    void SetUp() override
    {
        StoreTest::SetUp();
        for (short i = 0; i <= 6; ++i)
            recs.push_back(make_record('S', 0, {i}, 60 + i));
        create_with(recs);
        close_pair();
    }

    std::vector<short> walk()
    {
        std::vector<short> seen;
        Bytes t = make_key('S', 0, {});
        for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
            seen.push_back(static_cast<short>(fixed[2] | fixed[3] << 8));
        return seen;
    }

    // A copy of the pair in a folder of its own, changed by SQL on each
    // file (empty: unchanged); its base name.
    std::string damaged_copy(const std::string& data_sql, const std::string& index_sql)
    {
        fs::remove_all(dir() + "/c");
        fs::create_directory(dir() + "/c");
        const std::string cb = dir() + "/c/t";
        fs::copy_file(base() + ".lrm", cb + ".lrm");
        fs::copy_file(base() + ".lmx", cb + ".lmx");
        if (!data_sql.empty())
            raw_exec(cb + ".lrm", data_sql);
        if (!index_sql.empty())
            raw_exec(cb + ".lmx", index_sql);
        return cb;
    }

    std::vector<Bytes> recs;
};

// Damage to the data file that loses or cuts a record: no index can mend
// it, so the pair is refused, and the refusal changes neither file.
TEST_F(StoreDamage, LostOrUnreadableRecordsRefuseThePair)
{
    Bytes twin = make_record('S', 0, {1}, 61, 0x55);
    const struct {
        const char* what;
        std::string data_sql, index_sql;
    } cases[] = {
        {"record NULL", "UPDATE records SET rec = NULL WHERE key = " + key_sql(0), ""},
        {"record shorter than its key",
         "UPDATE records SET rec = x'5300' WHERE key = " + key_sql(2), ""},
        {"record empty", "UPDATE records SET rec = x'' WHERE key = " + key_sql(6), ""},
        {"record not a blob", "UPDATE records SET rec = 'text' WHERE key = " + key_sql(4), ""},
        {"row deleted in the middle", "DELETE FROM records WHERE key = " + key_sql(3), ""},
        {"newest row deleted", "DELETE FROM records WHERE key = " + key_sql(6), ""},
        {"newest row deleted, index rebuilt without it",
         "DELETE FROM records WHERE key = " + key_sql(6), "DELETE FROM keys"},
        {"two records with one key",
         "INSERT INTO records(id, key, rec) VALUES(8, x'00', x'" + hex(twin) + "')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cb = damaged_copy(c.data_sql, c.index_sql);
        const std::string before_data = file_bytes(cb + ".lrm"),
                          before_index = file_bytes(cb + ".lmx");
        EXPECT_EQ(lm_open_file(LM_DEF_TENDER, cb.c_str()), LM_ERR_MISSING);
        EXPECT_EQ(file_bytes(cb + ".lrm"), before_data);
        EXPECT_EQ(file_bytes(cb + ".lmx"), before_index);
        EXPECT_FALSE(fs::exists(cb + ".lmx-rebuild"));
    }
}

// An index that disagrees with its data file is rebuilt from the records,
// each under the key the record itself carries.
TEST_F(StoreDamage, IndexThatDisagreesIsRebuiltFromTheRecords)
{
    Bytes moved = make_record('S', 0, {9}, 63);
    const struct {
        const char* what;
        std::string data_sql, index_sql;
        std::vector<short> items;
    } cases[] = {
        {"item entries deleted",
         "",
         "DELETE FROM keys WHERE key >= " + key_sql(2),
         {0, 1, 2, 3, 4, 5, 6}},
        {"entries point at other rows (ids shifted)",
         "",
         "UPDATE keys SET id = id % 7 + 1",
         {0, 1, 2, 3, 4, 5, 6}},
        {"an entry too many",
         "",
         "INSERT INTO keys VALUES(" + key_sql(20) + ", 3)",
         {0, 1, 2, 3, 4, 5, 6}},
        {"entry with an empty key", "", "INSERT INTO keys VALUES(x'', 2)", {0, 1, 2, 3, 4, 5, 6}},
        {"a record carries another key than its row says",
         "UPDATE records SET rec = x'" + hex(moved) + "' WHERE key = " + key_sql(3),
         "",
         {0, 1, 2, 4, 5, 6, 9}},
        {"key column wrong, records whole",
         "UPDATE records SET key = x'00'",
         "",
         {0, 1, 2, 3, 4, 5, 6}},
        {"index holds a trigger",
         "",
         "CREATE TRIGGER t AFTER INSERT ON keys BEGIN DELETE FROM keys; END",
         {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cb = damaged_copy(c.data_sql, c.index_sql);
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, cb.c_str()), 0);
        EXPECT_EQ(walk(), c.items);
        // writes go on working and the pair stays whole
        ASSERT_EQ(add(make_record('S', 0, {30}, 70)), 0);
        close_pair();
        EXPECT_TRUE(index_matches(read_raw(cb)));
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, cb.c_str()), 0);
        close_pair();
    }
}

// SQL kept in a data file never runs: objects the store does not make
// refuse the pair before anything is read, and nothing stored runs or hangs.
TEST_F(StoreDamage, SqlStoredInTheDataFileNeverRuns)
{
    const char* cases[] = {
        "CREATE TRIGGER wipe AFTER INSERT ON records BEGIN DELETE FROM records; END",
        "CREATE TRIGGER wipe2 AFTER UPDATE ON pair_info BEGIN DELETE FROM records; END",
        "ALTER TABLE records RENAME TO r0; CREATE VIEW records AS WITH RECURSIVE c(x) AS "
        "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x AS id, x'00' AS key, x'00' AS rec FROM "
        "c",
        "CREATE INDEX extra ON records(key)",
        "CREATE TABLE more(x)",
    };
    for (const char* sql : cases) {
        SCOPED_TRACE(sql);
        const std::string cb = damaged_copy(sql, "");
        const std::string before = file_bytes(cb + ".lrm");
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(lm_open_file(LM_DEF_TENDER, cb.c_str()), LM_ERR_MISSING);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
        EXPECT_EQ(file_bytes(cb + ".lrm"), before);
    }
}

// A journal beside the data file is played back only when it was made for
// that file.
TEST_F(StoreDamage, JournalOfAnotherPairIsNotPlayedBack)
{
    // A second pair, and a hot journal of it left by a writer that died.
    const std::string other = dir() + "/o";
    std::vector<Bytes> others;
    for (short i = 0; i < 300; ++i)
        others.push_back(make_record('S', 0, {i}, 200, 0x66));
    ASSERT_EQ(lm_create_file(LM_DEF_TENDER, other.c_str()), 0);
    for (const Bytes& r : others)
        ASSERT_EQ(add(r), 0);
    close_pair();
    pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open((other + ".lrm").c_str(), &db);
        // A tiny cache makes SQLite write changed pages before the commit;
        // the write starts as the store's do.
        sqlite3_exec(db,
                     "PRAGMA cache_size=1; BEGIN; UPDATE pair_info SET writes = writes + 1;"
                     "UPDATE records SET rec = zeroblob(300);",
                     nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(other + ".lrm-journal"));
    fs::copy_file(other + ".lrm-journal", base() + ".lrm-journal");

    const std::string before = file_bytes(base() + ".lrm");
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_ERR_FOREIGN_JOURNAL);
    EXPECT_EQ(lm_rebuild_file(LM_DEF_TENDER, ".lrm", ".lmx"), LM_ERR_FOREIGN_JOURNAL);
    EXPECT_EQ(file_bytes(base() + ".lrm"), before);
    EXPECT_TRUE(fs::exists(base() + ".lrm-journal")); // not ours to delete

    // The other pair's own journal is played back: it opens whole.
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, other.c_str()), 0);
    Bytes t = make_key('S', 0, {});
    int count = 0;
    for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set()) {
        EXPECT_EQ(last_read(), others[static_cast<std::size_t>(count)]);
        ++count;
    }
    EXPECT_EQ(count, 300);
    close_pair();
    EXPECT_FALSE(fs::exists(other + ".lrm-journal"));
}

TEST_F(StoreDamage, PathLongerThanANameIsRefusedWhole)
{
    std::string longer = dir() + "/" + std::string(LM_NAME_MAX, 'n');
    longer.resize(LM_NAME_MAX + 1);
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, longer.c_str()), LM_ERR_BAD_NAME);
    EXPECT_EQ(lm_create_file(LM_DEF_TENDER, longer.c_str()), LM_ERR_BAD_NAME);
    longer.resize(LM_NAME_MAX);
    // one shorter fits; nothing of that name exists
    EXPECT_EQ(lm_open_file(LM_DEF_TENDER, longer.c_str()), LM_ERR_MISSING);
}

class StoreDamagedIndex : public StoreTest
{
  protected:
    // Enough keys for many index pages. The damage comes after the open has
    // checked the pair (the page cache is dropped, so that it is read).
    void SetUp() override
    {
        StoreTest::SetUp();
        std::vector<Bytes> recs;
        for (short i = 0; i < 3000; ++i)
            recs.push_back(make_record(
                'S', 0, {static_cast<short>(i / 100), static_cast<short>(i % 100)}, 50));
        create_with(recs);
        close_pair();
    }

    void damage_index_while_open()
    {
        auto size = fs::file_size(base() + ".lmx");
        ASSERT_GT(size, 4096u * 8);
        std::fstream f(base() + ".lmx", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 4096 * 3));
        for (int i = 0; i < 4096 * 3; ++i)
            f.put(static_cast<char>(0xA5 ^ i));
        f.close();
        sqlite3_db_release_memory(lmstore::pairs[LM_DEF_TENDER].db);
    }
};

TEST_F(StoreDamagedIndex, SteppingIntoItDeletesTheIndexAndEnds)
{
    EXPECT_EXIT(
        {
            lm_store_use_program_reactions();
            if (lm_open_file(LM_DEF_TENDER, base().c_str()) != 0)
                std::exit(7);
            damage_index_while_open();
            Bytes t = make_key('S', 0, {});
            for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
                ;
            std::exit(8); // the damage was not noticed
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

TEST_F(StoreDamagedIndex, ReadByKeyIntoItAlsoEnds)
{
    EXPECT_EXIT(
        {
            LmStoreUi ui{};
            ui.damaged_index = [] { std::fprintf(stderr, "damaged-index window\n"); };
            lm_set_store_ui(&ui);
            lm_store_use_program_reactions();
            if (lm_open_file(LM_DEF_TENDER, base().c_str()) != 0)
                std::exit(7);
            damage_index_while_open();
            for (short i = 29; i >= 0; --i) {
                Bytes k = make_key('S', 0, {i, 99});
                if (lm_get_equal(k.data()) != 0)
                    std::exit(9); // "not found" for a record that is there
            }
            std::exit(8);
        },
        ::testing::ExitedWithCode(0), "damaged-index window");
}

// Without the program's reactions the damage comes back as a code, with
// SQLite's word for it, and nothing is deleted.
TEST_F(StoreDamagedIndex, WithoutReactionsDamageIsACodeAndTheIndexStays)
{
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    damage_index_while_open();
    Bytes t = make_key('S', 0, {});
    int rc = lm_first_in_set(t.data(), 2);
    int count = 0;
    for (; rc == 0; rc = lm_next_in_set())
        ++count;
    EXPECT_EQ(rc, LM_ERR_READ_FAILED);
    EXPECT_LT(count, 3000);
    EXPECT_NE(lm_store_sqlite_code(), 0);
    close_pair();
    EXPECT_TRUE(fs::exists(base() + ".lmx"));
    // the open finds the damage and rebuilds the index
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    count = 0;
    for (rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
        ++count;
    EXPECT_EQ(count, 3000);
}

TEST_F(StoreDamagedIndex, IndexDamagedOnDiskIsRebuiltAtOpen)
{
    auto size = fs::file_size(base() + ".lmx");
    {
        std::fstream f(base() + ".lmx", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 4096 * 3));
        for (int i = 0; i < 4096 * 3; ++i)
            f.put(static_cast<char>(0xA5 ^ i));
    }
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), 0);
    int count = 0;
    Bytes t = make_key('S', 0, {});
    for (int rc = lm_first_in_set(t.data(), 2); rc == 0; rc = lm_next_in_set())
        ++count;
    EXPECT_EQ(count, 3000);
}
