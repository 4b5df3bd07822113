// Script mode's answers for reports.
#include "reports/report_script.h"

// The script hooks stay null until they are installed.
LmReportScriptHooks lm_report_script;

namespace
{
// Kept for every later report until set again; empty writes no pages file.
QString pages_file;
}

void lm_report_set_pages_file(const QString& path)
{
    pages_file = path;
}

QString lm_report_pages_file()
{
    return pages_file;
}
