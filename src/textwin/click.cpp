// Clicks by caption for scripts and tests.
#include "textwin/click.h"

#include "textwin/buttons.h"
#include "textwin/celltext.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

QString lm_click_plain(const QString& text)
{
    QString t = text;
    // Text from a tab on is cut off, for example "&Save\tCtrl+S" gives "Save".
    int tab = static_cast<int>(t.indexOf('\t'));
    if (tab >= 0)
        t.truncate(tab);
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        QChar c = t[i];
        if (c == '&') {
            // A single & marks a shortcut and is dropped; "&&" stands for one &, so "A&&B" gives
            // "A&B".
            if (i + 1 < t.size() && t[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        // Direction marks and embeddings carry no caption.
        if (c == QChar(0x200E) || c == QChar(0x200F) || (c >= QChar(0x202A) && c <= QChar(0x202E)))
            continue;
        out += c;
    }
    return out.trimmed();
}

namespace
{

QString button_caption(QAbstractButton* b)
{
    // A key button's caption is stored in cell form, so it is converted to reading order before it
    // is compared.
    if (auto* k = qobject_cast<TLmKeyButton*>(b))
        return lm_click_plain(lm_cell_reading_text(k->Caption.constData()));
    return lm_click_plain(b->text());
}

int press(QAbstractButton* b)
{
    if (!b->isEnabled())
        return LM_CLICK_DISABLED;
    // A mouse press gives the focus to a button that takes it.
    if (b->focusPolicy() & Qt::ClickFocus)
        b->setFocus(Qt::MouseFocusReason);
    // click emits the same signals as a mouse click.
    b->click();
    return LM_CLICK_DONE;
}

// Menus shown now: the open drop-downs, innermost first.
QList<QMenu*> open_menus()
{
    QList<QMenu*> menus;
    // The walk starts at the active popup and at each step looks for the visible menu whose active
    // action opens the current one, that is its parent; it stops at a popup that is not a visible
    // menu.
    for (QWidget* w = QApplication::activePopupWidget(); w;) {
        auto* m = qobject_cast<QMenu*>(w);
        if (!m || !m->isVisible())
            break;
        menus << m;
        QWidget* next = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<QMenu*>(top); o && o != m && o->isVisible() &&
                                                     !menus.contains(o) &&
                                                     o->activeAction() == m->menuAction())
                next = o;
        w = next;
    }
    return menus;
}

} // namespace

int lm_click_caption(const QString& caption)
{
    // Order of search: open menus innermost first, then the menu bars of visible windows, then
    // buttons; the first match decides, and a disabled match returns at once without looking
    // further.
    const QString want = caption.trimmed();
    for (QMenu* m : open_menus()) {
        for (QAction* a : m->actions()) {
            // An options panel's item reads as its text, without its key box.
            const QVariant item = a->property("lmClickText");
            const QString shown = item.isValid() ? item.toString() : lm_click_plain(a->text());
            if (a->isSeparator() || !a->isVisible() || shown != want)
                continue;
            if (!a->isEnabled())
                return LM_CLICK_DISABLED;
            if (a->menu()) {
                // A submenu opens at its item's top-right corner while the outer menus stay open.
                m->setActiveAction(a);
                a->menu()->popup(m->mapToGlobal(m->actionGeometry(a).topRight()));
                return LM_CLICK_DONE;
            }
            // A click on an entry closes the menus first, then chooses it.
            while (QWidget* p = QApplication::activePopupWidget())
                p->close();
            a->trigger();
            return LM_CLICK_DONE;
        }
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QMenuBar* bar : top->findChildren<QMenuBar*>()) {
            if (!bar->isVisible())
                continue;
            for (QAction* a : bar->actions()) {
                if (!a->isVisible() || lm_click_plain(a->text()) != want)
                    continue;
                if (!a->isEnabled())
                    return LM_CLICK_DISABLED;
                bar->setActiveAction(a); // opens its drop-down as a click does
                return LM_CLICK_DONE;
            }
        }
    }
    // Buttons: the current window's first, as it is the one on top.
    QList<QWidget*> roots;
    if (wisopen(wcurrent) && winfo[wcurrent].form)
        roots << winfo[wcurrent].form;
    // Windows on the display stack come top first, from wno_active down to 1; forms already listed
    // are skipped.
    for (int i = wno_active; i >= 1; --i)
        if (wisopen(wdisplay[i]) && winfo[wdisplay[i]].form &&
            !roots.contains(winfo[wdisplay[i]].form))
            roots << winfo[wdisplay[i]].form;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!roots.contains(top))
            roots << top;
    for (QWidget* root : roots) {
        if (!root->isVisible())
            continue;
        // findChildren searches the whole tree, so a form's buttons are found again under its
        // top-level widget, but the form is earlier in the list; buttons hidden inside a shown
        // window are skipped.
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->isVisibleTo(root->window()) && b->window()->isVisible() &&
                button_caption(b) == want)
                return press(b);
    }
    // No visible menu item or button has this caption.
    return LM_CLICK_NOT_SHOWN;
}
