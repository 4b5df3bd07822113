// Where a report's PDF is proposed: the folder from the settings and a file
// name made from the document name that cannot lead outside that folder.
#pragma once
#include <QString>

// The file name for document_name: the characters \ / : * " < > | ? and
// control characters become "-", every run of two or more dots becomes "-",
// blanks and dots at the start and blanks at the end are dropped, the name
// is cut to 120 characters (a file name of at most 255 bytes even in
// Hebrew), an empty result becomes "Pricora", and ".pdf" follows.
QString lm_pdf_safe_name(const QString& document_name);

// The proposed folder: the setting "DevadiZi" of the section General when it
// names an existing folder (read only, never created), else fallback.
QString lm_pdf_folder(const QString& fallback);

// The file an answer of the save dialog names: an existing folder keeps the
// proposed name, anything else is the file itself; relative to the working
// folder. Empty for an empty answer.
QString lm_pdf_answer_path(const QString& answer, const QString& proposed_name);
