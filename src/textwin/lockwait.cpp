// The locked-file window.
#include "textwin/lockwait.h"

#include "platform/utilities.h"
#include "shell/exit.h"
#include "shell/fatal.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/window.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

// Built at compile time with the field defaults: no window open and a saved wfreeze of 0.
constinit LmLockWaitState lm_lockwait_state;

void lm_lockwait_reset()
{
    lm_lockwait_state = LmLockWaitState{};
}

namespace
{
constexpr int& saved_freeze = lm_lockwait_state.saved_freeze;
}

void lmlockwait(const char* path, int on)
{
    if (!on) {
        if (lm_lockwdo) {
            wclose(lm_lockwdo);
            lm_lockwdo = 0;
        }
        // Puts back the wfreeze saved by the last call with on 1, whether or not a window was
        // open.
        wfreeze = saved_freeze;
        return;
    }
    // Saved on every call with on 1, including when the window is already open.
    saved_freeze = wfreeze;
    wfreeze = 0;
    if (!lm_lockwdo) {
        char sfolder[300], sname[80];
        lm_copy_text(sfolder, sizeof sfolder, path ? path : "");
        compact_path(sfolder, sizeof sfolder, sname, sizeof sname, 50);
        // At least 35 columns, widened to fit the name plus 4 or the folder plus 5. For example, a
        // 40-character name and a 20-character folder give 44.
        int width = std::max({35, static_cast<int>(std::strlen(sname)) + 4,
                              static_cast<int>(std::strlen(sfolder)) + 5});
        int wno =
            cbwopen_nocheck(14, 0, 22, width, nullptr, W_DIALOG | 0x0008 | W_BORDER, 0, 0, 2, 0);
        // Opening the window is fatal. The return leaves lm_lockwdo at 0.
        if (wno < 0) {
            lm_fatal("Lockwdo", 1, 0);
            return;
        }
        lm_lockwdo = wno;
        wcentrev(wno);
        wcentreh(wno);
        // The text below is written into the new window. The earlier selection is put back only if
        // that window is still open.
        int previous = wselect(wno);
        atpush(AT_CENTRE);
        atsay(0, 0, lm_text(4049));
        atsay(1, 0, sname);
        // Row 2 stays blank when there is no folder text.
        if (*sfolder)
            atsay(2, 0, sfolder);
        atsay(3, 0, lm_text(4050));
        atsay(4, 0, lm_text(4051));
        atpop();
        static const int help_action[] = {32};
        wbuttonsa(wno, 1, help_action, 1);
        if (wisopen(previous))
            wselect(previous);
    }
    // Shown, and the bell rung, on each call with on 1, even when the window was already open.
    wshow(lm_lockwdo);
    bell();
}

int lmlockcheck(const char* path)
{
    if (!path || !QFileInfo::exists(QString::fromLocal8Bit(path)))
        return 0;
    lmlockwait(path, 1);
    // Whatever key getone returns, the program then ends with code 0.
    getone();
    lm_exit(0);
}
