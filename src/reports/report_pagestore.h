// The prepared pages of a report, kept in a temporary file with an index of
// offsets so that memory stays flat however many pages a report has; a page
// is read back when the preview or a print pass needs it.
#pragma once
#include "reports/report_page.h"

// Opens an empty store (closing any open one). 0, or -1 when no temporary
// file can be made.
int lm_pages_open();
// Appends the next page. 0, or -1 when it cannot be written.
int lm_pages_add(const LmReportPage& page);
int lm_pages_count();
// Page `number` (1-based) into *out: 0, or -1 when there is no such page or
// it cannot be read.
int lm_pages_get(int number, LmReportPage* out);
// Closes the store and deletes its file.
void lm_pages_close();
