// The read loop over a table of entry fields, its global hooks, and the
// single-line field editors it runs (template, right to left, numeric).
#pragma once
#include "entry/getfield.h"
#include "textwin/window.h"

#include <QPointer>

class TLmMemo;

// The read loop's state in one record, as the program starts; the names below
// are the program's names for its fields. lm_read_reset puts it back and hands
// field clicks (memos and grids) to the read loop again.
struct LmReadState {
    GetHook ghook1 = nullptr;
    GetHook ghook2 = nullptr;
    GetHook ghook3 = nullptr;
    GetHook ehook5 = nullptr;
    // The table being read in each window (slot 0: no window open).
    GetTable* reading[LM_MAXWIN + 1] = {};
    QPointer<TLmMemo> prompt; // the prompt line of the field being read
};
extern LmReadState lm_read_state;
void lm_read_reset();

// Global hooks of the read loop (null when not set); a screen that sets one
// saves and restores it.
// vcghook1: before a field is read; nonzero: not now, start over at the loop
//           head with table->current as the hook left it.
// vcghook2: after a field is read (table->lastKey holds the key); nonzero
//           skips the navigation.
// vcghook3: when the loop is about to end; nonzero goes on reading from
//           table->current.
inline constexpr GetHook& vcghook1 = lm_read_state.ghook1;
inline constexpr GetHook& vcghook2 = lm_read_state.ghook2;
inline constexpr GetHook& vcghook3 = lm_read_state.ghook3;
// Asked before a text block is passed over on the way to a target.
inline constexpr GetHook& vcehook5 = lm_read_state.ehook5;

// Runs the read loop. Returns the key that ended it; the values are stored
// into the variables unless that key is the abort key (vckey[KS_ABORT]). -1 with
// vcerrno 2 (not a table), 8 (no fields) or 7 (a damaged field met).
int readgets(GetTable* table);

// Reads the default table, then clears its fields. -1 with vcerrno 3 when
// there is no default table.
int readdefault();

// Reads one field; returns the key that ended it, or 0 (vcerrno 2 damaged
// field, 6 no access) when the field was not read.
int readfield(GetTable* table, GetField* field);

// Waits on a view-only field for one of the keys that leave it.
int viewfield(GetField* field);

// Shows text beside the table's current field, or removes a shown prompt.
void showprompt(GetTable* table, const char* text);

// The table being read in window wno (0: no window), null when none.
GetTable* wreadtable(int wno);

// The mouse jump of a field control: a click into field while table is read
// in the field's window sets the table's target, its direction and a target
// text position of 0, and returns the direction (+1 forward, -1 back). 0 when
// nothing happens: a key is already recorded, the field's window is not the
// current one or is not reading table, the field is the one being read, or
// it is not in the table (the target is then cleared).
int vcjumptarget(GetTable* table, GetField* field);
// Records the key that walks towards a target: Enter forward, the back key
// of vckey slot KS_SENT_BACK backward.
void vcjumpkey(int direction);

// True for the keys that end every editor: back, next, window groups,
// accept, abort and Enter.
bool isexitkey(int key);
// True for the keys that end a choice list: those of isexitkey but the
// window groups, which move the list's own selection by a page.
bool islistexitkey(int key);

// ---- editors ---------------------------------------------------------------------
// startPos is 1-based, -1 for the default (from the left in templates, from
// the right end in right-to-left fields). Each returns its exit key, or 0
// with vcerrno 7 for a damaged field.

int edittemplate(GetTable* table, GetField* field, int startPos);
int editrtl(GetTable* table, GetField* field, int startPos);
int editnumber(GetTable* table, GetField* field);

// Copy (389) and paste (390) of a field.
void clipfield(int key, GetField* field);

// Deletes the mouse selection of the field's control; 1 when one was
// deleted (*pos becomes the new cursor), else 0.
int delselection(int key, GetField* field, int* pos, int* scroll);
