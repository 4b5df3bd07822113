// Windows for the record store and the tender gates.
#include "app/ui_hooks.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "store/store_ui.h"
#include "tender/tender_ui.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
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

// Red in the weight of the message windows' own texts (their say attribute
// is bold), so that a window's lines differ in colour only.
enum : std::int32_t { RED = 14 | 0x10000 };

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

// The values line of the version message: which number is the file's and
// which the program's, in the edition's reading order.
QByteArray version_values(double file_value, double program_version)
{
    QString line = lm_cell_reading_text(lm_text(3619)).trimmed();
    line.replace("%1$s", QString::number(file_value, 'f', 2))
        .replace("%2$s", QString::number(program_version, 'f', 2));
    return lm_cell_store_text(line);
}

void version_refused(double file_value, double program_version)
{
    wait_cursor(0);
    const QByteArray values = version_values(file_value, program_version);
    // The headline and the values in red, the values 3 points larger and
    // right-aligned to the window's last column (mirrored in the
    // right-to-left edition).
    LmMsgLine lines[] = {{1, 1, lm_text(3503), RED, AT_LEFT},
                         {3, 1, lm_text(3504), -1, AT_LEFT},
                         {4, 1, lm_maker_web_address, -1, AT_LEFT},
                         {6, 40, values.constData(), RED, AT_RIGHT, 3}};
    int wno = lm_msgwin_open(10, 17, 19, 56, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 4);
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
