// Placeholder until the engine lands: commands 7 and 8 keep their message.
#include "reports/report_engine.h"

void run_report(const char*, int, int, int) {}

LmMenuRoutine lm_report_command(int)
{
    return nullptr;
}

void lm_report_page_too_small() {}
