// The reminder at exit: the bid was not submitted, or its report was not
// printed, so it cannot be delivered yet.
#include "shell/texts.h"
#include "tender/screens/submission_screens.h"
#include "tender/submission.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

void lm_submission_reminder()
{
    LmReminder r;
    lm_bid_reminder(&r);
    if (!r.show)
        return;
    LmMsgLine lines[] = {{1, 0, lm_text(r.line1), -1, AT_CENTRE},
                         {3, 0, lm_text(r.line3), -1, AT_CENTRE},
                         {5, 0, lm_text(r.line5), -1, AT_CENTRE}};
    int wno =
        lm_msgwin_open(10, 18, 18, 62, lm_text(r.caption), W_DIALOG | W_BORDER, 2, true, lines, 3);
    lm_title_centred(wno);
    lm_msgwin_wait(wno);
}
