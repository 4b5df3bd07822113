// Commands 5 and 6: the submission status and the instructions, each in a
// window that a key closes.
#include "shell/fatal.h"
#include "shell/texts.h"
#include "tender/screens/submission_screens.h"
#include "tender/submission.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <string>
#include <vector>

namespace
{

// The window's caption is the command's title (texts 3554 on, as the
// command table names them).
void show_with_caption(int wno, int title_text)
{
    lm_title_centred(wno);
    if (wisopen(wno) && winfo[wno].form)
        winfo[wno].form->setCaptionText(lm_text(title_text));
    lm_msgwin_wait(wno);
}

} // namespace

int lm_bid_status(const LmMenuEntry*)
{
    LmStatusView v;
    int rc = lm_bid_status_view(&v);
    if (rc == LM_TENDER_NO_SETTINGS)
        lm_fatal(lm_place("zpt0", 1228), 3, 0);
    if (rc == LM_TENDER_READ_FAILED)
        lm_submission_tender_error(3, 1228);
    // Kept alive until the window has its labels.
    std::vector<std::string> texts;
    texts.reserve(10);
    std::vector<LmMsgLine> lines;
    for (int i = 0; i < 6; ++i)
        lines.push_back({v.rows[i], 4, lm_text(v.lines[i]), -1, AT_LEFT});
    texts.push_back(std::string(5, ' ') + std::string(36, '\xCD') + std::string(5, ' '));
    lines.push_back({12, 0, texts.back().c_str(), -1, AT_CENTRE});
    if (v.row13_text == 1755) {
        char n[16];
        std::snprintf(n, sizeof n, "%d", v.count);
        // The number, "/" and the code read left to right in both editions.
        texts.push_back(lm_line_join({lm_text(1755), std::string(n) + "/" + v.check_code}));
        lines.push_back({13, 4, texts.back().c_str(), -1, AT_LEFT});
    } else {
        lines.push_back({13, 4, lm_text(v.row13_text), -1, AT_LEFT});
    }
    lines.push_back({14, 4, lm_text(v.row14_text), -1, AT_LEFT});
    int wno = lm_msgwin_open(2, 16, 20, 63, lm_text(v.title), W_DIALOG | W_BORDER, 2, false,
                             lines.data(), static_cast<int>(lines.size()));
    show_with_caption(wno, 3576);
    return 0;
}

int lm_bid_instructions(const LmMenuEntry*)
{
    std::vector<LmMsgLine> lines;
    // The window's font is proportional: the lines start at its margin, and
    // the one placed far along its row continues the line above it, under
    // the text after that line's number.
    for (const LmTextCell& c : lm_instructions)
        lines.push_back({c.row, c.column > 20 ? 4 : 1, lm_text(c.text), -1, AT_LEFT});
    int wno = lm_msgwin_open(2, 10, 17, 57, lm_text(lm_instructions_title), W_DIALOG | W_BORDER, 2,
                             false, lines.data(), static_cast<int>(lines.size()));
    show_with_caption(wno, 3578);
    return 0;
}
