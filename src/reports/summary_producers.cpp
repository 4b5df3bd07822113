// Placeholder until the summary and totals producers land.
#include "reports/report_producers.h"

int lm_summary_prepass()
{
    return 0;
}
int lm_summary_body_line(int)
{
    return 1;
}
int lm_totals_body_line(int)
{
    return 1;
}
void lm_summary_prepare_columns() {}
void lm_summary_title_line(int, int) {}
int lm_summary_table_width()
{
    return 0;
}
