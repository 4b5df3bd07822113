// Windows for the record store and the tender gates.
#include "app/ui_hooks.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "store/store_ui.h"
#include "tender/tender_ui.h"
#include "textwin/cells.h"
#include "textwin/fatalwin.h"
#include "textwin/keys.h"
#include "textwin/lockwait.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

#include <QApplication>
#include <QCursor>
#include <cstring>

namespace
{

enum : std::int32_t { RED = 14 };

void wait_cursor(int on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

void refuse_access(const char*)
{
    wait_cursor(0);
    LmMsgLine lines[] = {{1, 1, lm_text(3509), -1, AT_LEFT}, {3, 1, lm_text(3510), -1, AT_LEFT}};
    lm_message(10, 5, 16, 40, true, lines, 2);
}

void size_refused(int floppy)
{
    wait_cursor(0);
    LmMsgLine lines[] = {{1, 1, lm_text(3505), -1, AT_LEFT},
                         {3, 1, lm_text(3506), -1, AT_LEFT},
                         {5, 1, lm_text(3507), -1, AT_LEFT},
                         {6, 1, lm_text(3508), -1, AT_LEFT}};
    lm_message(8, 1, floppy ? 17 : 15, 32, false, lines, floppy ? 4 : 2);
}

void version_refused(double file_value, double program_version)
{
    wait_cursor(0);
    char line[32];
    lm_version_line(line, file_value, program_version);
    LmMsgLine lines[] = {{1, 1, lm_text(3503), RED, AT_LEFT},
                         {3, 1, lm_text(3504), -1, AT_LEFT},
                         {4, 1, lm_maker_web_address, -1, AT_LEFT}};
    int wno = lm_msgwin_open(10, 17, 19, 56, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 3);
    // The values: red, 3 points larger, ending at column 40.
    int previous = wselect(wno);
    int n = static_cast<int>(std::strlen(line));
    atpush(AT_RIGHT);
    TLabelSay* l = atsaya(6, 40 - n, line, RED);
    atpop();
    if (l) {
        QFont f = l->font();
        if (f.pixelSize() > 0)
            f.setPixelSize(f.pixelSize() + 4);
        else
            f.setPointSizeF(f.pointSizeF() + 3);
        int right = l->x() + l->width();
        l->setFont(f);
        l->fitToText();
        if (LmBiDiMode)
            l->move(right - l->width(), l->y());
    }
    if (wisopen(previous))
        wselect(previous);
    lm_msgwin_wait(wno);
}

void damaged_index()
{
    wait_cursor(0);
    LmMsgLine lines[] = {{1, 1, lm_text(1701), -1, AT_LEFT},
                         {3, 1, lm_text(1702), -1, AT_LEFT},
                         {5, 1, lm_text(1703), -1, AT_LEFT}};
    lm_message(12, 5, 21, 50, false, lines, 3);
}

void file_busy(const char* data_path)
{
    wait_cursor(0);
    lmlockwait(data_path, 1);
    getone();
    lmlockwait(data_path, 0);
}

} // namespace

void lm_install_ui_hooks()
{
    static const LmTenderUi tender = {wait_cursor, refuse_access, size_refused, version_refused};
    lm_set_tender_ui(&tender);
    static const LmStoreUi store = {damaged_index, file_busy};
    lm_set_store_ui(&store);
    lm_store_use_program_reactions();
    lm_install_fatal_window();
}
