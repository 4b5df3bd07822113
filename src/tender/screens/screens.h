// The bidder's commands on the open tender as the main command table runs
// them, and what several of their screens share.
#pragma once
#include "textwin/menu.h"

#include <QByteArray>

// The routine of main command `command` (1 to 9), null when this layer has
// no screen for it.
LmMenuRoutine lm_tender_command(int command);

// The reminder the exit handler shows before it closes the tender (null
// until a screen provides it).
using LmTenderRoutine = void (*)();
LmTenderRoutine lm_tender_exit_reminder();

// The locked message: texts 1786 and 1787 in a message window at rows 11 to
// 17, columns 15 to 55, centred over the main window, one key button.
void lm_show_locked_message();

// Text 3514 in a small message window, after draining pending keys and
// cancelling a command switch the menu bar has pending.
void lm_show_percent_refused();

// True while the menu bar is switching to another command (a command that
// finds the bid locked then returns 128 at once).
bool lm_menu_switching();

// Reports a code of tender_codes.h as fatal error `number` at `place` with
// continuation (write failures have been reported by the store already and
// show nothing more). Returns code.
int lm_tender_report(int code, int number, const char* place);

// A screen's help line, in the widest field of the main window's status bar
// (the narrow fields cut it off); returns the text it replaced there, which
// the screen puts back with lm_status_restore when it ends.
QByteArray lm_status_help(const char* text);
void lm_status_restore(const QByteArray& before);
