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
#include <cstring>

namespace
{

struct ActionKey {
    int action;
    int code;
    const char* name;
};
// Actions used by the window layer's own windows.
const ActionKey action_keys[] = {
    {1, 0x10009, "Shift+Tab"}, {2, 9, "Tab"},     {3, 0x1B, "Esc"},
    {4, 0x20078, "Alt+F9"},    {9, 0x1B, "Esc"},  {21, 0x70, "F1"},
    {22, 10, "Ctrl+Enter"},    {32, 0x1B, "Esc"}, {33, 13, "Enter"},
};

int caption_text(int n)
{
    if (n >= 1 && n <= 131)
        return 1185 + 2 * n;
    if (n >= 133 && n <= 170)
        return 1183 + 2 * n;
    if (n >= 172 && n <= 175)
        return 1182 + 2 * n;
    return 0;
}

} // namespace

int lm_action_keycode(int action)
{
    for (const ActionKey& a : action_keys)
        if (a.action == action)
            return a.code;
    return 0;
}

const char* lm_action_keyname(int action)
{
    for (const ActionKey& a : action_keys)
        if (a.action == action)
            return a.name;
    return "";
}

QByteArray lm_action_caption(int action)
{
    int t = caption_text(action);
    QByteArray caption = t ? QByteArray(lm_text(t)) : QByteArray();
    QByteArray key = lm_action_keyname(action);
    if (caption.isEmpty() || caption == "NO TEXT")
        return key;
    if (key.isEmpty())
        return caption;
    // Key name first in reading order; stored right-to-left texts are visual.
    return LmBiDiMode ? caption + " " + key : key + " " + caption;
}

TLmKeyButton::TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int code)
    : QPushButton(parent), Caption(caption), KeyCode(code)
{
    setText(lm_cell_paint_text(caption.constData()));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, [this, form]() {
        if (KeyCode)
            lm_send_keydown(form, KeyCode);
    });
    setEnabled(code != 0);
}

static QFrame* bottom_panel(TWdoForm* f)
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

static void layout_buttons(TWdoForm* f)
{
    QFrame* p = f->pnlBot;
    if (!p)
        return;
    int bw = static_cast<int>(f->CharWidth * 4.6f);
    int h = p->height() - 6;
    int total = 0;
    for (QPushButton* b : f->EscButtons) {
        b->adjustSize();
        int w = std::max(bw, b->sizeHint().width() + 8);
        b->resize(w, h);
        total += w + 4;
    }
    // Centred in the panel, in reading order.
    int x = (p->width() - total) / 2;
    if (x < 2)
        x = 2;
    QList<QPushButton*> order = f->EscButtons;
    if (LmBiDiMode)
        std::reverse(order.begin(), order.end());
    for (QPushButton* b : order) {
        b->move(x, 3);
        b->show();
        x += b->width() + 4;
    }
    f->BtnExtent = total;
}

TLmKeyButton* wkeybutton(int wno, const char* caption, int code, bool isDefault)
{
    if (!wisopen(wno) || !winfo[wno].form)
        return nullptr;
    TWdoForm* f = winfo[wno].form;
    if (f->BtnHost != wno && wisopen(f->BtnHost) && winfo[f->BtnHost].form)
        f = winfo[f->BtnHost].form;
    QFrame* p = bottom_panel(f);
    auto* b = new TLmKeyButton(p, f, QByteArray(caption), code);
    if (isDefault) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        b->setDefault(true);
    }
    f->EscButtons.append(b);
    layout_buttons(f);
    return b;
}

int wbuttonsa(int wno, int def, const int* actions, int count)
{
    if (!wisopen(wno))
        return -1;
    wnobuttons(wno);
    for (int i = 0; i < count; ++i)
        wkeybutton(wno, lm_action_caption(actions[i]).constData(), lm_action_keycode(actions[i]),
                   i + 1 == def);
    return 0;
}

int wdefbuttons(int wno)
{
    static const int actions[] = {3, 33};
    return wbuttonsa(wno, 2, actions, 2);
}

void wnobuttons(int wno)
{
    if (!wisopen(wno) || !winfo[wno].form)
        return;
    TWdoForm* f = winfo[wno].form;
    for (QPushButton* b : f->EscButtons)
        delete b;
    f->EscButtons.clear();
}
