// The read loop: moving through a table's fields until the read is accepted
// or abandoned, the global hooks, window groups, mouse jumps and prompts.
#include "entry/readgets.h"

#include "entry/gridfield.h"

#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QPointer>
#include <algorithm>
#include <cstring>
#include <vector>

// constinit makes this record ready before any dynamic initialisation, so the jump_installer below
// can install hooks into a fully built state.
constinit LmReadState lm_read_state;

namespace
{

// Aliases into lm_read_state, so the whole-record assignment in lm_read_reset clears the reading
// slots and the prompt pointer too.
constexpr auto& reading = lm_read_state.reading;
constexpr auto& prompt = lm_read_state.prompt;

// A field with no control counts as enabled; navigation passes over fields whose control is
// disabled.
bool enabled(const GetField* f)
{
    return !f->control || f->control->isEnabled();
}

// Both walks include `from` itself, so a target equal to the field just reached counts as
// reachable.
bool reachable_back(const GetField* from, const GetField* target)
{
    for (const GetField* f = from; f; f = f->prev)
        if (f == target)
            return true;
    return false;
}

bool reachable_forward(const GetField* from, const GetField* target)
{
    for (const GetField* f = from; f; f = f->next)
        if (f == target)
            return true;
    return false;
}

// Window numbers outside 1..LM_MAXWIN, such as 0 or -1, all share slot 0.
int slot_of(int wno)
{
    return wno >= 1 && wno <= LM_MAXWIN ? wno : 0;
}

// A click into a field control: the walk to the clicked field.
void mouse_jump(TVcMemo* memo)
{
    // A memo that is not tied to both a field and a table ignores the click.
    auto* field = static_cast<GetField*>(memo->Field);
    auto* table = static_cast<GetTable*>(memo->Table);
    if (!field || !table)
        return;
    // Only a nonzero direction queues a key; any other click leaves the key queue untouched.
    if (const int direction = vcjumptarget(table, field))
        vcjumpkey(direction);
}

// The erase test of the forms: a control of one of the table's fields.
bool shows_field(const void* table, const QWidget* control)
{
    // Either the field's own control or its choice list counts as showing the field.
    for (const GetField* f = static_cast<const GetTable*>(table)->first; f; f = f->next)
        if (f->control == control || f->listControl == control)
            return true;
    return false;
}

// Box erasing spares the fields being read: the table becomes the KeepList
// of every form that shows one of its fields; the marks of an outer read
// come back when this one ends.
struct KeepMark {
    // Guarded pointer: a form destroyed during the read is skipped when marks are undone.
    QPointer<TWdoForm> form;
    void* before;
};

// Marks the start window and each field's window. A form already keeping this table is not marked
// again, so each form is recorded once with its earlier KeepList.
std::vector<KeepMark> keep_fields(GetTable* table, int window)
{
    lm_erase_keeps = shows_field;
    std::vector<KeepMark> marks;
    auto mark = [&](int wno) {
        TWdoForm* form = wisopen(wno) ? winfo[wno].form : nullptr;
        if (!form || form->KeepList == table)
            return;
        marks.push_back({form, form->KeepList});
        form->KeepList = table;
    };
    mark(window);
    for (GetField* f = table->first; f; f = f->next)
        mark(f->wno);
    return marks;
}

void unkeep_fields(const std::vector<KeepMark>& marks)
{
    // Puts back the KeepList each form had before this read, in reverse marking order.
    for (auto m = marks.rbegin(); m != marks.rend(); ++m)
        if (m->form)
            m->form->KeepList = m->before;
}

// Memo focus and grid clicks both lead to the mouse jump towards the clicked field.
void install_jump()
{
    TVcMemo::FocusRoutine = mouse_jump;
    lm_grid_field_click = gridfield_click;
}

// Clicks reach the read loop from the start when the entry layer is linked in.
struct JumpInstaller {
    JumpInstaller() { install_jump(); }
} jump_installer;

} // namespace

void lm_read_reset()
{
    // Assigning a fresh record only clears the guarded pointer, so the prompt widget is deleted
    // first.
    delete prompt.data();
    lm_read_state = LmReadState{};
    install_jump();
}

GetTable* wreadtable(int wno)
{
    return reading[slot_of(wno)];
}

// Direction comes from scanning the table from its first field. Whichever of the current field and
// the clicked field is met first decides. For fields A, B, C with B current, a click on C meets B
// first (+1), and a click on A meets A first (-1).
int vcjumptarget(GetTable* table, GetField* field)
{
    if (lm_keyhit_out || !table || !field || field->wno != wcurrent)
        return 0;
    if (reading[slot_of(wcurrent)] != table || field == table->current)
        return 0;
    int direction = 0;
    for (GetField* f = table->first; f && !direction; f = f->next) {
        if (f == table->current)
            direction = 1;
        else if (f == field)
            direction = -1;
    }
    if (!direction) {
        table->target = nullptr;
        return 0;
    }
    table->target = field;
    table->targetState = direction;
    table->targetTextPos = 0;
    return direction;
}

void vcjumpkey(int direction)
{
    TWdoForm* form = wisopen(wcurrent) ? winfo[wcurrent].form : nullptr;
    // Forward sends 13 (Enter); backward sends the key stored in vckey slot KS_SENT_BACK.
    lm_send_keydown(form, direction > 0 ? 13 : vckey[KS_SENT_BACK]);
}

bool isexitkey(int key)
{
    return islistexitkey(key) || key == vckey[KS_GROUP_NEXT] || key == vckey[KS_GROUP_PREV];
}

bool islistexitkey(int key)
{
    return key == K_ENTER || key == vckey[KS_BACK] || key == vckey[KS_NEXT] ||
           key == vckey[KS_ACCEPT] || key == vckey[KS_ABORT];
}
// Acts as a toggle: while a prompt is shown, any call only removes it. readgets therefore shows a
// prompt before each field and removes it with a null text afterwards.
void showprompt(GetTable* table, const char* text)
{
    if (prompt) {
        delete prompt.data();
        prompt = nullptr;
        return;
    }
    if (!text || !*text || !table || !table->current || !table->current->control)
        return;
    const GetField* f = table->current;
    QWidget* field = f->control;
    QWidget* parent = field->parentWidget();
    // The metrics of the field's window, also for a grid on a panel.
    auto* form = wisopen(f->wno) ? winfo[f->wno].form : qobject_cast<TWdoForm*>(parent);
    // Falls back to 8 by 16 pixels per character when no form is found.
    const float cw = form ? form->CharWidth : 8;
    const float ch = form ? form->CharHeight : 16;
    auto* memo = new TLmMemo(parent);
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    QPalette pal = memo->palette();
    pal.setColor(QPalette::Base, QColor(0, 255, 255));
    memo->setPalette(pal);
    // A text of 10 characters at width 8 gives 80 pixels; the height is one and a half rows.
    const int w = static_cast<int>(std::strlen(text) * cw);
    const int h = static_cast<int>(1.5f * ch);
    // A grid field shows in its cell.
    QRect at = field->geometry();
    if (auto* grid = qobject_cast<TVcCustomGrid*>(field); grid && grid->inCell(f->row, f->col)) {
        const QRect cell = grid->cellRect(f->row, f->col);
        at = QRect(grid->viewport()->mapTo(parent, cell.topLeft()), cell.size());
    }
    int left = at.x();
    // Placed one character row plus 3 pixels below the field. It shifts left to fit the parent's
    // width, and moves above the field only when it would overflow the bottom and there is room
    // above.
    int top = at.y() + static_cast<int>(ch) + 3;
    if (left + w > parent->width())
        left = std::max(0, parent->width() - w);
    if (top + h > parent->height() && at.y() - h >= 0)
        top = at.y() - h;
    memo->setGeometry(left, top, w, h);
    memo->setStoredText(QByteArray(text));
    memo->show();
    prompt = memo;
}

int readgets(GetTable* table)
{
    if (!table || table->magic != GETTABLE_MAGIC) {
        vcerrno = VCE_BADTABLE;
        return -1;
    }
    if (!table->first) {
        vcerrno = VCE_NOFIELDS;
        return -1;
    }
    GetField* before = nullptr;
    // The back links and the read order are rebuilt on every call from the `next` chain.
    for (GetField* f = table->first; f; f = f->next) {
        f->prev = before;
        f->nextread = f->next;
        before = f;
    }
    GetField* current = table->start ? table->start : table->first;
    // If no field from the start onwards is enabled, current is null and the loop goes straight to
    // its end test.
    while (current && !enabled(current))
        current = current->nextread;
    table->current = current;

    const int startWindow = wcurrent;
    const int slot = slot_of(wcurrent);
    // A nested read in the same window saves the outer table here and restores it on return.
    GetTable* outer = reading[slot];
    reading[slot] = table;
    const std::vector<KeepMark> kept = keep_fields(table, startWindow);
    table->target = nullptr;
    table->targetState = 0;
    table->targetTextPos = 0;

    int direction = 1;
    bool done = false;
    int rc = 0;
    for (;;) {
        // The loop ends on accept or abort, or when no current field is left, unless vcghook3 asks
        // to go on.
        if (done || !table->current) {
            if (vcghook3 && vcghook3(table)) {
                done = false;
                continue;
            }
            break;
        }
        GetField* f = table->current;
        if (f->magic != GETFIELD_MAGIC) {
            vcerrno = VCE_BADFIELD;
            rc = -1;
            break;
        }
        // Switches to the field's window when windows are open and the field is in another one.
        if (wno_opn > 0 && f->wno > 0 && f->wno != wcurrent)
            wselect(f->wno);
        if (vcghook1 && vcghook1(table))
            continue;
        showprompt(table, f->message);
        const char* savedHelp = hlptxt;
        if (f->help)
            hlptxt = f->help;
        table->lastKey = readfield(table, f);
        showprompt(table, nullptr);
        hlptxt = savedHelp;
        if (vcghook2 && vcghook2(table))
            continue;
        f = table->current;
        if (!f)
            continue;
        auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
        int key = table->lastKey;
        // A key of 0 means readfield did not read the field, for example with no access. The walk
        // then keeps its direction: Enter forward, or the back key backward unless this is the
        // first field.
        if (key == 0)
            key = table->lastKey = (direction > 0 || !f->prev) ? 13 : vckey[KS_BACK];
        if (key == vckey[KS_ABORT] || key == vckey[KS_ACCEPT]) {
            done = true;
        } else if (key == vckey[KS_BACK]) {
            GetField* g = f->prev;
            while (g && !enabled(g))
                g = g->prev;
            // With no enabled field before it, the field stays current and is read again.
            if (g)
                table->current = g;
            // A jump target that can no longer be reached in the new direction is dropped.
            if (table->target && !reachable_back(table->current, table->target)) {
                table->target = nullptr;
                table->targetState = 0;
            }
            direction = -1;
            if (grid)
                vcgridunselect(grid);
        } else if (key == K_ENTER || key == vckey[KS_NEXT]) {
            GetField* g = f->nextread;
            while (g && !enabled(g))
                g = g->nextread;
            // Past the last enabled field, current becomes null, which ends the loop.
            table->current = g;
            if (table->target && !(g && reachable_forward(g, table->target))) {
                table->target = nullptr;
                table->targetState = 0;
            }
            table->lastKey = 13;
            direction = 1;
            if (grid)
                vcgridunselect(grid);
        } else if (key == vckey[KS_GROUP_NEXT]) {
            // Moves to the first field in read order whose window differs from this field's
            // window.
            GetField* g = f;
            while (g && g->wno == f->wno)
                g = g->nextread;
            if (!g)
                bell();
            else
                table->current = g;
            direction = 1;
        } else if (key == vckey[KS_GROUP_PREV]) {
            // For windows 1, 1, 2, 2, 3 with the current field in window 3, the walk stops on the
            // last field of window 2, and the loop below moves to the first field of window 2.
            GetField* g = f;
            while (g && g->wno == f->wno)
                g = g->prev;
            if (!g) {
                bell();
            } else {
                while (g->prev && g->prev->wno == g->wno)
                    g = g->prev;
                table->current = g;
            }
            direction = 1;
        }
        // any other key reads the same field again
    }
    // rc is still -1 after a damaged field, so nothing is counted or stored.
    if (rc == 0) {
        ++table->readCount;
        rc = table->lastKey;
        if (rc != vckey[KS_ABORT])
            storegets(table);
    }
    // Returns to the window that was current when the read started, if it is still open.
    if (startWindow > 0 && wisopen(startWindow) && wcurrent != startWindow)
        wselect(startWindow);
    unkeep_fields(kept);
    reading[slot] = outer;
    return rc;
}

int readdefault()
{
    if (!vcdgt) {
        vcerrno = VCE_NODEFAULT;
        return -1;
    }
    const int rc = readgets(vcdgt);
    // The default table's fields are cleared whatever key ended the read, abort included.
    clrgets(vcdgt);
    return rc;
}
