// The store's globals: definition table, current file, result code, the
// open pairs with their statement cache, and initialisation.
#include "store/store_internal.h"

#include "shell/texts.h"
#include "store/store_ui.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// The tender layout has a 48-byte fixed part followed by a variable part. Its 14-byte key is built
// from seven segments: two raw bytes at offset 0, then six signed 16-bit values. file_no -1 marks
// the slot as having no file open.
constexpr LmFileDef tender_layout()
{
    LmFileDef d{};
    d.file_no = -1;
    d.fixed_len = 48;
    d.variable = 1;
    d.key_len = 14;
    d.compress = 1;
    d.unique = 1;
    d.skip_null_keys = 1;
    d.segment_count = 7;
    d.segments[0] = {0, 2, LM_SEG_BYTES};
    // Segment 1+i starts at 2+2*i, giving offsets 2, 4, …, 12. The last one ends at byte 14, which
    // equals key_len, so key_span of this layout is 14.
    for (int i = 0; i < 6; ++i)
        d.segments[1 + i] = {2 + 2 * i, 2, LM_SEG_SIGNED16};
    return d;
}

// A slot with every field zeroed except file_no, which is -1 so the slot reads as having no file
// open.
constexpr LmFileDef closed_slot()
{
    LmFileDef d{};
    d.file_no = -1;
    return d;
}

// Reading statements all return (index key, record).
#define READ_COLS                                                                                  \
    "SELECT k.key, d.rec FROM idx.keys AS k "                                                      \
    "LEFT JOIN main.records AS d ON d.id = k.id "

// stmt() looks up its text here by Stmt value, so the order must match the enum exactly. The reads
// use a LEFT JOIN, so an index key whose data row is gone still comes back, with a NULL record.
// ST_BEGIN and ST_BEGIN_READ share the text "BEGIN" but are cached separately.
const char* const sql_text[lmstore::ST_COUNT] = {
    READ_COLS "WHERE k.key = ?1",
    READ_COLS "WHERE k.key >= ?1 ORDER BY k.key LIMIT 1",
    READ_COLS "WHERE k.key >= ?1 AND k.key < ?2 ORDER BY k.key",
    READ_COLS "WHERE k.key > ?1 AND k.key < ?2 ORDER BY k.key",
    READ_COLS "WHERE k.key >= ?1 AND k.key < ?2 ORDER BY k.key DESC",
    READ_COLS "WHERE k.key < ?1 AND k.key >= ?2 ORDER BY k.key DESC",
    "SELECT key FROM idx.keys WHERE key > ?1 ORDER BY key LIMIT 1",
    "SELECT key FROM idx.keys WHERE key < ?1 ORDER BY key DESC LIMIT 1",
    "SELECT id FROM idx.keys WHERE key = ?1",
    "INSERT INTO main.records(key, rec) VALUES(?1, ?2)",
    "INSERT INTO idx.keys(key, id) VALUES(?1, ?2)",
    "UPDATE idx.pair_info SET last_id = ?1 WHERE id = 1",
    "UPDATE main.records SET key = ?2, rec = ?3 WHERE id = ?1",
    "INSERT INTO main.records(id, key, rec) VALUES(?1, ?2, ?3)",
    "DELETE FROM idx.keys WHERE key = ?1",
    "BEGIN",
    "COMMIT",
    "BEGIN",
    "COMMIT",
    "ROLLBACK",
    "UPDATE main.pair_info SET writes = writes + 1 WHERE id = 1",
};
#undef READ_COLS

} // namespace

// The first two slots carry the tender layout; the other two start with no layout.
LmFileDef lm_file_defs[LM_MAX_FILES] = {tender_layout(), tender_layout(), closed_slot(),
                                        closed_slot()};
lm_file_desc* lm_curr_desc = nullptr;
int lm_curr_file_num = 0;
int isam_err = 0;

namespace lmstore
{

// Pair i serves data file number 2*i and index number 2*i+1.
Pair pairs[LM_MAX_FILES];
bool store_ready = false;

// Data numbers are even, so data_no 4 maps to pairs[2]. A negative, odd or out-of-range number, a
// missing descriptor, or a pair that is not open gives null.
Pair* current_pair()
{
    lm_file_desc* desc = lm_curr_desc;
    if (!desc || desc->data_no < 0 || desc->data_no % 2 != 0 || desc->data_no / 2 >= LM_MAX_FILES)
        return nullptr;
    Pair& p = pairs[desc->data_no / 2];
    return p.open ? &p : nullptr;
}

// Index numbers are odd, so key_no 5 gives 5/2 = 2, which is pairs[2]. A key_no of 0, an even
// number or an out-of-range number gives null.
Pair* pair_by_key_no(int key_no)
{
    if (key_no < 1 || key_no % 2 != 1 || key_no / 2 >= LM_MAX_FILES)
        return nullptr;
    Pair& p = pairs[key_no / 2];
    return p.open ? &p : nullptr;
}

// A statement is prepared once per pair and kept as persistent. When preparing fails, the slot
// stays null so the next call tries again, and the failure is kept through note_sqlite. A cut pair
// has no connection, so it always gets null.
sqlite3_stmt* stmt(Pair& p, Stmt which)
{
    if (!p.stmt[which] && p.db) {
        int rc = sqlite3_prepare_v3(p.db, sql_text[which], -1, SQLITE_PREPARE_PERSISTENT,
                                    &p.stmt[which], nullptr);
        if (rc != SQLITE_OK)
            note_sqlite(p.db, rc);
    }
    return p.stmt[which];
}

namespace
{
int last_sqlite_code = 0;
std::string last_sqlite_message;
} // namespace

// The connection's extended code is preferred. When that code says OK, the rc that was passed in
// is kept instead. Without a connection, the message comes from sqlite3_errstr.
void note_sqlite(sqlite3* db, int rc)
{
    last_sqlite_code = db ? sqlite3_extended_errcode(db) : rc;
    if (last_sqlite_code == SQLITE_OK)
        last_sqlite_code = rc;
    last_sqlite_message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Whatever rc was, the caller always gets LM_ERR_READ_FAILED; rc is only recorded.
int damage(Pair& p, int rc)
{
    note_sqlite(p.db, rc);
    if (lm_store_reactions().damaged)
        lm_store_reactions().damaged(p.index_path.c_str());
    return LM_ERR_READ_FAILED;
}

void drop_cursors(Pair& p)
{
    // Every other statement is reset right after its use.
    if (p.live_fwd)
        sqlite3_reset(p.live_fwd);
    if (p.live_bwd)
        sqlite3_reset(p.live_bwd);
    // Forgetting the cursors makes the next step seek again instead of continuing.
    p.live_fwd = p.live_bwd = nullptr;
}

void begin_reading(Pair& p)
{
    // Inside a group the reads share the group's write transaction.
    if (p.reading || p.group)
        return;
    sqlite3_stmt* st = stmt(p, ST_BEGIN_READ);
    if (st) {
        // reading becomes true only when BEGIN completed. After a failure the next read tries
        // again.
        p.reading = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
}

void end_reading(Pair& p)
{
    drop_cursors(p);
    if (!p.reading)
        return;
    p.reading = false;
    // If SQLite has already left the transaction (the connection is back in autocommit), sending
    // COMMIT is skipped.
    if (sqlite3_get_autocommit(p.db))
        return;
    if (sqlite3_stmt* st = stmt(p, ST_END_READ)) {
        sqlite3_step(st);
        sqlite3_reset(st);
    }
}

void finalize_all(Pair& p)
{
    // The read transaction is ended first, while the END_READ statement is still prepared.
    end_reading(p);
    for (auto& s : p.stmt) {
        sqlite3_finalize(s);
        s = nullptr;
    }
    p.live_fwd = p.live_bwd = nullptr;
}

int exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool file_writable(const std::string& path)
{
    // Asked of SQLite's file layer, which opens the files afterwards.
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    int yes = 0;
    // Without a file layer, or when the check itself fails, the file counts as not writable.
    return vfs && vfs->xAccess(vfs, path.c_str(), SQLITE_ACCESS_READWRITE, &yes) == SQLITE_OK &&
           yes;
}

bool file_cut(const std::string& path)
{
    // SQLite's file header: page size at 16, change counter at 24, page
    // count at 28, valid when the counter at 92 matches the one at 24.
    unsigned char h[100];
    std::ifstream f(path, std::ios::binary);
    // A file that cannot be opened is not reported as cut.
    if (!f)
        return false;
    // Shorter than the header itself (an empty file included): SQLite would
    // take it for a new database and write one into it.
    if (!f.read(reinterpret_cast<char*>(h), sizeof h))
        return true;
    auto be32 = [&](int at) {
        return static_cast<std::uint32_t>(h[at]) << 24 |
               static_cast<std::uint32_t>(h[at + 1]) << 16 |
               static_cast<std::uint32_t>(h[at + 2]) << 8 | h[at + 3];
    };
    std::uint64_t page_size = static_cast<std::uint64_t>(h[16]) << 8 | h[17];
    // In the header, the stored value 1 stands for a page size of 65536.
    if (page_size == 1)
        page_size = 65536;
    const std::uint64_t pages = be32(28);
    // A page count of zero, or mismatched counters, means the count cannot be relied on, so the
    // file is not called cut.
    if (pages == 0 || be32(24) != be32(92))
        return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Example: with 4096-byte pages and 10 pages the file needs 40960 bytes, so a 40000-byte file
    // is cut. If its size cannot be read, the file is not called cut.
    return !ec && size < pages * page_size;
}

} // namespace lmstore

int lm_store_init()
{
    // Calling this again after success just reports LM_OK.
    if (lmstore::store_ready)
        return lmstore::result(LM_OK);
    if (int rc = sqlite3_initialize(); rc != SQLITE_OK) {
        lmstore::note_sqlite(nullptr, rc);
        if (lm_store_reactions().no_memory)
            lm_store_reactions().no_memory(194);
        return lmstore::result(LM_ERR_NO_SLOT);
    }
    // On failure store_ready stays false, so a later call retries the initialisation.
    lmstore::store_ready = true;
    return lmstore::result(LM_OK);
}

int lm_store_sqlite_code()
{
    return lmstore::last_sqlite_code;
}

const char* lm_store_sqlite_message()
{
    // The pointer stays valid only until the next note_sqlite replaces the message.
    return lmstore::last_sqlite_message.c_str();
}
