// Rebuilding the index file of a pair from its data file. The new index is
// built beside the old one and takes its place only when complete.
#include "records/store_internal.h"

#include <filesystem>

namespace {

bool busy(int rc)
{
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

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
    std::error_code ec;
    std::filesystem::remove(fresh, ec);
    std::filesystem::remove(fresh + "-journal", ec);

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(data.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;");
    if (rc != SQLITE_OK) {
        int code = busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
        sqlite3_close_v2(db);
        return result(code);
    }
    // The data file must be one of ours; its recorded definition is what
    // the new index records (open compares it with the program's). The new
    // file is made first: the data file's connection may not create files.
    sqlite3* made = nullptr;
    rc = sqlite3_open_v2(fresh.c_str(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_close_v2(made);
    if (rc == SQLITE_OK)
        rc = bind_exec(db, "ATTACH DATABASE ?1 AS fresh", fresh);
    if (rc == SQLITE_OK)
        rc = exec(db, "PRAGMA fresh.journal_mode=OFF; PRAGMA fresh.synchronous=FULL;"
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
    int app = 0;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA main.application_id", -1, &st, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            app = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (app != DATA_APP_ID)
            rc = SQLITE_NOTADB;
    }
    if (rc == SQLITE_OK)
        rc = exec(db, "INSERT INTO fresh.pair_info "
                      "SELECT 1, pair_id, definition, (SELECT coalesce(max(id), 0) FROM main.records) "
                      "FROM main.pair_info WHERE id = 1");
    if (rc == SQLITE_OK && sqlite3_changes(db) != 1)
        rc = SQLITE_CORRUPT;
    if (rc == SQLITE_OK) {
        // Keys of zero bytes are left out when the definition says so; of
        // two rows with one key the earlier entry wins.
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "INSERT OR IGNORE INTO fresh.keys(key, id) SELECT key, id FROM main.records "
                                "WHERE ?1 = 0 OR key <> ?2 ORDER BY key, id",
                                -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            unsigned char zero[LM_KEY_MAX];
            null_key(d, zero);
            sqlite3_bind_int(st, 1, d.skip_null_keys ? 1 : 0);
            sqlite3_bind_blob(st, 2, zero, d.key_len, SQLITE_TRANSIENT);
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(st);
    }
    if (rc == SQLITE_OK)
        rc = exec(db, "COMMIT");
    if (rc != SQLITE_OK) {
        exec(db, "ROLLBACK");
    }
    exec(db, "DETACH DATABASE fresh");
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) {
        std::filesystem::remove(fresh, ec);
        return result(busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING);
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
