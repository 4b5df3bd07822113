// Bold, italic and underline for the selected characters through the
// text-marking dialog.
#include "entry/texteditor_impl.h"

#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/textmark.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QCheckBox>

int (*lm_textmark_answer)(int ticked, int* chosen) = nullptr;

namespace
{

// The dialog's answer: the styles ticked when it closed.
int ask(int ticked)
{
    if (lm_textmark_answer) {
        int chosen = ticked;
        lm_textmark_answer(ticked, &chosen);
        return chosen & 7;
    }
    QWidget* owner = wisopen(VcMainWdo) ? winfo[VcMainWdo].form : nullptr;
    TFrmTextMark dlg(owner);
    dlg.chkbxBold->setChecked(ticked & GST_BOLD);
    dlg.chkbxItalic->setChecked(ticked & GST_ITALIC);
    dlg.chkbxUnderline->setChecked(ticked & GST_UNDERLINE);
    if (lm_editor_globals.markX >= 0) {
        dlg.move(lm_editor_globals.markX, lm_editor_globals.markY);
    } else if (owner) {
        // First time: 7 cells across and 9 down into the main window.
        const TLmHebFont* font = lm_hebfont();
        const QPoint p(static_cast<int>(7 * font->CharWidth),
                       static_cast<int>(9 * font->CharHeight));
        dlg.move(owner->mapToGlobal(p));
    }
    dlg.exec();
    lm_editor_globals.markX = dlg.x();
    lm_editor_globals.markY = dlg.y();
    return (dlg.chkbxBold->isChecked() ? GST_BOLD : 0) |
           (dlg.chkbxItalic->isChecked() ? GST_ITALIC : 0) |
           (dlg.chkbxUnderline->isChecked() ? GST_UNDERLINE : 0);
}

} // namespace

int tb_styledialog(TextEditor* ed)
{
    int from, to;
    if (!tb_selection(ed, &from, &to))
        return 0;
    // A box starts ticked when every selected character has its style.
    int all = 7;
    for (int i = from; i < to; ++i)
        if (!tb_islineend(tb_at(ed, i)))
            all &= ed->style[i];
    const int chosen = ask(all);
    for (int i = from; i < to; ++i)
        ed->style[i] = tb_islineend(tb_at(ed, i)) ? 0 : static_cast<char>(chosen);
    tb_changed(ed, from);
    return 1;
}
