// Messages that several of the bidder's screens show.
#include "shell/fatal.h"
#include "shell/texts.h"
#include "tender/screens/screens.h"
#include "tender/tender_codes.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

void lm_show_locked_message()
{
    LmMsgLine lines[] = {{1, 0, lm_text(1786), -1, AT_CENTRE},
                         {3, 0, lm_text(1787), -1, AT_CENTRE}};
    lm_message(11, 15, 17, 55, true, lines, 2);
}

bool lm_menu_switching()
{
    TLmMenu* bar = lm_main_menu;
    return bar && bar->Switching;
}

void lm_show_percent_refused()
{
    // Keys typed ahead of the refusal and a command the user chose meanwhile
    // would act on a value that was just refused.
    lm_drain_input();
    if (TLmMenu* bar = lm_main_menu; bar && bar->Switching) {
        bar->PendingEntry = nullptr;
        bar->Switching = false;
    }
    LmMsgLine lines[] = {{1, 0, lm_text(3514), -1, AT_CENTRE}};
    lm_message(10, 20, 14, 60, true, lines, 1);
}

int lm_tender_report(int code, int number, const char* place)
{
    // A failed write was reported by the store as it failed.
    if (code != LM_TENDER_OK && code != LM_TENDER_WRITE_FAILED)
        lm_fatal(place, number, LM_FATAL_CONTINUE);
    return code;
}

namespace
{

TLmBaseStatusBar* main_status_bar(int* widest)
{
    TWdoForm* m = VcMainWdo && wisopen(VcMainWdo) ? winfo[VcMainWdo].form : nullptr;
    TLmBaseStatusBar* bar = m ? m->StatusBar : nullptr;
    if (!bar || bar->Fields.isEmpty())
        return nullptr;
    *widest = 0;
    for (int i = 1; i < bar->Fields.size(); ++i)
        if (bar->Fields[i]->width() > bar->Fields[*widest]->width())
            *widest = i;
    return bar;
}

} // namespace

QByteArray lm_status_help(const char* text)
{
    int widest = 0;
    TLmBaseStatusBar* bar = main_status_bar(&widest);
    if (!bar)
        return {};
    QByteArray before = bar->Fields[widest]->Text;
    lmstatustext(bar, widest, text);
    return before;
}

void lm_status_restore(const QByteArray& before)
{
    int widest = 0;
    if (TLmBaseStatusBar* bar = main_status_bar(&widest))
        lmstatustext(bar, widest, before.constData());
}
