// Options panel 3 of the main window lists the main commands; a pick runs
// the command as the menu bar does. Also the record direction of the
// language menu, which the window layer cannot reach itself.
#pragma once

class TLmMenu;

// Forms panel 3's menu from lm_command_list, with type-ahead and the pick
// routine that chooses the command through bar; installs the language
// menu's record hook. Nothing for the panel when the main window has none.
void lm_command_panel_install(TLmMenu* bar);
