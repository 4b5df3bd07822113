// Shared set-up of the record store tests.
#include "store_fixture.h"

#include <QCoreApplication>
#include <cstring>
#include <sqlite3.h>

namespace storetest
{

// Layout: kind at byte 0, sub at 1, then six 16-bit numbers stored low byte first at 2..13. The
// list is padded with zeros or cut to six, so {3} writes 03 00 at bytes 2 and 3. Bytes from 14 on
// are fill + i % 7. len must be at least 14.
Bytes make_record(unsigned char kind, unsigned char sub, std::vector<short> numbers, int len,
                  unsigned char fill)
{
    Bytes r(static_cast<std::size_t>(len), 0);
    r[0] = kind;
    r[1] = sub;
    numbers.resize(6, 0);
    for (int i = 0; i < 6; ++i) {
        auto v = static_cast<unsigned short>(numbers[static_cast<std::size_t>(i)]);
        r[static_cast<std::size_t>(2 + 2 * i)] = static_cast<unsigned char>(v & 0xFF);
        r[static_cast<std::size_t>(3 + 2 * i)] = static_cast<unsigned char>(v >> 8);
    }
    for (std::size_t i = 14; i < r.size(); ++i)
        r[i] = static_cast<unsigned char>(fill + i % 7);
    return r;
}

// Applies the same transform, with key number -1, that read_raw uses on record prefixes, so keys
// built here compare equal to those it reports.
Bytes make_key(unsigned char kind, unsigned char sub, std::vector<short> numbers)
{
    Bytes k = make_record(kind, sub, std::move(numbers), 14);
    lm_key_transform(-1, k.data());
    return k;
}

namespace
{

// A NULL or zero-length column gives an empty Bytes.
Bytes blob(sqlite3_stmt* st, int i)
{
    auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
    return b ? Bytes(b, b + sqlite3_column_bytes(st, i)) : Bytes();
}

// True only when the statement prepares, returns a row, and its first column is exactly "ok".
bool check_ok(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
    return ok;
}

} // namespace

// Opens the pair with SQLite directly, not through the store, and attaches the index. If the main
// file cannot be opened, raw is returned as it was default-constructed.
RawPair read_raw(const std::string& base)
{
    RawPair raw;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((base + ".lrm").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return raw;
    }
    std::string attach = "ATTACH '" + base + ".lmx' AS idx";
    sqlite3_exec(db, attach.c_str(), nullptr, nullptr, nullptr);
    // True only when both files pass their check; if the attach failed, the idx check fails too.
    raw.integrity =
        check_ok(db, "PRAGMA main.integrity_check") && check_ok(db, "PRAGMA idx.integrity_check");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT id, key, rec FROM main.records", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The key a record carries is the one it is indexed under (the
            // key column is only a copy); too short a record keeps the column.
            Bytes key = blob(st, 1), rec = blob(st, 2);
            if (rec.size() >= 14) {
                key.assign(rec.begin(), rec.begin() + 14);
                lm_key_transform(-1, key.data());
            }
            // rows is keyed by id and data by key, so when two rows share a key, data keeps the
            // one read last.
            raw.rows[sqlite3_column_int64(st, 0)] = key;
            raw.data[key] = rec;
        }
        raw.ok = true;
    }
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT key, id FROM idx.keys", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            raw.index[blob(st, 0)] = sqlite3_column_int64(st, 1);
    } else {
        // An unreadable index table marks the pair as not ok, even when the records were read.
        raw.ok = false;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return raw;
}

bool index_matches(const RawPair& raw)
{
    // Rows whose key equals the one built from kind 0, sub 0 and no numbers are not expected in
    // the index. Every other row must have an index entry pointing at its own id. The final count
    // check also fails when the index holds entries that no such row accounts for.
    std::size_t indexed = 0;
    const Bytes null_key = make_key(0, 0, {});
    for (const auto& [id, key] : raw.rows) {
        if (key == null_key)
            continue;
        ++indexed;
        auto it = raw.index.find(key);
        if (it == raw.index.end() || it->second != id)
            return false;
    }
    return indexed == raw.index.size();
}

std::string helper_path()
{
    // STORE_HELPER is supplied by the build as the helper program's path.
    return STORE_HELPER;
}

void StoreTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    lm_store_init();
    // Resetting the whole descriptor keeps lengths and flags from the previous test out of this
    // one.
    desc = lm_file_desc{};
    desc.data_no = desc.key_no = -1;
    desc.fixed_buf = fixed;
    desc.var_holder = &var;
    // Syncing costs ~10 ms a write on these disks; the tests about
    // durability turn it back on.
    desc.flags = LM_DESC_VARIABLE | LM_DESC_NO_SYNC;
    std::strcpy(desc.data_ext, ".lrm");
    std::strcpy(desc.index_ext, ".lmx");
    lm_curr_desc = &desc;
}

void StoreTest::TearDown()
{
    // Closes every slot, so a pair a test left open, under any number, is closed before the next
    // test. Freeing var drops the variable part the store last allocated.
    for (int d = 0; d < LM_MAX_FILES; ++d)
        lm_close_file(d);
    lm_curr_desc = nullptr;
    std::free(var);
    var = nullptr;
}

void StoreTest::create_with(const std::vector<Bytes>& records)
{
    ASSERT_EQ(lm_create_file(LM_DEF_TENDER, base().c_str()), LM_OK);
    for (const Bytes& r : records)
        ASSERT_EQ(add(r), LM_OK);
}

void StoreTest::reopen()
{
    lm_close_file(LM_DEF_TENDER);
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, base().c_str()), LM_OK);
}

void StoreTest::close_pair()
{
    lm_close_file(LM_DEF_TENDER);
}

Bytes StoreTest::last_read() const
{
    // Empty when nothing has been read; otherwise a copy of var_len bytes of the variable part.
    if (!var || desc.var_len <= 0)
        return {};
    return Bytes(reinterpret_cast<unsigned char*>(var),
                 reinterpret_cast<unsigned char*>(var) + desc.var_len);
}

} // namespace storetest
