// Key buttons of the bottom panel (the action table's keys that the layer
// itself needs; screens add their own sets).
#include "textwin/buttons.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFrame>
#include <algorithm>
#include <cstring>

TLmKeyButton::TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int code)
    : QPushButton(parent), Caption(caption), KeyCode(code), SetOwner(form)
{
    setText(lm_cell_paint_text(caption.constData()));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this, form]() {
        if (KeyCode)
            lm_send_keydown(form, KeyCode);
    });
    setEnabled(code != 0);
}

TLmKeyButton::~TLmKeyButton()
{
    if (auto* f = qobject_cast<TWdoForm*>(SetOwner.data()))
        f->EscButtons.removeOne(this);
}

namespace
{

TWdoForm* open_form(int wno)
{
    return wno > 0 && wisopen(wno) ? winfo[wno].form : nullptr;
}

// The form whose bottom panel shows f's buttons: a key bar's owner, the
// window's BtnHost, or the form itself.
TWdoForm* bar_host(TWdoForm* f)
{
    if (f->IsKeyBar) {
        TWdoForm* owner = open_form(f->BtnOwner);
        return owner && owner != f ? owner : f;
    }
    TWdoForm* host = f->BtnHost != f->WdoNo ? open_form(f->BtnHost) : nullptr;
    return host ? host : f;
}

// The form whose EscButtons holds f's buttons (a forwarded window's buttons
// belong to its host's own set).
TWdoForm* set_owner(TWdoForm* f)
{
    return f->IsKeyBar ? f : bar_host(f);
}

QFrame* bottom_panel(TWdoForm* f)
{
    if (!f->pnlBot) {
        int h = static_cast<int>(f->CharHeight * 1.78f);
        f->pnlBot = new QFrame(f);
        f->pnlBot->setObjectName("pnlBot");
        f->pnlBot->setFrameStyle(QFrame::Panel | QFrame::Raised);
        if (!f->IsMainForm) {
            int top = f->height();
            f->resize(f->width(), f->height() + h + 4);
            f->pnlBot->setGeometry(0, top + 2, f->width(), h);
        }
        f->pnlBot->show();
    }
    return f->pnlBot;
}

// Shows the host's current set (the last key bar pushed on it, else its own
// buttons) centred on its panel, in reading order; every other set it holds
// is hidden.
void layout_buttons(TWdoForm* f)
{
    QFrame* p = f->pnlBot;
    if (!p)
        return;
    const QList<QPushButton*>& shown =
        f->BtnStack.isEmpty() ? f->EscButtons : f->BtnStack.last()->EscButtons;
    if (!f->BtnStack.isEmpty())
        for (QPushButton* b : f->EscButtons)
            b->hide();
    for (TWdoForm* k : f->BtnStack)
        if (k != f->BtnStack.last())
            for (QPushButton* b : k->EscButtons)
                b->hide();
    int bw = static_cast<int>(f->CharWidth * 4.6f);
    int h = p->height() - 6;
    int total = 0;
    for (QPushButton* b : shown) {
        b->adjustSize();
        int w = std::max(bw, b->sizeHint().width() + 8);
        b->resize(w, h);
        total += w + 4;
    }
    int x = (p->width() - total) / 2;
    if (x < 2)
        x = 2;
    QList<QPushButton*> order = shown;
    if (LmBiDiMode)
        std::reverse(order.begin(), order.end());
    for (QPushButton* b : order) {
        b->move(x, 3);
        b->show();
        x += b->width() + 4;
    }
    f->BtnExtent = total;
}

} // namespace

TLmKeyButton* wkeybutton(int wno, const char* caption, int code, bool isDefault)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return nullptr;
    TWdoForm* host = bar_host(f);
    TWdoForm* owner = set_owner(f);
    QFrame* p = bottom_panel(host);
    auto* b = new TLmKeyButton(p, host, QByteArray(caption), code);
    b->SetOwner = owner;
    b->hide();
    if (isDefault) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        b->setDefault(true);
    }
    owner->EscButtons.append(b);
    // A key bar off its owner's bar keeps its buttons hidden until shown.
    if (owner == host || host->BtnStack.contains(owner))
        layout_buttons(host);
    return b;
}

int wbuttonsa(int wno, int def, const int* actions, int count)
{
    if (!wisopen(wno))
        return -1;
    TWdoForm* f = winfo[wno].form;
    if (f) {
        // Replacing the set keeps a key bar on its owner's bar.
        TWdoForm* owner = set_owner(f);
        QList<QPushButton*> old = owner->EscButtons;
        owner->EscButtons.clear();
        qDeleteAll(old);
    }
    for (int i = 0; i < count; ++i)
        if (TLmKeyButton* b = wkeybutton(wno, lm_action_caption(actions[i]).constData(),
                                         lm_action_keycode(actions[i]), i + 1 == def))
            b->Action = actions[i];
    return 0;
}

int wdefbuttons(int wno)
{
    static const int actions[] = {3, 33};
    return wbuttonsa(wno, 2, actions, 2);
}

void wnobuttons(int wno)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return;
    TWdoForm* owner = set_owner(f);
    QList<QPushButton*> old = owner->EscButtons;
    owner->EscButtons.clear();
    qDeleteAll(old);
    if (f->IsKeyBar) {
        wdoform_pop_keybar(f);
        f->NotShown = true;
    }
}

void wdoform_push_keybar(TWdoForm* form)
{
    TWdoForm* host = bar_host(form);
    if (host == form)
        return;
    QFrame* p = bottom_panel(host);
    for (QPushButton* b : form->EscButtons)
        if (b->parentWidget() != p)
            b->setParent(p); // made before the key bar had its owner
    host->BtnStack.removeAll(form);
    host->BtnStack.append(form);
    layout_buttons(host);
    if (host->IsMainForm)
        p->show();
}

void wdoform_pop_keybar(TWdoForm* form)
{
    for (QPushButton* b : form->EscButtons)
        b->hide();
    TWdoForm* host = bar_host(form);
    if (host == form || !host->BtnStack.contains(form))
        return;
    host->BtnStack.removeAll(form);
    layout_buttons(host);
}

void wdoform_drop_buttons(TWdoForm* form)
{
    wdoform_pop_keybar(form);
    // Buttons on another form's panel would outlive this one.
    QList<QPushButton*> own = form->EscButtons;
    form->EscButtons.clear();
    qDeleteAll(own);
    // Key bars whose sets stood on this bar go back to not shown.
    for (TWdoForm* k : form->BtnStack)
        k->NotShown = true;
    form->BtnStack.clear();
}

int lm_shown_actions(int wno, int* actions, int max)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return 0;
    TWdoForm* host = bar_host(f);
    const QList<QPushButton*>& shown =
        host->BtnStack.isEmpty() ? host->EscButtons : host->BtnStack.last()->EscButtons;
    int n = 0;
    for (QPushButton* b : shown)
        if (auto* k = qobject_cast<TLmKeyButton*>(b); k && k->Action && n < max)
            actions[n++] = k->Action;
    return n;
}
