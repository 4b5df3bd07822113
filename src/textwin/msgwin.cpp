// Message windows with one key button: small dialogs of the main window,
// as wide as their texts need within the columns they were opened with.
#include "textwin/msgwin.h"

#include "shell/state.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFontMetrics>
#include <QFrame>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace
{

// The pixels the window's buttons take side by side.
int row_extent(const TWdoForm* f)
{
    int extent = 0;
    for (const QPushButton* b : f->EscButtons)
        extent += b->width() + 4;
    return extent;
}

// Places the written lines and sizes the window to them: a margin of one
// cell on each side, no wider than the columns it was opened with unless a
// text needs it, no taller than its last line, the button row a line below
// it and inside the frame.
// Left-aligned lines start at their column and right-aligned ones end at
// theirs; the right-to-left edition mirrors both.
void fit_window(TWdoForm* f, const WINF& w, const LmMsgLine* lines,
                const std::vector<TLabelSay*>& labels)
{
    const int cw = static_cast<int>(f->CharWidth);
    const int margin = cw;
    int widest = 0;
    for (TLabelSay* l : labels)
        if (l)
            widest = std::max(widest, l->width());
    int extent = row_extent(f);
    int buttons = extent + 2 * margin;
    int columns = static_cast<int>((w.right - w.left + 1) * f->CharWidth);
    int width = std::max({widest + 2 * margin, buttons, 20 * cw});
    width = std::min(width, std::max(columns, widest + 2 * margin));
    const bool rtl = LmBiDiMode == 1;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        TLabelSay* l = labels[i];
        if (!l)
            continue;
        const LmMsgLine& m = lines[i];
        // Column 1 is the margin; a line of a later column is indented by
        // characters of the window's font. Right-aligned lines end at the
        // margin on the other side.
        int indent = margin + std::max(0, m.col - 1) * QFontMetrics(f->font()).averageCharWidth();
        int x;
        if (m.mode == AT_CENTRE)
            x = (width - l->width()) / 2;
        else if (m.mode == AT_RIGHT)
            x = rtl ? margin : width - margin - l->width();
        else
            x = rtl ? width - indent - l->width() : indent;
        l->move(std::clamp(x, 0, std::max(0, width - l->width())), l->y());
    }
    f->resize(width, f->height());
    f->ReSizepnlMazav();
    int lastBottom = f->LabelTop;
    for (TLabelSay* l : labels)
        if (l)
            lastBottom = std::max(lastBottom, l->y() + l->height());
    int height = lastBottom + static_cast<int>(f->CharHeight);
    if (QFrame* bar = f->pnlBot) {
        // The buttons stand inside the window with a margin below them.
        bar->setFrameStyle(QFrame::NoFrame);
        bar->setGeometry(0, lastBottom + static_cast<int>(f->CharHeight), width, bar->height());
        int x = (width - extent) / 2;
        QList<QPushButton*> order = f->EscButtons;
        if (rtl)
            std::reverse(order.begin(), order.end());
        for (QPushButton* b : order) {
            b->move(std::max(2, x), b->y());
            x += b->width() + 4;
        }
        height = bar->y() + bar->height() + margin / 2 + 2;
    }
    // Its size is its texts': a window manager offers no resizing or
    // maximising for it.
    f->setFixedSize(width, height);
}

} // namespace

int lm_msgwin_open(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
                   int attrset, bool centre, const LmMsgLine* lines, int count)
{
    int wno = cbwopen(top, left, bottom, right, title, flags & ~W_SHOWN, 0, 0, attrset, 0);
    wselect(wno);
    TWdoForm* f = winfo[wno].form;
    // A dialog of the main window: its title bar has no minimise or maximise
    // button, and it stays over the main window.
    f->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint);
    atpush(AT_LEFT);
    std::vector<TLabelSay*> labels;
    for (int i = 0; i < count; ++i) {
        atset(lines[i].mode);
        if (lines[i].attr < 0)
            labels.push_back(atsay(lines[i].row, lines[i].col, lines[i].text));
        else
            labels.push_back(atsaya(lines[i].row, lines[i].col, lines[i].text,
                                    static_cast<std::uint32_t>(lines[i].attr)));
    }
    atpop();
    for (int i = 0; i < count; ++i) {
        TLabelSay* l = labels[static_cast<std::size_t>(i)];
        if (!l || lines[i].larger <= 0)
            continue;
        QFont font = l->font();
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() + lines[i].larger * 4 / 3);
        else
            font.setPointSizeF(font.pointSizeF() + lines[i].larger);
        l->setFont(font);
        l->fitToText();
    }
    static const int enter_action[] = {33};
    wbuttonsa(wno, 1, enter_action, 1);
    fit_window(f, winfo[wno], lines, labels);
    if (centre) {
        wcentrev(wno);
        wcentreh(wno);
    }
    return wno;
}

int lm_msgwin_wait(int wno)
{
    wshow(wno);
    bell();
    LmKbFunc filter = setkbfunc(nullptr);
    int key = getone();
    setkbfunc(filter);
    wclose(wno);
    return key;
}

int lm_message(int top, int left, int bottom, int right, bool centre, const LmMsgLine* lines,
               int count)
{
    int wno = lm_msgwin_open(top, left, bottom, right, nullptr, W_DIALOG | W_BORDER, 2, centre,
                             lines, count);
    return lm_msgwin_wait(wno);
}
