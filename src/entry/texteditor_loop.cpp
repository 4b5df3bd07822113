// The edit loop, the standard key hook and the entry of a text-block field.
#include "entry/readgets.h"
#include "entry/texteditor.h"
#include "entry/texteditor_impl.h"

#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <algorithm>

namespace
{

bool other_column(const TextEditor* ed)
{
    // The grid's selection lies in a column other than the editor's, which means the focus is
    // elsewhere.
    return ed->grid && ed->grid->selCol >= 0 && ed->grid->selCol != ed->gridCol;
}

// The keys that may leave the text while another column has the selection.
bool leaves(int key)
{
    return key == vckey[KS_BACK] || key == vckey[KS_NEXT] || key == vckey[KS_ACCEPT] ||
           key == vckey[KS_ABORT] || key == K_ESC || key == K_ENTER;
}

void mark_rows(TextEditor* ed, int state)
{
    if (!ed->grid || ed->rows <= 0)
        return;
    // Sets the grid state of every row of the editor's window in its one column.
    vcgridstate(ed->grid, ed->firstRow, ed->firstRow + ed->rows - 1, ed->gridCol, ed->gridCol,
                state);
}

void begin(TextEditor* ed)
{
    // The keyboard filter is taken away for the edit. textkeyhook applies the saved one itself,
    // and finish puts it back.
    ed->savedFilter = setkbfunc(nullptr);
    hebkb(ed->direction == -1);
    // Rewraps once after a load or a placement marked the text fresh.
    if (ed->fresh) {
        tb_rewrapall(ed);
        ed->fresh = 0;
    }
    tb_run_clear(ed);
    ed->done = 0;
    ed->insert = 1;
    insmode = 1;
    tb_follow(ed);
    if (ed->jumpCol) {
        const int s = ed->offset - ed->column;
        // jumpCol is a pixel x on the cursor's row. tb_columnat turns it into a column once, and
        // zero means no jump.
        tb_setcursor(ed, s + tb_columnat(ed, ed->line - ed->topLine, ed->jumpCol));
        ed->jumpCol = 0;
    }
    tb_show(ed);
    // The first row's state is kept so that finish can restore the rows' look.
    if (ed->grid && ed->grid->inCell(ed->firstRow, ed->gridCol))
        ed->savedState = ed->grid->cellState(ed->firstRow, ed->gridCol);
    // Zero forces the loop's first pass to mark the rows GS_EDIT.
    ed->shownRows = 0;
}

void finish(TextEditor* ed)
{
    // The NUL after the end mark is rewritten so that the buffer reads as a C string after the
    // edit.
    ed->start[ed->length + 1] = 0;
    ed->insert = 0;
    insmode = 0;
    setkbfunc(ed->savedFilter);
    ed->savedFilter = nullptr;
    ed->selection = nullptr;
    tb_run_clear(ed);
    tb_caret(ed, false);
    if (ed->shownRows)
        mark_rows(ed, ed->savedState == GS_EDIT ? GS_LINE : ed->savedState);
    ed->shownRows = 0;
}

void handle(TextEditor* ed)
{
    int key = ed->key;
    // While another column holds the selection, only the leaving keys go on; any other key puts
    // the focus back on the grid and rings the bell.
    if (other_column(ed) && !leaves(key)) {
        ed->grid->setFocus();
        bell();
        return;
    }
    // Key 3 opens the style dialog. When the dialog returns 0, the key goes on down the chain.
    if (key == 3 && tb_styledialog(ed))
        return;
    if (key == K_PASTE) {
        tb_paste(ed);
        return;
    }
    // Delete removes a selection first. With no selection it falls through to the key hook and
    // tb_delete.
    if (key == K_DEL && tb_deleteselection(ed))
        return;
    GetHook hook = vcehook2 ? vcehook2 : textkeyhook;
    // The key hook may consume the key, end the edit or rewrite ed->key, so the key is read again
    // after it.
    if (hook(tb_hookarg(ed)) || ed->done)
        return;
    key = ed->key;
    if (tb_editkey(ed, key))
        return;
    // vcehook3 sees only the keys the editor's own key table did not handle.
    if (vcehook3 && vcehook3(tb_hookarg(ed)))
        return;
    if (key == 12) {
        tb_togglerun(ed);
        return;
    }
    if (tb_delete(ed, key) || tb_type(ed, key))
        return;
    bell();
}

} // namespace

TextEditor* lm_current_editor()
{
    return lm_editor_globals.current;
}

void lm_texteditor_maxlength(int length)
{
    // A negative length is stored as 0, which tb_maxlength reads as rows × widthChars.
    lm_editor_globals.maxLength = std::max(0, length);
}

int textkeyhook(GetTable* t)
{
    auto* ed = reinterpret_cast<TextEditor*>(t);
    int key = ed->key;
    if (ed->savedFilter) {
        // The filter that begin saved still sees every key first.
        const int k = ed->savedFilter(key);
        if (k != key) {
            // A key the filter swallowed is no key; a changed one ends the edit.
            if (k == 0)
                return 1;
            ed->key = k;
            ed->done = 1;
            return 1;
        }
    }
    // Key 372 is rewritten in place to the back key, so both this hook and later steps see the
    // back key.
    if (key == 372)
        key = ed->key = vckey[KS_BACK];
    if (key == K_ENTER || key == vckey[KS_NEXT]) {
        // When vcehook5 keeps the edit, the key is not consumed and reaches tb_type as a line end.
        if (vcehook5 && vcehook5(lm_editor_globals.table))
            return 0; // kept in the text: Enter is a line end
        ed->done = 1;
        return 1;
    }
    if (key == vckey[KS_BACK] || key == vckey[KS_ACCEPT] || key == vckey[KS_ABORT]) {
        ed->done = 1;
        return 1;
    }
    // A second press at a limit escalates: Home at column 0 after a line end becomes text start,
    // and End on a line end becomes text end. Text start at offset 0 and text end at the length
    // become K_HOME and K_END, which then run through the rest of the chain.
    const bool afterEnd = ed->offset > 0 && tb_islineend(tb_at(ed, ed->offset - 1));
    if (key == ed->keys[EK_HOME] && ed->column == 0 && afterEnd)
        ed->key = ed->keys[EK_TEXTSTART];
    else if (key == ed->keys[EK_END] && ed->offset < ed->length &&
             tb_islineend(tb_at(ed, ed->offset)))
        ed->key = ed->keys[EK_TEXTEND];
    else if (key == ed->keys[EK_TEXTSTART] && ed->offset == 0)
        ed->key = K_HOME;
    else if (key == ed->keys[EK_TEXTEND] && ed->offset == ed->length)
        ed->key = K_END;
    return 0;
}

int edittext(TextEditor* ed)
{
    if (!tb_valid(ed)) {
        vcerrno = TB_BADSTATE;
        return 0;
    }
    // The outer editor is restored on return, so edits can nest.
    TextEditor* outer = lm_editor_globals.current;
    lm_editor_globals.current = ed;
    begin(ed);
    while (!ed->done) {
        // The rows are marked again whenever the window's row count changed during a pass.
        if (ed->shownRows != ed->rows) {
            mark_rows(ed, GS_EDIT);
            ed->shownRows = ed->rows;
        }
        bool skip = false;
        if (!other_column(ed)) {
            tb_caret(ed, true);
            // A nonzero vcehook1 means the hook has already set ed->key, so getone is skipped.
            skip = vcehook1 && vcehook1(tb_hookarg(ed));
        }
        if (!skip)
            ed->key = getone();
        handle(ed);
        // handle runs hooks, so the state is checked again before it is used.
        if (!tb_valid(ed))
            break; // a hook freed or damaged the state
        tb_follow(ed);
        tb_show(ed);
    }
    const int key = ed->key;
    if (tb_valid(ed))
        finish(ed);
    lm_editor_globals.current = outer;
    // The last key, possibly rewritten by the hooks, tells the caller how the edit ended.
    return key;
}

void settextpos(int line, int column, TextEditor* ed)
{
    if (!tb_valid(ed))
        return;
    // A line past the end lands on the last line, and the column is cut to that line's length. The
    // top goes to 0 and tb_follow then scrolls just far enough to show the cursor.
    const int s = tb_lineoffset(ed, std::max(0, line));
    tb_setcursor(ed, s + std::clamp(column, 0, tb_lineend(ed, s) - s));
    tb_settop(ed, 0);
    tb_follow(ed);
}

int textfieldentry(char* buf, GetTable* table)
{
    (void)buf;
    // The buffer argument is unused; the editor comes from the current field's mask.
    GetField* f = table ? table->current : nullptr;
    if (!f || f->type != GT_TEXTBLOCK)
        return 0;
    auto* ed = reinterpret_cast<TextEditor*>(f->mask);
    if (!tb_valid(ed)) {
        vcerrno = TB_BADSTATE;
        return 0;
    }
    GetTable* outer = lm_editor_globals.table;
    // The table is published for vcehook5 and restored afterwards for nested entries.
    lm_editor_globals.table = table;
    const int key = edittext(ed);
    lm_editor_globals.table = outer;
    return key;
}
