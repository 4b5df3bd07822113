// Groups of writes: one transaction around many adds and rewrites, so that a
// job's writes cost one durable commit and land whole or not at all.
#include "store/store_internal.h"

#include "store/store_ui.h"

namespace lmstore
{
namespace
{

bool step(Pair& p, Stmt which)
{
    sqlite3_stmt* st = stmt(p, which);
    if (!st)
        return false;
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    note_sqlite(p.db, rc);
    return false;
}

void undo(Pair& p)
{
    drop_cursors(p);
    if (p.db && !sqlite3_get_autocommit(p.db) && !step(p, ST_ROLLBACK))
        exec(p.db, "ROLLBACK"); // a journal left behind is played back at the next open
}

void report(int code, unsigned line)
{
    if (lm_store_reactions().write_failed)
        lm_store_reactions().write_failed(code, line);
}

} // namespace

void group_abort(Pair& p, int code)
{
    if (!p.group || p.group_failed)
        return;
    undo(p);
    p.group_failed = code;
}

} // namespace lmstore

using namespace lmstore;

int lm_store_begin()
{
    Pair* p = current_pair();
    if (!p)
        return result(LM_ERR_NOT_OPEN);
    if (p->group) {
        ++p->group;
        return result(LM_OK);
    }
    end_reading(*p);
    guard_arm();
    // The group's first change is the write counter, as for a single write,
    // so that its journal names this pair.
    bool ok = !p->cut && p->db && step(*p, ST_BEGIN);
    if (ok && !(step(*p, ST_TOUCH) && sqlite3_changes(p->db) == 1)) {
        undo(*p);
        ok = false;
    }
    if (!ok) {
        report(LM_ERR_REWRITE_FAILED, LM_GROUP_BEGIN_LINE);
        return result(LM_ERR_REWRITE_FAILED);
    }
    p->group = 1;
    p->group_failed = 0;
    return result(LM_OK);
}

int lm_store_commit()
{
    Pair* p = current_pair();
    if (!p || !p->group)
        return -1;
    if (--p->group > 0)
        return result(p->group_failed);
    const int failed = p->group_failed;
    p->group_failed = 0;
    if (failed)
        return result(failed);
    drop_cursors(*p);
    guard_arm();
    if (step(*p, ST_COMMIT))
        return result(LM_OK);
    undo(*p);
    report(LM_ERR_REWRITE_FAILED, LM_GROUP_COMMIT_LINE);
    return result(LM_ERR_REWRITE_FAILED);
}

int lm_store_rollback()
{
    Pair* p = current_pair();
    if (!p || !p->group)
        return -1;
    if (!p->group_failed) {
        undo(*p);
        p->group_failed = LM_ERR_GROUP_UNDONE;
    }
    if (--p->group == 0)
        p->group_failed = 0;
    return result(LM_OK);
}

int lm_store_group_depth()
{
    Pair* p = current_pair();
    return p ? p->group : 0;
}
