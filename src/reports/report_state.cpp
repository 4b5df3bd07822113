/*
 * Defines lm_report, the one running-report state the engine and producers share.
 */
#include "reports/report_state.h"

LmReportRun lm_report;
