// Button sets on a bar: rows of text buttons, the main window's picture
// buttons, and the stack of sets each bar keeps.
#include "textwin/buttonbar.h"

#include "shell/state.h"
#include "textwin/buttons.h"
#include "textwin/cellfont.h"
#include "textwin/celltext.h"
#include "textwin/popupmenu.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <algorithm>

namespace
{

TWdoForm* open_form(int wno)
{
    // Only positive, open window numbers yield a form. Callers take null as "not open".
    return wno > 0 && wisopen(wno) ? winfo[wno].form : nullptr;
}

QList<TLmKeyButton*> key_buttons(const QList<QPushButton*>& list)
{
    QList<TLmKeyButton*> out;
    // Keeps only key buttons, in list order.
    for (QPushButton* b : list)
        if (auto* k = qobject_cast<TLmKeyButton*>(b))
            out << k;
    return out;
}

// The form whose set the bar shows now.
TWdoForm* current_set(TWdoForm* host)
{
    // The top of the stack, or the host's own set when the stack is empty.
    return host->BtnStack.isEmpty() ? host : host->BtnStack.last();
}

void destroy_set(TWdoForm* set)
{
    // The list is copied and cleared before the deletes, because each button's destructor removes
    // itself from its SetOwner's EscButtons. Deleting straight from the live list would change it
    // under the loop.
    QList<QPushButton*> old = set->EscButtons;
    set->EscButtons.clear();
    qDeleteAll(old);
    delete set->WdoPopup;
    set->WdoPopup = nullptr;
}

// Left pixel of a button at `position` from the start edge of panel p: the
// reading start, which is the left edge right to left.
int text_left(const QWidget* p, int position, int width)
{
    // Text buttons and picture or standard buttons run from opposite edges. On a 500-pixel panel
    // with position 10 and width 60, outside mode 1 text_left gives 10 and picture_left gives 430.
    return LmBiDiMode == 1 ? p->width() - position - width : position;
}
int picture_left(const QWidget* p, int position, int width)
{
    return LmBiDiMode == 1 ? position : p->width() - position - width;
}

void show_as_text(TLmKeyButton* b)
{
    b->PictureOnly = false;
    b->setText(lm_cell_paint_text(b->Caption.constData()));
    QIcon pic = lm_button_picture(b->Picture);
    // A text button still carries its picture beside the caption when the picture exists.
    b->setIcon(pic);
}

void show_as_picture(TLmKeyButton* b)
{
    QIcon pic = lm_button_picture(b->Picture);
    b->PictureOnly = !pic.isNull();
    // Without its picture the button keeps its caption.
    b->setText(pic.isNull() ? lm_cell_paint_text(b->Caption.constData()) : QString());
    b->setIcon(pic);
    // The picture fills the button, up to its drawn size.
    const int side = std::min({32, b->width() - 6, b->height() - 6});
    if (side > 16)
        b->setIconSize(QSize(side, side));
}

// A button's caption: the action's caption (its key name goes into the
// hint), the key name alone for an action without one.
QByteArray button_caption(int action)
{
    QByteArray caption = lm_action_caption_text(action);
    // The caption "NO TEXT" counts as missing, just like an empty one. An empty key name then
    // makes lmbuttonbar skip the action.
    if (caption.isEmpty() || caption == "NO TEXT")
        return lm_action_keyname(action);
    return caption;
}

bool is_picture_action(int action)
{
    const LmAction* a = lm_action(action);
    const LmBitmapEntry* e = a ? lm_bitmap_entry(a->bitmap) : nullptr;
    // A null action or entry, group 0, or a missing LM_ACT_PICTURE flag all give false, and the
    // button goes into the text row.
    return e && e->group != 0 && (a->flags & LM_ACT_PICTURE);
}

// The main window's picture buttons in the width the text buttons left
// (place false: only measured); the pixels they and the standard buttons
// take.
int place_pictures(TWdoForm* host, const QList<TLmKeyButton*>& pictures, int left, int h,
                   bool place)
{
    QFrame* p = host->pnlBot;
    // Each picture place is 3 character widths square across and the panel height minus 4 high.
    const int c = static_cast<int>(3 * host->CharWidth);
    // Both arrays are indexed by bitmap number, 1 to LM_BITMAPS; index 0 stays unused. Two buttons
    // with the same bitmap leave the later one in the slot.
    TLmKeyButton* slot[LM_BITMAPS + 1] = {};
    bool used[LM_BITMAPS + 1] = {};
    for (TLmKeyButton* b : pictures) {
        int i = lm_action(b->Action)->bitmap;
        slot[i] = b;
        used[i] = true;
    }
    // A group that shows any member (or always keeps its places) reserves
    // the places of the members it does not show.
    for (int i = 1; i <= LM_BITMAPS;) {
        const int g = lm_bitmap_entry(i)->group;
        int j = i;
        bool any = false;
        while (j <= LM_BITMAPS && lm_bitmap_entry(j)->group == g) {
            any = any || slot[j] || (lm_bitmap_entry(j)->flags & 0x01);
            ++j;
        }
        if (g != 0 && any)
            for (int k = i; k < j; ++k)
                used[k] = true;
        i = j;
    }
    int near = host->BtnExtent;
    // From the last entry backwards, until the first entry with flag 0x02, places go from
    // BtnExtent toward the text row. Each used place advances by c, even a reserved, empty one.
    for (int i = LM_BITMAPS; i >= 1 && !(lm_bitmap_entry(i)->flags & 0x02); --i) {
        if (lm_bitmap_entry(i)->group == 0 || !used[i])
            continue;
        if (slot[i] && place) {
            slot[i]->setGeometry(picture_left(p, near, c), 2, c, h);
            show_as_picture(slot[i]);
        }
        near += c;
    }
    int far = left - c;
    // Leading entries with flag 0x02 are placed from `left` backwards, the first one ending at
    // left.
    for (int i = 1; i <= LM_BITMAPS && (lm_bitmap_entry(i)->flags & 0x02); ++i) {
        if (!used[i])
            continue;
        if (slot[i] && place) {
            slot[i]->setGeometry(picture_left(p, far, c), 2, c, h);
            show_as_picture(slot[i]);
        }
        far -= c;
    }
    if (place)
        for (TLmKeyButton* b : pictures) {
            b->setToolTip(lm_cell_reading_text(b->Hint.constData()));
            b->show();
        }
    // The pixels taken by the standard and picture buttons. With BtnExtent 72, c 24, two near
    // places and one far place: 120 + 24 = 144. The result does not depend on left, so measuring
    // with any left gives the same room.
    return near + (left - c - far);
}

} // namespace

TWdoForm* lm_bar_host(TWdoForm* f)
{
    // A key bar goes to its owner when that window is open and is not the key bar itself.
    // Otherwise BtnHost is used when it names another open window, and the form itself in every
    // other case.
    if (f->IsKeyBar) {
        TWdoForm* owner = open_form(f->BtnOwner);
        return owner && owner != f ? owner : f;
    }
    TWdoForm* host = f->BtnHost != f->WdoNo ? open_form(f->BtnHost) : nullptr;
    return host ? host : f;
}

QFrame* lm_bar_panel(TWdoForm* f)
{
    if (!f->pnlBot) {
        // The panel is 1.78 character heights tall, at least 32: CharHeight 20 gives 35.
        int h = std::max(static_cast<int>(f->CharHeight * 1.78f), 32);
        f->pnlBot = new QFrame(f);
        f->pnlBot->setObjectName("pnlBot");
        f->pnlBot->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // A form other than the main window grows by the panel height plus 4, and the panel sits 2
        // pixels below the old bottom. The main window's panel is neither placed nor sized here.
        if (!f->IsMainForm) {
            int top = f->height();
            f->resize(f->width(), f->height() + h + 4);
            f->pnlBot->setGeometry(0, top + 2, f->width(), h);
        }
        f->pnlBot->show();
    }
    return f->pnlBot;
}

LmRowGeometry lm_row_geometry(int n, int d, int required, bool mainWindow, int layout, int v,
                              int height)
{
    LmRowGeometry g{0, 0, 0, 0, 0};
    // No buttons give an all-zero geometry.
    if (n <= 0)
        return g;
    // d/(n+1) is an integer division before the division by 1.5. For n 4 and d 400: 80 / 1.5 gives
    // 53, under the cap of 65.
    int u = static_cast<int>(d / (n + 1) / 1.5);
    u = std::min(u, mainWindow ? 60 : 65);
    // The width is at least the needed width or u, and at most an equal share. Continuing with
    // required 80: min(max(80, 53), 100) = 80.
    g.width = std::min(std::max(required, u), d / n);
    // With v 16: min(max(24, 80×5/11 = 36), 24) = 24. The v×1.55 cap wins over the width-based
    // height.
    g.height = std::min(std::max(v + 8, g.width * 5 / 11), static_cast<int>(v * 1.55));
    if (height > 0)
        g.height = height;
    // Even layout: (400 - 320) / 5 = 16 pixels before, between and after the buttons.
    g.gap = (d - g.width * n) / (n + 1);
    g.first = g.gap;
    // Gaps under a quarter of the width (16 < 20) are spread to the edges instead: gap (400 - 320
    // - 4) / 3 = 25, first 1, and last (400 - 396) / 2 = 2 pixels of extra shift for the last
    // button.
    if (layout == 2 && n > 1 && g.gap > 0 && g.gap < g.width / 4) {
        g.gap = (d - g.width * n - 4) / (n - 1);
        g.first = 1;
        g.last = (d - (g.first + g.width * n + g.gap * (n - 1))) / 2;
    } else if (layout == 1) {
        g.gap = 0;
        g.first = 0;
    }
    return g;
}

int lmbuttonrow(TWdoForm* f, QWidget* p, const QList<TLmKeyButton*>& set, int top, int d, int start,
                int layout, int height)
{
    const int n = static_cast<int>(set.size());
    if (n == 0)
        return 0;
    int widest = 0;
    for (TLmKeyButton* b : set) {
        // Switching each button to text first means its width is measured on the caption it will
        // show.
        show_as_text(b);
        const LmAction* a = lm_action(b->Action);
        // An action flagged LM_ACT_NOCAPTION that has a picture counts no caption width. Its icon
        // still adds 3.8 character widths below.
        int w = (a && (a->flags & LM_ACT_NOCAPTION) && !b->icon().isNull())
                    ? 0
                    : b->fontMetrics().horizontalAdvance(b->text());
        // Qt's button frame takes room that the caption's width leaves out.
        w += 12;
        if (!b->icon().isNull())
            w += static_cast<int>(3.8 * f->CharWidth);
        widest = std::max(widest, w);
    }
    const int v = static_cast<int>(FindSystemFontHeight(true, f->CharHeight));
    LmRowGeometry g = lm_row_geometry(n, d, 4 + widest, f->IsMainForm, layout, v, height);
    int pos = start + g.first;
    for (int i = 0; i < n; ++i) {
        // Only the last button takes the extra shift g.last, which is nonzero only in layout 2.
        int x = pos + (i == n - 1 ? g.last : 0);
        set[i]->setGeometry(text_left(p, x, g.width), top, g.width, g.height);
        set[i]->setToolTip(lm_cell_reading_text(set[i]->Hint.constData()));
        set[i]->show();
        pos += g.width + g.gap;
    }
    // A packed row reports only its buttons' total width. The other layouts report the whole d.
    return layout == 1 ? g.width * n : d;
}

void lm_bar_layout(TWdoForm* host)
{
    QFrame* p = host->pnlBot;
    if (!p)
        return;
    TWdoForm* cur = current_set(host);
    // While a set is stacked, the host's own buttons and every stacked set except the top one are
    // hidden.
    if (cur != host)
        for (QPushButton* b : host->EscButtons)
            b->hide();
    for (TWdoForm* k : host->BtnStack)
        if (k != cur)
            for (QPushButton* b : k->EscButtons)
                b->hide();
    // The standard buttons run from the start edge.
    int pos = 0;
    // Standard buttons keep their widths and are laid end to end from the start edge, so a change
    // of panel width moves them along.
    for (QPushButton* b : host->StdButtons) {
        b->move(picture_left(p, pos, b->width()), b->y());
        pos += b->width();
    }
    QList<TLmKeyButton*> shown = key_buttons(cur->EscButtons);
    const int h = p->height() - 4;
    if (host->IsMainForm) {
        QList<TLmKeyButton*> text, pictures;
        for (TLmKeyButton* b : shown)
            (is_picture_action(b->Action) ? pictures : text) << b;
        for (TLmKeyButton* b : pictures)
            show_as_picture(b);
        const int d = p->width() - 4;
        // The text buttons get no more than the pictures leave them, so
        // that wide captions never run under a picture.
        const int room = place_pictures(host, pictures, d, h, false);
        // Text buttons are packed (layout 1) from 2 pixels in, in the width the pictures leave.
        int used = lmbuttonrow(host, p, text, 2, std::max(0, d - room), 2, 1, h);
        // Second pass: the far pictures end where the packed text row stops.
        place_pictures(host, pictures, d - used, h, true);
        return;
    }
    // Spreading to the edges is used only on a titled window with more than 5 buttons. Otherwise
    // the gaps are even over the full panel width.
    const int layout = host->lblTitle && shown.size() > 5 ? 2 : 0;
    lmbuttonrow(host, p, shown, 2, p->width(), 0, layout, h);
}

int lmbuttonbar(int owner, int wno, int def, bool hints, const int* actions, const int* popupFlags,
                int count, bool push)
{
    TWdoForm* f = open_form(wno);
    if (!f)
        return -1;
    // BtnOwner is recorded before the host lookup, so a key bar's buttons go to that owner's bar.
    if (owner > 0)
        f->BtnOwner = owner;
    TWdoForm* host = lm_bar_host(f);
    QFrame* p = lm_bar_panel(host);
    // The list is copied and cleared before the deletes, as in destroy_set.
    QList<QPushButton*> old = f->EscButtons;
    f->EscButtons.clear();
    qDeleteAll(old);
    for (int i = 0; i < count; ++i) {
        const int n = actions[i];
        QByteArray caption = button_caption(n);
        // Skipped actions still count toward def, which is compared with the position in
        // actions[], not in the buttons made.
        if (caption.isEmpty())
            continue; // neither caption nor key name
        auto* b = new TLmKeyButton(p, f, caption, lm_action_keycode(n));
        b->hide();
        b->setFont(QApplication::font("QMenu"));
        b->SetOwner = f;
        b->Action = n;
        b->Hint = hints ? lm_action_hint(n) : QByteArray();
        const LmBitmapEntry* e = lm_bitmap_entry(lm_action(n)->bitmap);
        b->Picture = e ? e->resource : "";
        b->PopupFlags = popupFlags ? popupFlags[i] : 0;
        // The default button is drawn bold and also becomes the dialog's default push button.
        if (i + 1 == def) {
            QFont bold = b->font();
            bold.setBold(true);
            b->setFont(bold);
            b->setDefault(true);
        }
        f->EscButtons.append(b);
    }
    lmpopupitems(f, actions, popupFlags, count);
    // A set is pushed only when it belongs to another host, is not stacked yet, push is requested
    // and it is not a key bar. A set already stacked keeps its place and the bar is just laid out
    // again.
    if (host != f && !host->BtnStack.contains(f) && push && !f->IsKeyBar)
        SetNewCurrBtn(host, f);
    else
        lm_bar_layout(host);
    return 0;
}

void SetNewCurrBtn(TWdoForm* f, TWdoForm* set)
{
    TWdoForm* host = lm_bar_host(f);
    if (set != host) {
        QFrame* p = lm_bar_panel(host);
        // Buttons made under another parent are moved onto the host's panel before they can be
        // shown there.
        for (QPushButton* b : set->EscButtons)
            if (b->parentWidget() != p)
                b->setParent(p); // made before the window had its host
        // Removing before appending moves an already stacked set to the top, with no duplicate
        // entry.
        host->BtnStack.removeAll(set);
        host->BtnStack.append(set);
    }
    lm_bar_layout(host);
    // The main window's panel is shown again when a set goes on top.
    if (host->IsMainForm && host->pnlBot)
        host->pnlBot->show();
}

void ShowCurrBtn(TWdoForm* f)
{
    lm_bar_layout(lm_bar_host(f));
}

void HideCurrBtn(TWdoForm* f)
{
    for (QPushButton* b : current_set(lm_bar_host(f))->EscButtons)
        b->hide();
}

void HideCurrAndShowPrevBtn(TWdoForm* f)
{
    TWdoForm* host = lm_bar_host(f);
    // With an empty stack, the host's own set stays and nothing changes.
    if (host->BtnStack.isEmpty())
        return;
    // The top set leaves the stack and its buttons are hidden. The layout then shows the set below
    // it, or the host's own set.
    for (QPushButton* b : host->BtnStack.takeLast()->EscButtons)
        b->hide();
    lm_bar_layout(host);
}

void EraseBtns(TWdoForm* f)
{
    TWdoForm* host = lm_bar_host(f);
    destroy_set(f);
    // The layout runs only when f was on its host's stack or is the host itself. A key bar's set
    // that was never pushed leaves the bar untouched.
    if (host != f && host->BtnStack.removeAll(f))
        lm_bar_layout(host);
    else if (host == f)
        lm_bar_layout(host);
}

void EraseAllBtn(TWdoForm* f)
{
    // The stack is copied and cleared first, then every stacked set and f's own are destroyed. No
    // layout follows.
    QList<TWdoForm*> stack = f->BtnStack;
    f->BtnStack.clear();
    for (TWdoForm* k : stack)
        destroy_set(k);
    destroy_set(f);
}
