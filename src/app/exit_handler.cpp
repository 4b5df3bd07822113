// The exit handler, in its fixed order.
#include "app/exit_handler.h"

#include "app/app_hooks.h"
#include "app/lm_main.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFrame>
#include <cstdio>

namespace
{

void close_tender_default()
{
    lm_close_tender();
}

} // namespace

LmAppHooks lm_app_hooks = {nullptr, nullptr, close_tender_default, nullptr};
int lm_app_tender_open = 0;
int lm_app_floppy = 0;

void lm_exit_handler()
{
    // Windows still open when the run ends close first, top of the display
    // stack first so that each close leaves the one below current; then any
    // open but not displayed. The main window stays for the reminders
    // below, with its work controls hidden so that they stand on a clean window.
    for (int i = wno_active; i >= 1; --i) {
        int wno = wdisplay[i];
        if (wno != VcMainWdo && wisopen(wno))
            wclose(wno);
    }
    for (int wno = LM_MAXWIN; wno >= 1; --wno)
        if (wno != VcMainWdo && wisopen(wno))
            wclose(wno);
    if (VcMainWdo && winfo[VcMainWdo].form) {
        TWdoForm* f = winfo[VcMainWdo].form;
        for (QObject* o : f->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || !w->isVisible())
                continue;
            if (w == f->StatusBar || w == f->pnlMazav || w == f->pnlBot || w == f->MenuSlot)
                continue;
            w->hide();
        }
    }
    // Only a tender that passed its gates gets the reminder, and the reminder
    // needs it still open; it closes right after.
    if (lm_app_tender_open && lm_tender && lm_tender->file_usable) {
        if (lm_app_hooks.submission_reminder)
            lm_app_hooks.submission_reminder();
        if (lm_app_hooks.close_tender)
            lm_app_hooks.close_tender();
        lm_app_tender_open = 0;
    }
    // A tender from a floppy: the disk may come out only now that it is done with.
    if (lm_app_floppy) {
        LmMsgLine lines[] = {{1, 0, lm_text(1746), -1, AT_CENTRE}};
        int wno =
            lm_msgwin_open(9, 10, 14, 60, lm_text(1745), W_DIALOG | W_BORDER, 2, true, lines, 1);
        lm_msgwin_wait(wno);
    }
    // Whatever the run wrote through C streams is on disk before the last
    // windows go.
    std::fflush(nullptr);
    // The record lists go once the reminder can no longer show them, and
    // before the main window, which may still hold their grids.
    if (lm_app_hooks.free_lists)
        lm_app_hooks.free_lists();
    // The main window last: every message above was shown over it. Its size
    // is what the next start comes back to.
    lm_save_main_size();
    if (VcMainWdo)
        wclose(VcMainWdo);
}
