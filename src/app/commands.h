// The nine main commands: the five menu tables of the menu bar and its
// buttons, the command table with every command's titles, and dispatch.
#pragma once
#include "textwin/menu.h"

#include <cstdint>
#include <vector>

// Entry flag words of the menu tables.
enum : int { CMD_LISTED = 0x100, CMD_EXIT = 0x10, CMD_MENU = 0x80 };

// Result of a command routine.
enum : int { CMD_DONE = 0, CMD_LOCKED = 128 };

struct LmCommandInfo {
    const char* title; // text names
    const char* title2;
    const char* help;
    int values[5]; // values[3]: the deepest level the command's lists reach
    std::uint8_t listMode;
};

// Indexed by command number 0 to 9 (0 and 9 empty).
extern const LmCommandInfo lm_commands[10];
extern LmMenuTable* const lm_main_menu_tables[5];

// The routine of each command once its screen exists (null: not in this
// build). Set by the layers that build the screens.
extern LmMenuRoutine lm_command_routines[10];

// Runs the command of a menu entry: its routine when there is one, else the
// message that the command is not available in this build. The exit entry
// ends the program.
int lm_command_dispatch(const LmMenuEntry* entry);

// Adds the style "Main", builds the main window's menu bar and puts the
// command loop in the start-up's hook. Returns the menu bar (null on failure).
TLmMenu* lm_commands_install(int mainWno);

// The commands of the options panel: each listed command once, at most 100.
struct LmCommandListEntry {
    int command;
    char title[96]; // stored form
};
extern std::vector<LmCommandListEntry> lm_command_list;
int lm_fill_command_list();
// Index in lm_command_list of the first title that contains text, -1 none.
int lm_command_list_find(const char* text);
