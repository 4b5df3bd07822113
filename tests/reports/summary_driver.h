// Runs the summary and totals parts in-process as the line loop does, with
// a page header of fixed height, and gives every band's texts in the order
// they stand on the band (left to right), page by page.
#pragma once
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_lines.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/state.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace summary_test
{

struct Pages {
    std::vector<std::vector<std::string>> pages; // bands with text, " | " between labels
    int summary_pages = 0;
};

inline std::string band_text()
{
    std::vector<const LmReportLabel*> ls;
    for (int i = 0; i < lm_label_count; ++i)
        if (lm_labels[i].enabled && !lm_labels[i].text.empty())
            ls.push_back(&lm_labels[i]);
    std::sort(ls.begin(), ls.end(),
              [](const LmReportLabel* a, const LmReportLabel* b) { return a->left < b->left; });
    std::string out;
    for (const LmReportLabel* l : ls) {
        // Fitted numbers may keep leading blanks; the label's alignment places them.
        const std::size_t b = l->text.find_first_not_of(' ');
        out += (out.empty() ? "" : " | ") + (b == std::string::npos ? l->text : l->text.substr(b));
    }
    return out;
}

// The work pair must exist (lm_work_create) and, for the summary report,
// is filled by its pre-pass. paper_height 0 keeps A4.
inline Pages run(int kind, int printing = 0, int paper_height = 0)
{
    const int header = 120; // what the page header takes
    Pages out;
    lm_report = LmReportRun();
    lm_report.kind = kind;
    lm_report.rtl = LmBiDiMode;
    lm_report.printing = printing;
    lm_report.progress_open = 1;
    if (paper_height)
        lm_report.paper.height = paper_height;
    lm_report_fonts_create();
    lm_labels_create(6);
    lm_report_compute_geometry(0);
    lm_summary_reset();
    struct Descriptor {
        Descriptor() { EXPECT_EQ(lm_boq_build_descriptor(), 0); }
        ~Descriptor() { lm_boq_free_descriptor(); }
    } descriptor;
    if (kind == LM_REPORT_KIND_SUMMARY && (lm_boq_first_item() != 0 || lm_summary_prepass() != 0))
        return out;
    lm_report.phase = LM_PHASE_SUMMARY;
    lm_report.cur_y = header;
    out.pages.emplace_back();
    auto new_page = [&] {
        ++lm_report.page_number;
        ++lm_report.page_counter;
        lm_report.cur_y = header;
        lm_report.footer_active = 0;
        out.pages.emplace_back();
    };
    for (int guard = 0; guard < 100000; ++guard) {
        if (lm_report.footer_active) {
            new_page();
            continue;
        }
        lm_labels_reset();
        const int x0 = (lm_report.band_width - lm_summary_table_width()) / 2;
        const int done = lm_report.phase == LM_PHASE_SUMMARY ? lm_summary_body_line(x0)
                                                             : lm_totals_body_line(x0);
        if (done) {
            if (lm_report.phase == LM_PHASE_TOTALS)
                break;
            out.summary_pages = static_cast<int>(out.pages.size());
            lm_report.phase = LM_PHASE_TOTALS;
            new_page();
            continue;
        }
        EXPECT_LE(lm_report.cur_y, lm_report.bottom_limit + 1) << "a band ran past the page";
        std::string t = band_text();
        if (!t.empty())
            out.pages.back().push_back(t);
    }
    lm_labels_destroy();
    lm_report_fonts_destroy();
    return out;
}

} // namespace summary_test
