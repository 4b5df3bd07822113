// The PDF driver of a report on Qt's PDF writer and file dialog.
//
// Unlike a printer driver that shows its own dialog, nothing here is
// registered outside the program: no window handle in another product's
// settings, no default printer changed, so there is nothing to restore
// beyond our own state.
#include "reports/pdf_driver.h"

#include "reports/pdf_names.h"
#include "reports/report_printer.h"
#include "reports/report_script.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

TLpNovaPdf* lm_report_pdf = nullptr;

namespace
{
// Every report's PDF carries the program's title; the document name goes
// into the proposed file name.
const char* const DOCUMENT_TITLE = "Pricora Pro";

enum : int {
    TEXT_SAVED = 2029,
    TEXT_ERROR_TEMP = 2036,
    TEXT_ERROR_SAVE = 2037,
    TEXT_ERROR_TITLE = 2038,
    TEXT_DIALOG_TITLE = 2039,
};

QString shown(int text)
{
    return lm_dos_to_display(lm_text(text), LmBiDiMode).trimmed();
}

// A message window of 70 columns: the text, and the path on the next row;
// title (display form) names it in its title bar.
void path_message(const QString& title, int text, const QString& path)
{
    // A path reads left to right in both editions: laid out right to left
    // its leading "/" would move to the far end.
    const QByteArray where = lm_display_to_dos(QDir::toNativeSeparators(path), LM_DIR_LTR);
    LmMsgLine lines[] = {{1, 1, lm_text(text), -1, AT_CENTRE},
                         {3, 1, where.constData(), -1, AT_CENTRE}};
    const int wno = lm_msgwin_open(9, 4, 15, 75, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 2);
    // The title bar rather than a title row: a title row keeps the width the
    // window was opened with and is cut when the window fits its texts.
    if (!title.isEmpty() && winfo[wno].form)
        winfo[wno].form->setCaptionString(title);
    lm_msgwin_wait(wno);
}
} // namespace

TLpNovaPdf::~TLpNovaPdf()
{
    ReleaseNovaPdfCom();
}

QString TLpNovaPdf::GetNovaPdfPrinterName()
{
    return QStringLiteral("PDF");
}

int TLpNovaPdf::SetPdfPrinter(const QStringList& printers)
{
    if (printers.isEmpty() || printers.last() != GetNovaPdfPrinterName())
        return -1;
    return static_cast<int>(printers.size()) - 1;
}

QString TLpNovaPdf::GetFileName(const QString& document_name, const QString& fallback_folder)
{
    return QDir(lm_pdf_folder(fallback_folder)).filePath(lm_pdf_safe_name(document_name));
}

void TLpNovaPdf::InitializeNovaPdfCom(QWidget* window, const QString& document_name,
                                      const QString& fallback_folder, const QString& answer)
{
    ReleaseNovaPdfCom();
    const QFileInfo proposed(GetFileName(document_name, fallback_folder));
    window_ = window;
    folder_ = proposed.absolutePath();
    name_ = proposed.fileName();
    answer_ = answer;
    finished_ = false;
    started_ = true;
}

int TLpNovaPdf::ask_file(QString* path)
{
    finished_ = false;
    QString chosen;
    int rc = 0;
    if (!answer_.isEmpty()) {
        chosen = answer_;
        rc = 1;
    } else if (lm_report_script.save_answer && (rc = lm_report_script.save_answer(&chosen)) >= 0) {
        // the script answered
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QFileDialog dialog(window_ ? window_ : QApplication::activeWindow(),
                           shown(TEXT_DIALOG_TITLE), folder_);
        if (LmBiDiMode)
            dialog.setLayoutDirection(Qt::RightToLeft);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(name_);
        rc = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (rc)
            chosen = dialog.selectedFiles().first();
    } else {
        rc = 0;
    }
    if (rc != 1)
        return 0;
    // An empty answer takes the proposal as it stands.
    *path = chosen.isEmpty() ? QDir(folder_).filePath(name_) : lm_pdf_answer_path(chosen, name_);
    return 1;
}

QPagedPaintDevice* TLpNovaPdf::open_output(const QString& path)
{
    const int rc = lm_pdf_output_open(&out_, path, QString::fromLatin1(DOCUMENT_TITLE),
                                      lm_printer_page_layout());
    if (rc != LM_PDF_OK) {
        OnNovaPDFPrintError(rc, path);
        return nullptr;
    }
    return out_.writer.get();
}

int TLpNovaPdf::close_output(bool complete)
{
    const QString path = out_.path;
    const int rc = lm_pdf_output_close(&out_, complete);
    if (rc != LM_PDF_OK) {
        OnNovaPDFPrintError(rc, path);
        return -1;
    }
    if (complete)
        OnNovaPDFFileSaved(path);
    return 0;
}

void TLpNovaPdf::OnNovaPDFFileSaved(const QString& path)
{
    if (finished_)
        return;
    finished_ = true;
    path_message(QString(), TEXT_SAVED, path);
}

void TLpNovaPdf::OnNovaPDFPrintError(int code, const QString& path)
{
    if (finished_)
        return;
    finished_ = true;
    path_message(shown(TEXT_ERROR_TITLE),
                 code == LM_PDF_ERROR_SAVE ? TEXT_ERROR_SAVE : TEXT_ERROR_TEMP, path);
}

void TLpNovaPdf::ReleaseNovaPdfCom()
{
    lm_pdf_output_close(&out_, false);
    started_ = false;
    finished_ = false;
    window_ = nullptr;
    folder_.clear();
    name_.clear();
    answer_.clear();
}
