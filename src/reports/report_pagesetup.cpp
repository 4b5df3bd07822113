// Page set-up from the chosen printer.
#include "reports/report_pagesetup.h"

#include "reports/report_fonts.h"
#include "reports/report_printer.h"
#include "reports/report_state.h"

#include <QPageLayout>
#include <QPrinter>
#include <algorithm>
#include <cmath>

namespace
{
int px(double mm)
{
    // Rounds to the nearest band pixel: with a DPI of 96, 210 mm gives 793.7, which becomes 794.
    return static_cast<int>(std::lround(mm * static_cast<int>(LM_REPORT_DPI) / 25.4));
}

double printer_edge(double mm, int with_printer)
{
    // Truncates, then adds 1 mm: an edge of 4.3 mm becomes 5 mm. Without a printer every margin is
    // 0.
    return with_printer ? static_cast<int>(mm) + 1 : 0;
}
} // namespace

LmReportPaper lm_report_layout_paper(double width_mm, double height_mm, const LmPageEdges& edges,
                                     int with_printer, int table_px, int rtl)
{
    double top = printer_edge(edges.top, with_printer);
    double bottom = printer_edge(edges.bottom, with_printer);
    double left = printer_edge(edges.left, with_printer);
    double right = printer_edge(edges.right, with_printer);
    // Each margin of the pair is capped at a third, so together they can still reach two thirds:
    // on 297 mm paper, 120 and 10 become 99 and 10.
    if (top + bottom > height_mm / 3) {
        top = std::min(top, height_mm / 3);
        bottom = std::min(bottom, height_mm / 3);
    }
    if (left + right > width_mm / 3) {
        left = std::min(left, width_mm / 3);
        right = std::min(right, width_mm / 3);
    }
    LmReportPaper p;
    p.width = px(width_mm);
    p.height = px(height_mm);
    p.top = px(top);
    p.bottom = px(bottom);
    p.left = px(left);
    p.right = px(right);
    // Half of the width left beside the table and margins. With width 794, table 600 and margins
    // of 38: half is 59, so the left margin becomes 97 right to left, or the right margin 38 + 29
    // = 67 left to right.
    const int half = (p.width - table_px - p.right - p.left) / 2;
    if (rtl)
        p.left += half;
    else
        p.right += half / 2;
    return p;
}

void lm_report_page_setup(int table_px)
{
    LmPageEdges edges;
    // Without a printer the paper is 210 x 297 mm portrait with edges of 0.
    QSizeF size(210, 297);
    int landscape = 0;
    if (lm_printer.available) {
        QPrinter printer(QPrinter::HighResolution);
        lm_printer_configure(&printer);
        QPageLayout layout = printer.pageLayout();
        // The units are set first so that the minimum margins come back in millimetres.
        layout.setUnits(QPageLayout::Millimeter);
        const QMarginsF m = layout.minimumMargins();
        edges = {m.top(), m.left(), m.bottom(), m.right()};
        size = layout.fullRect(QPageLayout::Millimeter).size();
        landscape = layout.orientation() == QPageLayout::Landscape;
    }
    LmReportPaper paper = lm_report_layout_paper(size.width(), size.height(), edges,
                                                 lm_printer.available, table_px, lm_report.rtl);
    // lm_report_layout_paper leaves these two at their defaults, so they are set here.
    paper.landscape = landscape;
    paper.paper_size = lm_printer.paper_size;
    lm_report.paper = paper;
}
