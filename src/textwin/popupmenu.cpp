// The right-click menu of a button set.
#include "textwin/popupmenu.h"

#include "shell/state.h"
#include "textwin/actions.h"
#include "textwin/buttonbar.h"
#include "textwin/buttons.h"
#include "textwin/celltext.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMimeData>

namespace
{

bool in_table(int action)
{
    // Scans the right-click table linearly for the action number.
    for (const LmPopupEntry& e : lm_popup_table)
        if (e.action == action)
            return true;
    return false;
}

void add_item(TLmPopupMenu* m, int action)
{
    const LmAction* a = lm_action(action);
    // An unknown action number adds no entry.
    if (!a)
        return;
    const QString caption = lm_cell_reading_text(lm_action_caption_text(action).constData());
    // The key name as the user reads it everywhere else ("PgDn"), in the
    // menu's key column; no shortcut, so the key reader stays the only
    // reader of keys.
    QString text = caption;
    // The tab puts the key name in QMenu's shortcut column.
    if (!(a->flags & LM_ACT_NOKEYHINT) && a->keyName[0])
        text += "\t" + QString::fromLatin1(a->keyName).trimmed();
    QAction* item = m->addAction(text);
    // The name follows the entry's position, counting separators too: for example, the third
    // action added becomes "Popup2".
    item->setObjectName(QString("Popup%1").arg(m->actions().size() - 1));
    item->setProperty("lmClickText", caption);
    // The key code stored here is read back by followButtons and lm_popup_codes.
    item->setData(a->keyCode);
    const int code = a->keyCode;
    QObject::connect(item, &QAction::triggered, m, [m, code]() {
        // Target is a guarded pointer, so once its form is gone a pick sends nothing.
        if (m->Target)
            lm_send_keydown(m->Target, code);
    });
}

} // namespace

TLmPopupMenu::TLmPopupMenu(QWidget* owner, int wno)
    : QMenu(owner), LmBiDiMode(::LmBiDiMode), Wno(wno)
{
    if (LmBiDiMode == 1)
        setLayoutDirection(Qt::RightToLeft);
    // Entry states are recomputed each time the menu is about to show.
    connect(this, &QMenu::aboutToShow, this, [this]() { followButtons(); });
}

void TLmPopupMenu::followButtons()
{
    if (!Target)
        return;
    TWdoForm* host = lm_bar_host(Target);
    // The set on top of the host's button stack is the one in force; with an empty stack, it is
    // the host's own.
    TWdoForm* cur = host->BtnStack.isEmpty() ? host : host->BtnStack.last();
    // Paste needs text on the clipboard, whatever its button says.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const bool text = data && data->hasText() && !data->text().isEmpty();
    for (QAction* item : actions()) {
        if (item->isSeparator())
            continue;
        const int code = item->data().toInt();
        bool enabled = true;
        // When several buttons share the code, the last one in EscButtons decides. With no
        // matching button, the entry stays enabled.
        for (QPushButton* b : cur->EscButtons)
            if (auto* k = qobject_cast<TLmKeyButton*>(b); k && k->KeyCode == code)
                enabled = k->isEnabled();
        // The 0x40056 entry is also greyed unless the clipboard holds non-empty text.
        item->setEnabled(enabled && (code != 0x40056 || text));
    }
}

void lmpopupitems(TWdoForm* f, const int* actions, const int* popupFlags, int count)
{
    if (f->WdoPopup)
        f->WdoPopup->clear();
    // marked[n] records that action n carries popup flag 0x01.
    bool marked[LM_ACTIONS + 1] = {};
    bool any = false;
    for (int i = 0; i < count; ++i)
        if (popupFlags && (popupFlags[i] & 0x01) && lm_action(actions[i])) {
            any = true;
            marked[actions[i]] = true;
        }
    if (!any) {
        delete f->WdoPopup;
        f->WdoPopup = nullptr;
        return;
    }
    // Owned by the window itself, so that it goes with the window whatever
    // bar showed it.
    if (!f->WdoPopup)
        f->WdoPopup = new TLmPopupMenu(f, f->WdoNo);
    TLmPopupMenu* m = f->WdoPopup;
    m->Target = f;
    bool extra = false;
    // Walking backwards puts the set's last extra action at the top. popupFlags is non-null here,
    // since any being true requires it.
    for (int i = count - 1; i >= 0; --i)
        if ((popupFlags[i] & 0x01) && !in_table(actions[i]) && lm_action(actions[i])) {
            add_item(m, actions[i]);
            extra = true;
        }
    if (extra)
        m->addSeparator();
    bool previous = false;
    int group = -1;
    for (const LmPopupEntry& e : lm_popup_table) {
        // An entry is added when it is marked, or when its always flag is set and the entry before
        // it was added. For example, marked A followed by always B and always C adds all three;
        // with A unmarked, none of them is added.
        const bool add = marked[e.action] || (e.always && previous);
        if (add) {
            // A separator goes between added entries of different groups, never before the first
            // one.
            if (group != -1 && group != e.group)
                m->addSeparator();
            add_item(m, e.action);
            group = e.group;
        }
        previous = add;
    }
}

QList<int> lm_popup_codes(const TLmPopupMenu* m)
{
    QList<int> codes;
    for (QAction* a : m->actions())
        codes << (a->isSeparator() ? 0 : a->data().toInt());
    return codes;
}

bool lm_right_click(TWdoForm* f, QWidget* focus)
{
    if (!f)
        return false;
    TWdoForm* host = lm_bar_host(f);
    TWdoForm* cur = host->BtnStack.isEmpty() ? host : host->BtnStack.last();
    TLmPopupMenu* m = cur->WdoPopup;
    // With no menu, or an empty one, the caller gets false and handles the click itself.
    if (!m || m->isEmpty())
        return false;
    bool shown = false;
    // The set counts as shown when any of its buttons is visible relative to the host.
    for (QPushButton* b : cur->EscButtons)
        shown = shown || b->isVisibleTo(host);
    if (!shown)
        return false; // the set is hidden, and its menu with it
    if (!qobject_cast<TLmGrid*>(focus))
        return false;
    m->followButtons(); // again as it shows
    // The menu opens at the centre of the focused grid.
    m->popup(focus->mapToGlobal(focus->rect().center()));
    return true;
}
