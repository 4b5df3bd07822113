// The screens' calls for their keys' buttons, on the button bars.
#include "textwin/buttons.h"

#include "textwin/buttonbar.h"
#include "textwin/celltext.h"
#include "textwin/popupmenu.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFrame>
#include <vector>

TLmKeyButton::TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int code)
    : QPushButton(parent), Caption(caption), KeyCode(code), SetOwner(form), Form(form)
{
    // With no focus, a click leaves the keyboard focus on the form's controls, so the key-down
    // lands where a pressed key would.
    setFocusPolicy(Qt::NoFocus);
    // Every click goes through ActionClick with this button.
    connect(this, &QPushButton::clicked, this, [this]() { ActionClick(this); });
    // Code 0 makes a disabled button.
    setEnabled(code != 0);
    setText(lm_cell_paint_text(caption.constData()));
}

TLmKeyButton::~TLmKeyButton()
{
    // A null guarded pointer or an owner that is not a form leaves no list to update.
    if (auto* f = qobject_cast<TWdoForm*>(SetOwner.data()))
        f->EscButtons.removeOne(this);
}

namespace
{

TWdoForm* open_form(int wno)
{
    return wno > 0 && wisopen(wno) ? winfo[wno].form : nullptr;
}

} // namespace

TLmKeyButton* wkeybutton(int wno, const char* caption, int code, bool isDefault)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return nullptr;
    TWdoForm* host = lm_bar_host(f);
    // The button lives on the host's panel and its click goes to the host, while SetOwner lists it
    // in f's set.
    auto* b = new TLmKeyButton(lm_bar_panel(host), host, QByteArray(caption), code);
    b->SetOwner = f;
    b->hide();
    if (isDefault) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        b->setDefault(true);
    }
    f->EscButtons.append(b);
    // A key bar off its owner's bar keeps its buttons hidden until shown.
    if (host != f && !f->IsKeyBar && !host->BtnStack.contains(f))
        SetNewCurrBtn(host, f);
    else
        lm_bar_layout(host);
    return b;
}

int wbuttonsa(int wno, int def, const int* actions, int count)
{
    if (!wisopen(wno))
        return -1;
    return lmbuttonbar(0, wno, def, true, actions, nullptr, count, true);
}

int wbuttons(int wno, int def, const int* codes, int count)
{
    std::vector<int> actions;
    for (int i = 0; i < count; ++i) {
        int a = lm_helpkey_action(codes[i]);
        int key = lm_action_keycode(a);
        // Zero actions and actions whose key is 0x70 or 0x10070 are dropped. def still counts
        // positions in the filtered list.
        if (a && key != 0x70 && key != 0x10070)
            actions.push_back(a);
    }
    return wbuttonsa(wno, def, actions.data(), static_cast<int>(actions.size()));
}

int wdefbuttons(int wno)
{
    static const int actions[] = {3, 33};
    return wbuttonsa(wno, 2, actions, 2);
}

int wenterbutton(int wno)
{
    static const int actions[] = {33};
    int rc = wbuttonsa(wno, 1, actions, 1);
    // The window is shown only when the buttons were made.
    if (rc == 0)
        wshow(wno);
    return rc;
}

void wnobuttons(int wno)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return;
    EraseBtns(f);
    // A key bar is marked not shown, so its set is not taken as shown.
    if (f->IsKeyBar)
        f->NotShown = true;
}

void wdoform_push_keybar(TWdoForm* form)
{
    TWdoForm* host = lm_bar_host(form);
    if (host == form)
        return;
    SetNewCurrBtn(host, form);
}

void wdoform_pop_keybar(TWdoForm* form)
{
    // The form's buttons are hidden even when its set is not on the host's stack.
    for (QPushButton* b : form->EscButtons)
        b->hide();
    TWdoForm* host = lm_bar_host(form);
    if (host == form || !host->BtnStack.contains(form))
        return;
    host->BtnStack.removeAll(form);
    lm_bar_layout(host);
}

void wdoform_drop_buttons(TWdoForm* form)
{
    EraseBtns(form);
    // Key bars whose sets stood on this bar go back to not shown.
    for (TWdoForm* k : form->BtnStack)
        k->NotShown = true;
    EraseAllBtn(form);
}

int lm_shown_actions(int wno, int* actions, int max)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return 0;
    TWdoForm* host = lm_bar_host(f);
    const QList<QPushButton*>& shown =
        host->BtnStack.isEmpty() ? host->EscButtons : host->BtnStack.last()->EscButtons;
    int n = 0;
    // Own buttons (Action 0) are skipped, and at most max actions are written.
    for (QPushButton* b : shown)
        if (auto* k = qobject_cast<TLmKeyButton*>(b); k && k->Action && n < max)
            actions[n++] = k->Action;
    return n;
}
