// Message windows with one key button.
#include "textwin/msgwin.h"

#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

int lm_msgwin_open(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
                   int attrset, bool centre, const LmMsgLine* lines, int count)
{
    int wno = cbwopen(top, left, bottom, right, title, flags & ~W_SHOWN, 0, 0, attrset, 0);
    wselect(wno);
    atpush(AT_LEFT);
    for (int i = 0; i < count; ++i) {
        atset(lines[i].mode);
        if (lines[i].attr < 0)
            atsay(lines[i].row, lines[i].col, lines[i].text);
        else
            atsaya(lines[i].row, lines[i].col, lines[i].text,
                   static_cast<std::uint32_t>(lines[i].attr));
    }
    atpop();
    static const int enter_action[] = {33};
    wbuttonsa(wno, 1, enter_action, 1);
    if (centre) {
        wcentrev(wno);
        wcentreh(wno);
    }
    return wno;
}

int lm_msgwin_wait(int wno)
{
    wshow(wno);
    bell();
    LmKbFunc filter = setkbfunc(nullptr);
    int key = getone();
    setkbfunc(filter);
    wclose(wno);
    return key;
}

int lm_message(int top, int left, int bottom, int right, bool centre, const LmMsgLine* lines,
               int count)
{
    int wno = lm_msgwin_open(top, left, bottom, right, nullptr, W_DIALOG | W_BORDER, 2, centre,
                             lines, count);
    return lm_msgwin_wait(wno);
}
