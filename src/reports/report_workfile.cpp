// Placeholder until the work pair lands.
#include "reports/report_workfile.h"

int lm_work_create()
{
    return 0;
}
void lm_work_delete() {}
lm_file_desc* lm_work_select()
{
    return lm_curr_desc;
}
void lm_work_unselect(lm_file_desc* previous)
{
    lm_curr_desc = previous;
}
char* lm_work_record()
{
    return nullptr;
}
int lm_work_record_length()
{
    return 0;
}
const char* lm_work_base()
{
    return "";
}
