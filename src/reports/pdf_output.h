// A PDF written beside its final name and put in place only when it is
// complete: a cancelled or failed report leaves neither a half-written PDF
// nor a temporary file, and an older file of that name stays as it was.
#pragma once
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QString>
#include <memory>

enum : int {
    LM_PDF_OK = 0,
    LM_PDF_ERROR_TEMP = 1, // the temporary file could not be made or written
    LM_PDF_ERROR_SAVE = 3, // the PDF could not be put in place
};

struct LmPdfOutput {
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QPdfWriter> writer; // paints into file
    QString path;                       // the final name
};

// Opens out for path: the writer paints pages of layout at 1200 dots per
// inch into a temporary file in path's folder. LM_PDF_OK, or
// LM_PDF_ERROR_TEMP with out left closed and nothing written.
int lm_pdf_output_open(LmPdfOutput* out, const QString& path, const QString& title,
                       const QPageLayout& layout);

// True while out is open.
bool lm_pdf_output_is_open(const LmPdfOutput* out);

// Ends the output; the painter on the writer must have ended. complete: the
// temporary file replaces path (LM_PDF_OK, or LM_PDF_ERROR_SAVE when it
// could not: path is then unchanged and the temporary file gone); otherwise
// the temporary file is dropped (LM_PDF_OK). A closed out: LM_PDF_OK.
int lm_pdf_output_close(LmPdfOutput* out, bool complete);
