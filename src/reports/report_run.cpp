// The preview's pass and the preview source.
#include "reports/report_run.h"

#include "reports/report_lines.h"
#include "reports/report_pagestore.h"
#include "reports/report_paint.h"
#include "reports/report_print.h"
#include "reports/report_printer.h"
#include "reports/report_progress.h"
#include "reports/report_script.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "textwin/keys.h"
#include "textwin/window.h"

#include <QElapsedTimer>
#include <QFile>
#include <memory>

// lm_report_run opens the preview through this pointer; it starts as lm_preview_run.
void (*lm_report_preview_runner)(const LmPreviewSource& source) = lm_preview_run;

namespace
{
// 1 once the line loop has ended, on the last page or on a failure; the print button waits for it.
int complete = 0;
// Text copy of the pages, open only while preparing and only when a pages file is named.
std::unique_ptr<QFile> pages_out;

void end_preparation()
{
    complete = 1;
    lm_report.page_count = lm_pages_count();
    pages_out.reset();
}

// Prepares at least one page per call and goes on until 50 ms have passed; a page that cannot be
// generated or stored ends preparation like the last page.
int prepare_more()
{
    if (complete)
        return 1;
    QElapsedTimer clock;
    clock.start();
    LmReportPage page;
    do {
        if (!lm_report_next_page(&page) || lm_pages_add(page) != 0) {
            end_preparation();
            return 1;
        }
        if (pages_out)
            pages_out->write(lm_report_page_text(page).c_str());
    } while (clock.elapsed() < 50);
    return 0;
}

int page_count()
{
    return lm_pages_count();
}

int is_complete()
{
    return complete;
}

int page(int number, LmReportPage* out)
{
    return lm_pages_get(number, out);
}

// The print button does nothing until the report is complete, so the range dialog checks against
// the final page count.
void print()
{
    if (complete)
        lm_report_print();
}

// The close button: a waiting print-range dialog gets Esc first; an open
// progress window asks whether to stop printing instead of closing.
int close_requested()
{
    // The Esc ends the waiting dialog as cancelled; the preview stays open.
    if (lm_print_range_open()) {
        lm_record_key(K_ESC, 0);
        return 0;
    }
    // While a print pass runs, the question decides only whether printing stops; the preview stays
    // open either way.
    if (lm_report.progress_open && lm_report.cancel != 1) {
        if (lm_report_cancel_question()) {
            lm_report.cancel = 1;
            lm_progress_close();
        }
        return 0;
    }
    // 9 marks a preview already closing; lm_report_print sets it too before closing the preview
    // after a cancelled print.
    if (lm_report.cancel == 9)
        return 0;
    lm_report.cancel = 9;
    return 1;
}
} // namespace

LmPreviewSource lm_report_preview_source()
{
    LmPreviewSource s;
    s.preview_only = lm_report.preview_only;
    s.prepare_more = prepare_more;
    s.page_count = page_count;
    s.complete = is_complete;
    s.page = page;
    s.print = print;
    s.close_requested = close_requested;
    return s;
}

int lm_report_preview_start()
{
    complete = 0;
    lm_report.printing = 0;
    lm_report.cancel = 0;
    lm_report.page_count = 0;
    if (lm_pages_open() != 0) {
        // The page store is required; the pages file below is optional, and failing to open it
        // only skips it.
        lm_fatal(lm_place("LM/Lmreport", 3, "open temp file"), 1, 0);
        return -1;
    }
    const QString path = lm_report_pages_file();
    if (!path.isEmpty()) {
        pages_out = std::make_unique<QFile>(path);
        if (!pages_out->open(QIODevice::WriteOnly | QIODevice::Truncate))
            pages_out.reset();
    }
    if (lm_report_pass_start() != 0) {
        // A pass that cannot start leaves the report complete with the pages stored so far.
        end_preparation();
        return -1;
    }
    return 0;
}

void lm_report_preview_end()
{
    pages_out.reset();
    lm_pages_close();
    complete = 0;
}

void lm_report_run(int kind, int preview_only, int bid_mode, int window)
{
    LmReportRun& r = lm_report;
    r.kind = kind;
    r.preview_only = preview_only;
    r.pdf = lm_printer.pdf;
    r.rtl = LmBiDiMode;
    r.copies = lm_printer.copies;
    r.cancel = 0;
    r.page_counter = 1;
    r.progress_open = 0;
    lm_report_compute_geometry(bid_mode);
    if (lm_work_create() != 0)
        return;
    // The calling window is hidden during the preview unless it is the main window or not open,
    // and shown again afterwards if still open.
    const bool hide = window > 0 && window != VcMainWdo && wisopen(window);
    if (hide)
        whide(window);
    if (lm_report_preview_start() == 0) {
        // Page 1 is ready when the preview opens.
        prepare_more();
        lm_report_preview_runner(lm_report_preview_source());
        // The pages file holds the whole report even when the preview was
        // closed before every page was prepared.
        if (pages_out)
            while (!prepare_more())
                ;
    }
    // The page store, work file and any progress window are closed after the preview, whether or
    // not it opened.
    lm_report_preview_end();
    lm_work_delete();
    lm_progress_close();
    r.printing = 0;
    if (hide && wisopen(window))
        wshow(window);
}
