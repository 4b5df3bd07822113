// The PDF's temporary file and its renaming into place.
#include "reports/pdf_output.h"

#include <QFileInfo>

int lm_pdf_output_open(LmPdfOutput* out, const QString& path, const QString& title,
                       const QPageLayout& layout)
{
    lm_pdf_output_close(out, false);
    if (path.isEmpty() || QFileInfo(path).isDir())
        return LM_PDF_ERROR_TEMP;
    auto file = std::make_unique<QSaveFile>(path);
    // Writing straight into path would break the promise to keep the old
    // file: never fall back to it.
    file->setDirectWriteFallback(false);
    if (!file->open(QIODevice::WriteOnly))
        return LM_PDF_ERROR_TEMP;
    auto writer = std::make_unique<QPdfWriter>(file.get());
    writer->setTitle(title);
    writer->setCreator(QStringLiteral("Pricora"));
    writer->setResolution(1200);
    writer->setPageLayout(layout);
    out->file = std::move(file);
    out->writer = std::move(writer);
    out->path = path;
    return LM_PDF_OK;
}

bool lm_pdf_output_is_open(const LmPdfOutput* out)
{
    return out->file != nullptr;
}

int lm_pdf_output_close(LmPdfOutput* out, bool complete)
{
    if (!out->file)
        return LM_PDF_OK;
    out->writer.reset();
    int rc = LM_PDF_OK;
    if (complete) {
        // commit() also refuses after a failed write: the PDF is incomplete.
        const bool written = out->file->error() == QFileDevice::NoError;
        if (!out->file->commit())
            rc = written ? LM_PDF_ERROR_SAVE : LM_PDF_ERROR_TEMP;
    } else {
        out->file->cancelWriting();
    }
    out->file.reset(); // an uncommitted temporary file is removed here
    out->path.clear();
    return rc;
}
