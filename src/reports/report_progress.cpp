// Progress window and cancel question of the print passes.
#include "reports/report_progress.h"

#include "reports/report_state.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

namespace
{
// 0 while no progress window is open; in PDF mode none is ever opened.
int wno = 0;
// The range of the current pass: lm_progress_page uses it to tell pages before the range apart and
// to number pages within it.
int first_page = 1, last_page = 1;
// QPointer turns null when the widget is deleted, so the bar removed in lm_progress_page is
// skipped by the later checks and deletes.
QPointer<QProgressBar> bar;
QPointer<TLmKeyButton> button;

void say_centred(int w, int row, const char* text)
{
    wselect(w);
    atpush(AT_CENTRE);
    atsay(row, 0, text);
    atpop();
}

bool shown_mode()
{
    return !lm_report.pdf;
}

// Takes a pending Esc: recorded by a key press or the window's button since
// the pass began (the recorded key is cleared then and after every
// question, so that a key read earlier does not count), or first in the
// type-ahead queue.
bool take_escape()
{
    // Processing events first records a key press or a click on the window's button that arrived
    // since the last poll.
    QCoreApplication::processEvents();
    if (lm_keyhit_out == K_ESC) {
        keyset(0);
        return true;
    }
    // Only an Esc at the head of the queue counts; getone consumes it so it is not read again.
    if (lm_keyqueue_count() > 0 && lm_key_state.queue[0].key == K_ESC) {
        getone();
        return true;
    }
    return false;
}
} // namespace

void lm_progress_open(int first, int last)
{
    first_page = first;
    last_page = last;
    lm_report.progress_open = 1;
    keyset(0);
    // Open again while the window is open: only the range and the recorded key are renewed.
    if (!shown_mode() || wno)
        return;
    wno = cbwopen(9, 10, 14, 50, nullptr, W_DIALOG | W_BORDER, 0, 0, 2, 0);
    wcentreh(wno);
    say_centred(wno, 1, lm_text(2088));
    static const int cancel_action[] = {3};
    wbuttonsa(wno, 1, cancel_action, 1);
    // The window's cancel button is hidden and disabled while the pages before the range are
    // generated.
    button = winfo[wno].form && !winfo[wno].form->EscButtons.isEmpty()
                 ? qobject_cast<TLmKeyButton*>(winfo[wno].form->EscButtons.last())
                 : nullptr;
    if (button) {
        button->hide();
        button->setEnabled(false);
    }
    TWdoForm* f = winfo[wno].form;
    if (f) {
        const int cw = static_cast<int>(f->CharWidth > 0 ? f->CharWidth : 8);
        const int ch = static_cast<int>(f->CharHeight > 0 ? f->CharHeight : 16);
        bar = new QProgressBar(f);
        bar->setGeometry(3 * cw, 3 * ch, f->width() - 6 * cw, ch);
        // Example: for range 5 to 8 the bar runs 0 to 5 and steps through counters 1 to 4.
        bar->setRange(0, first);
        bar->setValue(1);
        bar->show();
    }
    wshow(wno);
}

void lm_progress_page(int counter)
{
    if (!wno)
        return;
    if (counter < first_page) {
        if (bar)
            bar->setValue(counter);
        return;
    }
    // From the first page of the range the bar goes; text 2089 gets the page within the range and
    // the range length: range 5 to 8, counter 6 gives 2 and 4.
    delete bar;
    erasew(wno);
    char line[128];
    lm_format_text(line, sizeof line, lm_text(2089),
                   {counter - first_page + 1, last_page - first_page + 1});
    say_centred(wno, 1, line);
    if (button) {
        button->setEnabled(true);
        button->show();
    }
    QCoreApplication::processEvents();
}

int lm_report_cancel_question()
{
    // PDF mode asks nothing: an Esc is taken as confirmed.
    if (lm_report.pdf)
        return 1;
    int q = cbwopen(18, 10, 20, 50, nullptr, W_DIALOG | W_BORDER, 0, 0, 2, 0);
    say_centred(q, 1, lm_text(2090));
    wshow(q);
    int key = 0;
    do
        key = getone();
    while (key != K_ENTER && key != K_ESC);
    wclose(q);
    // Clears the recorded key so the Enter or Esc of the answer is not taken as a new Esc.
    keyset(0);
    return key == K_ENTER;
}

int lm_progress_poll()
{
    // A cancel already confirmed, for example by the preview's close button, ends the pass at the
    // next poll without asking again.
    if (lm_report.cancel == 1)
        return 1;
    if (!take_escape())
        return 0;
    if (lm_report_cancel_question()) {
        lm_report.cancel = 1;
        lm_progress_close();
        return 1;
    }
    return 0;
}

void lm_progress_close()
{
    // Cleared in every mode; the preview's close button reads it to decide between asking and
    // closing.
    lm_report.progress_open = 0;
    if (wno) {
        delete bar;
        wclose(wno);
        wno = 0;
    }
}
