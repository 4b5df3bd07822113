// Opening, creating and closing file pairs: the checks that tell a missing,
// damaged, busy or foreign pair apart, and the physical size of the data file.
#include "platform/utilities.h"
#include "store/store_internal.h"

#include "platform/folder_sync.h"
#include "store/store_ui.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <vector>

namespace lmstore
{

int configure_connection(sqlite3* db, bool durable)
{
    // EXTRA, not FULL: a commit ends by deleting the journals, and only
    // EXTRA syncs the folder afterwards; without it a power cut right after
    // the commit can bring a journal back and undo an acknowledged write.
    const char* sql = durable ? "PRAGMA main.journal_mode=DELETE; PRAGMA idx.journal_mode=DELETE;"
                                "PRAGMA main.synchronous=EXTRA; PRAGMA idx.synchronous=EXTRA;"
                                "PRAGMA main.cache_size=-16384; PRAGMA idx.cache_size=-8192;"
                              : "PRAGMA main.journal_mode=DELETE; PRAGMA idx.journal_mode=DELETE;"
                                "PRAGMA main.synchronous=OFF; PRAGMA idx.synchronous=OFF;"
                                "PRAGMA main.cache_size=-16384; PRAGMA idx.cache_size=-8192;";
    return exec(db, sql);
}

namespace
{

// Opens `data` (without creating it) and attaches `index` as "idx", with
// exclusive locking for both, as files from outside. 0 or SQLite's code;
// *db is set either way.
int connect(const std::string& data, const std::string& index, bool create, sqlite3** db)
{
    // The store's own state is single-threaded, so SQLite's per-call
    // connection mutex buys nothing and costs on every row read.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(data.c_str(), db, flags, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_extended_result_codes(*db, 1);
    rc = harden_connection(*db);
    if (rc != SQLITE_OK)
        return rc;
    // Applies to every database attached later as well.
    rc = exec(*db, "PRAGMA locking_mode=EXCLUSIVE");
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(*db, "ATTACH DATABASE ?1 AS idx", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, index.c_str(), -1, SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(*db);
    }
    sqlite3_finalize(st);
    return rc;
}

// A query of one row; fills the callback's columns. SQLite's code, or
// SQLITE_NOTFOUND when there is no row.
template <class F> int query_row(sqlite3* db, const char* sql, F&& take)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            take(st);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_NOTFOUND;
        }
    }
    sqlite3_finalize(st);
    return rc;
}

std::string column_text(sqlite3_stmt* st, int i)
{
    const auto* t = sqlite3_column_text(st, i);
    return t ? reinterpret_cast<const char*>(t) : "";
}

std::string column_blob(sqlite3_stmt* st, int i)
{
    const void* b = sqlite3_column_blob(st, i);
    return b ? std::string(static_cast<const char*>(b),
                           static_cast<std::size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}

// The checks of an open connection that holds the exclusive lock.
int check_pair(sqlite3* db, const LmFileDef& def)
{
    // Nothing is read from a file whose schema is not exactly ours.
    int rc = schema_is_ours(db, "main", true);
    if (rc != SQLITE_OK)
        return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
    int app = 0, version = 0;
    std::string definition, pair_id;
    if (query_row(db, "PRAGMA main.application_id",
                  [&](sqlite3_stmt* st) { app = sqlite3_column_int(st, 0); }) ||
        query_row(db, "PRAGMA main.user_version",
                  [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); }))
        return LM_ERR_MISSING;
    if (app != DATA_APP_ID || version != FORMAT_VERSION)
        return LM_ERR_MISSING;
    if (query_row(db, "SELECT definition, pair_id FROM main.pair_info WHERE id = 1",
                  [&](sqlite3_stmt* st) {
                      definition = column_text(st, 0);
                      pair_id = column_blob(st, 1);
                  }))
        return LM_ERR_MISSING;
    if (definition != definition_text(def))
        return LM_ERR_DEFINITION;

    // The index must be one of ours, belong to this data file, have its
    // definition and agree with it record for record; anything else is
    // repaired by a rebuild.
    rc = schema_is_ours(db, "idx", false);
    if (rc != SQLITE_OK)
        return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_DAMAGED;
    int iapp = 0, iversion = 0;
    std::string idef, iid;
    if (query_row(db, "PRAGMA idx.application_id",
                  [&](sqlite3_stmt* st) { iapp = sqlite3_column_int(st, 0); }) ||
        query_row(db, "PRAGMA idx.user_version",
                  [&](sqlite3_stmt* st) { iversion = sqlite3_column_int(st, 0); }) ||
        iapp != INDEX_APP_ID || iversion != FORMAT_VERSION)
        return LM_ERR_DAMAGED;
    sqlite3_int64 newest = 0, last = -1;
    if (query_row(db, "SELECT coalesce(max(id), 0) FROM main.records",
                  [&](sqlite3_stmt* st) { newest = sqlite3_column_int64(st, 0); }))
        return LM_ERR_MISSING;
    if (query_row(db, "SELECT definition, pair_id, last_id FROM idx.pair_info WHERE id = 1",
                  [&](sqlite3_stmt* st) {
                      idef = column_text(st, 0);
                      iid = column_blob(st, 1);
                      last = sqlite3_column_int64(st, 2);
                  }))
        return LM_ERR_DAMAGED;
    if (idef != definition || iid != pair_id)
        return LM_ERR_DAMAGED;
    // The index has seen records the data file no longer holds: records
    // were lost (a data file older than its index), which no rebuild mends.
    if (last > newest)
        return LM_ERR_MISSING;
    // The walk reads both files once, front to back: through a memory map
    // it costs a third of reading page by page. The map is dropped again at
    // once, so that no later write or a file cut by another program meets it.
    exec(db, "PRAGMA main.mmap_size=1073741824; PRAGMA idx.mmap_size=1073741824;");
    const int code = verify_pair(db, def, "main", "idx");
    exec(db, "PRAGMA main.mmap_size=0; PRAGMA idx.mmap_size=0;");
    return code;
}

// Tells apart which file made a failed first read: 14 data, 15 index.
int blame(sqlite3* db)
{
    int rc = query_row(db, "SELECT count(*) FROM main.sqlite_schema", [](sqlite3_stmt*) {});
    return rc == SQLITE_OK ? LM_ERR_DAMAGED : LM_ERR_MISSING;
}

void close_db(sqlite3* db)
{
    if (db)
        sqlite3_close_v2(db);
}

// Closes db; SQLite's code of the close (a failed last write shows here).
int close_db_checked(sqlite3* db)
{
    return db ? sqlite3_close(db) : SQLITE_OK;
}

// One attempt at opening the pair of `slot`: 0 (p filled), 12, 14, 15,
// 900 or LM_ERR_READ_ONLY.
int open_pair(Pair& p, int def, const std::string& data, const std::string& index, bool durable)
{
    if (!file_exists(data))
        return LM_ERR_MISSING;
    if (!file_writable(data))
        return LM_ERR_READ_ONLY;
    if (!file_exists(index) || file_cut(index))
        return LM_ERR_DAMAGED;
    if (!file_writable(index))
        return LM_ERR_READ_ONLY;
    if (file_cut(data)) {
        // A cut copy: SQLite would refuse it, or read the missing bytes as
        // zeros. It is opened only to be measured; nothing is read from it
        // or written to it (no connection at all).
        p = Pair{};
        p.open = true;
        p.def = def;
        p.cut = true;
        p.data_path = data;
        p.index_path = index;
        return LM_OK;
    }
    // SQLite plays a journal back into whatever file carries its name.
    if (int code = journal_belongs(data); code != LM_OK)
        return code;
    sqlite3* db = nullptr;
    int rc = connect(data, index, false, &db);
    if (rc != SQLITE_OK) {
        note_sqlite(db, rc);
        close_db(db);
        return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
    }
    if (configure_connection(db, durable) != SQLITE_OK) {
        rc = sqlite3_errcode(db);
        note_sqlite(db, rc);
        int code = sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : blame(db);
        close_db(db);
        return code;
    }
    // Take the write lock once so that exclusive locking keeps others out.
    rc = exec(db, "BEGIN EXCLUSIVE");
    if (rc != SQLITE_OK) {
        note_sqlite(db, rc);
        int code = sqlite_busy(rc)                  ? LM_ERR_CANNOT_OPEN
                   : (rc & 0xFF) == SQLITE_READONLY ? LM_ERR_READ_ONLY
                                                    : blame(db);
        close_db(db);
        return code;
    }
    int code = check_pair(db, lm_file_defs[def]);
    rc = exec(db, "COMMIT");
    if (code == LM_OK && rc != SQLITE_OK)
        code = sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
    if (code != LM_OK) {
        close_db(db);
        return code;
    }
    p = Pair{};
    p.open = true;
    p.def = def;
    p.db = db;
    p.data_path = data;
    p.index_path = index;
    // Until a set is started, stepping walks the whole file.
    std::memset(p.set_high, 0xFF, sizeof p.set_high);
    p.set_high_len = lm_file_defs[def].key_len + 1;
    return LM_OK;
}

std::string join(const char* name, const char* ext)
{
    return std::string(name) + ext;
}

void mark_open(int def)
{
    lm_file_defs[def].file_no = 2 * def;
    lm_curr_desc->data_no = 2 * def;
    lm_curr_desc->key_no = 2 * def + 1;
}

bool valid_def(int def)
{
    return def >= 0 && def < LM_MAX_FILES;
}

// Names def's pair from path (null keeps the name it has), closes what it
// has open and gives the two file paths. LM_OK; LM_ERR_NOT_OPEN when def or
// the current descriptor is missing; LM_ERR_BAD_NAME (nothing changed) when
// the path is longer than a name may be.
int start_pair(int def, const char* path, std::string* data, std::string* index)
{
    lm_store_init();
    if (!valid_def(def) || !lm_curr_desc)
        return LM_ERR_NOT_OPEN;
    if (path && std::strlen(path) > LM_NAME_MAX)
        return LM_ERR_BAD_NAME;
    LmFileDef& d = lm_file_defs[def];
    if (path)
        lm_copy_text(d.name, sizeof d.name, path);
    if (d.file_no != -1 || pairs[def].open)
        lm_close_file(def);
    *data = join(d.name, lm_curr_desc->data_ext);
    *index = join(d.name, lm_curr_desc->index_ext);
    return LM_OK;
}

} // namespace
} // namespace lmstore

int lm_open_file(int def, const char* path)
{
    using namespace lmstore;
    std::string data, index;
    if (int code = start_pair(def, path, &data, &index); code != LM_OK)
        return result(code);
    const bool durable = !(lm_curr_desc->flags & LM_DESC_NO_SYNC);

    int code = open_pair(pairs[def], def, data, index, durable);
    // A busy pair is not rebuilt: the other program is using its index.
    if (code == LM_ERR_MISSING || code == LM_ERR_DAMAGED || code == LM_ERR_DAMAGED_40 ||
        code == LM_ERR_DAMAGED_124) {
        const int rebuilt = lm_rebuild_file(def, lm_curr_desc->data_ext, lm_curr_desc->index_ext);
        if (rebuilt == LM_OK)
            code = open_pair(pairs[def], def, data, index, durable);
        else if (rebuilt == LM_ERR_MISSING || rebuilt == LM_ERR_FOREIGN_JOURNAL)
            code = rebuilt; // the data file itself is at fault
    }
    if (code == LM_ERR_CANNOT_OPEN && (!file_exists(data) || !file_exists(index)))
        code = LM_ERR_MISSING;
    if (code == LM_ERR_CANNOT_OPEN && file_exists(data) && lm_store_reactions().busy)
        lm_store_reactions().busy(data.c_str());
    if (code == LM_OK)
        mark_open(def);
    return result(code);
}

namespace lmstore
{
namespace
{

// Removes each of `stems` and the files SQLite names after it (journal,
// super-journals: the name and "-"). Each goes through SQLite's file layer
// with the folder synced, so that a power cut cannot bring it back.
void remove_with_journals(std::initializer_list<std::string> stems)
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::error_code ec;
    for (const std::string& stem : stems) {
        const std::filesystem::path p(stem);
        const std::string name = p.filename().string();
        const auto folder = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
        std::vector<std::string> doomed;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string n = entry.path().filename().string();
            if (n == name || n.compare(0, name.size() + 1, name + "-") == 0)
                doomed.push_back(entry.path().string());
        }
        for (const std::string& f : doomed)
            if (!vfs || vfs->xDelete(vfs, f.c_str(), 1) != SQLITE_OK)
                std::filesystem::remove(f, ec);
    }
}

// Writes a new empty pair at `data` / `index`. SQLite's code.
int write_new_pair(const LmFileDef& d, const std::string& data, const std::string& index,
                   bool durable)
{
    sqlite3* db = nullptr;
    int rc = connect(data, index, true, &db);
    if (rc == SQLITE_OK)
        rc = configure_connection(db, durable);
    if (rc == SQLITE_OK) {
        // The data file must never shrink (its size is stamped in it).
        std::string sql =
            "PRAGMA main.auto_vacuum=NONE; PRAGMA idx.auto_vacuum=NONE;"
            "BEGIN EXCLUSIVE;"
            "PRAGMA main.application_id=" +
            std::to_string(DATA_APP_ID) +
            ";"
            "PRAGMA main.user_version=" +
            std::to_string(FORMAT_VERSION) +
            ";"
            "PRAGMA idx.application_id=" +
            std::to_string(INDEX_APP_ID) +
            ";"
            "PRAGMA idx.user_version=" +
            std::to_string(FORMAT_VERSION) +
            ";"
            "CREATE TABLE main.pair_info(id INTEGER PRIMARY KEY, pair_id BLOB NOT NULL,"
            " definition TEXT NOT NULL, writes INTEGER NOT NULL);"
            "CREATE TABLE main.records(id INTEGER PRIMARY KEY, key BLOB NOT NULL, rec BLOB);"
            "CREATE TABLE idx.pair_info(id INTEGER PRIMARY KEY, pair_id BLOB NOT NULL,"
            " definition TEXT NOT NULL, last_id INTEGER NOT NULL);"
            "CREATE TABLE idx.keys(key BLOB PRIMARY KEY, id INTEGER NOT NULL) WITHOUT ROWID;";
        rc = exec(db, sql.c_str());
    }
    if (rc == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "INSERT INTO main.pair_info VALUES(1, randomblob(16), ?1, 0)",
                                -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            std::string text = definition_text(d);
            sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
        sqlite3_finalize(st);
    }
    if (rc == SQLITE_OK)
        rc = exec(db,
                  "INSERT INTO idx.pair_info SELECT id, pair_id, definition, 0 FROM main.pair_info;"
                  "COMMIT;");
    if (close_db_checked(db) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_IOERR;
    return rc;
}

} // namespace
} // namespace lmstore

int lm_create_file(int def, const char* path)
{
    using namespace lmstore;
    std::string data, index;
    if (int code = start_pair(def, path, &data, &index); code != LM_OK)
        return result(code);
    if (file_exists(data) || file_exists(index))
        return result(LM_ERR_EXISTS);
    const bool durable = !(lm_curr_desc->flags & LM_DESC_NO_SYNC);
    // The pair is made under other names and renamed into place only when
    // complete, so that a create that fails, is killed or loses the power
    // leaves nothing in the way of the next one (what is left under the
    // other names goes now).
    const std::string new_data = data + "-new", new_index = index + "-new";
    remove_with_journals({new_data, new_index});
    if (write_new_pair(lm_file_defs[def], new_data, new_index, durable) != SQLITE_OK) {
        remove_with_journals({new_data, new_index});
        return result(LM_ERR_CREATE_FAILED);
    }
    // The data file first: a data file without its index opens (the index
    // is rebuilt), an index without its data file does not.
    std::error_code ec;
    std::filesystem::rename(new_data, data, ec);
    if (!ec)
        std::filesystem::rename(new_index, index, ec);
    if (ec) {
        remove_with_journals({new_data, new_index, data, index});
        return result(LM_ERR_CREATE_FAILED);
    }
    if (durable)
        lm_sync_folder_of(data.c_str());
    const int code = lm_open_file(def, nullptr);
    if (code != LM_OK && code != LM_ERR_CANNOT_OPEN) {
        // Made but not usable: nothing of it may stay in the way.
        remove_with_journals({data, index});
        return result(LM_ERR_CREATE_FAILED);
    }
    return code;
}

int lm_close_file(int def)
{
    using namespace lmstore;
    if (!valid_def(def))
        return result(LM_OK);
    Pair& p = pairs[def];
    if (p.open) {
        finalize_all(p);
        close_db(p.db);
        p = Pair{};
    }
    LmFileDef& d = lm_file_defs[def];
    if (d.file_no != -1 && lm_curr_desc && lm_curr_desc->data_no == d.file_no) {
        lm_curr_desc->data_no = -1;
        lm_curr_desc->key_no = -1;
    }
    d.file_no = -1;
    return result(LM_OK);
}

long long lm_file_size()
{
    lmstore::Pair* p = lmstore::current_pair();
    if (!p) {
        lmstore::result(LM_ERR_NOT_OPEN);
        return -1;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(p->data_path, ec);
    if (ec) {
        lmstore::result(LM_ERR_MISSING);
        return -1;
    }
    lmstore::result(LM_OK);
    return static_cast<long long>(size);
}
