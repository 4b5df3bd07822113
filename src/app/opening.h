// The opening sequence: the opening screen, the file dialog, the write-access
// check and opening the chosen tender.
#pragma once
#include <QString>

// The maker's support e-mail address shown on the opening screen.
extern const char* lm_maker_support_address;

// Runs the opening screen until a usable tender is chosen; returns its path
// without extension. Ends the program (exit code 0) when the user aborts,
// cancels the file dialog or names a file that does not exist.
QString lm_opening_screen();

// A tender named on the command line: the opening sequence takes it through
// the write-access gate instead of showing the opening screen, and shows the
// screen only when it is refused. `data_path` is the canonical path of the
// data file, or empty for an argument that names no tender file: the
// refusal message then shows before the screen.
void lm_opening_direct(const QString& data_path);

// The before-command hook: opening screen, open the tender, refresh the main
// window. Runs once; returns 0.
int lm_opening_sequence();

// Shows the open tender: the main window's caption (code, name, program
// title) and its title row (code and name).
void lm_show_open_tender();

// Asks for a tender file: 1 with the chosen path, 0 when cancelled.
// Script mode answers from the script instead of showing the dialog.
int lm_ask_tender_file(QString* path);

// Window number of the opening screen while it is open (0 otherwise).
extern int lm_opening_wdo;
