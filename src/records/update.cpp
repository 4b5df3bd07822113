// Element update: the update loop over a record list, the line edit of the
// current record, write-back only of changed lines, key changes that move a
// record, and the append loop past the last record.
#include "records/update.h"

#include "entry/readgets.h"
#include "platform/utilities.h"
#include "shell/fatal.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

ListMode* lm_mode = nullptr;
int lmlget_wderr = 0;
int (*DfdufGetHook)(int key, int result) = nullptr;
int lm_update_flush = 0;
int lm_update_writes = 0;

void lm_list_insert_link(ListNode* node, ListNode* after); // list_view.cpp

namespace
{

const LmKeyAction* fkeys = nullptr;
const int* endkeys = nullptr;
int pendingKey = 0; // the key the filter turned into the abort key
bool filterAbort = false;
bool leftPastLast = false;
GetField* lastField = nullptr;
ListNode* scratch = nullptr;
std::map<const GetField*, QByteArray> loaded; // each field's value when the line was loaded

int abort_key()
{
    return vckey[KS_ABORT];
}

QByteArray value_of(const GetField* f)
{
    if (!f->var)
        return {};
    if (f->flags & GF_INTEGER)
        return QByteArray(static_cast<const char*>(f->var), 4);
    if (f->flags & GF_REAL)
        return QByteArray(static_cast<const char*>(f->var), 8);
    if (f->flags & GF_TEXT) {
        QByteArray t(static_cast<const char*>(f->var));
        while (t.endsWith(' '))
            t.chop(1);
        return t;
    }
    return {};
}

int line_filter(int key)
{
    // The user's own abort leaves the line without keeping it.
    if (key == abort_key())
        return key;
    if (key == 372)
        return vckey[KS_BACK];
    for (const LmKeyAction* a = fkeys; a && a->key; ++a)
        if (a->key == key) {
            if (!a->callback) {
                pendingKey = key;
                filterAbort = true;
                return abort_key();
            }
            return a->callback(key);
        }
    for (const int* k = endkeys; k && *k; ++k)
        if (*k == key) {
            if (key == K_F4 && !(lm_mode->flags & (UF_START_AT_COLUMN | UF_REDRAW_ABORTED)))
                break;
            pendingKey = key;
            filterAbort = true;
            return abort_key();
        }
    return key;
}

GetField* first_field(GetTable* t)
{
    GetField* f = t->first;
    while (f && !fieldcanedit(f))
        f = f->next;
    return f;
}

// The line's key hook: an abort the user did not press, and back on the
// first field, leave the line keeping its changes.
int line_key_hook(GetTable* t)
{
    lastField = t->current;
    if (t->lastKey == abort_key() && filterAbort) {
        t->lastKey = vckey[KS_ACCEPT];
    } else if (t->lastKey == vckey[KS_BACK] && t->current == first_field(t)) {
        pendingKey = vckey[KS_BACK];
        t->lastKey = vckey[KS_ACCEPT];
    } else if (t->lastKey == 13 || t->lastKey == vckey[KS_NEXT]) {
        GetField* g = t->current ? t->current->nextread : nullptr;
        while (g && !fieldcanedit(g))
            g = g->nextread;
        leftPastLast = g == nullptr;
    }
    return 0;
}

// Leaving a line: every changed field must pass its validation.
int line_leave_hook(GetTable* t)
{
    if (t->lastKey == abort_key())
        return 0;
    for (GetField* f = t->first; f; f = f->next) {
        if (!f->valid || !fieldcanedit(f))
            continue;
        if (f->valid(f->buf, t) == 0)
            continue;
        t->current = f;
        LmMsgLine line = {1, 1, lm_text(4002), -1, AT_CENTRE};
        int k = lm_message(10, 10, 14, 69, true, &line, 1);
        if (k == K_ESC) {
            t->lastKey = abort_key();
            pendingKey = 0;
            filterAbort = false;
            return 0;
        }
        pendingKey = 0;
        filterAbort = false;
        return 1; // read that field again
    }
    return 0;
}

int grid_row_of(ListNode* node)
{
    int r = lm_view->firstRow + std::max(1, lm_list_node_row(node)) - 1;
    if (lm_view->grid)
        r = std::min(r, lm_view->grid->rowCount_ - 1);
    return r;
}

void redraw_line(ListNode* node)
{
    int row = lm_list_node_row(node);
    if (row != 0 && lm_desc->drawNode) {
        lm_desc->drawNode(node, row, 1, lm_view->rows);
        if (lm_desc->showCurrent)
            lm_desc->showCurrent(LS_CURRENT, row, node);
    } else {
        lm_list_redraw();
    }
}

void copy_node(ListNode* from, ListNode* to)
{
    if (lm_mode->copyNode) {
        lm_mode->copyNode(from, to);
        return;
    }
    std::memcpy(to, from, static_cast<std::size_t>(lm_list->nodeSize));
    if (from->key)
        to->key = reinterpret_cast<unsigned char*>(to) +
                  (from->key - reinterpret_cast<unsigned char*>(from));
    to->prev = to->next = nullptr;
}

void load_line(ListNode* node)
{
    if (lm_mode->loadLine)
        lm_mode->loadLine(node, lm_mode->loadUser);
}

// Writes the current node; 0, or the store's result after the message.
int write_current(ListNode* node, int* notice)
{
    int res = 0;
    if (lm_list->flags & LL_ENTRY_ORDER) {
        res = lm_mode->saveOnly ? lm_mode->saveOnly(node) : 0;
    } else {
        int len = lm_mode->buildRecord ? lm_mode->buildRecord(node, lm_mode->file) : -1;
        if (len < 0)
            return -1;
        if (lm_mode->beforeWrite)
            lm_mode->beforeWrite(1, node, scratch, 0);
        unsigned char oldKey[LM_LIST_KEY_MAX];
        lm_list_node_key(scratch, oldKey);
        lm_update_flush = 1;
        res = lm_find_rewrite(oldKey, lm_mode->record, len);
        if (res == LM_ERR_NOT_FOUND && (lm_list->flags & LL_MAY_ADD))
            res = lm_add_record(lm_mode->record, len);
        lm_update_flush = 0;
        if (res == 0 && lm_mode->afterWrite)
            *notice |= lm_mode->afterWrite(node);
    }
    return res;
}

// One update of the current record; returns the key that ended it.
int update_current()
{
    ListNode* node = lm_view->current;
    if (!node)
        return K_ESC;
    copy_node(node, scratch);
    load_line(node);
    int endKey = 0;
    for (;;) {
        int changed = lm_line_edit(lm_mode->table, &endKey);
        if (!changed)
            break;
        int notice = 0;
        lm_mode->current = node;
        int res = write_current(node, &notice);
        if (res != 0) {
            if (res > 0)
                lm_write_error(res, lm_mode->msgWno);
            // The line is edited again with what the user typed.
            continue;
        }
        ++lm_update_writes;
        if (lm_mode->afterWrite2)
            notice |= lm_mode->afterWrite2(node);
        const bool keySame =
            (lm_list->flags & LL_ENTRY_ORDER) || lm_desc->compare(node, 2, scratch) == 0;
        if (keySame) {
            if (node->rows != scratch->rows)
                lm_list_redraw();
        } else {
            if (lm_mode->keyChanged)
                notice |= lm_mode->keyChanged(node, scratch);
            bool outOfOrder = (node->prev && lm_desc->compare(node, 2, node->prev) < 0) ||
                              (node->next && lm_desc->compare(node, 2, node->next) > 0);
            if (outOfOrder) {
                lm_list_unlink(node);
                int rebuilt = lm_list_insert(node);
                lm_list_show(node, 0, rebuilt);
            }
        }
        if (lm_mode->afterAll)
            notice = lm_mode->afterAll(0, node, scratch, notice);
        if (notice)
            lm_write_notice(lm_mode->msgWno);
        lm_list->flags &= ~LL_MAY_ADD;
        break;
    }
    if (lm_view->current && lm_desc->showCurrent)
        lm_desc->showCurrent(LS_CURRENT, lm_list_node_row(lm_view->current), lm_view->current);
    return endKey;
}

bool is_end(int key)
{
    return key == K_ESC || key == K_F4 || key == 349;
}

} // namespace

int lm_field_changed(GetField* field)
{
    auto it = loaded.find(field);
    if (it == loaded.end())
        return 0;
    QByteArray now = value_of(field);
    if (field->flags & GF_REAL) {
        double a, b;
        std::memcpy(&a, it->second.constData(), 8);
        std::memcpy(&b, now.constData(), 8);
        return std::fabs(a - b) > 0.00001 ? 1 : 0;
    }
    return now != it->second ? 1 : 0;
}

int lm_line_edit(GetTable* table, int* endKey)
{
    ListView* v = lm_view;
    ListNode* node = v->current;
    *endKey = K_ESC;
    if (!table || !node)
        return 0;
    const int row = grid_row_of(node);
    int count = 0;
    for (GetField* f = table->first; f; f = f->next)
        ++count;
    int i = 0;
    table->start = nullptr;
    for (GetField* f = table->first; f; f = f->next, ++i) {
        if (v->grid) {
            f->control = v->grid;
            f->row = row;
            f->col = count > v->grid->colCount_ ? 0 : i;
        }
        if (lm_mode->vars && lm_mode->vars[i])
            f->var = lm_mode->vars[i];
        if (i == v->currentColumn && fieldcanedit(f))
            table->start = f;
        if (f->var && (f->flags & (GF_TEXT | GF_INTEGER | GF_REAL)))
            setfieldvalue(f, f->var);
        loaded[f] = value_of(f);
    }
    LmKbFunc savedFilter = setkbfunc(line_filter);
    GetHook h1 = vcghook1, h2 = vcghook2, h3 = vcghook3;
    vcghook1 = lm_mode->lineGetHook1;
    vcghook2 = line_key_hook;
    vcghook3 = lm_mode->lineGetHook3 ? lm_mode->lineGetHook3 : line_leave_hook;
    int savedWderr = lmlget_wderr;
    lmlget_wderr = lm_mode->wno;
    if (lm_mode->lineHook)
        lm_mode->lineHook(node, 2);
    pendingKey = 0;
    filterAbort = false;
    leftPastLast = false;
    lastField = nullptr;
    table->current = table->start ? table->start : table->first;
    int key = readgets(table);
    int changed = 0;
    if (key == abort_key()) {
        // Nothing of the line is kept; the variables still hold the record.
        if (lm_mode->lineHook)
            lm_mode->lineHook(node, 1);
        load_line(node);
        redraw_line(node);
        *endKey = pendingKey ? pendingKey : K_ESC;
    } else {
        for (GetField* f = table->first; f && !changed; f = f->next)
            changed = lm_field_changed(f);
        if (pendingKey)
            *endKey = pendingKey;
        else if (key == K_ENTER || key == vckey[KS_NEXT] || key == vckey[KS_ACCEPT])
            *endKey = K_DOWN;
        else
            *endKey = key;
        int col = 0;
        for (GetField* f = table->first; f; f = f->next, ++col)
            if (f == lastField)
                v->currentColumn = col;
        if (leftPastLast && *endKey == K_DOWN)
            v->currentColumn = 0;
    }
    vcghook1 = h1;
    vcghook2 = h2;
    vcghook3 = h3;
    setkbfunc(savedFilter);
    lmlget_wderr = savedWderr;
    insmode = 0;
    loaded.clear();
    return changed;
}

ListNode* New_ele(int how)
{
    ListNode* node = nullptr;
    if (lm_list->count < lm_list->capacity || (how & 0x1f) == 4) {
        void* p = nullptr;
        if (lmalloc(&p, static_cast<std::size_t>(lm_list->nodeSize)) != 0 || !p)
            lm_fatal(lm_place("LM/Lmidkb", 74, "New_ele"), 1, 0);
        ++lm_list_nodes_allocated;
        node = static_cast<ListNode*>(p);
    } else {
        const bool atStart = lm_view->top == lm_list->first && lm_view->topSkip == 0 &&
                             lm_view->current == lm_list->first;
        node = atStart ? lm_list->last : lm_list->first;
        if (!node)
            lm_fatal(lm_place("LM/Lmidkb", 74, "New_ele"), 1, 0);
        lm_list_unlink(node);
        if (lm_desc->freeNode)
            lm_desc->freeNode(node);
        std::memset(node, 0, static_cast<std::size_t>(lm_list->nodeSize));
        if (how & 0x20)
            lm_list->flags |= atStart ? LL_MORE_AFTER : LL_MORE_BEFORE;
    }
    node->rows = 1;
    if (lm_mode && lm_mode->initNode)
        lm_mode->initNode(node);
    if (how & 0x1f)
        lm_list_insert_link(node, lm_list->last);
    return node;
}

namespace
{

void drop_new(ListNode* node)
{
    lm_list_unlink(node);
    if (lm_desc->freeNode)
        lm_desc->freeNode(node);
    std::free(node);
    --lm_list_nodes_allocated;
    lm_view->current = lm_list->last;
    lm_list_show(lm_view->current ? lm_view->current : nullptr, 0, 0);
}

} // namespace

int lm_append(int flags, int firstTime)
{
    (void)flags;
    (void)firstTime;
    ListNode* node = New_ele(2);
    int key = K_ESC;
    bool wroteAny = false;
    for (;;) {
        lm_view->current = node;
        lm_view->currentColumn = 0;
        load_line(node);
        lm_list_show(node, 0, 0);
        bool written = false;
        for (;;) {
            int changed = lm_line_edit(lm_mode->table, &key);
            if (!changed)
                break;
            int len = lm_mode->buildRecord ? lm_mode->buildRecord(node, lm_mode->file) : -1;
            if (len < 0)
                continue;
            lm_update_flush = 1;
            int res = lm_add_record(lm_mode->record, len);
            lm_update_flush = 0;
            if (lm_mode->afterAdd)
                lm_mode->afterAdd(node);
            if (res != 0) {
                lm_write_error(res, lm_mode->msgWno);
                continue;
            }
            ++lm_update_writes;
            written = wroteAny = true;
            break;
        }
        if (key == K_PGDN)
            key = K_DOWN;
        if (!written) {
            drop_new(node);
            break;
        }
        if (key != K_DOWN)
            break;
        node = New_ele(2);
    }
    (void)wroteAny;
    return key;
}

int lm_update(const LmKeyAction* keyTable, const int* endKeys)
{
    void* p = nullptr;
    if (lmalloc(&p, static_cast<std::size_t>(lm_list->nodeSize)) != 0 || !p)
        lm_fatal(lm_place("LM/Lmidkb", 164, "IDKUN lmolod_ele"), 1, 0);
    scratch = static_cast<ListNode*>(p);
    const LmKeyAction* savedF = fkeys;
    const int* savedE = endkeys;
    fkeys = keyTable;
    endkeys = endKeys;
    const int savedAbort = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC; // Esc leaves the line without keeping it
    const int savedWindow = wcurrent;
    if (lm_mode->wno > 0 && wisopen(lm_mode->wno))
        wselect(lm_mode->wno);
    lm_keyqueue_clear();
    int key;
    if (!lm_view->current)
        lm_view->current = lm_list->first;
    if (!lm_view->current && lm_mode->mode == UM_APPEND)
        key = lm_append(0, 1);
    else
        key = update_current();
    while (!is_end(key)) {
        if (ListNode* jump = lm_view->jumpNode) {
            // A click on another record while the line was read.
            lm_view->jumpNode = nullptr;
            bool loaded = false;
            for (ListNode* n = lm_list->first; n && !loaded; n = n->next)
                loaded = n == jump;
            if (loaded) {
                if (lm_view->current && lm_desc->showCurrent)
                    lm_desc->showCurrent(0, lm_list_node_row(lm_view->current), lm_view->current);
                lm_view->currentColumn = lm_view->jumpColumn;
                lm_list_show(jump, 0, 0);
                key = update_current();
                continue;
            }
        }
        bool handled = false;
        for (const LmKeyAction* a = fkeys; a && a->key; ++a)
            if (a->key == key && a->callback) {
                key = a->callback(key);
                handled = true;
                break;
            }
        if (handled && is_end(key))
            break;
        if (lm_mode->mode == UM_APPEND && lm_view->current == lm_list->last && key == K_DOWN &&
            !(lm_list->flags & LL_MORE_AFTER)) {
            if (lm_desc->showCurrent && lm_view->current)
                lm_desc->showCurrent(0, lm_list_node_row(lm_view->current), lm_view->current);
            key = lm_append(0, 0);
            continue;
        }
        int r = lm_list_key(key, 0, 1, 1, 1);
        if (DfdufGetHook)
            r = DfdufGetHook(key, r);
        if (lm_mode->rowChanged)
            lm_mode->rowChanged(lm_view->current, 3);
        if (r == 1)
            keystuffsh(key, Shift_st_curr);
        key = update_current();
    }
    if (key == K_F4)
        keystuff(K_F4);
    else if (key == 349)
        keystuff(K_ENTER);
    if (lm_desc->freeNode)
        lm_desc->freeNode(scratch);
    std::free(scratch);
    scratch = nullptr;
    fkeys = savedF;
    endkeys = savedE;
    vckey[KS_ABORT] = savedAbort;
    if (lm_view->current && lm_desc->showCurrent) {
        int row = lm_list_node_row(lm_view->current);
        lm_desc->showCurrent(0, row, lm_view->current);
        lm_desc->showCurrent(LS_CURRENT, row, lm_view->current);
    }
    if (savedWindow > 0 && wisopen(savedWindow))
        wselect(savedWindow);
    return key;
}

void lm_write_error(int result, int wno)
{
    (void)wno;
    char text[256];
    lm_copy_text(text, sizeof text, lm_text(result == LM_ERR_DUPLICATE ? 4003 : 4004));
    if (result == LM_ERR_DUPLICATE && lm_mode && lm_mode->duplicateText)
        lm_mode->duplicateText(lm_mode->current, lm_mode->file, text);
    LmMsgLine line = {1, 1, text, -1, AT_CENTRE};
    lm_message(10, 10, 14, 69, true, &line, 1);
}

void lm_write_notice(int wno)
{
    (void)wno;
    LmMsgLine line = {1, 1, lm_text(4005), -1, AT_CENTRE};
    lm_message(10, 10, 14, 69, true, &line, 1);
}
