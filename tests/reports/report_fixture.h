// Runs one pass of a report in-process on the open tender and gives its
// pages as text (the text `pages FILE` writes), without printer or preview.
#pragma once
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_lines.h"
#include "reports/report_paint.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/state.h"

#include <string>
#include <vector>

namespace report_test
{

// The pages of one preview pass of a report of `kind` (LM_REPORT_KIND_*),
// laid out as the program lays it out; pages[i] is page i + 1 as text.
inline std::vector<std::string> pass_pages(int kind, int bid_mode = 0,
                                           std::vector<LmReportPage>* raw = nullptr)
{
    std::vector<std::string> pages;
    lm_report = LmReportRun();
    lm_report.kind = kind;
    lm_report.rtl = LmBiDiMode;
    lm_report_fonts_create();
    lm_labels_create(6);
    if (lm_boq_build_descriptor() == 0 && lm_work_create() == 0) {
        lm_report_compute_geometry(bid_mode);
        if (lm_boq_first_item() == 0 && lm_report_pass_start() == 0) {
            LmReportPage page;
            while (lm_report_next_page(&page)) {
                pages.push_back(lm_report_page_text(page));
                if (raw)
                    raw->push_back(page);
            }
        }
        lm_work_delete();
    }
    lm_boq_free_descriptor();
    lm_labels_destroy();
    lm_report_fonts_destroy();
    return pages;
}

} // namespace report_test
