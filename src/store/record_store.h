// The record store: keyed file pairs (data file and key index) with
// variable-length records, read by key or in key order, added and rewritten.
// Every operation acts on the current file and leaves its result in isam_err.
#pragma once
#include <cstddef>

// ---------------------------------------------------------------------------
// Result codes (values of isam_err and of the operations)

enum : int {
    LM_OK = 0,
    LM_ERR_DUPLICATE = 2,        // add / rewrite: a record with this key exists
    LM_ERR_CANNOT_OPEN = 12,     // the pair cannot be opened (held by another program)
    LM_ERR_MISSING = 14,         // a file of the pair is missing, or the pair is damaged
    LM_ERR_DAMAGED = 15,         // open: the index is damaged; a rebuild may repair it
    LM_ERR_DAMAGED_40 = 40,      // (same class as 15; kept for callers that test it)
    LM_ERR_DAMAGED_124 = 124,    // (same class as 15)
    LM_ERR_ADD_FAILED = 37,      // add: writing the record failed (reported as fatal)
    LM_ERR_NOT_FOUND = 101,      // no record satisfies the search / no more in the set
    LM_ERR_REWRITE_FAILED = 105, // rewrite: the update failed (reported as fatal)
    LM_ERR_DEFINITION = 900,     // open: the file on disk has another definition
    LM_ERR_UNREADABLE = -1,      // (never returned: an unreadable record is damage)

    // Codes of this store beyond the ones above; none of them ends the program.
    LM_ERR_READ_ONLY = 701,       // open / create: the pair (or its folder) is not writable
    LM_ERR_READ_FAILED = 702,     // a read outside stepping met a damaged page or I/O error
    LM_ERR_NO_CURRENT = 703,      // rewrite / restart: there is no current record
    LM_ERR_NOT_OPEN = 704,        // no current file, or its pair is not open
    LM_ERR_BAD_LENGTH = 705,      // add / rewrite: record shorter than its key or too long
    LM_ERR_NO_SLOT = 706,         // store not initialised, or all file slots in use
    LM_ERR_EXISTS = 707,          // create: a file of the pair already exists
    LM_ERR_CREATE_FAILED = 708,   // create: the pair could not be written
    LM_ERR_FOREIGN_JOURNAL = 709, // open: the data file's journal belongs to another pair
    LM_ERR_BAD_NAME = 710,        // open / create: the path is longer than LM_NAME_MAX
};

// ---------------------------------------------------------------------------
// File definitions

enum : int {
    LM_MAX_FILES = 4, // open pairs at one time
    LM_MAX_SEGMENTS = 8,
    LM_KEY_MAX = 32,         // longest key in bytes
    LM_RECORD_MAX = 1 << 20, // longest record accepted by add / rewrite
    LM_NAME_MAX = 259,       // longest pair name (path without extension)
    LM_DEF_TENDER = 0,       // the tender pair
    LM_DEF_REPORT = 1,       // the report engine's temporary pair (same layout)
};

// Kinds of key segment.
enum : int {
    LM_SEG_BYTES = 0,    // bytes as they are
    LM_SEG_SIGNED16 = 1, // signed 16-bit number, least significant byte first
};

struct LmKeySegment {
    int offset; // in the record
    int length; // in bytes (2 for LM_SEG_SIGNED16)
    int kind;   // LM_SEG_*
};

// One kind of file. The key is the segments laid end to end, in order.
struct LmFileDef {
    char name[LM_NAME_MAX + 1]; // path of the pair without extension
    int file_no;                // number assigned at open; -1 when closed
    int fixed_len;              // length of the fixed part of a record
    int variable;               // 1: records may be longer than the fixed part
    int key_len;                // key length in bytes (sum of the segment lengths)
    int compress;               // leading bytes compressed (recorded, no effect here)
    int unique;                 // 1: unique keys
    int skip_null_keys;         // 1: keys made only of zero bytes are not indexed
    int segment_count;
    LmKeySegment segments[LM_MAX_SEGMENTS];
};

// The definition table. Entries LM_DEF_TENDER and LM_DEF_REPORT start with the
// tender's layout: fixed part 48 bytes, variable length, one unique 14-byte
// key (bytes 0-1 as they are, then six signed 16-bit numbers at 2..12),
// zero keys not indexed, names empty, closed.
extern LmFileDef lm_file_defs[LM_MAX_FILES];

// ---------------------------------------------------------------------------
// File descriptor and the current file

enum : unsigned char {
    LM_DESC_VARIABLE = 0x01, // the file has variable-length records
    LM_DESC_NO_SYNC = 0x02,  // writes are not flushed to the disk (temporary pairs):
                             // still atomic, but a power loss may lose them
};

struct lm_file_desc {
    int data_no;     // data-file number from the open (-1: not open)
    int key_no;      // number of the file's index (data_no + 1)
    char* fixed_buf; // receives the fixed part of a record read
    // Holds the buffer for a whole record; the store grows it and reuses it
    // between reads. A caller that frees it must set *var_holder to null.
    char** var_holder;
    unsigned char flags; // LM_DESC_*
    int var_len;         // length of the last whole record read, 0 after a failed read
    char data_ext[5];    // ".lrm" for a tender
    char index_ext[5];   // ".lmx" for a tender
};

// The descriptor every record operation acts on (null: none).
extern lm_file_desc* lm_curr_desc;

// Slot of the open tender in the per-file tables of lists and screens; always 0.
extern int lm_curr_file_num;

// Result code of the last record operation.
extern int isam_err;

// ---------------------------------------------------------------------------
// Operations. Each stores its result in isam_err and returns it, unless said.
// "Reads" below means: the fixed part goes into fixed_buf (zero-filled past
// the end of a shorter record) and, for a variable-length file with a
// holder, the whole record into *var_holder (grown to length + 1, NUL after
// it) with its length in var_len. Failed reads set var_len to 0.
// Keys passed as targets are in index form (lm_key_transform), key_len bytes.
//
// Pairs come from outside and are treated as untrusted: the open checks
// that both files hold exactly the store's tables, that no record is lost
// or cut and that the index holds every record under the record's own key,
// before anything else is read. A record that cannot be read whole, or any
// failure of SQLite met while reading afterwards, is damage: it is never
// passed over as a missing record. Such a read takes the damaged-index path
// (message, index file deleted, program ends with exit code 0), and the next
// open rebuilds the index or refuses the pair.

// Initialises the store once (later calls do nothing). A failure is reported
// as fatal error 1 ("lmct1pcr (194)" after text 1704) and ends the program.
int lm_store_init();

// Opens the pair name + data_ext / name + index_ext of the current
// descriptor with definition `def` (path null: keep the definition's name).
// A missing index file, or one that disagrees with the data file, is
// rebuilt from the data file first.
// Returns 0 and sets the definition's file_no and the descriptor's data_no /
// key_no; 14 when the data file is missing or damaged, holds anything but
// the store's tables, or a record of it is lost, cut or shares its key with
// another (neither file is changed); 900 when the pair was made with another
// definition (the pair is left closed); LM_ERR_READ_ONLY when it cannot be
// written; LM_ERR_FOREIGN_JOURNAL when a journal beside the data file was
// made for another file (it is neither played back nor deleted);
// LM_ERR_BAD_NAME when path is longer than LM_NAME_MAX. When another program holds the pair the
// busy window is shown (store_ui.h) and the program ends with exit code 0. A pair already open
// under `def` is closed first. A data file shorter than the header in it says, or than a header at
// all (an empty file), is a cut copy: it opens, so that the caller can measure it (lm_file_size),
// but nothing is read from it or written to it: every read gives LM_ERR_READ_FAILED and an add is a
// write failure (37).
int lm_open_file(int def, const char* path);

// Creates a new empty pair for definition `def` (path null: the definition's
// name) with the current descriptor's extensions and leaves it open as by
// lm_open_file. LM_ERR_EXISTS when either file exists (nothing is touched).
int lm_create_file(int def, const char* path = nullptr);

// Closes the pair of `def` if it is open and sets its file_no (and the
// data_no / key_no of the current descriptor when they name it) to -1.
// Writes are already durable, so closing loses nothing. Returns 0.
int lm_close_file(int def);

// Rebuilds the index file name + index_ext of definition `def` from its data
// file name + data_ext, each record under the key it carries. The pair must
// not be open. The old index file is replaced only once the new one is
// complete; the data file is only read. 0; 14 (nothing changed) when the
// data file is missing, cut or damaged, a record of it cannot be read whole,
// two records share a key, or records were lost (ids with a gap, or the old
// index of the pair has seen newer records); 12 when another program holds
// it; LM_ERR_FOREIGN_JOURNAL as for lm_open_file.
int lm_rebuild_file(int def, const char* data_ext, const char* index_ext);

// Physical size in bytes of the current data file; -1 (isam_err set) when
// there is no open current file. The data file never shrinks.
long long lm_file_size();

// Reads the record whose key equals `target`. 0, 101 (position unchanged),
// LM_ERR_READ_FAILED (a cut copy). Damage takes the damaged-index path.
int lm_get_equal(const void* target);

// Reads the first record whose key is >= `target`. As lm_get_equal.
int lm_get_ge(const void* target);

// Starts the set of keys equal to `target` in their first `n` bytes
// (0 <= n <= key_len; 0 is the whole file) and reads its first record. 0 or
// 101 (LM_ERR_READ_FAILED on a cut copy). Damage takes the damaged-index path.
int lm_first_in_set(const void* target, int n);

// Reads the next record of the current set after the set's place: the
// current record when it lies in the set, otherwise the last record of the
// set read (a record of another kind read or rewritten in between does not
// move it). Never a record outside the set: 0, or 101 at the end of the set
// (the place stays) and on a set that found no record. Any other failure, and
// a record that cannot be read, takes the damaged-index path: message,
// index file deleted, program ends with exit code 0.
int lm_next_in_set();

// As lm_first_in_set from the end: reads the set's last record.
int lm_last_in_set(const void* target, int n);

// As lm_next_in_set, backwards.
int lm_prev_in_set();

// Starts a set of length `n` at the current record (its key's first n bytes)
// and reads it again as the first of the set. LM_ERR_NO_CURRENT when there
// is no current record.
int lm_restart_set(int n);

// Read the first / last record of the file in key order and make the whole
// file the current set (so lm_next_in_set / lm_prev_in_set walk all of it).
// 0, 101 on an empty file, LM_ERR_READ_FAILED (a cut copy).
int lm_first_record();
int lm_last_record();

// Adds a record; the key is taken from its first bytes (the definition's
// segments). `len` is the whole length (ignored for a fixed-length file,
// which takes fixed_len bytes). Data and index are written in one
// transaction and are durable when this returns 0. 2 when the key exists
// (nothing changed); LM_ERR_BAD_LENGTH. A record whose key is all zero
// bytes is stored but not indexed. A write failure (37) is reported as
// fatal error 5 at "lmct1pcr (369)" and ends the program; the pair keeps
// its state from before the call. Does not change the current position.
int lm_add_record(const void* record, int len);

// Reads the record with key `target` (as lm_get_equal; its result is
// returned when not 0), then rewrites it with `record` as lm_rewrite_record.
// A write failure (105) is fatal error 5 at "lmct1pcr (409)".
int lm_find_rewrite(const void* target, const void* record, int len);

// Rewrites the current record (the last one read) with `record` of `len`
// bytes, durable when this returns 0. The key may change: 2 (nothing
// changed) when the new key belongs to another record. Afterwards the
// rewritten record is the current position, so stepping continues from it.
// LM_ERR_NO_CURRENT, LM_ERR_BAD_LENGTH. A write failure (105) is fatal
// error 5 at "lmct1pcr (427)"; the pair keeps its state from before the call.
int lm_rewrite_record(const void* record, int len);

// SQLite's extended result code and message of the last failure the store
// met (0 and "" when none since the start); they tell a full disk, an I/O
// error and a busy file apart where isam_err cannot.
int lm_store_sqlite_code();
const char* lm_store_sqlite_message();

// Converts a key in record form (the bytes as the record holds them, laid
// end to end by segment) into index form in place: byte segments unchanged,
// each signed 16-bit number sign-flipped and stored most significant byte
// first, so that plain byte order is key order. `key_no` names an open
// file's index; any other value uses the tender's layout. Returns 0 and
// leaves isam_err as it was (a pure conversion, used between reads).
int lm_key_transform(int key_no, void* key);

// The next greater / next smaller key than `target` in the index `key_no`,
// written into `found` (into `target` when found is null), without reading
// a record and without moving the current position or set. 0 or 101.
int lm_key_after(int key_no, void* target, void* found = nullptr);
int lm_key_before(int key_no, void* target, void* found = nullptr);

// ---------------------------------------------------------------------------
// Groups of writes (store_txn.cpp). One durable commit costs about a
// millisecond, and a job that writes many records (a totals recompute, the
// level nets of a bid) must land whole or not at all: the writes between
// lm_store_begin and lm_store_commit on the current file share one
// transaction, durable at the outermost commit. Inside a group every add
// and rewrite behaves as alone (same codes, reads see the group's writes)
// but is not on disk before the commit; a kill before it leaves the pair as
// it was before the group.

enum : int {
    LM_ERR_GROUP_UNDONE = 711, // commit: an inner lm_store_rollback undid the group
};

// Place numbers ("lmct1pcr (N)") the write-failure reaction gets for a
// group that cannot start or whose commit fails.
enum : unsigned {
    LM_GROUP_BEGIN_LINE = 440,
    LM_GROUP_COMMIT_LINE = 441,
};

// Opens a group on the current file, or one level deeper inside an open
// one (only the outermost level commits). 0; LM_ERR_NOT_OPEN; 105 when the
// transaction cannot start (a cut copy, a file that cannot be written),
// reported to the write-failure reaction at LM_GROUP_BEGIN_LINE, with no
// group open afterwards.
int lm_store_begin();

// Ends one level of the group. At the outermost level the group's writes
// become durable: 0. When a write inside the group failed (37 or 105), the
// whole group was undone at that moment and reported then as a write
// failure; its code comes back here, and every add or rewrite between the
// failure and the end failed with it. A failing commit undoes the group,
// is reported as 105 at LM_GROUP_COMMIT_LINE and returns 105.
// LM_ERR_GROUP_UNDONE after an inner lm_store_rollback. -1 (isam_err
// unchanged) when no group is open.
int lm_store_commit();

// Undoes every write of the group (all levels) and ends one level; the
// enclosing levels' commits then return LM_ERR_GROUP_UNDONE. 0, or -1 when
// no group is open. Closing the pair inside a group undoes it as well.
int lm_store_rollback();

// Depth of the current file's open group (0: none).
int lm_store_group_depth();
