// What script mode answers for a report: the printer choice and the preview's
// buttons, through hooks that src/app installs; and the file that receives
// the prepared pages as text.
#pragma once
#include <QString>

enum : int {
    LM_PRINTER_ANSWER_NONE = -1,      // no script: ask the user
    LM_PRINTER_ANSWER_QUEUE = 0,      // a print queue by name
    LM_PRINTER_ANSWER_PDF = 1,        // the PDF printer, to path
    LM_PRINTER_ANSWER_NO_PRINTER = 2, // as if no printer were installed
    LM_PRINTER_ANSWER_CANCEL = 3,
};

enum : int {
    LM_PREVIEW_NONE = -1, // no script
    LM_PREVIEW_FIRST = 0,
    LM_PREVIEW_NEXT,
    LM_PREVIEW_PREV,
    LM_PREVIEW_LAST,
    LM_PREVIEW_PAGE, // go to page *number
    LM_PREVIEW_PRINT,
    LM_PREVIEW_CLOSE,
};

struct LmReportScriptHooks {
    // The printer choice: one of LM_PRINTER_ANSWER_* with *name the queue or
    // the PDF path.
    int (*printer_answer)(QString* name) = nullptr;
    // The PDF's save dialog: 1 with *path the file, a folder (which keeps
    // the proposed name) or empty (the proposal), 0 cancelled, -1 no script.
    int (*save_answer)(QString* path) = nullptr;
    // The preview's next action when it waits for the user: LM_PREVIEW_*.
    int (*preview_action)(int* number) = nullptr;
};

extern LmReportScriptHooks lm_report_script;

// Every report from now on writes its prepared pages (the preview's pass) as
// text to path (empty: none): one line per report line, "--- page N" at each
// page start.
void lm_report_set_pages_file(const QString& path);
QString lm_report_pages_file();
