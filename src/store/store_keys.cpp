// Keys: record form to index form, so that plain byte order is key order,
// and the key operations that never read a record.
#include "store/store_internal.h"

#include <algorithm>
#include <cstring>

namespace lmstore
{

// This is the largest segment end, not the sum of the lengths. For the tender layout it is 14, and
// with no segments it is 0.
int key_span(const LmFileDef& def)
{
    int span = 0;
    for (int i = 0; i < def.segment_count; ++i)
        span = std::max(span, def.segments[i].offset + def.segments[i].length);
    return span;
}

// The key gets the sum of the segment lengths, packed in segment order. The record must hold
// key_span bytes.
void key_from_record(const LmFileDef& def, const unsigned char* record, unsigned char* key)
{
    int at = 0;
    for (int i = 0; i < def.segment_count; ++i) {
        const LmKeySegment& s = def.segments[i];
        std::memcpy(key + at, record + s.offset, static_cast<std::size_t>(s.length));
        at += s.length;
    }
}

// Example: -2 is stored as FE FF and becomes 7F FE, while +1 is stored as 01 00 and becomes 80 01.
// Now -2 sorts below +1 in plain byte order. Other segments are left unchanged. Applying the
// change twice does not restore the original, so each key is transformed exactly once.
void transform_key(const LmFileDef& def, unsigned char* key)
{
    int at = 0;
    for (int i = 0; i < def.segment_count; ++i) {
        const LmKeySegment& s = def.segments[i];
        if (s.kind == LM_SEG_SIGNED16 && s.length == 2) {
            // little-endian two's complement -> big-endian offset binary
            unsigned char lo = key[at], hi = key[at + 1];
            key[at] = static_cast<unsigned char>(hi ^ 0x80);
            key[at + 1] = lo;
        }
        at += s.length;
    }
}

void null_key(const LmFileDef& def, unsigned char* key)
{
    // All LM_KEY_MAX bytes are zeroed, then each signed segment becomes 80 00, while raw segments
    // stay zero.
    std::memset(key, 0, LM_KEY_MAX);
    transform_key(def, key);
}

bool key_not_indexed(const LmFileDef& def, const unsigned char* key)
{
    if (!def.skip_null_keys)
        return false;
    // "Only zero bytes" is said of the key as the record holds it.
    unsigned char zero[LM_KEY_MAX];
    null_key(def, zero);
    // Only key_len bytes are compared. For the tender layout the zero key is 00 00 followed by six
    // pairs of 80 00.
    return std::memcmp(zero, key, static_cast<std::size_t>(def.key_len)) == 0;
}

// This text is stored in pair_info and compared when a pair opens. Changing its format or field
// order makes existing pairs fail the definition check.
std::string definition_text(const LmFileDef& def)
{
    std::string t = "fixed=" + std::to_string(def.fixed_len) +
                    ";variable=" + std::to_string(def.variable ? 1 : 0) +
                    ";key=" + std::to_string(def.key_len) +
                    ";compress=" + std::to_string(def.compress ? 1 : 0) +
                    ";unique=" + std::to_string(def.unique ? 1 : 0) +
                    ";nullkeys=" + std::to_string(def.skip_null_keys ? 1 : 0) + ";segments=";
    for (int i = 0; i < def.segment_count; ++i) {
        const LmKeySegment& s = def.segments[i];
        t += (i ? "," : "") + std::to_string(s.offset) + ":" + std::to_string(s.length) + ":" +
             std::to_string(s.kind);
    }
    return t;
}

namespace
{

int step_key(int key_no, Stmt which, void* target, void* found)
{
    Pair* p = pair_by_key_no(key_no);
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    if (p->cut)
        return result(LM_ERR_READ_FAILED);
    const LmFileDef& def = lm_file_defs[p->def];
    begin_reading(*p);
    sqlite3_stmt* st = stmt(*p, which);
    if (!st)
        return result(LM_ERR_READ_FAILED);
    // SQLITE_STATIC is enough because the statement is reset before this function returns.
    sqlite3_bind_blob(st, 1, target, def.key_len, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    int code = LM_ERR_READ_FAILED;
    if (rc == SQLITE_ROW) {
        // At most key_len bytes are copied. A shorter stored key leaves the rest of the buffer
        // unchanged.
        int n = std::min(sqlite3_column_bytes(st, 0), def.key_len);
        // When found is null, the key that was found overwrites target.
        std::memcpy(found ? found : target, sqlite3_column_blob(st, 0),
                    static_cast<std::size_t>(n));
        code = LM_OK;
    } else if (rc == SQLITE_DONE) {
        code = LM_ERR_NOT_FOUND;
    }
    sqlite3_reset(st);
    return result(code);
}

} // namespace
} // namespace lmstore

int lm_key_transform(int key_no, void* key)
{
    const lmstore::Pair* p = lmstore::pair_by_key_no(key_no);
    // When key_no has no open pair, the tender layout is used. The result is always LM_OK, and
    // isam_err is left unchanged.
    const LmFileDef& def = p ? lm_file_defs[p->def] : lm_file_defs[LM_DEF_TENDER];
    lmstore::transform_key(def, static_cast<unsigned char*>(key));
    return LM_OK;
}

// Finds the nearest index key strictly greater than target.
int lm_key_after(int key_no, void* target, void* found)
{
    return lmstore::step_key(key_no, lmstore::ST_KEY_AFTER, target, found);
}

// Finds the nearest index key strictly less than target.
int lm_key_before(int key_no, void* target, void* found)
{
    return lmstore::step_key(key_no, lmstore::ST_KEY_BEFORE, target, found);
}
