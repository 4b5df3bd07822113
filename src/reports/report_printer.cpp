// The printer choice: queues from QPrinterInfo, "PDF" always offered.
#include "reports/report_printer.h"

#include "platform/settings.h"
#include "reports/pdf_driver.h"
#include "reports/pdf_names.h"
#include "reports/report_script.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

// The single printer choice of the running report: lm_printer_reset restores its defaults,
// lm_printer_choose and printer_dialog fill it, and lm_printer_configure and
// lm_printer_page_layout read it.
LmPrinterChoice lm_printer;

namespace
{
// Pairs a printer paper code, the value kept in lm_printer.paper_size, with Qt's page size id.
struct Paper {
    int code;
    QPageSize::PageSizeId id;
};
// The dialog lists the sizes in this order, so its paper list starts on A4, the same size as the
// default code 9.
const Paper papers[] = {{9, QPageSize::A4},
                        {1, QPageSize::Letter},
                        {5, QPageSize::Legal},
                        {8, QPageSize::A3},
                        {11, QPageSize::A5}};

// Linear lookup by code; a code not in the table, for example 2, gives A4.
QPageSize::PageSizeId page_size_of(int code)
{
    for (const Paper& p : papers)
        if (p.code == code)
            return p.id;
    return QPageSize::A4;
}

// A text of the program's table converted for display in the current direction, with the blanks
// around it trimmed for use as a Qt label.
QString shown(int text)
{
    return lm_dos_to_display(lm_text(text), LmBiDiMode).trimmed();
}

void no_printer_box()
{
    // Text 2005, centred on one line of the message window.
    LmMsgLine line{1, 1, lm_text(2005), -1, AT_CENTRE};
    lm_message(10, 5, 14, 74, true, &line, 1);
}

// Our printer dialog: queue (the default proposed), paper size, duplex.
// 1 accepted, 0 cancelled, -1 when it cannot be shown.
int printer_dialog()
{
    // Widgets need a QApplication; -1 makes lm_printer_choose show the text-window fallback
    // instead.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return -1;
    QDialog dialog;
    dialog.setWindowTitle(shown(2035));
    if (LmBiDiMode)
        dialog.setLayoutDirection(Qt::RightToLeft);
    auto* form = new QFormLayout(&dialog);
    auto* queue = new QComboBox(&dialog);
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    QStringList entries = queues;
    // The PDF entry follows the system queues; SetPdfPrinter gives its index in entries, and the
    // choice is recognised by that index, not by the name.
    entries << TLpNovaPdf::GetNovaPdfPrinterName();
    const int pdf_index = TLpNovaPdf::SetPdfPrinter(entries);
    queue->addItems(entries);
    // Searched among the system queues only; -1 when there is no default queue, and the PDF entry
    // is proposed instead.
    const int def = static_cast<int>(queues.indexOf(QPrinterInfo::defaultPrinterName()));
    queue->setCurrentIndex(def >= 0 ? def : pdf_index);
    auto* paper = new QComboBox(&dialog);
    for (const Paper& p : papers)
        paper->addItem(QPageSize::name(p.id), p.code);
    auto* duplex = new QCheckBox(&dialog);
    form->addRow(shown(2026), queue);
    form->addRow(shown(2027), paper);
    form->addRow(shown(2028), duplex);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancel or closing the window leaves lm_printer as lm_printer_reset left it.
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // A system queue that happens to be named "PDF" is a queue.
    if (queue->currentIndex() == pdf_index)
        lm_printer.pdf = 1;
    else
        lm_printer.queue = queue->currentText();
    // lm_printer was reset just before the dialog, so a queue choice keeps pdf at 0 and a PDF
    // choice keeps queue empty.
    lm_printer.paper_size = paper->currentData().toInt();
    // A checked box stores 2, long edge; this dialog never sets 3.
    lm_printer.duplex = duplex->isChecked() ? 2 : 0;
    return 1;
}
} // namespace

void lm_printer_reset()
{
    lm_printer = LmPrinterChoice();
}

int lm_printer_fallback()
{
    int wno = cbwopen(12, 5, 21, 50, nullptr, W_DIALOG | W_BORDER, 0, 0, 2, 0);
    wcentreh(wno);
    wcentrev(wno);
    watsay(wno, 1, 1, lm_text(2002));
    watsay(wno, 3, 1, lm_text(2003));
    watsay(wno, 5, 1, lm_text(2004));
    wdefbuttons(wno);
    wshow(wno);
    int key = 0;
    // Every key other than Enter and Esc is read and ignored.
    do
        key = getone();
    while (key != K_ENTER && key != K_ESC);
    wclose(wno);
    return key == K_ENTER ? 0 : -1;
}

// *preview_only is in and out: set on entry, nothing is asked; set on return, the report runs
// without a print button.
int lm_printer_choose(int* preview_only)
{
    lm_printer_reset();
    QString name;
    int answer = LM_PRINTER_ANSWER_NONE;
    // The script is asked only when it provides an answer callback; without one, answer stays NONE
    // and the dialog is shown.
    if (!*preview_only && lm_report_script.printer_answer)
        answer = lm_report_script.printer_answer(&name);
    if (*preview_only || answer == LM_PRINTER_ANSWER_NO_PRINTER) {
        lm_printer.available = 0;
        // The message is shown only when the script answered no printer, not when preview only was
        // asked for.
        if (!*preview_only)
            no_printer_box();
        *preview_only = 1;
        return 0;
    }
    if (answer == LM_PRINTER_ANSWER_CANCEL)
        return -1;
    if (answer == LM_PRINTER_ANSWER_PDF) {
        // A path from the script answers the save dialog; without one the
        // dialog asks as after the user's choice.
        lm_printer.pdf = 1;
        lm_printer.pdf_path = name;
    } else if (answer == LM_PRINTER_ANSWER_QUEUE) {
        lm_printer.queue = name;
    } else {
        // 1 keeps the dialog's values, 0 cancels the report, -1 falls back to the text window.
        int shown_rc = printer_dialog();
        if (shown_rc == 0)
            return -1;
        if (shown_rc < 0) {
            if (lm_printer_fallback() != 0)
                return -1;
            // The current printer: the system's default queue, else PDF.
            lm_printer.queue = QPrinterInfo::defaultPrinterName();
            // An empty default queue name means there is no system default, so the PDF printer is
            // taken.
            if (lm_printer.queue.isEmpty())
                lm_printer.pdf = 1;
        }
    }
    // Duplex from the printer's set-up only when the setting asks for it.
    int from_printer = 0;
    // The key named by text 2006 in the general section, 0 when unset; only a non-zero value keeps
    // the duplex chosen.
    GetIntDataRegX(LM_SECTION_GENERAL, lm_text(2006), &from_printer, 0);
    if (!from_printer)
        lm_printer.duplex = 0;
    if (lm_printer.copies < 1)
        lm_printer.copies = 1;
    return 0;
}

QString lm_report_document_name()
{
    QString code;
    if (lm_tender)
        code = QString::fromStdU16String(lm_cp1255_decode(lm_tender->display_code));
    // Without a tender the code is empty, so the name is the text followed by a trailing blank.
    return lm_dos_to_display(lm_text(2093), LmBiDiMode).trimmed() + " " + code.trimmed();
}

QString lm_report_tender_folder()
{
    // The absolute folder holding the tender's file; without a tender or with an empty path, the
    // current folder.
    if (lm_tender) {
        const QString path = QFile::decodeName(lm_tender->path);
        if (!path.isEmpty())
            return QFileInfo(path).absolutePath();
    }
    return QDir::currentPath();
}

QPageLayout lm_printer_page_layout()
{
    // Same page size and orientation as lm_printer_configure, with zero margins.
    return QPageLayout(QPageSize(page_size_of(lm_printer.paper_size)),
                       lm_printer.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void lm_printer_configure(QPrinter* printer)
{
    // The PDF itself is written by the PDF driver; a PDF printer here only
    // measures the page.
    if (lm_printer.pdf) {
        // No output file name is set here.
        printer->setOutputFormat(QPrinter::PdfFormat);
    } else {
        // The queue keeps its own output bin: Qt names no bins to choose.
        printer->setPrinterName(lm_printer.queue);
    }
    // Full page puts the painting origin at the paper's corner, so print_pass's translation by
    // paper.left and paper.top makes the margins.
    printer->setFullPage(true);
    printer->setPageSize(QPageSize(page_size_of(lm_printer.paper_size)));
    printer->setPageOrientation(lm_printer.landscape ? QPageLayout::Landscape
                                                     : QPageLayout::Portrait);
    // 3 gives short side, any other non-zero value (2 from the dialog) long side, 0 none.
    printer->setDuplex(lm_printer.duplex == 3   ? QPrinter::DuplexShortSide
                       : lm_printer.duplex != 0 ? QPrinter::DuplexLongSide
                                                : QPrinter::DuplexNone);
    // One copy per job: print_queue opens one job per copy and print_pdf paints one pass per copy.
    printer->setCopyCount(1);
}
