// A pair comes from outside: every connection is opened as SQLite advises
// for untrusted database files, its schema must be exactly ours before
// anything is read, every statement is bounded in time, and a journal left
// beside the data file is played back only when it belongs to that file.
#include "store/store_internal.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <vector>

namespace lmstore
{
namespace
{

using Clock = std::chrono::steady_clock;
Clock::time_point started = Clock::now();

int over_time(void*)
{
    const auto limit = std::chrono::milliseconds(statement_limit_ms);
    return Clock::now() - started > limit ? 1 : 0;
}

struct SchemaRow {
    const char* type;
    const char* name;
    const char* sql;
};

// The objects each file holds, exactly as SQLite records them.
const SchemaRow data_schema[] = {
    {"table", "pair_info",
     "CREATE TABLE pair_info(id INTEGER PRIMARY KEY, pair_id BLOB NOT NULL, definition TEXT NOT "
     "NULL, writes INTEGER NOT NULL)"},
    {"table", "records",
     "CREATE TABLE records(id INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB)"},
};
const SchemaRow index_schema[] = {
    {"table", "pair_info",
     "CREATE TABLE pair_info(id INTEGER PRIMARY KEY, pair_id BLOB NOT NULL, definition TEXT NOT "
     "NULL, last_id INTEGER NOT NULL)"},
    {"table", "keys", "CREATE TABLE keys(key BLOB PRIMARY KEY, id INTEGER NOT NULL) WITHOUT ROWID"},
};

template <std::size_t N>
int schema_matches(sqlite3* db, const char* schema, const SchemaRow (&want)[N])
{
    std::string sql = "SELECT type, name, tbl_name, sql FROM \"";
    sql += schema;
    sql += "\".sqlite_schema ORDER BY rowid";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    std::size_t seen = 0;
    bool same = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto text = [&](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        if (seen >= N || text(0) != want[seen].type || text(1) != want[seen].name ||
            text(2) != want[seen].name || text(3) != want[seen].sql)
            same = false;
        ++seen;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return rc;
    return same && seen == N ? SQLITE_OK : SQLITE_CORRUPT;
}

// The pair id recorded in the data file, read without playing back any
// journal (immutable: no locks, no recovery). Empty when unreadable.
std::string stored_pair_id(const std::string& data)
{
    std::string uri = "file:";
    for (char c : data) {
        if (c == '%' || c == '?' || c == '#') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", static_cast<unsigned char>(c));
            uri += esc;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    sqlite3* db = nullptr;
    std::string id;
    if (sqlite3_open_v2(uri.c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK &&
        harden_connection(db) == SQLITE_OK && schema_is_ours(db, "main", true) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT pair_id FROM main.pair_info WHERE id = 1", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) == SQLITE_BLOB) {
            const void* b = sqlite3_column_blob(st, 0);
            id.assign(static_cast<const char*>(b),
                      static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return id;
}

// True when `needle` occurs in the file, read in bounded pieces.
bool file_holds(const std::string& path, const std::string& needle)
{
    std::ifstream f(path, std::ios::binary);
    if (!f || needle.empty())
        return false;
    std::vector<char> buf(1 << 16);
    std::string window;
    while (f) {
        f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const auto got = static_cast<std::size_t>(f.gcount());
        if (got == 0)
            break;
        window.append(buf.data(), got);
        if (window.find(needle) != std::string::npos)
            return true;
        // Keep what a match across the boundary needs.
        window.erase(0, window.size() - std::min(window.size(), needle.size() - 1));
    }
    return false;
}

} // namespace

int statement_limit_ms = 60000;

void guard_arm()
{
    started = Clock::now();
}

int harden_connection(sqlite3* db)
{
    int rc = SQLITE_OK;
    const struct {
        int op, value;
    } settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& s : settings) {
        int now = -1;
        rc = sqlite3_db_config(db, s.op, s.value, &now);
        if (rc != SQLITE_OK)
            return rc;
        if (now != s.value)
            return SQLITE_MISUSE;
    }
    // No record is longer than the store accepts; a longer value is damage.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, LM_RECORD_MAX + 1024);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 2);
    sqlite3_progress_handler(db, 1000, over_time, nullptr);
    guard_arm();
    return exec(db, "PRAGMA cell_size_check=ON");
}

int schema_is_ours(sqlite3* db, const char* schema, bool data_file)
{
    guard_arm();
    return data_file ? schema_matches(db, schema, data_schema)
                     : schema_matches(db, schema, index_schema);
}

static bool journal_hot(const std::string& data)
{
    // A journal whose header is not a journal's (zeroed, cut) is not played
    // back, nor one that counts no page yet: with durable writes the count
    // is written, after the pages, before the data file is touched.
    static const unsigned char magic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::ifstream f(data + "-journal", std::ios::binary);
    unsigned char head[12];
    if (!f.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, magic, 8) != 0)
        return false;
    return head[8] || head[9] || head[10] || head[11];
}

int journal_belongs(const std::string& data)
{
    if (!journal_hot(data))
        return LM_OK;
    // Every write to the data file starts by changing its pair_info row, so
    // the journal of an unfinished write holds the old image of that row and
    // with it the pair id. A journal without it was made for another file.
    const std::string id = stored_pair_id(data);
    if (id.size() < 8 || !file_holds(data + "-journal", id))
        return LM_ERR_FOREIGN_JOURNAL;
    return LM_OK;
}

} // namespace lmstore
