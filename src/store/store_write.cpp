// Writing records: add, rewrite of the current record and find-and-rewrite.
// Each write is one transaction over data and index file, durable (unless
// the descriptor says otherwise) when the call returns.
#include "store/store_internal.h"

#include "store/store_ui.h"

#include <cstring>

namespace lmstore
{
namespace
{

struct Prepared {
    const LmFileDef* def;
    const unsigned char* rec;
    int len;
    unsigned char key[LM_KEY_MAX];
};

// Checks the length and builds the index-form key of `record`.
int prepare(Pair& p, const void* record, int len, Prepared& out)
{
    const LmFileDef& def = lm_file_defs[p.def];
    if (!def.variable)
        len = def.fixed_len;
    if (!record || len < key_span(def) || len < 1 || len > LM_RECORD_MAX)
        return LM_ERR_BAD_LENGTH;
    out.def = &def;
    out.rec = static_cast<const unsigned char*>(record);
    out.len = len;
    std::memset(out.key, 0, sizeof out.key);
    key_from_record(def, out.rec, out.key);
    transform_key(def, out.key);
    return LM_OK;
}

// Runs `st` (bound by the caller) to its end; true on success.
bool run(sqlite3_stmt* st)
{
    int rc = sqlite3_step(st);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok)
        note_sqlite(sqlite3_db_handle(st), rc);
    sqlite3_reset(st);
    return ok;
}

// Undoes whatever of the transaction was done. When even that fails the
// journal left behind is rolled back by the next open.
void rollback(Pair& p)
{
    // Inside a group nothing of this write was done yet (a refusal), or the
    // write failed and the caller undoes the whole group (group_abort).
    if (p.group)
        return;
    if (!p.db || sqlite3_get_autocommit(p.db))
        return;
    if (sqlite3_stmt* st = stmt(p, ST_ROLLBACK))
        run(st);
    else
        exec(p.db, "ROLLBACK");
}

// Starts a write transaction. Its first change is to the data file's
// pair_info row, so that the journal of every write holds the pair id
// (journal_belongs tells our journal from another file's by it).
bool begin(Pair& p)
{
    end_reading(p);
    guard_arm();
    if (p.group)
        return p.group_failed == 0; // the group's transaction is this write's
    sqlite3_stmt* st = stmt(p, ST_BEGIN);
    if (!st || !run(st))
        return false;
    sqlite3_stmt* touch = stmt(p, ST_TOUCH);
    if (touch && run(touch) && sqlite3_changes(p.db) == 1)
        return true;
    rollback(p);
    return false;
}

bool commit(Pair& p)
{
    if (p.group)
        return true; // durable with the group's commit
    sqlite3_stmt* st = stmt(p, ST_COMMIT);
    return st && run(st);
}

// Does the index hold `key`? 1 yes, 0 no, -1 failure; `id` receives its row.
int lookup(Pair& p, const unsigned char* key, sqlite3_int64* id)
{
    sqlite3_stmt* st = stmt(p, ST_KEY_ID);
    if (!st)
        return -1;
    sqlite3_bind_blob(st, 1, key, lm_file_defs[p.def].key_len, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    int found = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    if (found == 1 && id)
        *id = sqlite3_column_int64(st, 0);
    sqlite3_reset(st);
    return found;
}

bool insert_key(Pair& p, const unsigned char* key, sqlite3_int64 id)
{
    sqlite3_stmt* st = stmt(p, ST_INSERT_KEY);
    if (!st)
        return false;
    sqlite3_bind_blob(st, 1, key, lm_file_defs[p.def].key_len, SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, id);
    return run(st);
}

// Runs a data-row statement that takes (id, key, rec): the update of row id
// or its insert.
bool write_row(Pair& p, Stmt which, sqlite3_int64 id, const Prepared& r)
{
    sqlite3_stmt* st = stmt(p, which);
    if (!st)
        return false;
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_blob(st, 2, r.key, r.def->key_len, SQLITE_STATIC);
    sqlite3_bind_blob(st, 3, r.rec, r.len, SQLITE_STATIC);
    return run(st);
}

// The add itself: 0, 2, or 37 with everything undone.
int add(Pair& p, const Prepared& r)
{
    const int key_len = r.def->key_len;
    const bool indexed = !key_not_indexed(*r.def, r.key);
    if (p.cut || !begin(p))
        return LM_ERR_ADD_FAILED;
    if (indexed) {
        int found = lookup(p, r.key, nullptr);
        if (found != 0) {
            rollback(p);
            return found == 1 ? LM_ERR_DUPLICATE : LM_ERR_ADD_FAILED;
        }
    }
    bool ok = false;
    if (sqlite3_stmt* st = stmt(p, ST_INSERT_DATA)) {
        sqlite3_bind_blob(st, 1, r.key, key_len, SQLITE_STATIC);
        sqlite3_bind_blob(st, 2, r.rec, r.len, SQLITE_STATIC);
        ok = run(st);
    }
    sqlite3_int64 id = sqlite3_last_insert_rowid(p.db);
    if (ok && indexed)
        ok = insert_key(p, r.key, id);
    if (ok) {
        // The index records the newest data row it has seen, so that an
        // index older than its data file is noticed at open.
        sqlite3_stmt* st = stmt(p, ST_LAST_ID);
        ok = st && (sqlite3_bind_int64(st, 1, id), run(st));
    }
    if (ok && commit(p))
        return LM_OK;
    rollback(p);
    return LM_ERR_ADD_FAILED;
}

// The rewrite itself: 0, 2, -1/101 (current record gone), or 105 with
// everything undone.
int rewrite(Pair& p, const Prepared& r)
{
    const LmFileDef& def = *r.def;
    const int key_len = def.key_len;
    const bool same_key = std::memcmp(r.key, p.current, static_cast<std::size_t>(key_len)) == 0;
    if (!begin(p))
        return LM_ERR_REWRITE_FAILED;
    sqlite3_int64 id = 0;
    int found = lookup(p, p.current, &id);
    if (found != 1) {
        rollback(p);
        return found == 0 ? LM_ERR_NO_CURRENT : LM_ERR_REWRITE_FAILED;
    }
    bool ok = true;
    if (!same_key) {
        if (!key_not_indexed(def, r.key)) {
            int taken = lookup(p, r.key, nullptr);
            if (taken != 0) {
                rollback(p);
                return taken == 1 ? LM_ERR_DUPLICATE : LM_ERR_REWRITE_FAILED;
            }
        }
        sqlite3_stmt* del = stmt(p, ST_DELETE_KEY);
        ok = del && (sqlite3_bind_blob(del, 1, p.current, key_len, SQLITE_STATIC), run(del));
        if (ok && !key_not_indexed(def, r.key))
            ok = insert_key(p, r.key, id);
    }
    if (ok) {
        ok = write_row(p, ST_UPDATE_DATA, id, r);
        // The data row of an unreadable record was missing: put it back.
        if (ok && sqlite3_changes(p.db) == 0)
            ok = write_row(p, ST_INSERT_DATA_ID, id, r);
    }
    if (ok && commit(p)) {
        std::memcpy(p.current, r.key, static_cast<std::size_t>(key_len));
        // A record rewritten out of the set leaves the set's place where it was.
        note_in_set(p, p.current);
        return LM_OK;
    }
    rollback(p);
    return LM_ERR_REWRITE_FAILED;
}

int rewrite_current(const void* record, int len, unsigned line)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    if (!p->has_current || p->cut)
        return result(LM_ERR_NO_CURRENT);
    Prepared r;
    int code = prepare(*p, record, len, r);
    if (code == LM_OK)
        code = rewrite(*p, r);
    if (code == LM_ERR_REWRITE_FAILED)
        group_abort(*p, code);
    if (code == LM_ERR_REWRITE_FAILED && lm_store_reactions().write_failed)
        lm_store_reactions().write_failed(code, line);
    return result(code);
}

} // namespace
} // namespace lmstore

int lm_add_record(const void* record, int len)
{
    lmstore::Pair* p = lmstore::current_pair();
    if (!p)
        return lmstore::result(LM_ERR_NOT_OPEN);
    lmstore::Prepared r;
    int code = lmstore::prepare(*p, record, len, r);
    if (code == LM_OK)
        code = lmstore::add(*p, r);
    if (code == LM_ERR_ADD_FAILED)
        lmstore::group_abort(*p, code);
    if (code == LM_ERR_ADD_FAILED && lm_store_reactions().write_failed)
        lm_store_reactions().write_failed(code, 369);
    return lmstore::result(code);
}

int lm_rewrite_record(const void* record, int len)
{
    return lmstore::rewrite_current(record, len, 427);
}

int lm_find_rewrite(const void* target, const void* record, int len)
{
    int code = lm_get_equal(target);
    if (code != LM_OK)
        return code;
    return lmstore::rewrite_current(record, len, 409);
}
