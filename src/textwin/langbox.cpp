// The language of free texts: options panel 2 (never shown itself; its menu
// drops down above the language button of the bottom panel), the status
// bar's language indicator, and the direction given to the editor and to
// the current record.
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/optpanel.h"
#include "textwin/optpanels.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QAction>
#include <QApplication>

LmLangHooks lm_lang_hooks;

namespace
{

TLmOptionsPanel* lang_panel()
{
    return lm_optpanel(VcMainWdo, 2);
}

TLmStatusBar* status_bar()
{
    if (!wisopen(VcMainWdo) || !winfo[VcMainWdo].form)
        return nullptr;
    return winfo[VcMainWdo].form->findChild<TLmStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
}

// Every language while the editor allows a change and the free text is
// still empty; otherwise only the one in use.
void lang_fill(TLmOptionsPanel* panel, TOptPanelPopupMenu* menu)
{
    const bool empty = !lm_lang_hooks.text_empty || lm_lang_hooks.text_empty();
    const bool all = panel->langSwitchable == 1 && empty;
    const QList<QAction*> items = menu->actions();
    for (int i = 0; i < items.size(); ++i)
        items[i]->setEnabled(all || i == panel->pickedIndex);
}

void lang_pick(TLmOptionsPanel* panel, TOptPanelPopupMenu*, QAction*)
{
    void* editor = lm_lang_hooks.current_editor ? lm_lang_hooks.current_editor() : nullptr;
    lmsetlang(panel->pickedIndex, editor);
    if (lm_lang_hooks.after_pick)
        lm_lang_hooks.after_pick();
}

} // namespace

TLmOptionsPanel* lm_langpanel_create(TWdoForm* f)
{
    static const char* const names[] = {"mspt1177", "mspt1178", nullptr};
    static const char* const boxes[] = {"mspt1180", "En", nullptr};
    static const char* const marks[] = {"mspt1179", "English", nullptr};
    auto* p = new TLmOptionsPanel(f, " ", 0, 0, 10, 10, QColor(), QColor(), 0, boxes, names, marks,
                                  nullptr, nullptr, lang_fill, lang_pick);
    p->setObjectName("LangPanel");
    p->pickedIndex = 0;
    p->hide();
    return p;
}

void lmlangallow(int flag)
{
    if (TLmOptionsPanel* p = lang_panel())
        p->langSwitchable = flag ? 1 : 0;
}

void lmsetlang(int language, void* editor)
{
    if (lm_lang_hooks.set_editor_direction && editor)
        lm_lang_hooks.set_editor_direction(editor, language == 1);
    if (lm_lang_hooks.set_record_direction)
        lm_lang_hooks.set_record_direction(language);
    lmshowlang(language);
}

void lmshowlang(int language)
{
    if (TLmStatusBar* bar = status_bar())
        lmstatuslang(bar, language + 1);
    if (TLmOptionsPanel* p = lang_panel()) {
        p->pickedIndex = language;
        if (p->Menu)
            p->Menu->update();
    }
}

void lmlangindicator(bool visible)
{
    if (TLmStatusBar* bar = status_bar(); bar && bar->Fields.size() > 1)
        bar->Fields[1]->setVisible(visible);
}

void lmlangpopup(QWidget* button)
{
    TLmOptionsPanel* p = lang_panel();
    if (!p || !button)
        return;
    TWdoForm* f = winfo[VcMainWdo].form;
    // Over the button: its right edge at the button's, a third of the bottom
    // panel's height above it.
    const QPoint b = button->mapTo(f, QPoint(0, 0));
    const QFrame* bot = f->pnlBot && f->pnlBot->isVisible() ? f->pnlBot : nullptr;
    const int top = bot ? bot->y() - bot->height() / 3 : b.y();
    const int right = b.x() + button->width();
    p->move(right - p->width(), top);
    QWidget* focus = QApplication::focusWidget();
    p->ShowThePopUp();
    // The field being read keeps the keys once the menu has gone.
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}
