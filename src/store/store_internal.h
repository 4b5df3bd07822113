// Private state of the record store: the open pairs with their connection,
// cached statements and position, shared by the store's source files.
#pragma once
#include "store/record_store.h"

#include <cstddef>
#include <sqlite3.h>
#include <string>

namespace lmstore
{

// Cached statements of an open pair. Reading statements return the
// columns (index key, record).
enum Stmt : int {
    ST_EQUAL,          // k.key = ?1
    ST_GE,             // k.key >= ?1, ascending, one row
    ST_SET_FIRST,      // ?1 <= k.key < ?2, ascending
    ST_AFTER,          // ?1 < k.key < ?2, ascending
    ST_SET_LAST,       // ?1 <= k.key < ?2, descending
    ST_BEFORE,         // ?2 <= k.key < ?1, descending
    ST_KEY_AFTER,      // next index key > ?1
    ST_KEY_BEFORE,     // next index key < ?1
    ST_KEY_ID,         // id of index key ?1
    ST_INSERT_DATA,    // new data row (key, rec)
    ST_INSERT_KEY,     // new index entry (key, id)
    ST_LAST_ID,        // index's record of the newest data row
    ST_UPDATE_DATA,    // data row id: key, rec
    ST_INSERT_DATA_ID, // data row with a given id (repairs a missing row)
    ST_DELETE_KEY,     // index entry key
    ST_BEGIN,
    ST_COMMIT,
    ST_BEGIN_READ, // deferred: takes no lock until the first read
    ST_END_READ,
    ST_ROLLBACK,
    ST_TOUCH, // counts a write in the data file's pair_info (see journal_belongs)
    ST_COUNT
};

struct Pair {
    bool open = false;
    int def = -1; // definition index
    sqlite3* db = nullptr;
    std::string data_path, index_path;
    sqlite3_stmt* stmt[ST_COUNT] = {};

    // Position: the key of the current record, and the current set.
    bool has_current = false;
    unsigned char current[LM_KEY_MAX] = {};
    int set_len = 0;                             // significant length n
    unsigned char set_low[LM_KEY_MAX] = {};      // the set's first n bytes
    unsigned char set_high[LM_KEY_MAX + 1] = {}; // first key past the set
    int set_high_len = 0;
    // The set's place: the last record read that lies in the set. Steps
    // start from it, so that reading or rewriting a record of another kind
    // inside a set loop never takes the loop out of its set.
    bool set_placed = false;
    unsigned char set_at[LM_KEY_MAX] = {};

    // A reading statement still positioned on the current record, so that
    // stepping continues it instead of seeking again (null: seek).
    sqlite3_stmt* live_fwd = nullptr;
    sqlite3_stmt* live_bwd = nullptr;

    // The data file is shorter than its own header says (a cut copy).
    // It opens, so that the tender's size check can say so, but without a
    // connection: nothing is read from it or written to it (db is null).
    bool cut = false;

    // A read transaction is kept open between reads (nobody else can
    // write the pair); it ends before every write.
    bool reading = false;

    // The whole-record buffer last handed to a holder and its size, so
    // that reads reuse it instead of reallocating it for every record.
    // Trusted only while the holder still holds that very buffer.
    char** grown_holder = nullptr;
    char* grown_buf = nullptr;
    std::size_t grown_size = 0;

    // A group of writes (lm_store_begin) is open to this depth; the writes
    // inside it share its transaction. group_failed: the code of the write
    // failure that undid the group (0: none).
    int group = 0;
    int group_failed = 0;
};

extern Pair pairs[LM_MAX_FILES];
extern bool store_ready;

// The pair of the current descriptor, or null (isam_err = LM_ERR_NOT_OPEN).
Pair* current_pair();
// The pair whose index has number key_no, or null.
Pair* pair_by_key_no(int key_no);

// Result stored in isam_err and returned.
inline int result(int code)
{
    isam_err = code;
    return code;
}

// The cached statement, prepared on first use (null when that fails).
sqlite3_stmt* stmt(Pair& p, Stmt which);
// Resets the live cursors and forgets them (every other statement is
// reset right after its use).
void drop_cursors(Pair& p);
// Opens the read transaction if none is open; ends it (before writes).
void begin_reading(Pair& p);
void end_reading(Pair& p);
// Finalises all statements.
void finalize_all(Pair& p);

// Bytes of a record its key is taken from (the end of the last segment).
int key_span(const LmFileDef& def);
// Record-form key of `record`, laid end to end by segment, into `key`.
void key_from_record(const LmFileDef& def, const unsigned char* record, unsigned char* key);
// Converts a record-form key into index form in place.
void transform_key(const LmFileDef& def, unsigned char* key);
// Index form of the key of a record whose key bytes are all zero.
void null_key(const LmFileDef& def, unsigned char* key);
// True when the definition skips keys of zero bytes and the index-form
// `key` is one.
bool key_not_indexed(const LmFileDef& def, const unsigned char* key);

// The definition as recorded in a pair, for comparing.
std::string definition_text(const LmFileDef& def);

// True when the index-form `key` lies in the current set.
bool in_set(const Pair& p, const unsigned char* key);
// Makes `key` the set's place when it lies in the set.
void note_in_set(Pair& p, const unsigned char* key);

// Delivers the row `st` stands on to the current descriptor and makes it
// the current record: 0. A record that cannot be read (row gone, too short,
// another key inside) is damage: the damaged-index path ends the program.
int deliver_row(Pair& p, sqlite3_stmt* st);

// Runs one statement to completion; SQLite's code.
int exec(sqlite3* db, const char* sql);

// File helpers (portable).
bool file_exists(const std::string& path);
bool file_writable(const std::string& path);
// True when the file is shorter than the SQLite header in it says, or
// shorter than that header (an existing file only).
bool file_cut(const std::string& path);

// Schema: application ids of the two files and the format version.
constexpr int DATA_APP_ID = 0x50724C44;  // "PrLD"
constexpr int INDEX_APP_ID = 0x50724C58; // "PrLX"
constexpr int FORMAT_VERSION = 2;

// ---- untrusted files (store_guard.cpp) -----------------------------------

// Longest time one store operation may keep SQLite busy before it is
// interrupted (and the operation fails); tests lower it.
extern int statement_limit_ms;
// Starts the time of an operation.
void guard_arm();
// Settings for a connection to a file from outside, before its first read:
// defensive mode, untrusted schema, no triggers, views or extensions, cell
// size checks, bounded value lengths and a time bound on statements.
// SQLite's code.
int harden_connection(sqlite3* db);
// SQLITE_OK when schema `schema` of db holds exactly the objects of a data
// file (data_file) or an index file, SQLITE_CORRUPT when not, or the error.
int schema_is_ours(sqlite3* db, const char* schema, bool data_file);
// LM_OK when no journal lies beside `data` or it belongs to it;
// LM_ERR_FOREIGN_JOURNAL when it was made for another file (or the data
// file cannot say which is its own). Reads only.
int journal_belongs(const std::string& data);

// ---- consistency of a pair (store_verify.cpp) ----------------------------

// Checks the records of the data file (schema `data`): ids dense from 1,
// every record whole and long enough for its key. With an index (schema
// `index`, may be null), checks that it holds exactly one entry per
// indexed record, under the record's own key. LM_OK; LM_ERR_MISSING when a
// record is damaged or lost (no rebuild can help); LM_ERR_DAMAGED when only
// the index disagrees; LM_ERR_CANNOT_OPEN when busy. `each`, when given, is
// called with every indexed record's id and index-form key in id order
// (the rebuild fills its new index from it) and returns SQLite's code.
using VerifyEach = int (*)(void* ctx, sqlite3_int64 id, const unsigned char* key);
int verify_pair(sqlite3* db, const LmFileDef& def, const char* data, const char* index,
                VerifyEach each = nullptr, void* ctx = nullptr);
// True when rc is SQLite's word for a busy or locked file.
bool sqlite_busy(int rc);

// A write of the open group failed with `code` (37 or 105): undoes the whole
// group and makes its further writes fail (store_txn.cpp). No group: nothing.
void group_abort(Pair& p, int code);

// Applies the connection settings (exclusive locking, journal, durability).
int configure_connection(sqlite3* db, bool durable);

// Damage met while reading the open pair (SQLite's code rc, or a record
// that cannot be read whole): tells the reactions (the program's end the
// program there) and returns LM_ERR_READ_FAILED.
int damage(Pair& p, int rc);

// Keeps SQLite's code and message of a failure (db may be null).
void note_sqlite(sqlite3* db, int rc);

} // namespace lmstore
