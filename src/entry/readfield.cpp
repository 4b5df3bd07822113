// Reading one field: hooks, highlight, the choice list, the editor of the
// field's type and its validation; passing over fields on the way to a
// target; waiting on a view-only field.
#include "entry/choicectl.h"
#include "entry/edit_frame.h"
#include "entry/gridfield.h"
#include "entry/readgets.h"

#include "textwin/cells.h"
#include "textwin/controls.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/window.h"

#include <algorithm>
#include <cstring>

namespace
{

const QColor aqua(0, 255, 255);

// Grid rows a field's cell takes: a text block its rows, any other field
// its one row (its width is characters, not rows).
int marked_rows(const GetField* f)
{
    return f->type >= GT_TEXTBLOCK ? std::max(1, f->dispWidth) : 1;
}

// Whether a field met on the way to a target must be stopped at.
bool stop_on_the_way(GetTable* table, GetField* f)
{
    if (f->type == GT_TEXTBLOCK)
        return vcehook5 && fieldblank(f); // its buffer is the editor's encoded text
    return f->valid && f->valid(f->buf, table) != 0;
}

// The choice list: 0 when a value was chosen (*key the key that ended the
// choice), 1 when a typed key switched the field to typing.
int read_choice(GetTable* table, GetField* f, int* key)
{
    auto* combo = qobject_cast<TLmComboBox*>(f->listControl);
    auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
    // A grid stays in view; only its caret goes while the list is up.
    const std::uint8_t savedCaret = grid ? grid->showCaret : 0;
    if (grid) {
        grid->showCaret = 0;
        gridfield_caret(f, -1, false);
        choicectl_place(f);
    } else if (combo && f->control) {
        f->control->hide();
    }
    choicectl_sync(f);
    f->listControl->show();
    f->listControl->raise();
    f->listControl->setFocus();
    int k = 0;
    bool typing = false;
    for (;;) {
        table->target = nullptr;
        k = getone();
        if (islistexitkey(k)) {
            if (k != vckey[KS_ABORT]) {
                const QByteArray shown = choicectl_text(f);
                choicetake(f, shown.constData());
                if (f->valid && f->valid(f->buf, table) != 0)
                    continue;
            }
            break;
        }
        if (k < 128 && !(f->flags & GF_LISTONLY)) {
            edit_pushback(k);
            typing = true;
            break;
        }
        // The key reader takes the keys before the list sees them: the
        // moving keys are applied here.
        if (k == vckey[KS_LIST_UP])
            choicectl_move(f, -1);
        else if (k == vckey[KS_LIST_DOWN])
            choicectl_move(f, 1);
    }
    if (combo && !typing) {
        const QByteArray shown = choicectl_text(f);
        combo->ShownText = shown.isEmpty() ? QByteArray(" ") : shown;
    }
    f->listControl->hide();
    if (grid)
        grid->showCaret = savedCaret;
    else if (f->control)
        f->control->show();
    *key = k;
    return typing ? 1 : 0;
}

int run_editor(GetTable* table, GetField* f, int start)
{
    int result = 0;
    for (;;) {
        table->target = nullptr;
        if (f->type == GT_TEMPLATE) {
            f->scroll = 0;
            showfield(f);
            result = edittemplate(table, f, start);
        } else if (f->type == GT_NUMERIC) {
            result = editnumber(table, f);
        } else {
            result = editrtl(table, f, start);
        }
        if (table->target && table->target->control)
            table->target->control->update();
        if (!f->valid || result == vckey[KS_ABORT])
            break;
        const int v = f->valid(f->buf, table);
        if (v == 0)
            break;
        start = v;
    }
    return result;
}

} // namespace

int viewfield(GetField* f)
{
    auto* memo = qobject_cast<TVcMemo*>(f->control);
    auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
    if (memo)
        memo->setCaret(static_cast<int>(memo->fieldText().size()), false);
    else if (grid && f->type != GT_TEXTBLOCK)
        gridfield_caret(f, static_cast<int>(grid->cellText(f->row, f->col).size()), false);
    for (;;) {
        const int k = getone();
        if (k == vckey[KS_BACK] || k == vckey[KS_NEXT] || k == vckey[KS_LIST_UP] ||
            k == vckey[KS_LIST_DOWN] || k == vckey[KS_GROUP_NEXT] || k == vckey[KS_GROUP_PREV] ||
            k == vckey[KS_ABORT] || k == vckey[KS_ACCEPT] || k == K_ENTER) {
            if (memo)
                memo->setCaret(-1, false);
            else if (grid)
                gridfield_leave(f);
            return k;
        }
        bell();
    }
}

int readfield(GetTable* table, GetField* f)
{
    if (!f || f->magic != GETFIELD_MAGIC) {
        vcerrno = VCE_BADTABLE;
        return 0;
    }
    const bool canEdit = fieldcanedit(f);
    if (!canEdit && !fieldcansee(f)) {
        vcerrno = VCE_NOACCESS;
        return 0;
    }
    int start = -1;
    if (f->preHook) {
        const int r = f->preHook(table);
        if (f->flags & GF_STARTPOS)
            start = r;
    }
    f->attr = f->attrActive;
    showfield(f);

    bool edit = true;
    if (table->target == f) {
        table->target = nullptr;
        table->targetState = 0;
        table->targetTextPos = 0;
    } else if (table->target) {
        edit = stop_on_the_way(table, f);
        if (edit) {
            // The jump ends here.
            table->target = nullptr;
            table->targetState = 0;
        }
    }

    int result = table->lastKey;
    auto* memo = qobject_cast<TVcMemo*>(f->control);
    auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
    QColor saved;
    int savedState = 0;
    bool highlighted = false;
    if (edit && f->type >= GT_CONTROL) {
        QWidget* c = f->control;
        if (c) {
            c->show();
            c->setFocus();
        }
        for (;;) {
            table->target = nullptr;
            result = getone();
            if (result != vckey[KS_ABORT] && result != vckey[KS_ACCEPT] &&
                result != vckey[KS_BACK] && result != vckey[KS_NEXT] && result != K_ENTER)
                continue;
            if (!f->valid || result == vckey[KS_ABORT] || result == vckey[KS_ACCEPT] ||
                f->valid(f->buf, table) == 0)
                break;
        }
    } else if (edit) {
        if (memo) {
            saved = memo->background();
            memo->setBackground(aqua);
            memo->show();
        } else if (grid) {
            savedState = grid->cellState(f->row, f->col);
            vcgridstate(grid, f->row, f->row + marked_rows(f) - 1, f->col, f->col, GS_EDIT);
            highlighted = true;
            grid->viewport()->update();
        }
        bool typing = true;
        if (f->listControl) {
            if (memo)
                memo->setFocus();
            else if (grid)
                grid->setFocus();
            if (!canEdit) {
                result = viewfield(f);
                typing = false;
            } else {
                typing = read_choice(table, f, &result) == 1;
            }
        }
        if (typing) {
            if (memo)
                memo->setFocus();
            else if (grid)
                grid->setFocus();
            if (f->type == GT_TEXTBLOCK)
                result = canEdit && f->valid ? f->valid(f->buf, table) : viewfield(f);
            else
                result = run_editor(table, f, start); // refuses changes by itself
        }
    }
    f->attr = f->attrInactive;
    if (f->postHook)
        f->postHook(table);
    if (memo && saved.isValid())
        memo->setBackground(saved);
    if (highlighted) {
        // A cell that was being edited comes back as a line cell.
        vcgridstate(grid, f->row, f->row + marked_rows(f) - 1, f->col, f->col,
                    savedState == GS_EDIT ? GS_LINE : savedState);
        grid->viewport()->update();
    }
    showfield(f);
    return result;
}
