// Painting a prepared page with QPainter: the labels' texts in the report
// fonts' faces (glyph by glyph where symbols, Greek letters or attributes
// need it), the rules, for the preview, the printer and the PDF alike.
#pragma once
#include "reports/report_page.h"

class QPainter;

// Paints `page` with its printable area's top left corner at the painter's
// origin; `scale` is device pixels per band pixel. The report fonts must
// exist (lm_report_fonts_create).
void lm_report_paint_page(QPainter* painter, const LmReportPage& page, double scale);

// The page as text for comparing reports: one line per report line (the ops
// sharing a y), the labels in reading order separated by " | " and converted to
// UTF-8 logical order; rules are left out. The first line is "--- page N".
std::string lm_report_page_text(const LmReportPage& page);
