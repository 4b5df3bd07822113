// Script mode: drives the program like a user from a file of directives
// (open, cancel, keys, click, snapshot, screenshot, close, panel), one per line:
//   open PATH / cancel   answer the opening screen's file dialog
//   keys K ...           keys by name (Enter, Shift+F8 ...) or "quoted text"
//   click TEXT           click the visible button, menu title or menu entry
//                        whose caption (no mnemonic mark) is TEXT
//   rclick               right-click the focused control; the next "click TEXT"
//                        picks an entry of the menu it shows (fails where it
//                        shows none: the menu comes only over a grid)
//   snapshot FILE        the text of every shown window, UTF-8
//   screenshot FILE.png  the main window with what is shown over it
//   close                the main window's title-bar close button
//   panel N              click options panel N of the main window: its menu
//                        drops down; a following click TEXT picks the item
//                        TEXT, keys go to the menu (typed text selects the
//                        first item holding it, Enter picks, Esc closes)
//   printer NAME         answer a report's printer choice: a print queue,
//   printer pdf PATH     the PDF printer writing PATH (it answers the save
//                        dialog; an existing folder keeps the proposed name),
//   printer pdf          the PDF printer; its save dialog asks later,
//   printer none         as if no printer were installed (then preview only),
//   printer cancel       or cancel the report
//   preview ACTION       answer the preview when it waits: first, next, prev,
//                        last, page N, print (the print-range dialog then
//                        reads keys) or close
//   save [PATH]          answer the PDF's save dialog: the proposal as it
//                        stands, the file, or a folder that keeps the
//                        proposed name
//   cancel               cancel the PDF's save dialog (as the file dialog's)
//   pages FILE           every later report writes its prepared pages as
//                        text to FILE (one line per report line)
//   marks STYLES         answer the text editor's style dialog: any of bold,
//                        italic and underline, or none
// Running out while the program waits for a key, or a directive that cannot
// be carried out, ends the program with exit code 3 and a snapshot on
// standard error.
#pragma once
#include <QString>

// Loads the script; 0, or -1 (with a message on standard error) when the
// file cannot be read. Installs the key source of the key reader.
int lm_script_start(const char* path);

// True while a script drives the program.
bool lm_script_active();

// The file dialog's answer from the script: 1 with *path set, 0 for
// cancel, -1 when no script runs. A script whose next directive is not an
// answer ends the program (exit code 3).
int lm_script_file_answer(QString* path);

// The opening screen tells the script that its open button leads to the
// file dialog, so that an "open" or "cancel" answers it directly.
void lm_script_expect_file_dialog(bool on);

// True when an "open" or "cancel" of the script waits for the file dialog.
bool lm_script_answer_waiting();

// Parses one key name ("Enter", "Shift+F8", "Ctrl+C", "a" ...) into a
// virtual-key code and shift state; false when unknown.
bool lm_script_key_name(const QString& name, int* vk, int* shift);

// Splits a keys directive's arguments into names and quoted texts; quoted
// texts come back with a leading '"'. False on an unterminated quote.
bool lm_script_split_keys(const QString& args, QStringList* out);
