// Does the index say what the data file says? Records are never deleted,
// so the data file's ids run from 1 without a gap; every record carries its
// own key; the index holds one entry per indexed record. Both files are
// walked once and compared through an order-free digest of (id, key).
#include "store/store_internal.h"

#include <cstring>
#include <random>

namespace lmstore
{
namespace
{

// A digest seed nobody outside this process knows, so that a file cannot
// be made to match a digest it does not deserve.
std::uint64_t seed()
{
    static const std::uint64_t s = [] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }();
    return s;
}

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t entry_hash(std::uint64_t seed, sqlite3_int64 id, const unsigned char* key, int len)
{
    std::uint64_t h = mix(seed ^ static_cast<std::uint64_t>(id));
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        std::uint64_t part;
        std::memcpy(&part, key + i, 8);
        h = mix(h ^ part);
    }
    if (i < len) {
        std::uint64_t part = 0;
        std::memcpy(&part, key + i, static_cast<std::size_t>(len - i));
        h = mix(h ^ part);
    }
    return h;
}

// Takes a record's key in index form, the way key_from_record and
// transform_key do, with the work that depends only on the definition done
// once per walk: a key whose segments lie end to end from the record's
// start is one copy.
struct KeyTaker {
    const LmFileDef& def;
    bool contiguous = true;
    int signed_at[LM_MAX_SEGMENTS] = {};
    int signed_count = 0;

    explicit KeyTaker(const LmFileDef& d) : def(d)
    {
        int at = 0;
        for (int i = 0; i < d.segment_count; ++i) {
            const LmKeySegment& s = d.segments[i];
            contiguous = contiguous && s.offset == at;
            if (s.kind == LM_SEG_SIGNED16 && s.length == 2)
                signed_at[signed_count++] = at;
            at += s.length;
        }
        contiguous = contiguous && at == d.key_len;
    }

    void take(const unsigned char* rec, unsigned char* key) const
    {
        if (!contiguous) {
            key_from_record(def, rec, key);
            transform_key(def, key);
            return;
        }
        std::memcpy(key, rec, static_cast<std::size_t>(def.key_len));
        for (int i = 0; i < signed_count; ++i) {
            unsigned char* n = key + signed_at[i];
            const unsigned char lo = n[0];
            n[0] = static_cast<unsigned char>(n[1] ^ 0x80);
            n[1] = lo;
        }
    }
};

struct Tally {
    sqlite3_int64 count = 0;
    std::uint64_t sum = 0;
};

int fail_code(int rc)
{
    return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_MISSING;
}

} // namespace

bool sqlite_busy(int rc)
{
    rc &= 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

int verify_pair(sqlite3* db, const LmFileDef& def, const char* data, const char* index,
                VerifyEach each, void* ctx)
{
    guard_arm();
    const int span = key_span(def);
    // The key of a record that is not indexed, made once for the walk.
    unsigned char unindexed[LM_KEY_MAX];
    null_key(def, unindexed);
    const auto key_len = static_cast<std::size_t>(def.key_len);
    const KeyTaker taker(def);
    const std::uint64_t salt = seed();
    Tally records, entries;
    std::string sql = std::string("SELECT id, rec FROM \"") + data + "\".records ORDER BY id";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return fail_code(rc);
    sqlite3_int64 expect = 1;
    int code = LM_OK;
    while (code == LM_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const sqlite3_int64 id = sqlite3_column_int64(st, 0);
        const int type = sqlite3_column_type(st, 1);
        const auto* rec = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
        const int len = sqlite3_column_bytes(st, 1);
        // A gap in the ids is a lost record; a record that is not whole
        // cannot be read.
        if (id != expect++ || type != SQLITE_BLOB || !rec || len < span || len < 1 ||
            len > LM_RECORD_MAX || (!def.variable && len < def.fixed_len)) {
            code = LM_ERR_MISSING;
            break;
        }
        unsigned char key[LM_KEY_MAX] = {};
        taker.take(rec, key);
        if (def.skip_null_keys && std::memcmp(key, unindexed, key_len) == 0)
            continue;
        ++records.count;
        records.sum += entry_hash(salt, id, key, def.key_len);
        if (each) {
            rc = each(ctx, id, key);
            if (rc != SQLITE_OK)
                code = rc == SQLITE_CONSTRAINT || (rc & 0xFF) == SQLITE_CONSTRAINT
                           ? LM_ERR_MISSING // two records with one key: one would vanish
                           : fail_code(rc);
        }
    }
    if (code == LM_OK && rc != SQLITE_DONE)
        code = fail_code(rc);
    sqlite3_finalize(st);
    if (code != LM_OK || !index)
        return code;

    sql = std::string("SELECT key, id FROM \"") + index + "\".keys";
    rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_DAMAGED;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* key = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
        if (sqlite3_column_type(st, 0) != SQLITE_BLOB || !key ||
            sqlite3_column_bytes(st, 0) != def.key_len) {
            rc = SQLITE_CORRUPT;
            break;
        }
        ++entries.count;
        entries.sum += entry_hash(salt, sqlite3_column_int64(st, 1), key, def.key_len);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlite_busy(rc) ? LM_ERR_CANNOT_OPEN : LM_ERR_DAMAGED;
    if (entries.count != records.count || entries.sum != records.sum)
        return LM_ERR_DAMAGED;
    return LM_OK;
}

} // namespace lmstore
