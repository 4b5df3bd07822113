// Starting a report: caption, fonts, the bid's status, printer choice,
// descriptor and page set-up, then the run, and everything freed again.
#include "reports/report_engine.h"

#include "reports/pdf_driver.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_line_hooks.h"
#include "reports/report_lines.h"
#include "reports/report_pagesetup.h"
#include "reports/report_printer.h"
#include "reports/report_run.h"
#include "reports/report_state.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/optpanels.h"
#include "textwin/window.h"

#include <cstring>

namespace
{
// Six columns give the label pool 2 * 6 + 1 = 13 labels in lm_labels_create, within its limit of
// fifteen.
enum : int { REPORT_COLUMNS = 6 };

const char* caption_of(const char* title)
{
    // A null title leaves the option panel's caption empty. A title starting with "mspt", such as
    // "mspt3580", is a text name looked up in the catalogue; any other title is shown as it is.
    if (!title)
        return "";
    return std::strncmp(title, "mspt", 4) == 0 ? lm_text_by_name(title) : title;
}

void no_items()
{
    // This is a centred one-line message shown when the producers report that there is no first
    // item to print.
    LmMsgLine line{1, 1, lm_text(2001), -1, AT_CENTRE};
    lm_message(10, 25, 14, 57, false, &line, 1);
}

// The bid's status read again; false when the report must not run (a
// submission that vanished was corrected).
bool read_bid(int* bid_mode)
{
    LmBidStatus st{};
    int rc = lm_bid_read_status(&st);
    // Missing settings end the program. A failed read is reported through the tender's error path.
    // A repaired submission stops the report without touching *bid_mode.
    if (rc == LM_TENDER_NO_SETTINGS)
        lm_fatal(lm_place("zpt0", 1228), 3, 0);
    if (rc == LM_TENDER_READ_FAILED)
        lm_tender_error("zpt0", 1228, 3);
    if (st.repaired)
        return false;
    *bid_mode = st.current != 0;
    return true;
}

int report_summary(const LmMenuEntry*)
{
    run_report("mspt3580", LM_REPORT_KIND_SUMMARY, wcurrent, 0);
    return 0;
}

int report_full(const LmMenuEntry*)
{
    run_report("mspt3582", LM_REPORT_KIND_FULL, wcurrent, 0);
    return 0;
}
} // namespace

void run_report(const char* title, int kind, int window, int preview_only)
{
    lmoptpanelcaption(3, caption_of(title));
    const LmReportLineProducers& p = lm_report_producers;
    int bid_mode = 0;
    // Each report starts from a fresh run state, so nothing of the previous report's flags carries
    // over.
    lm_report = LmReportRun();
    lm_report.rtl = LmBiDiMode;
    if (lm_report_fonts_create() == 0) {
        // The printer is chosen only after the bid was read successfully. The choice may switch
        // preview_only on.
        if (read_bid(&bid_mode) && lm_printer_choose(&preview_only) == 0) {
            lm_report.pdf = lm_printer.pdf;
            // Started only for the PDF printer; released however the report
            // ends.
            TLpNovaPdf pdf;
            if (lm_printer.pdf) {
                pdf.InitializeNovaPdfCom(nullptr, lm_report_document_name(),
                                         lm_report_tender_folder(), lm_printer.pdf_path);
                // The engine reaches the PDF driver through lm_report_pdf only while the local
                // object lives. It is cleared again before the release below.
                lm_report_pdf = &pdf;
            }
            // The descriptor is freed even when building it failed. Page set-up and the labels
            // exist only while it is built.
            if (p.build_descriptor() == 0) {
                lm_report_page_setup(p.table_width());
                lm_labels_create(REPORT_COLUMNS);
                if (p.first_item() != 0)
                    no_items();
                else
                    lm_report_run(kind, preview_only, bid_mode, window);
                lm_labels_destroy();
            }
            p.free_descriptor();
            lm_report_pdf = nullptr;
            pdf.ReleaseNovaPdfCom();
        }
    }
    // This runs whether or not font creation succeeded, so a partial set is released too.
    lm_report_fonts_destroy();
    lm_report.printing = 0;
    lmoptpanelcaption(3, "");
    // The calling window is shown again only if it is still open and is not the main window.
    if (window > 0 && wisopen(window) && window != VcMainWdo)
        wshow(window);
}

LmMenuRoutine lm_report_command(int command)
{
    if (command == 7)
        return report_summary;
    if (command == 8)
        return report_full;
    return nullptr;
}

void lm_report_page_too_small()
{
    LmMsgLine lines[] = {{1, 1, lm_text(2086), -1, AT_CENTRE},
                         {3, 1, lm_text(2087), -1, AT_CENTRE}};
    lm_message(8, 1, 17, 32, false, lines, 2);
}
