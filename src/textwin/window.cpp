// The window table, the display stack and the window operations over them.
#include "textwin/window.h"

#include "shell/fatal.h"
#include "textwin/wdoform.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>

// constinit makes the compiler initialise the whole state record, attribute sets included, before
// any dynamic initialisation runs, so code that runs during start-up already sees the initial
// table.
constinit LmWindowState lm_window_state;

bool wisopen(int wno)
{
    // The range is checked before winfo is indexed, so numbers outside 1..LM_MAXWIN give false
    // without touching the table.
    return wno >= 1 && wno <= LM_MAXWIN && (winfo[wno].flags & W_OPEN);
}

void wreset()
{
    // Newest first: a window's form may own the forms of later windows
    // (the main window owns its tool windows) and delete them with it.
    for (int i = LM_MAXWIN; i >= 1; --i)
        if (wisopen(i))
            wclose(i);
    // wclose has already freed each title and destroyed each form, so zeroing the table here drops
    // no heap pointer that is still live.
    std::memset(winfo, 0, sizeof winfo);
    std::memset(wdisplay, 0, sizeof wdisplay);
    wno_active = wno_opn = wcurrent = VcMainWdo = wfreeze = vcerrno = 0;
}

void lm_windows_reset()
{
    wreset();
    // wreset runs first so that open forms are destroyed through wclose. Only then is the record
    // replaced, which also restores cs_row, cs_col and wtable, the values wreset keeps.
    lm_window_state = LmWindowState{};
}

int wsetup(int wno, std::uint32_t flags, int top, int left, int bottom, int right, int fill,
           const std::uint32_t attrs[6], const char* title, int vrows, int vcols)
{
    if (wno < 1 || wno > LM_MAXWIN)
        return -1;
    WINF& w = winfo[wno];
    if (w.flags & W_OPEN) {
        vcerrno = VCE_SLOTOPEN;
        return -1;
    }
    // The title is copied before the slot is cleared, so a failed allocation returns with the slot
    // exactly as it was.
    char* copy = nullptr;
    if (title && *title) {
        copy = static_cast<char*>(std::malloc(std::strlen(title) + 1));
        if (!copy)
            return -1;
        std::strcpy(copy, title);
    }
    std::memset(&w, 0, sizeof w);
    // W_OPEN is masked out so that only winit can mark the slot as in use.
    w.flags = flags & ~W_OPEN;
    w.top = top;
    w.left = left;
    w.bottom = bottom;
    w.right = right;
    w.fill = static_cast<std::uint8_t>(fill);
    w.frameattr = attrs[0];
    w.extraattr = attrs[1];
    w.sayattr = attrs[2];
    w.nagattr = attrs[3];
    w.agattr = attrs[4];
    w.titleattr = attrs[5];
    w.title = copy;
    // The virtual size never falls below the visible size. For example, with left 10, right 49 and
    // vcols 0, cols becomes 40.
    w.cols = vcols > right - left + 1 ? vcols : right - left + 1;
    w.rows = vrows > bottom - top + 1 ? vrows : bottom - top + 1;
    return 0;
}

int winit(int wno)
{
    if (wno < 1 || wno > LM_MAXWIN)
        return -1;
    WINF& w = winfo[wno];
    w.flags |= W_OPEN;
    wcurrent = wno;
    cs_row = w.currow;
    cs_col = w.curcol;
    if (w.flags & W_SHOWN) {
        ++wno_active;
        wdisplay[wno_active] = wno;
    }
    ++wno_opn;
    return 0;
}

int wopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
          int vrows, int vcols, int attrset, int fill, int parent)
{
    int wno = 1;
    while (wno <= LM_MAXWIN && (winfo[wno].flags & W_OPEN))
        ++wno;
    if (wno > LM_MAXWIN)
        return -1;
    // For example, slot 23 with attrset -1 uses row 3 of wtable.
    if (attrset < 0 || attrset > 9)
        attrset = wno % 10;
    if (wsetup(wno, flags, top, left, bottom, right, fill, wtable[attrset], title, vrows, vcols))
        return -1;
    // winit runs before wdoform_create, so the slot is already open and current when the form is
    // made. With W_SHOWN it is also already on the display stack. wshow then finds it there and
    // only reshuffles it, so it is not counted twice.
    winit(wno);
    winfo[wno].form = wdoform_create(wno, parent);
    if (!(flags & (W_KEYBAR | W_DIALOG)))
        wdoform_default_buttons(winfo[wno].form);
    if (flags & W_SHOWN) {
        winfo[wno].form->NotShown = false;
        wshow(wno);
    } else {
        winfo[wno].form->NotShown = true;
    }
    return wno;
}

int cbwopen_nocheck(int top, int left, int bottom, int right, const char* title,
                    std::uint32_t flags, int vrows, int vcols, int attrset, int fill)
{
    // The window is opened without W_SHOWN so that its form is moved over the main window before
    // it appears. wshow below then puts it on the stack and shows it.
    int wno =
        wopen(top, left, bottom, right, title, flags & ~W_SHOWN, vrows, vcols, attrset, fill, 0);
    if (wno < 0)
        return -1;
    wdoform_place_over_main(winfo[wno].form);
    if (flags & W_SHOWN) {
        winfo[wno].form->NotShown = false;
        wshow(wno);
    }
    return wno;
}

int cbwopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
            int vrows, int vcols, int attrset, int fill)
{
    int wno = cbwopen_nocheck(top, left, bottom, right, title, flags, vrows, vcols, attrset, fill);
    if (wno < 0)
        lm_fatal(lm_place("Cbwopen", 22), 1, 0);
    return wno;
}

int whidden(int wno)
{
    for (int i = 1; i <= wno_active; ++i)
        if (wdisplay[i] == wno)
            return 1;
    return 0;
}

int wshuffle(int wno)
{
    int i = 1;
    // For example, with stack [3,5,7] and wno_active 3, wshuffle(5) finds 5 at slot 2. It moves 7
    // down and leaves [3,7,5].
    int limit = wno_opn + 1 > LM_MAXWIN ? LM_MAXWIN : wno_opn + 1;
    while (i <= limit && wdisplay[i] != wno)
        ++i;
    if (i > limit)
        return wno_active;
    for (; i < wno_active; ++i)
        wdisplay[i] = wdisplay[i + 1];
    wdisplay[wno_active] = wno;
    return wno_active;
}

void wcutout(int wno)
{
    int i = 1;
    while (i <= LM_MAXWIN && wdisplay[i] != wno)
        ++i;
    if (i > LM_MAXWIN)
        return;
    // For example, with stack [3,5,7], wcutout(5) leaves [3,7,0]. The caller then lowers
    // wno_active to 2.
    for (; i < wno_active; ++i)
        wdisplay[i] = wdisplay[i + 1];
    if (wno_active >= 1)
        wdisplay[wno_active] = 0;
}

int wshow(int wno)
{
    if (wno <= 0)
        return 0;
    if (!wisopen(wno))
        return -1;
    WINF& w = winfo[wno];
    TWdoForm* f = w.form;
    // A key-bar window never enters the display stack. NotShown records whether its buttons are
    // already pushed, so a repeated wshow pushes nothing more.
    if (w.flags & W_KEYBAR) {
        if (f && f->NotShown) {
            wdoform_push_keybar(f);
            f->NotShown = false;
        }
        return 0;
    }
    if (f && f->isVisible() && whidden(wno)) {
        f->setFocus();
        return 0;
    }
    // The stack is updated before the form is shown. A modal form's loop therefore runs with this
    // window already on top.
    w.flags |= W_SHOWN;
    if (whidden(wno)) {
        wshuffle(wno);
    } else {
        ++wno_active;
        wdisplay[wno_active] = wno;
    }
    if (f) {
        f->NotShown = false;
        if (f->Modal)
            f->ShowModal();
        else
            f->showWindow();
    }
    return 0;
}

int whide(int wno)
{
    if (wno <= 0)
        return 0;
    if (!wisopen(wno))
        return -1;
    WINF& w = winfo[wno];
    if (w.flags & W_KEYBAR) {
        if (w.form && !w.form->NotShown) {
            wdoform_pop_keybar(w.form);
            w.form->NotShown = true;
        }
        return 0;
    }
    // The window stays in the display stack, so a later wshow moves it to the top instead of
    // adding it again.
    if (w.flags & W_SHOWN) {
        w.flags &= ~W_SHOWN;
        if (w.form)
            w.form->hide();
    }
    return 0;
}

int wclose(int wno)
{
    if (wno <= 0)
        return 0;
    if (!wisopen(wno))
        return -1;
    WINF& w = winfo[wno];
    // W_OPEN is cleared first so that wselect on the new top below cannot pick this slot.
    w.flags &= ~W_OPEN;
    if (w.flags & W_SHOWN) {
        int was_active = wno_active;
        wcutout(wno);
        --wno_active;
        if (was_active > 1 && wcurrent == wno && wno_active >= 1)
            wselect(wdisplay[wno_active]);
    } else if (whidden(wno)) {
        wcutout(wno);
        --wno_active;
    }
    // This covers cases where wselect did not run, such as a one-window stack or a window in the
    // stack without W_SHOWN. The current window falls to the new top, or to 0 when the stack is
    // empty.
    if (wcurrent == wno)
        wcurrent = wno_active >= 1 ? wdisplay[wno_active] : 0;
    --wno_opn;
    std::free(w.title);
    w.title = nullptr;
    TWdoForm* f = w.form;
    // The slot is emptied before the form is destroyed. A lookup of this slot during
    // wdoform_destroy therefore finds it closed with no form.
    w.form = nullptr;
    w.flags = 0;
    if (f)
        wdoform_destroy(f);
    if (VcMainWdo == wno)
        VcMainWdo = 0;
    return 0;
}

int wselect(int wno)
{
    if (!wisopen(wno))
        return -1;
    int previous = wcurrent;
    WINF& w = winfo[wno];
    // A shown window that is already current is not reshuffled. A window in the stack that is not
    // shown is still moved to its top.
    if ((w.flags & W_SHOWN) && wcurrent != wno)
        wshuffle(wno);
    else if (whidden(wno))
        wshuffle(wno);
    wcurrent = wno;
    cs_row = w.currow;
    cs_col = w.curcol;
    return previous;
}

int wparms(int wno)
{
    if (!wisopen(wno))
        return -1;
    const WINF& w = winfo[wno];
    // For example, left 10, right 49 and a border give 40 - 2 = 38.
    return w.right - w.left + 1 - ((w.flags & W_BORDER) ? 2 : 0);
}

bool wbound(int wno)
{
    if (!wisopen(wno))
        return false;
    WINF& w = winfo[wno];
    int b = (w.flags & W_BORDER) ? 1 : 0;
    int W = w.right - w.left + 1 - 2 * b;
    int H = w.bottom - w.top + 1 - 2 * b;
    int s = W >= 8 ? 8 : 1;
    int firstcol = w.firstcol, firstrow = w.firstrow;
    // For example, with width 20, step 8, cols 80, firstcol 0 and curcol 25, firstcol becomes 25 +
    // 8 - 20 = 13.
    if (w.curcol >= w.firstcol + W) {
        if (w.curcol < w.cols - s) {
            int v = w.curcol + s - W;
            w.firstcol = v > 0 ? v : 0;
        } else {
            w.firstcol = W >= 2 ? w.cols - W + 1 : w.cols - 1;
        }
    }
    if (w.curcol < w.firstcol)
        w.firstcol = s > w.curcol ? 0 : w.curcol - s;
    if (w.currow >= w.firstrow + H)
        w.firstrow = w.currow - H + 1;
    if (w.currow < w.firstrow)
        w.firstrow = w.currow;
    return firstcol != w.firstcol || firstrow != w.firstrow;
}

void woff()
{
    wfreeze = 1;
}

void won()
{
    wfreeze = 0;
    // With no current window (0) wbound gives false and changes nothing.
    wbound(wcurrent);
}

int wat(int wno, int row, int col)
{
    if (!wisopen(wno))
        return -1;
    winfo[wno].currow = row;
    winfo[wno].curcol = col;
    if (wno == wcurrent) {
        cs_row = row;
        cs_col = col;
    }
    return 0;
}

void wsetcaption(const char* text, int wno)
{
    // The default caption is stored even when wno is not open.
    wdoform_set_default_caption(text);
    if (wno >= 1 && wisopen(wno) && winfo[wno].form)
        winfo[wno].form->setCaptionText(text);
}

void wcentrev(int wno)
{
    if (wisopen(wno) && winfo[wno].form)
        wdoform_centre(winfo[wno].form, true);
}

void wcentreh(int wno)
{
    if (wisopen(wno) && winfo[wno].form)
        wdoform_centre(winfo[wno].form, false);
}

void wsavepos(int wno, int* top, int* left)
{
    if (!wisopen(wno) || !winfo[wno].form)
        return;
    TWdoForm* f = winfo[wno].form;
    if (*top > 0) {
        // QWidget::move takes x then y, so left comes first.
        f->move(*left, *top);
    } else {
        *top = f->y();
        *left = f->x();
    }
}

void wposchanged(int wno, int* top, int* left, int marker)
{
    if (!wisopen(wno) || !winfo[wno].form)
        return;
    TWdoForm* f = winfo[wno].form;
    // The -1 pair tells the caller the form has not moved since *top and *left were taken.
    if (marker == -1 && f->y() == *top && f->x() == *left) {
        *top = -1;
        *left = -1;
        return;
    }
    *top = f->y();
    *left = f->x();
}

void wsetactivate(int wno, void (*routine)(void* menu), void* menu)
{
    if (!wisopen(wno) || !winfo[wno].form)
        return;
    winfo[wno].form->OnWdoActivate = routine;
    winfo[wno].form->WdoMenu = menu;
}

void wstdwindows(int* top, int* bar1, int* bar2, int* bar3)
{
    int t = wopen(0, 0, 3, 50, nullptr, 0x402A, 0, 0, 2, 0, 0);
    if (top)
        *top = t;
    int* bars[3] = {bar1, bar2, bar3};
    for (int* place : bars) {
        if (!place)
            continue;
        int b = wopen(24, 0, 24, 79, nullptr, W_KEYBAR, 1, 80, 0, 0, 0);
        // A failed wopen leaves -1 in the place and gives no owner to assign.
        if (b > 0 && winfo[b].form)
            winfo[b].form->BtnOwner = VcMainWdo;
        *place = b;
    }
}
