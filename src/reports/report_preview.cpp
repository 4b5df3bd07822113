// The preview's run: page 1 at once, the rest prepared in slices from the
// event loop, and the user's (or the script's) actions read as the program
// reads every key.
#include "reports/report_preview.h"

#include "reports/preview_goto.h"
#include "reports/preview_window.h"
#include "reports/report_script.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QCoreApplication>
#include <QTimer>

namespace
{
struct PreviewRun {
    LmPreviewWindow* window = nullptr;
    const LmPreviewSource* source = nullptr;
    int done = 0;     // the preview closes
    int waiting = 0;  // the preview's own loop waits for a key (no window over it)
    int pending = -1; // a button clicked while it waited
    QTimer* slices = nullptr;
};
PreviewRun run;

int count()
{
    return run.source->page_count ? run.source->page_count() : 0;
}

int complete()
{
    return !run.source->complete || run.source->complete();
}

// One slice of preparation from the event loop.
void prepare_slice()
{
    if (!complete() && run.source->prepare_more)
        run.source->prepare_more();
    if (complete() && run.slices)
        run.slices->stop();
    if (run.window->current_page() < 1 && count() >= 1)
        run.window->show_page(1);
    run.window->update_state();
}

// Prepares until `pages` pages exist (0: the whole report), keeping the
// window painted meanwhile.
void prepare_until(int pages)
{
    while (!run.done && !complete() && (pages <= 0 || count() < pages)) {
        if (!run.source->prepare_more || run.source->prepare_more())
            break;
        run.window->update_state();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    run.window->update_state();
}

// Wakes the preview's loop when it waits for a key; a window opened over
// the preview reads its own keys and is left alone.
void wake()
{
    if (run.waiting)
        lm_record_key(0x0D, 0);
}

void request_close()
{
    if (run.done)
        return;
    if (run.source->close_requested && !run.source->close_requested())
        return;
    run.done = 1;
    wake();
}

void go_to(int number)
{
    run.window->show_page(number);
}

// answer > 0: the script's page; 0 asks the user.
void goto_dialog(int answer)
{
    if (answer > count())
        prepare_until(0); // a page beyond the prepared ones: wait for them all
    int page =
        lm_preview_goto_dialog(run.window, run.window->current_page(), count(), answer, &run.done);
    run.window->activateWindow();
    if (page > 0 && !run.done)
        go_to(page);
}

void print(int scripted)
{
    if (run.source->preview_only)
        return;
    if (!complete()) {
        if (!scripted)
            return; // the button stays disabled until the report is complete
        prepare_until(0);
    }
    if (run.source->print)
        run.source->print();
    if (!run.done)
        run.window->update_state();
}

void perform_button(int which, int scripted)
{
    switch (which) {
    case LM_PV_ZOOM_FIT:
        run.window->set_zoom(LM_ZOOM_FIT);
        break;
    case LM_PV_ZOOM_100:
        run.window->set_zoom(LM_ZOOM_100);
        break;
    case LM_PV_ZOOM_WIDTH:
        run.window->set_zoom(LM_ZOOM_WIDTH);
        break;
    case LM_PV_FIRST:
        go_to(1);
        break;
    case LM_PV_PREV:
        if (run.window->current_page() > 1)
            go_to(run.window->current_page() - 1);
        break;
    case LM_PV_NEXT:
        if (run.window->current_page() < count())
            go_to(run.window->current_page() + 1);
        break;
    case LM_PV_LAST:
        // The last page of the report, not of what is prepared so far.
        prepare_until(0);
        go_to(count());
        break;
    case LM_PV_GOTO:
        goto_dialog(0);
        break;
    case LM_PV_PRINT:
        print(scripted);
        break;
    case LM_PV_CLOSE:
        request_close();
        break;
    }
}

void perform_script(int action, int number)
{
    switch (action) {
    case LM_PREVIEW_FIRST:
        perform_button(LM_PV_FIRST, 1);
        break;
    case LM_PREVIEW_NEXT:
        perform_button(LM_PV_NEXT, 1);
        break;
    case LM_PREVIEW_PREV:
        perform_button(LM_PV_PREV, 1);
        break;
    case LM_PREVIEW_LAST:
        perform_button(LM_PV_LAST, 1);
        break;
    case LM_PREVIEW_PAGE:
        // As the go-to button with the number typed into its field.
        goto_dialog(number > 0 ? number : 1);
        break;
    case LM_PREVIEW_PRINT:
        perform_button(LM_PV_PRINT, 1);
        break;
    case LM_PREVIEW_CLOSE:
        perform_button(LM_PV_CLOSE, 1);
        break;
    }
}

void perform_key(int key)
{
    switch (key) {
    case K_PGDN:
        perform_button(LM_PV_NEXT, 0);
        break;
    case K_PGUP:
        perform_button(LM_PV_PREV, 0);
        break;
    case K_HOME:
        perform_button(LM_PV_FIRST, 0);
        break;
    case K_END:
        perform_button(LM_PV_LAST, 0);
        break;
    case K_DOWN:
        run.window->scroll_page(1);
        break;
    case K_UP:
        run.window->scroll_page(-1);
        break;
    case K_ESC:
        request_close();
        break;
    default:
        break; // other keys mean nothing here
    }
}

void on_button(int which)
{
    // Closing is asked for even while a window of the engine is open over
    // the preview (the engine decides what it means then).
    if (which == LM_PV_CLOSE) {
        request_close();
        return;
    }
    if (!run.waiting)
        return;
    run.pending = which;
    wake();
}
} // namespace

LmPreviewWindow* lm_preview_window()
{
    return run.window;
}

void lm_preview_run(const LmPreviewSource& source)
{
    if (run.window)
        return; // one preview at a time
    QWidget* owner = VcMainWdo && winfo[VcMainWdo].form ? winfo[VcMainWdo].form : nullptr;
    LmPreviewWindow window(source, owner);
    run = PreviewRun();
    run.window = &window;
    run.source = &source;
    window.on_button = on_button;
    window.on_close = request_close;

    // Page 1 before the window shows; the rest while the user reads it.
    while (count() < 1 && !complete() && source.prepare_more && !source.prepare_more()) {
    }
    if (owner && owner->isVisible()) {
        window.setGeometry(owner->geometry());
        window.show();
    } else {
        window.showMaximized();
    }
    window.activateWindow();
    window.setFocus();
    window.show_page(1);

    QTimer slices;
    slices.setInterval(0);
    QObject::connect(&slices, &QTimer::timeout, prepare_slice);
    run.slices = &slices;
    if (!complete())
        slices.start();

    while (!run.done) {
        int action = LM_PREVIEW_NONE, number = 0;
        if (lm_report_script.preview_action) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            action = lm_report_script.preview_action(&number);
        }
        if (action != LM_PREVIEW_NONE) {
            perform_script(action, number);
            continue;
        }
        run.waiting = 1;
        int key = getone();
        run.waiting = 0;
        if (run.done)
            break;
        if (run.pending >= 0) {
            int which = run.pending;
            run.pending = -1;
            perform_button(which, 0);
            continue;
        }
        perform_key(key);
    }
    slices.stop();
    window.hide();
    run = PreviewRun();
}

void lm_preview_close()
{
    if (!run.window)
        return;
    run.done = 1;
    wake();
}

int lm_preview_open()
{
    return run.window != nullptr;
}
