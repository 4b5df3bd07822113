// PDF output of a report: our "PDF" entry of the printer list, the proposed
// folder and name, the save dialog, the PDF written through a temporary file,
// and the notifications when it was saved or could not be. One instance per
// report run, started only when the PDF printer was chosen.
#pragma once
#include "reports/pdf_output.h"

#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

class TLpNovaPdf
{
  public:
    TLpNovaPdf() = default;
    TLpNovaPdf(const TLpNovaPdf&) = delete;
    TLpNovaPdf& operator=(const TLpNovaPdf&) = delete;
    ~TLpNovaPdf();

    // The printer list's entry that stands for PDF output.
    static QString GetNovaPdfPrinterName();
    // The index of our PDF entry in printers (the system's queues followed
    // by ours: a queue of the same name is not it), or -1.
    static int SetPdfPrinter(const QStringList& printers);
    // The proposed path: the folder (lm_pdf_folder, else fallback_folder)
    // and the safe name of document_name.
    static QString GetFileName(const QString& document_name, const QString& fallback_folder);

    // Prepares the save dialog for one report: the proposed folder and the
    // name made from document_name. answer: a path that answers every save
    // dialog of this report (script mode's "printer pdf PATH"), or empty.
    void InitializeNovaPdfCom(QWidget* window, const QString& document_name,
                              const QString& fallback_folder, const QString& answer);
    // The save dialog (or the script's answer): 1 with *path chosen, 0
    // cancelled. The folder may be changed.
    int ask_file(QString* path);
    // Starts writing path through a temporary file; the device to paint
    // on, or null after the error message (nothing is written then).
    QPagedPaintDevice* open_output(const QString& path);
    // Ends the output (the painter must have ended): complete puts the PDF
    // in place and says where, or says why not; otherwise it is dropped.
    // 0 saved or dropped, -1 failed.
    int close_output(bool complete);

    // The notifications: where the PDF went (text 2029), or the error box
    // (LM_PDF_ERROR_TEMP or LM_PDF_ERROR_SAVE) naming path.
    void OnNovaPDFFileSaved(const QString& path);
    void OnNovaPDFPrintError(int code, const QString& path);

    // Undoes everything, also after a cancel or an error: an output still
    // open is dropped with its temporary file.
    void ReleaseNovaPdfCom();

    bool started() const { return started_; }
    QString proposed_folder() const { return folder_; }
    QString proposed_name() const { return name_; }

  private:
    bool started_ = false;
    bool finished_ = false; // the last output was saved or refused
    QWidget* window_ = nullptr;
    QString folder_, name_, answer_;
    LmPdfOutput out_;
};

// The driver of the running report, null when its printer is not PDF.
extern TLpNovaPdf* lm_report_pdf;
