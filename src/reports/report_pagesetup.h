// The page set-up of a report: paper, orientation, margins from the
// printer's unprintable edges, the table centred between them.
#pragma once
#include "reports/report_page.h"

struct LmPageEdges {
    double top = 0, left = 0, bottom = 0, right = 0; // millimetres
};

// The paper of a report in band pixels: width_mm x height_mm, margins from
// the unprintable edges (each truncated and increased by 1 when with_printer,
// else 0; a pair of margins above a third of the paper is cut to a third
// each), then widened so that a table of table_px is centred (right to left:
// the left margin takes half the free width; left to right: the right margin
// takes a quarter).
LmReportPaper lm_report_layout_paper(double width_mm, double height_mm, const LmPageEdges& edges,
                                     int with_printer, int table_px, int rtl);

// lm_report.paper from the printer choice (lm_printer) and the table width.
void lm_report_page_setup(int table_px);
