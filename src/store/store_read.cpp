// Reading records: delivering a found row to the descriptor's buffers, and
// the reads by key and of the first / last record.
#include "store/store_internal.h"

#include "shell/fatal.h"
#include "store/store_ui.h"

#include <algorithm>
#include <cstring>

namespace lmstore
{

int deliver_row(Pair& p, sqlite3_stmt* st)
{
    const LmFileDef& def = lm_file_defs[p.def];
    lm_file_desc* desc = lm_curr_desc;
    const auto* ikey = static_cast<const unsigned char*>(sqlite3_column_blob(st, 0));
    int ikey_len = sqlite3_column_bytes(st, 0);
    p.has_current = true;
    std::memset(p.current, 0, sizeof p.current);
    if (ikey && ikey_len > 0)
        std::memcpy(p.current, ikey, static_cast<std::size_t>(std::min(ikey_len, def.key_len)));

    // A record is unreadable when its data row is gone, too short to hold
    // its key, or holds another key than the index entry that led to it.
    const auto* rec = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
    int len = sqlite3_column_bytes(st, 1);
    bool readable = rec && len > 0 && len >= key_span(def) && ikey_len == def.key_len &&
                    (def.variable || len >= def.fixed_len);
    if (readable) {
        unsigned char own[LM_KEY_MAX];
        key_from_record(def, rec, own);
        transform_key(def, own);
        readable = std::memcmp(own, ikey, static_cast<std::size_t>(def.key_len)) == 0;
    }
    if (!readable) {
        // The open checked every record; one that cannot be read now is
        // damage, never a record to pass over.
        desc->var_len = 0;
        return damage(p, SQLITE_CORRUPT);
    }
    int fixed = std::min(len, def.fixed_len);
    if (desc->fixed_buf) {
        std::memcpy(desc->fixed_buf, rec, static_cast<std::size_t>(fixed));
        if (fixed < def.fixed_len)
            std::memset(desc->fixed_buf + fixed, 0,
                        static_cast<std::size_t>(def.fixed_len - fixed));
    }
    if (def.variable && (desc->flags & LM_DESC_VARIABLE) && desc->var_holder) {
        const std::size_t need = static_cast<std::size_t>(len) + 1;
        char* buf = *desc->var_holder;
        bool known = buf && desc->var_holder == p.grown_holder && buf == p.grown_buf;
        if (!known || p.grown_size < need) {
            void* grown = buf;
            if (lmalloc(&grown, need) < 0) {
                note_sqlite(nullptr, SQLITE_NOMEM);
                if (lm_store_reactions().no_memory)
                    lm_store_reactions().no_memory(44);
                desc->var_len = 0;
                return LM_ERR_READ_FAILED;
            }
            buf = static_cast<char*>(grown);
            *desc->var_holder = buf;
            p.grown_holder = desc->var_holder;
            p.grown_buf = buf;
            p.grown_size = need;
        }
        std::memcpy(buf, rec, static_cast<std::size_t>(len));
        buf[len] = 0;
        desc->var_len = len;
    } else {
        desc->var_len = fixed;
    }
    note_in_set(p, p.current);
    return LM_OK;
}

namespace
{

// One positioning read with `which` bound to `target`; the statement is
// reset afterwards.
int read_one(Stmt which, const void* target)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    if (p->cut)
        return result(LM_ERR_READ_FAILED);
    drop_cursors(*p);
    guard_arm();
    begin_reading(*p);
    sqlite3_stmt* st = stmt(*p, which);
    if (!st)
        return result(damage(*p, SQLITE_ERROR));
    sqlite3_bind_blob(st, 1, target, lm_file_defs[p->def].key_len, SQLITE_STATIC);
    int rc = sqlite3_step(st);
    int code;
    if (rc == SQLITE_ROW)
        code = deliver_row(*p, st);
    else if (rc == SQLITE_DONE)
        code = LM_ERR_NOT_FOUND;
    else
        code = damage(*p, rc); // a damaged page or a failing disk: never "not found"
    if (code != LM_OK && code != LM_ERR_UNREADABLE)
        lm_curr_desc->var_len = 0;
    sqlite3_reset(st);
    return result(code);
}

} // namespace
} // namespace lmstore

int lm_get_equal(const void* target)
{
    return lmstore::read_one(lmstore::ST_EQUAL, target);
}

int lm_get_ge(const void* target)
{
    return lmstore::read_one(lmstore::ST_GE, target);
}
