// Print passes: pages before the range are generated but not painted, the
// output stops after the last page of the range.
#include "reports/report_print.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "reports/pdf_driver.h"
#include "reports/report_lines.h"
#include "reports/report_paint.h"
#include "reports/report_preview.h"
#include "reports/report_printer.h"
#include "reports/report_progress.h"
#include "reports/report_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
int range_pages = 0; // page count the dialog checks against
int busy = 0;
int dialog_open = 0;

enum : int { FIELD_FLAGS = 4224, FIELD_FLAGS_PDF_COPIES = 4234 };

bool going_back()
{
    return lm_keyhit_out == vckey[KS_BACK];
}

// A page field: a number, not 0; above the page count it becomes the count.
int page_value(char* buf, int* value)
{
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (!end || *end || v <= 0)
        return -1;
    if (v > range_pages) {
        // range_pages has at most four digits: the field's picture.
        v = range_pages;
        char shown[16];
        std::snprintf(shown, sizeof shown, "%4d", static_cast<int>(v % 10000));
        std::memcpy(buf, shown, 5);
    }
    *value = static_cast<int>(v);
    return 0;
}

int valid_from(char* buf, GetTable*)
{
    int v = 0;
    if (going_back() || page_value(buf, &v) == 0)
        return 0;
    bell();
    return 1;
}

int valid_to(char* buf, GetTable* t)
{
    if (going_back())
        return 0;
    int from = 1, to = 0;
    page_value(t->first->buf, &from);
    if (page_value(buf, &to) == 0 && to >= from)
        return 0;
    bell();
    return 1;
}

int valid_copies(char* buf, GetTable*)
{
    if (going_back())
        return 0;
    char* end = nullptr;
    long v = std::strtol(buf, &end, 10);
    while (end && *end == ' ')
        ++end;
    if (end && !*end && v >= 1 && v <= 99)
        return 0;
    bell();
    return 1;
}

// One copy: a pass of the line loop painted from first to last. 0 done, 1
// cancelled.
int print_pass(QPagedPaintDevice* device, int dpi, QPainter* painter, bool* fresh_sheet)
{
    LmReportRun& r = lm_report;
    r.printing = 1;
    r.cancel = 0;
    lm_progress_open(r.first_page, r.last_page);
    if (lm_report_pass_start() != 0) {
        lm_progress_close();
        return 1;
    }
    const double scale = dpi / double(96);
    int cancelled = 0;
    LmReportPage page;
    for (int k = 1; k <= r.last_page; ++k) {
        if (lm_progress_poll()) {
            cancelled = 1;
            break;
        }
        if (!lm_report_next_page(&page))
            break;
        lm_progress_page(k);
        if (k < r.first_page)
            continue;
        if (!*fresh_sheet)
            device->newPage();
        *fresh_sheet = false;
        painter->save();
        painter->translate(r.paper.left * scale, r.paper.top * scale);
        lm_report_paint_page(painter, page, scale);
        painter->restore();
    }
    lm_progress_close();
    return cancelled || r.cancel == 1;
}
} // namespace

int lm_print_range_dialog(int page_count, int* first, int* last, int* copies)
{
    range_pages = page_count > 0 ? page_count : 1;
    int from = *first, to = *last, n = *copies;
    int wno = cbwopen(9, 0, 18, 40, nullptr, W_DIALOG | W_BORDER, 0, 0, 2, 0);
    wcentreh(wno);
    wselect(wno);
    watsay(wno, 1, 20, lm_text(2009));
    watsay(wno, 3, 20, lm_text(2010));
    watsay(wno, 5, 20, lm_text(2011));
    const int col = LmBiDiMode ? 9 : 25;
    GetTable* t = tblalloc("printrange");
    addget(t, wno, 1, col, &from, "####", valid_from, lm_text(2012), nullptr, VC_DEFAULT,
           VC_DEFAULT, 0, FIELD_FLAGS, nullptr, nullptr, nullptr);
    addget(t, wno, 3, col, &to, "####", valid_to, lm_text(2013), nullptr, VC_DEFAULT, VC_DEFAULT, 0,
           FIELD_FLAGS, nullptr, nullptr, nullptr);
    addget(t, wno, 5, col + 2, &n, "##", valid_copies, lm_text(2014), nullptr, VC_DEFAULT,
           VC_DEFAULT, 0, lm_report.pdf ? FIELD_FLAGS_PDF_COPIES : FIELD_FLAGS, nullptr, nullptr,
           nullptr);
    // Ctrl+Enter prints with the values typed, Esc cancels.
    static const int actions[] = {22, 3};
    wbuttonsa(wno, 1, actions, 2);
    wshow(wno);
    const int abort_key = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    // The PDF printer's copies field stays view only whichever screen set
    // the access level last: all copies go into the one PDF.
    const int level = userlevel;
    userlevel = 0;
    dialog_open = 1;
    int key = readgets(t);
    dialog_open = 0;
    userlevel = level;
    vckey[KS_ABORT] = abort_key;
    clrgets(t);
    vcfree(t);
    wclose(wno);
    if (key != K_ESC && key >= 0) {
        *first = from;
        *last = to;
        *copies = n;
    }
    return key;
}

int lm_print_range_open()
{
    return dialog_open;
}

namespace
{
// Every copy one after the other into one PDF, through the save dialog and
// a temporary file. 0 written; 1 the save dialog was cancelled; 2 cancelled
// while printing; -1 not written (after the error message).
int print_pdf(int copies)
{
    TLpNovaPdf* pdf = lm_report_pdf;
    QString path;
    if (!pdf || pdf->ask_file(&path) != 1)
        return 1;
    QPagedPaintDevice* device = pdf->open_output(path);
    if (!device)
        return -1;
    QPainter painter;
    if (!painter.begin(device)) {
        pdf->close_output(false);
        pdf->OnNovaPDFPrintError(LM_PDF_ERROR_TEMP, path);
        return -1;
    }
    const int dpi = device->logicalDpiX();
    bool fresh = true;
    int cancelled = 0;
    for (int copy = 1; copy <= copies && !cancelled; ++copy)
        cancelled = print_pass(device, dpi, &painter, &fresh);
    painter.end();
    if (pdf->close_output(!cancelled) != 0)
        return -1;
    return cancelled ? 2 : 0;
}

// One print job per copy on the chosen queue. 0 printed; 2 cancelled; -1
// the queue could not be opened.
int print_queue(int copies)
{
    int cancelled = 0;
    for (int copy = 1; copy <= copies && !cancelled; ++copy) {
        QPrinter printer(QPrinter::HighResolution);
        lm_printer_configure(&printer);
        QPainter painter;
        if (!painter.begin(&printer))
            return -1;
        bool fresh = true;
        cancelled = print_pass(&printer, printer.resolution(), &painter, &fresh);
        painter.end();
    }
    return cancelled ? 2 : 0;
}
} // namespace

int lm_report_print()
{
    if (busy)
        return 1;
    LmReportRun& r = lm_report;
    int first = 1, last = r.page_count, copies = r.copies > 0 ? r.copies : 1;
    int key = lm_print_range_dialog(r.page_count, &first, &last, &copies);
    if (key == K_ESC || key < 0)
        return 1;
    busy = 1;
    r.first_page = first;
    r.last_page = last;
    r.copies = copies;
    const int rc = lm_printer.pdf ? print_pdf(copies) : print_queue(copies);
    r.printing = 0;
    busy = 0;
    if (rc == 2 && r.cancel != 9) {
        r.cancel = 9;
        lm_preview_close();
    }
    return rc;
}
