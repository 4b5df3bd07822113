// Print passes: pages before the range are generated but not painted, the
// output stops after the last page of the range.
#include "reports/report_print.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "reports/report_lines.h"
#include "reports/report_paint.h"
#include "reports/report_preview.h"
#include "reports/report_printer.h"
#include "reports/report_progress.h"
#include "reports/report_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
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

void show_path_message(int text, const QString& path)
{
    // A path reads left to right in both editions: laid out right to left
    // its leading "/" would move to the far end.
    QByteArray where = lm_display_to_dos(path, LM_DIR_LTR);
    LmMsgLine lines[] = {{1, 1, lm_text(text), -1, AT_CENTRE},
                         {3, 1, where.constData(), -1, AT_CENTRE}};
    lm_message(9, 4, 15, 75, true, lines, 2);
}

// One copy: a pass of the line loop painted from first to last. 0 done, 1
// cancelled.
int print_pass(QPrinter* printer, QPainter* painter, bool* fresh_sheet)
{
    LmReportRun& r = lm_report;
    r.printing = 1;
    r.cancel = 0;
    lm_progress_open(r.first_page, r.last_page);
    if (lm_report_pass_start() != 0) {
        lm_progress_close();
        return 1;
    }
    const double scale = printer->resolution() / double(96);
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
            printer->newPage();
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
    wshow(wno);
    const int abort_key = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    dialog_open = 1;
    int key = readgets(t);
    dialog_open = 0;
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
    int cancelled = 0, failed = 0;
    // The PDF holds every copy one after the other; a queue gets one job
    // per copy.
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    bool fresh = true;
    for (int copy = 1; copy <= copies && !cancelled && !failed; ++copy) {
        if (!printer || !lm_printer.pdf) {
            if (painter.isActive())
                painter.end();
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            lm_printer_configure(printer.get());
            if (!painter.begin(printer.get())) {
                failed = 1;
                break;
            }
            fresh = true;
        }
        cancelled = print_pass(printer.get(), &painter, &fresh);
    }
    if (painter.isActive())
        painter.end();
    r.printing = 0;
    busy = 0;
    if (failed) {
        if (lm_printer.pdf)
            show_path_message(2030, lm_printer.pdf_path);
        return -1;
    }
    if (cancelled) {
        if (r.cancel != 9) {
            r.cancel = 9;
            lm_preview_close();
        }
        return 2;
    }
    if (lm_printer.pdf)
        show_path_message(2029, lm_printer.pdf_path);
    return 0;
}
