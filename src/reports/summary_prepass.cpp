// The summary report alone (kind 2) has no bill of quantities to fill the
// work pair: the bill's item walk runs silently first, so that both kinds
// sum the sections the same way.
#include "reports/report_producers.h"
#include "reports/report_state.h"

int lm_summary_prepass()
{
    const int rc = lm_boq_walk_sections();
    lm_summary_reset();
    lm_report.first_read = 1;
    return rc == 0 ? 0 : -1;
}
