// Rebuilding the index file of a pair from its data file. Every key is taken
// from its record; a record that cannot be read whole, a lost record or two
// records with one key make the rebuild fail rather than leave a record out.
// The new index is built beside the old one and takes its place only when
// complete.
#include "store/store_internal.h"

#include <filesystem>

namespace
{

int bind_exec(sqlite3* db, const char* sql, const std::string& text)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(st);
    return rc;
}

struct Filler {
    sqlite3_stmt* insert;
    int key_len;
};

int insert_entry(void* ctx, sqlite3_int64 id, const unsigned char* key)
{
    auto* f = static_cast<Filler*>(ctx);
    sqlite3_bind_blob(f->insert, 1, key, f->key_len, SQLITE_STATIC);
    sqlite3_bind_int64(f->insert, 2, id);
    int rc = sqlite3_step(f->insert);
    sqlite3_reset(f->insert);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int integer_of(sqlite3* db, const char* sql, int* out)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            *out = sqlite3_column_int(st, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

// True when the old index file of this pair has seen a newer record than
// the data file holds: records were lost, and a new index would hide it.
// A missing, damaged or foreign index says nothing.
bool index_saw_more(sqlite3* db, const std::string& index)
{
    if (!lmstore::file_exists(index) || lmstore::file_cut(index))
        return false;
    if (bind_exec(db, "ATTACH DATABASE ?1 AS old", index) != SQLITE_OK)
        return false;
    bool more = false;
    if (lmstore::schema_is_ours(db, "old", false) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT o.last_id > (SELECT coalesce(max(id), 0) FROM main.records) "
                               "FROM old.pair_info AS o, main.pair_info AS m "
                               "WHERE o.id = 1 AND m.id = 1 AND o.pair_id = m.pair_id",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            more = sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
    }
    lmstore::exec(db, "DETACH DATABASE old");
    return more;
}

} // namespace

int lm_rebuild_file(int def, const char* data_ext, const char* index_ext)
{
    using namespace lmstore;
    lm_store_init();
    if (def < 0 || def >= LM_MAX_FILES || !data_ext || !index_ext)
        return result(LM_ERR_NOT_OPEN);
    if (pairs[def].open)
        lm_close_file(def);
    const LmFileDef& d = lm_file_defs[def];
    const std::string data = std::string(d.name) + data_ext;
    const std::string index = std::string(d.name) + index_ext;
    const std::string fresh = index + "-rebuild";
    // A cut data file is read as zeros by SQLite: refuse it rather than
    // index what is not there.
    if (!file_exists(data) || file_cut(data))
        return result(LM_ERR_MISSING);
    if (int code = journal_belongs(data); code != LM_OK)
        return result(code);
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    std::filesystem::remove(fresh + "-journal", ec);

    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = harden_connection(db);
    if (rc == SQLITE_OK)
        rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
    if (rc != SQLITE_OK) {
        int code = sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
        sqlite3_close_v2(db);
        return result(code);
    }
    // The data file must be one of ours; its recorded definition is what
    // the new index records (open compares it with the program's).
    int app = 0, version = 0;
    rc = schema_is_ours(db, "main", true);
    if (rc == SQLITE_OK)
        rc = integer_of(db, "PRAGMA main.application_id", &app);
    if (rc == SQLITE_OK)
        rc = integer_of(db, "PRAGMA main.user_version", &version);
    if (rc == SQLITE_OK && (app != DATA_APP_ID || version != FORMAT_VERSION))
        rc = SQLITE_NOTADB;
    // The new file is made first: the data file's connection may not create
    // files.
    if (rc == SQLITE_OK) {
        sqlite3* made = nullptr;
        rc = sqlite3_open_v2(fresh.c_str(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
        sqlite3_close_v2(made);
    }
    if (rc == SQLITE_OK)
        rc = bind_exec(db, "ATTACH DATABASE ?1 AS fresh", fresh);
    if (rc == SQLITE_OK)
        rc = exec(
            db,
            "PRAGMA fresh.journal_mode=OFF; PRAGMA fresh.synchronous=FULL;"
            "PRAGMA fresh.auto_vacuum=NONE;"
            "BEGIN;"
            "CREATE TABLE fresh.pair_info(id INTEGER PRIMARY KEY, pair_id BLOB NOT NULL,"
            " definition TEXT NOT NULL, last_id INTEGER NOT NULL);"
            "CREATE TABLE fresh.keys(key BLOB PRIMARY KEY, id INTEGER NOT NULL) WITHOUT ROWID;");
    if (rc == SQLITE_OK) {
        std::string pragmas = "PRAGMA fresh.application_id=" + std::to_string(INDEX_APP_ID) +
                              "; PRAGMA fresh.user_version=" + std::to_string(FORMAT_VERSION) + ";";
        rc = exec(db, pragmas.c_str());
    }
    if (rc == SQLITE_OK)
        rc = exec(db,
                  "INSERT INTO fresh.pair_info "
                  "SELECT 1, pair_id, definition, (SELECT coalesce(max(id), 0) FROM main.records) "
                  "FROM main.pair_info WHERE id = 1");
    if (rc == SQLITE_OK && sqlite3_changes(db) != 1)
        rc = SQLITE_CORRUPT;
    int code = rc == SQLITE_OK ? LM_OK : sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
    if (code == LM_OK && index_saw_more(db, index))
        code = LM_ERR_MISSING;
    if (code == LM_OK) {
        Filler filler{nullptr, d.key_len};
        rc = sqlite3_prepare_v2(db, "INSERT INTO fresh.keys(key, id) VALUES(?1, ?2)", -1,
                                &filler.insert, nullptr);
        code = rc != SQLITE_OK ? LM_ERR_MISSING
                               : verify_pair(db, d, "main", nullptr, insert_entry, &filler);
        sqlite3_finalize(filler.insert);
    }
    if (code == LM_OK && exec(db, "COMMIT") != SQLITE_OK)
        code = LM_ERR_MISSING;
    if (code != LM_OK)
        exec(db, "ROLLBACK");
    exec(db, "DETACH DATABASE fresh");
    sqlite3_close_v2(db);
    if (code != LM_OK) {
        std::filesystem::remove(fresh, ec);
        return result(code);
    }
    // A journal left by the old index would be played back onto the new one.
    std::filesystem::remove(index + "-journal", ec);
    std::filesystem::rename(fresh, index, ec);
    if (ec) {
        std::filesystem::remove(fresh, ec);
        return result(LM_ERR_MISSING);
    }
    return result(LM_OK);
}
