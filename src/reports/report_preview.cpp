// Placeholder until the preview window lands.
#include "reports/report_preview.h"

void lm_preview_run(const LmPreviewSource&) {}
void lm_preview_close() {}
int lm_preview_open()
{
    return 0;
}
