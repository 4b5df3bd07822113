// Element update: the update loop over a record list, the line edit of the
// current record, write-back only of changed lines, key changes that move a
// record, and the append loop past the last record.
#include "records/update.h"

#include "entry/readgets.h"
#include "entry/texteditor.h"
#include "platform/utilities.h"
#include "shell/fatal.h"
#include "shell/state.h"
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
#include <string>

ListMode* lm_mode = nullptr;
int lmlget_wderr = 0;
int (*DfdufGetHook)(int key, int result) = nullptr;
int lm_update_flush = 0;
int lm_update_writes = 0;

void lm_list_insert_link(ListNode* node, ListNode* after); // list_view.cpp
ListNode* lm_list_place(ListNode* node, int* rebuilt);     // list_view.cpp

namespace
{

const LmKeyAction* fkeys = nullptr;
const int* endkeys = nullptr;
int pendingKey = 0; // the key the filter turned into the abort key
bool filterAbort = false;
bool leftPastLast = false;
GetField* lastField = nullptr;
bool undoLine = false; // 4002 answered with Esc: the line is read again as stored
ListNode* scratch = nullptr;
unsigned char* backup = nullptr;              // the node as it was before buildRecord touched it
std::map<const GetField*, QByteArray> loaded; // each field's value when the line was loaded
std::map<const GetField*, int> marks;         // change flags set when the line was left

int abort_key()
{
    return vckey[KS_ABORT];
}

// A text block's text (to its 127) and then its styles, from its editor.
QByteArray block_value(const GetField* f)
{
    const auto* ed = reinterpret_cast<const TextEditor*>(f->mask);
    const int n = ed ? lm_textblock_get(ed, nullptr, 0, nullptr) : -1;
    if (n < 0)
        return {};
    QByteArray v(2 * n + 2, '\0');
    lm_textblock_get(ed, v.data(), n + 1, v.data() + n + 1);
    v.chop(1); // the NUL after the styles
    return v;
}

QByteArray value_of(const GetField* f)
{
    if (f->type == GT_TEXTBLOCK)
        return block_value(f);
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
    // A function key ends the line edit keeping its changes; the update loop
    // writes the line first, so that the key's command sees the file as the
    // screen shows it.
    for (const LmKeyAction* a = fkeys; a && a->key; ++a)
        if (a->key == key) {
            pendingKey = key;
            filterAbort = true;
            return abort_key();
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

// Refusal of one field's value when the line is left; 0 accepts.
int refuses(GetField* f, GetTable* t)
{
    if (!fieldcanedit(f))
        return 0;
    if (f->type == GT_TEXTBLOCK) {
        // Its editor sits in the valid slot; vcehook5 judges it.
        if (!vcehook5)
            return 0;
        GetField* was = t->current;
        t->current = f;
        int r = vcehook5(t);
        t->current = was;
        return r;
    }
    return f->valid ? f->valid(f->buf, t) : 0;
}

// Leaving a line: when any field changed, the fields from the current one on
// must pass their validation (those before it passed when they were left).
int line_leave_hook(GetTable* t)
{
    if (lm_mode->lineGetHook3) {
        if (int r = lm_mode->lineGetHook3(t))
            return r;
    }
    if (t->lastKey == abort_key())
        return 0;
    bool any = false;
    for (GetField* f = t->first; f; f = f->next) {
        int& m = marks[f];
        if (!m)
            m = lm_field_changed(f);
        any = any || m;
    }
    if (!any)
        return 0;
    for (GetField* f = t->current; f; f = f->next) {
        if (refuses(f, t) == 0)
            continue;
        t->current = f;
        LmMsgLine line = {1, 1, lm_text(4002), -1, AT_CENTRE};
        int k = lm_message(10, 10, 14, 69, true, &line, 1);
        pendingKey = 0;
        filterAbort = false;
        if (k == K_ESC) {
            // The line's changes are dropped and the line is read again.
            t->lastKey = abort_key();
            undoLine = true;
            return 0;
        }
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

std::size_t node_bytes()
{
    return static_cast<std::size_t>(lm_list->nodeSize);
}

// Puts the node back as it was before the write was tried: what buildRecord
// and beforeWrite put into it never reached the file.
void restore_node(ListNode* node)
{
    if (!backup)
        return;
    ListNode* prev = node->prev;
    ListNode* next = node->next;
    const std::ptrdiff_t keyAt =
        node->key ? node->key - reinterpret_cast<unsigned char*>(node) : -1;
    std::memcpy(node, backup, node_bytes());
    node->prev = prev;
    node->next = next;
    if (keyAt >= 0)
        node->key = reinterpret_cast<unsigned char*>(node) + keyAt;
}

// Writes the current node; 0, or the failure: a refusal of buildRecord or
// saveOnly (negative) or the store's result.
int write_current(ListNode* node, int* notice)
{
    if (backup)
        std::memcpy(backup, node, node_bytes());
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

bool in_set(const ListNode* node)
{
    unsigned char key[LM_LIST_KEY_MAX];
    lm_list_node_key(node, key);
    return std::memcmp(key, lm_list->setKey, static_cast<std::size_t>(lm_list->setLength)) == 0;
}

bool is_loaded(const ListNode* node)
{
    for (ListNode* n = lm_list->first; n; n = n->next)
        if (n == node)
            return true;
    return false;
}

// A record whose key left the list's set leaves the list; the record before
// it (else after it) becomes current. With no loaded record left while the
// file holds more, the window is read again around the old key.
void drop_from_list(ListNode* node)
{
    ListNode* next = node->prev ? node->prev : node->next;
    lm_list_unlink(node);
    if (lm_desc->freeNode)
        lm_desc->freeNode(node);
    std::free(node);
    --lm_list_nodes_allocated;
    int rebuilt = 0;
    if (!next && (lm_list->flags & (LL_MORE_AFTER | LL_MORE_BEFORE))) {
        unsigned char oldKey[LM_LIST_KEY_MAX];
        lm_list_node_key(scratch, oldKey);
        next = lm_list_around(nullptr, oldKey, lm_list->setLength);
        rebuilt = 1;
    }
    if (next) {
        lm_list_show(next, 0, rebuilt);
    } else {
        lm_view->current = nullptr;
        lm_list_view_end(0, 1);
    }
}

// After a write that changed the key: the record goes to its key place, or
// leaves the list when it left the set.
void move_changed(ListNode* node)
{
    if (!in_set(node)) {
        drop_from_list(node);
        return;
    }
    const bool outOfOrder = (node->prev && lm_desc->compare(node, 2, node->prev) < 0) ||
                            (node->next && lm_desc->compare(node, 2, node->next) > 0);
    if (!outOfOrder)
        return;
    lm_list_unlink(node);
    // The rebuild may replace the node (or drop it when readRecord refuses the
    // record): only the node that comes back is shown.
    int rebuilt = 0;
    ListNode* shown = lm_list_place(node, &rebuilt);
    if (!shown && !lm_list->first) {
        // The rebuilt window refused the record and kept nothing: the
        // records around its old place are read again.
        unsigned char oldKey[LM_LIST_KEY_MAX];
        lm_list_node_key(scratch, oldKey);
        shown = lm_list_around(nullptr, oldKey, lm_list->setLength);
        rebuilt = 1;
    }
    if (!shown)
        shown = lm_list->last;
    if (shown) {
        lm_list_show(shown, 0, rebuilt);
    } else {
        lm_view->current = nullptr;
        lm_list_view_end(0, 1);
    }
}

// One update of the current record; returns the key that ended it.
int update_current()
{
    ListNode* node = lm_view->current;
    if (!node)
        return K_ESC;
    copy_node(node, scratch);
    load_line(node);
    const int column = lm_view->currentColumn, subLine = lm_view->currentSubLine;
    int endKey = 0;
    for (;;) {
        int changed = lm_line_edit(lm_mode->table, &endKey);
        if (!changed)
            break;
        int notice = 0;
        lm_mode->current = node;
        int res = write_current(node, &notice);
        if (res != 0) {
            // Nothing was stored: the line shows the record as the file holds
            // it, the message is shown, and the line is edited again.
            restore_node(node);
            load_line(node);
            redraw_line(node);
            lm_view->currentColumn = column;
            lm_view->currentSubLine = subLine;
            lm_write_error(res, lm_mode->msgWno);
            continue;
        }
        ++lm_update_writes;
        if (lm_mode->afterWrite2)
            notice |= lm_mode->afterWrite2(node);
        const bool keySame =
            (lm_list->flags & LL_ENTRY_ORDER) || lm_desc->compare(node, 2, scratch) == 0;
        if (!keySame && lm_mode->keyChanged)
            notice |= lm_mode->keyChanged(node, scratch);
        // The last word comes before the record moves: moving may free its node.
        if (lm_mode->afterAll)
            notice = lm_mode->afterAll(0, node, scratch, notice);
        if (keySame) {
            if (node->rows != scratch->rows)
                lm_list_redraw();
        } else {
            move_changed(node);
        }
        if (notice)
            lm_write_notice(lm_mode->msgWno);
        lm_list->flags &= ~LL_MAY_ADD;
        break;
    }
    if (lm_view->current && lm_desc->showCurrent)
        lm_desc->showCurrent(LS_CURRENT, lm_list_node_row(lm_view->current), lm_view->current);
    return endKey;
}

// Esc, F4, Shift+F9 and the screen's function keys without a command end
// the update screen, for the caller to handle.
bool is_end(int key)
{
    if (key == K_ESC || key == K_F4 || key == 349)
        return true;
    for (const LmKeyAction* a = fkeys; a && a->key; ++a)
        if (a->key == key && !a->callback)
            return true;
    return false;
}

} // namespace

namespace
{

// The value a numeric buffer holds: blanks and thousands commas passed over.
double buffer_number(const char* buf)
{
    std::string t;
    for (const char* c = buf; *c; ++c)
        if (*c != ' ' && *c != ',')
            t += *c;
    return std::strtod(t.c_str(), nullptr);
}

QByteArray trimmed_text(const char* s)
{
    QByteArray t(s);
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

// The variable's value against the one it had when the line was loaded.
bool var_changed(const GetField* f)
{
    auto it = loaded.find(f);
    if (it == loaded.end())
        return false;
    QByteArray now = value_of(f);
    if (f->flags & GF_REAL) {
        double a, b;
        std::memcpy(&a, it->second.constData(), 8);
        std::memcpy(&b, now.constData(), 8);
        return std::fabs(a - b) > 0.00001;
    }
    return now != it->second;
}

} // namespace

namespace
{

// A text-block field gets the record's rows from its grid row, the column's
// pixel width and the record's direction (a right-to-left column only).
void place_block(GetField* f, const ListNode* node, int row)
{
    auto* ed = reinterpret_cast<TextEditor*>(f->mask);
    TLmBaseGrid* g = lm_view->grid;
    const int rows = std::clamp(node->rows, 1, std::max(1, g->rowCount_ - row));
    if (lm_textblock_place(ed, g, f->col, row, rows) != 0)
        return;
    if (ed->direction == -1 && node->direction == 1) {
        ed->direction = 1;
        ed->hebrew = 0;
        ed->directionMark = 127;
    }
}

} // namespace

int lm_field_changed(GetField* field)
{
    if (field && field->type == GT_TEXTBLOCK) {
        // By text and styles against what the line started with.
        if (!field->savedText)
            return 0;
        int n = 0;
        while (static_cast<unsigned char>(field->savedText[n]) != 127)
            ++n;
        return block_value(field) != QByteArray(field->savedText, 2 * n + 1);
    }
    if (!field || !field->var || !field->buf)
        return 0;
    if (field->flags & (GF_TEXT | GF_TEXTBLOCK))
        return trimmed_text(field->buf) != trimmed_text(static_cast<const char*>(field->var));
    if (field->buf[0] == '*')
        return 0; // the overflow mark is never stored
    if (field->flags & GF_INTEGER) {
        std::int32_t v;
        std::memcpy(&v, field->var, 4);
        return static_cast<long long>(buffer_number(field->buf)) != v;
    }
    if (field->flags & GF_REAL) {
        double v;
        std::memcpy(&v, field->var, 8);
        return std::fabs(buffer_number(field->buf) - v) > 0.00001;
    }
    return 0;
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
            f->col = lm_mode->fieldColumns        ? lm_mode->fieldColumns[i]
                     : count > v->grid->colCount_ ? 0
                                                  : i;
        }
        if (lm_mode->vars && lm_mode->vars[i])
            f->var = lm_mode->vars[i];
        const int column = lm_mode->fieldColumns ? lm_mode->fieldColumns[i] : i;
        if (column == v->currentColumn && fieldcanedit(f))
            table->start = f;
        if (f->type == GT_TEXTBLOCK && v->grid)
            place_block(f, node, row);
    }
    LmKbFunc savedFilter = setkbfunc(line_filter);
    GetHook h1 = vcghook1, h2 = vcghook2, h3 = vcghook3, e2 = vcehook2;
    vcehook2 = lm_mode->lineTextHook;
    vcghook1 = lm_mode->lineGetHook1;
    vcghook2 = line_key_hook;
    vcghook3 = line_leave_hook;
    int savedWderr = lmlget_wderr;
    lmlget_wderr = lm_mode->wno;
    int changed = 0;
    for (;;) {
        loaded.clear();
        marks.clear();
        for (GetField* f = table->first; f; f = f->next) {
            if (f->type == GT_TEXTBLOCK) {
                if (vctextblockload)
                    vctextblockload(f);
            } else if (f->var && (f->flags & (GF_TEXT | GF_INTEGER | GF_REAL))) {
                setfieldvalue(f, f->var);
            }
            loaded[f] = value_of(f);
            if (f->type == GT_TEXTBLOCK)
                f->savedText = loaded[f].isEmpty() ? nullptr : loaded[f].data();
        }
        if (lm_mode->lineHook)
            lm_mode->lineHook(node, 2);
        pendingKey = 0;
        filterAbort = false;
        leftPastLast = false;
        undoLine = false;
        lastField = nullptr;
        table->current = table->start ? table->start : table->first;
        int key = readgets(table);
        if (key == abort_key()) {
            // Nothing of the line is kept; the variables still hold the record.
            if (lm_mode->lineHook)
                lm_mode->lineHook(node, 1);
            load_line(node);
            redraw_line(node);
            if (undoLine)
                continue;
            *endKey = pendingKey ? pendingKey : K_ESC;
            break;
        }
        for (GetField* f = table->first; f && !changed; f = f->next)
            changed = marks[f] || var_changed(f) ? 1 : 0;
        if (pendingKey)
            *endKey = pendingKey;
        else if (key == K_ENTER || key == vckey[KS_NEXT] || key == vckey[KS_ACCEPT])
            *endKey = K_DOWN;
        else
            *endKey = key;
        int col = 0;
        for (GetField* f = table->first; f; f = f->next, ++col)
            if (f == lastField)
                v->currentColumn = lm_mode->fieldColumns ? lm_mode->fieldColumns[col] : col;
        if (leftPastLast && *endKey == K_DOWN)
            v->currentColumn = 0;
        break;
    }
    vcghook1 = h1;
    vcghook2 = h2;
    vcghook3 = h3;
    vcehook2 = e2;
    for (GetField* f = table->first; f; f = f->next)
        if (f->type == GT_TEXTBLOCK)
            f->savedText = nullptr; // it pointed into `loaded`
    setkbfunc(savedFilter);
    lmlget_wderr = savedWderr;
    insmode = 0;
    loaded.clear();
    marks.clear();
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

// An element that was never written leaves the list; the last record (none
// on an empty list) becomes current again.
void drop_new(ListNode* node)
{
    lm_list_unlink(node);
    if (lm_desc->freeNode)
        lm_desc->freeNode(node);
    std::free(node);
    --lm_list_nodes_allocated;
    lm_view->current = lm_list->last;
    if (lm_view->current)
        lm_list_show(lm_view->current, 0, 0);
    else
        lm_list_view_end(0, 1);
}

bool ends_append(int key)
{
    return key == K_ESC || key == K_F2 || is_end(key);
}

bool is_fkey(int key)
{
    for (const LmKeyAction* a = fkeys; a && a->key; ++a)
        if (a->key == key)
            return true;
    return false;
}

// Makes the anchor node current where it was remembered (row, column and
// sub-line); false when none is pending or its record is no longer loaded.
bool apply_anchor()
{
    ListView* v = lm_view;
    ListNode* a = v->anchor;
    if (!a)
        return false;
    v->anchor = nullptr;
    if (!is_loaded(a))
        return false;
    if (v->current && v->current != a && lm_desc->showCurrent)
        lm_desc->showCurrent(0, lm_list_node_row(v->current), v->current);
    v->current = a;
    if (v->anchorRow >= 1 && v->anchorRow + a->rows - 1 <= v->rows) {
        // As many whole records above it as fill the rows before its row.
        int above = v->anchorRow - 1;
        v->top = a;
        v->topSkip = 0;
        while (v->top->prev && v->top->prev->rows <= above) {
            above -= v->top->prev->rows;
            v->top = v->top->prev;
        }
        lm_list_redraw();
    } else {
        lm_list_show(a, 0, 0);
    }
    v->currentColumn = std::clamp(v->anchorColumn, 0, std::max(0, v->columns - 1));
    v->currentSubLine = std::max(0, v->anchorSubLine);
    return true;
}

} // namespace

int lm_append(int flags, int firstTime)
{
    (void)flags;
    (void)firstTime;
    // A recycled node takes a record out of the window: the list must know.
    ListNode* node = New_ele(0x22);
    int key = K_ESC;
    for (;;) {
        lm_view->current = node;
        lm_view->currentColumn = 0;
        load_line(node);
        lm_list_show(node, 0, 0);
        bool written = false;
        for (;;) {
            int changed = lm_line_edit(lm_mode->table, &key);
            if (!changed) {
                // The only element of an empty list stays open until a key
                // that ends the loop.
                if (lm_list->count == 1 && !ends_append(key) && !is_fkey(key))
                    continue;
                break;
            }
            if (backup)
                std::memcpy(backup, node, node_bytes());
            int len = lm_mode->buildRecord ? lm_mode->buildRecord(node, lm_mode->file) : -1;
            int res = -1;
            if (len >= 0) {
                lm_update_flush = 1;
                res = lm_add_record(lm_mode->record, len);
                lm_update_flush = 0;
                if (lm_mode->afterAdd)
                    lm_mode->afterAdd(node);
            }
            if (res != 0) {
                restore_node(node);
                load_line(node);
                redraw_line(node);
                lm_view->currentColumn = 0;
                lm_write_error(res, lm_mode->msgWno);
                continue;
            }
            ++lm_update_writes;
            written = true;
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
        node = New_ele(0x22);
    }
    return key;
}

int lm_update(const LmKeyAction* keyTable, const int* endKeys)
{
    void* p = nullptr;
    void* b = nullptr;
    if (lmalloc(&p, node_bytes()) != 0 || !p || lmalloc(&b, node_bytes()) != 0 || !b)
        lm_fatal(lm_place("LM/Lmidkb", 164, "IDKUN lmolod_ele"), 1, 0);
    scratch = static_cast<ListNode*>(p);
    backup = static_cast<unsigned char*>(b);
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
    apply_anchor();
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
            if (is_loaded(jump)) {
                if (lm_view->current && lm_desc->showCurrent)
                    lm_desc->showCurrent(0, lm_list_node_row(lm_view->current), lm_view->current);
                lm_view->currentColumn = lm_view->jumpColumn;
                lm_list_show(jump, 0, 0);
                key = update_current();
                continue;
            }
        }
        for (const LmKeyAction* a = fkeys; a && a->key; ++a)
            if (a->key == key && a->callback) {
                key = a->callback(key);
                break;
            }
        if (is_end(key))
            break;
        if (apply_anchor()) {
            // The anchor is the move: the key is spent.
            if (lm_mode->rowChanged)
                lm_mode->rowChanged(lm_view->current, 3);
            key = update_current();
            continue;
        }
        if (!lm_view->current && lm_mode->mode == UM_APPEND) {
            // Every element of the list is gone: a new one opens.
            key = lm_append(0, 1);
            continue;
        }
        if (lm_mode->mode == UM_APPEND && lm_view->current == lm_list->last && key == K_DOWN &&
            !(lm_list->flags & LL_MORE_AFTER)) {
            if (lm_desc->showCurrent && lm_view->current)
                lm_desc->showCurrent(0, lm_list_node_row(lm_view->current), lm_view->current);
            key = lm_append(0, 0);
            continue;
        }
        if (key != 0 && !is_fkey(key)) {
            int r = lm_list_key(key, 0, 1, 1, 1);
            if (DfdufGetHook)
                r = DfdufGetHook(key, r);
            if (lm_mode->rowChanged)
                lm_mode->rowChanged(lm_view->current, 3);
            if (r == 1)
                keystuffsh(key, Shift_st_curr);
        }
        key = update_current();
    }
    if (key == K_F4)
        keystuff(K_F4);
    else if (key == 349)
        keystuff(K_ENTER);
    std::free(scratch);
    std::free(backup);
    scratch = nullptr;
    backup = nullptr;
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
