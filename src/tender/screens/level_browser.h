// The level browser of the bill of quantities, shared by the commands that
// walk the tender level by level (unit prices, level discounts).
#pragma once
#include "records/update.h"
#include "tender/screens/browse_lists.h"

struct LmBrowseSetup {
    int listMode;   // 1 unit prices, 2 level discounts (no crossing of sets)
    int deepest;    // deepest level of the command: 4 the items, 3
    int startLevel; // level shown first; -1 the first used level
    int locked;     // the bid is locked: every list is display-only
    int titleText;  // the command's title (options panel 3)
    int helpText;   // help line while a level list is current
    int itemHelp;   // help line while the item list is current
    int emptyText;  // message of an empty item list (level name after it)
    // Runs the current list of an unlocked bid when the command edits it;
    // LM_BROWSE_UP, LM_BROWSE_DOWN or LM_BROWSE_END, or 0 when the list is
    // read by the browser's own loop (null: every list is).
    int (*runList)(LmBrowseList* list);
    const char* helpLine; // help line of the level lists, instead of helpText
};

// What ends one list's run.
enum : int { LM_BROWSE_UP = 1, LM_BROWSE_DOWN = 2, LM_BROWSE_END = 3 };

// Runs the browser on the open tender from the file slot's current path;
// keeps the path of the current row there. LM_BROWSE_UP when the user left
// the first used level, LM_BROWSE_END after Shift+Esc (or a command switch).
int lm_level_browser(const LmBrowseSetup* setup);

// ---- for the lists run inside the browser ------------------------------

// The crossing of a set's end after a movement key that could not move:
// 0 when handled (moved to the neighbouring set, or nothing to do),
// LM_BROWSE_UP when the user chose to leave the list for the level above.
int lm_browse_cross(int key);

// The path of the current row of the current list, into the file slot.
void lm_browse_take_path();

// Shows the current list's keys as buttons on the main window's bar:
// editing for a list whose column is being edited (the field keys, copy,
// cut and paste with them).
void lm_browse_buttons(bool editing);

// The current path (six numbers) and the level of the current list.
const short* lm_browse_current_path();
int lm_browse_current_level();

// Refreshes the title panel (the current item for item lists).
void lm_browse_title_refresh();

// Redraws the browser's window after a routine that covered it.
void lm_browse_redraw();

// The name of the used level above `level` (empty at the top).
const char* lm_browse_name_above(int level);

// The totals window for the current row's path (F5).
int lm_browse_totals(int key);

// F8 (a new value over the current chapter), Shift+F8 (over the list's
// level) and Ctrl+Shift+F8 (the last search again) in the current list; the
// found record becomes the current path. Returns 0 (no key for the caller).
int lm_browse_search(int key);

// The browser's window (0 when it does not run).
int lm_browse_wno();

// One column of the current list edited through the element update: the
// line's one field and what the list does with it.
struct LmBrowseEdit {
    GetTable* table; // the one field; freed by lm_browse_edit
    void** vars;
    const int* fieldColumns;
    int column;
    void (*loadLine)(ListNode* node, void* user);
    int (*saveOnly)(ListNode* node); // writes the line through the tender's own call
    void (*rowChanged)(ListNode* node, int why);
    const LmKeyAction* keys;
    const int* endKeys;
};

// Runs the update loop on list l as a list that saves itself, at user level
// 99 unless loadLine sets another per line; puts back the update mode, the
// user level and the list's flags and column. The key that ended the loop;
// *shift gets its shift state.
int lm_browse_edit(LmBrowseList* l, const LmBrowseEdit* e, int* shift);
