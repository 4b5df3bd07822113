// Placeholder until the bill-of-quantities producers land.
#include "reports/report_producers.h"

// Returns -1 and builds nothing. The stubs below report an empty table width and an immediate end
// of items, footer and body.
int lm_boq_build_descriptor()
{
    return -1;
}
void lm_boq_free_descriptor() {}
int lm_report_table_width()
{
    return 0;
}
int lm_boq_first_item()
{
    return 1;
}
void lm_report_pass_reset() {}
void lm_report_header_line(int) {}
int lm_report_footer_line(int)
{
    return 1;
}
int lm_boq_body_line(int)
{
    return 1;
}
