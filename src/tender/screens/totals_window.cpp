// The totals window: draws the lines lm_totals_view gives and reads keys.
#include "tender/screens/totals_window.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_codes.h"
#include "tender/tender_records.h"
#include "tender/tender_ui.h"
#include "tender/totals.h"
#include "tender/totals_view.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/optpanels.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QByteArray>
#include <algorithm>

namespace
{

enum : int {
    BOTTOM = 23,
    RIGHT = 79,
    RED = 14,        // colour index of the last value
    FIRST_ROW = 1,   // a blank row under the caption
    VALUE_COLUMN = 2 // the value starts here; the label ends one column from the edge
};

// The level names the labels start with: the texts the tender format takes
// them from (the shell's format record is not reachable from this layer).
void level_names(const char* names[LM_LEVELS])
{
    static QByteArray kept[6];
    names[0] = nullptr;
    for (int level = 1; level <= 5; ++level) {
        kept[level] = lm_text(1717 + level);
        names[level] = kept[level].constData();
    }
}

// Places a written text: from column `col` (left to right) or ending one
// column from the right edge, mirrored in the right-to-left edition as the
// message windows are.
void place(TWdoForm* f, TLabelSay* l, bool at_right)
{
    if (!l)
        return;
    const int cw = static_cast<int>(f->CharWidth);
    const int w = f->width();
    int x = at_right ? w - cw - l->width() : VALUE_COLUMN * cw;
    if (LmBiDiMode == 1)
        x = w - x - l->width();
    l->move(std::clamp(x, 0, std::max(0, w - l->width())), l->y());
}

// Opens the window for the view, reads keys until Enter, F7 or Esc, closes
// it and returns the key.
int show_window(const LmTotalsView& view)
{
    const int rows = view.count + 2 * FIRST_ROW;
    const int top = std::max(0, BOTTOM - rows - 1); // the border takes a row on each side
    const int previous = wcurrent;
    const int left = static_cast<int>(RIGHT) - static_cast<int>(LM_TOTALS_WINDOW_WIDTH) + 1;
    int wno = cbwopen(top, left, BOTTOM, RIGHT, lm_text(LM_TOTALS_CAPTION_TEXT),
                      W_DIALOG | W_BORDER, 0, 0, 2, 0);
    wselect(wno);
    TWdoForm* f = winfo[wno].form;
    const std::uint32_t say = winfo[wno].sayattr;
    const std::uint32_t red = (say & ~0xFFu) | RED;
    atpush(AT_LEFT);
    for (int i = 0; i < view.count; ++i) {
        const LmTotalsLine& line = view.lines[i];
        if (line.kind == LM_LINE_BLANK)
            continue;
        const int row = FIRST_ROW + i;
        place(f, atsaya(row, 1, line.value_text, line.last ? red : say), false);
        place(f, atsaya(row, 1, line.label, say), true);
    }
    atpop();
    static const int actions[] = {33, 19};
    wbuttonsa(wno, 1, actions, 2);
    wshow(wno);
    int key;
    do
        key = getone();
    while (key != K_ENTER && key != K_F7 && key != K_ESC);
    wclose(wno);
    if (wisopen(previous))
        wselect(previous);
    return key;
}

void show_damaged()
{
    LmMsgLine lines[] = {{1, 0, lm_text(3505), -1, AT_CENTRE},
                         {3, 0, lm_text(3506), -1, AT_CENTRE}};
    lm_message(10, 20, 16, 60, true, lines, 2);
}

} // namespace

int lm_show_totals(const short* n, int list_level)
{
    const char* names[LM_LEVELS] = {};
    level_names(names);
    int force_all = 0;
    for (;;) {
        lm_tender_ui()->wait_cursor(1);
        int rc = lm_totals_refresh(n[0], force_all, nullptr);
        lm_tender_ui()->wait_cursor(0);
        LmTotalsView view;
        if (rc == LM_TENDER_OK)
            rc = lm_totals_view(n, list_level, names, &view);
        // A failed write was reported by the store as it failed and undone.
        if (rc == LM_TENDER_WRITE_FAILED)
            return K_ESC;
        if (rc != LM_TENDER_OK) {
            show_damaged();
            return K_ESC;
        }
        int key = show_window(view);
        // The totals item of the screen's options panel shows as the one
        // chosen last (it has the current-item marker when the menu drops).
        lmoptpanelpress(1, lm_text(3528));
        if (key != K_F7)
            return key;
        force_all = 1;
    }
}
