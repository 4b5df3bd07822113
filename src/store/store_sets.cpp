// Sets of records sharing a key prefix: starting, stepping both ways,
// restarting at the current record, and the
// first / last record of the file.
#include "store/store_internal.h"

#include <algorithm>
#include <cstring>

namespace lmstore
{
namespace
{

// The set of keys whose first n bytes are `prefix`: [set_low, set_high).
void set_bounds(Pair& p, const unsigned char* prefix, int n)
{
    const int key_len = std::clamp(lm_file_defs[p.def].key_len, 0, int(LM_KEY_MAX));
    n = std::clamp(n, 0, key_len);
    p.set_len = n;
    p.set_placed = false;
    for (int i = 0; i < n; ++i)
        p.set_high[i] = p.set_low[i] = prefix[i];
    for (int i = n - 1; i >= 0; --i) {
        if (p.set_high[i] != 0xFF) {
            ++p.set_high[i];
            p.set_high_len = i + 1;
            return;
        }
    }
    // no bound: longer than any key and 0xFF throughout
    std::memset(p.set_high, 0xFF, sizeof p.set_high);
    p.set_high_len = key_len + 1;
}

// Steps `st` to the next row: 0 or 101. A record that cannot be read and
// any failure of SQLite are damage (LM_ERR_READ_FAILED after the reaction).
int step_rows(Pair& p, sqlite3_stmt* st)
{
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        return deliver_row(p, st);
    if (rc == SQLITE_DONE)
        return LM_ERR_NOT_FOUND;
    return damage(p, rc);
}

// Starts a cursor: `which` with ?1 = low (low_len bytes) and ?2 = the other
// bound of the set; reads the first row.
int start(Stmt which, const unsigned char* low, int low_len, bool forward)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    if (p->cut)
        return result(LM_ERR_READ_FAILED);
    guard_arm();
    begin_reading(*p);
    sqlite3_stmt* st = stmt(*p, which);
    if (!st)
        return result(damage(*p, SQLITE_ERROR));
    // A zero-length blob needs a non-null pointer (null binds NULL).
    static const unsigned char none = 0;
    sqlite3_bind_blob(st, 1, low_len ? low : &none, low_len, SQLITE_TRANSIENT);
    if (which == ST_BEFORE)
        sqlite3_bind_blob(st, 2, p->set_low, p->set_len, SQLITE_STATIC);
    else
        sqlite3_bind_blob(st, 2, p->set_high, p->set_high_len, SQLITE_STATIC);
    int code = step_rows(*p, st);
    if (code == LM_OK) {
        (forward ? p->live_fwd : p->live_bwd) = st;
    } else {
        sqlite3_reset(st);
        lm_curr_desc->var_len = 0;
    }
    return result(code);
}

int start_set(const void* target, int n, bool last)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    drop_cursors(*p);
    set_bounds(*p, static_cast<const unsigned char*>(target), n);
    return start(last ? ST_SET_LAST : ST_SET_FIRST, p->set_low, p->set_len, !last);
}

int step(bool forward)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    guard_arm();
    sqlite3_stmt* live = forward ? p->live_fwd : p->live_bwd;
    if (!live) {
        drop_cursors(*p);
        // A set that found nothing has no place to step from.
        if (!p->set_placed)
            return result(LM_ERR_NOT_FOUND);
        begin_reading(*p);
        live = stmt(*p, forward ? ST_AFTER : ST_BEFORE);
        if (!live)
            return result(damage(*p, SQLITE_ERROR));
        sqlite3_bind_blob(live, 1, p->set_at, lm_file_defs[p->def].key_len, SQLITE_STATIC);
        if (forward)
            sqlite3_bind_blob(live, 2, p->set_high, p->set_high_len, SQLITE_STATIC);
        else
            sqlite3_bind_blob(live, 2, p->set_low, p->set_len, SQLITE_STATIC);
    } else {
        // Leave the cursor of the other direction: it no longer stands here.
        sqlite3_stmt*& other = forward ? p->live_bwd : p->live_fwd;
        if (other) {
            sqlite3_reset(other);
            other = nullptr;
        }
    }
    int code = step_rows(*p, live);
    if (code == LM_OK) {
        (forward ? p->live_fwd : p->live_bwd) = live;
    } else {
        sqlite3_reset(live);
        (forward ? p->live_fwd : p->live_bwd) = nullptr;
        lm_curr_desc->var_len = 0;
    }
    return result(code);
}

int end_record(bool last)
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    drop_cursors(*p);
    set_bounds(*p, nullptr, 0);
    return start(last ? ST_SET_LAST : ST_SET_FIRST, p->set_low, 0, !last);
}

} // namespace

bool in_set(const Pair& p, const unsigned char* key)
{
    return std::memcmp(key, p.set_low, static_cast<std::size_t>(p.set_len)) == 0;
}

void note_in_set(Pair& p, const unsigned char* key)
{
    if (!in_set(p, key))
        return;
    std::memcpy(p.set_at, key, sizeof p.set_at);
    p.set_placed = true;
}

} // namespace lmstore

int lm_first_in_set(const void* target, int n)
{
    return lmstore::start_set(target, n, false);
}
int lm_last_in_set(const void* target, int n)
{
    return lmstore::start_set(target, n, true);
}
int lm_next_in_set()
{
    return lmstore::step(true);
}
int lm_prev_in_set()
{
    return lmstore::step(false);
}
int lm_first_record()
{
    return lmstore::end_record(false);
}
int lm_last_record()
{
    return lmstore::end_record(true);
}

int lm_restart_set(int n)
{
    lmstore::Pair* p = lmstore::current_pair();
    if (!p)
        return lmstore::result(LM_ERR_NOT_OPEN);
    if (!p->has_current)
        return lmstore::result(LM_ERR_NO_CURRENT);
    lmstore::drop_cursors(*p);
    unsigned char here[LM_KEY_MAX];
    std::memcpy(here, p->current, sizeof here);
    lmstore::set_bounds(*p, here, n);
    return lmstore::start(lmstore::ST_SET_FIRST, here, lm_file_defs[p->def].key_len, true);
}
