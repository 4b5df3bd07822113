// The printer choice of a report: the print queues of the system and the
// PDF printer, the paper size, duplex and copies, and where a PDF goes.
#pragma once
#include <QPageLayout>
#include <QString>

class QPrinter;

struct LmPrinterChoice {
    int available = 1;  // a printer can be used (else preview only)
    int pdf = 0;        // the PDF printer was chosen
    QString queue;      // the print queue chosen (not for PDF)
    QString pdf_path;   // the script's answer to the save dialog, else empty
    int paper_size = 9; // printer paper code: 9 A4, 1 Letter, 5 Legal, 8 A3, 11 A5
    int copies = 1;
    int duplex = 0; // 0 off, 2 long edge, 3 short edge
    int landscape = 0;
};

extern LmPrinterChoice lm_printer;

// The choice as the report starts (step 1 of the choice).
void lm_printer_reset();
// The whole choice: no printer (text 2005, then *preview_only set), the
// script's answer, our dialog or the fallback window. 0 when the report goes
// on, -1 when the user cancelled.
int lm_printer_choose(int* preview_only);
// The fallback window (texts 2002 to 2004): 0 on Enter, -1 on Esc.
int lm_printer_fallback();
// The PDF's document name: text 2093, a blank, the tender's display code.
QString lm_report_document_name();
// The tender's folder (the working folder without a tender).
QString lm_report_tender_folder();
// Sets up printer for the choice: the queue (PDF: no file), paper size,
// orientation, duplex and paper source, full page. copies stay 1: copies are
// passes.
void lm_printer_configure(QPrinter* printer);
// The page of the choice without margins: paper size and orientation.
QPageLayout lm_printer_page_layout();
