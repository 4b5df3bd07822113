// The frame the three field editors share: the keyboard layout of the field,
// publishing the cursor and the caret, reading keys, and the picture test of
// a typed character.
#pragma once
#include "entry/getfield.h"

class TVcMemo;

struct EditFrame {
    GetTable* table = nullptr;
    GetField* f = nullptr;
    TVcMemo* memo = nullptr;
    bool savedHebrew = false;
    int firstKey = 1;
};

// Starts an edit: 0, or -1 with vcerrno 7 for a damaged field. Switches the
// keyboard layout (hebrew true: the Hebrew one).
int edit_enter(EditFrame& e, GetTable* table, GetField* field, bool hebrew);
// Restores the layout of the start and clears the published cursor.
void edit_leave(EditFrame& e);
// Publishes pos and scroll, the caret (before character caret of the shown
// text) and the first-key flag, then waits for a key; the first-key flag is
// read back afterwards (a key filter may change it).
int edit_getkey(EditFrame& e, int pos, int scroll, int caret);
// Hands key to the next edit_getkey instead of the key reader (a key that
// switched a choice list to typing).
void edit_pushback(int key);
// Drops a key handed on and not read yet (as the program starts).
void edit_reset();

// True while the field's grid has its in-cell selection in another column
// (typed characters are refused then).
bool edit_othercolumn(const EditFrame& e);

// The click position the control recorded (1-based character of the shown
// text), cleared; 0 when there was none.
int edit_takeclick(EditFrame& e);

// The character as an input position of picture character pic stores it,
// or -1 when it does not fit there.
int edit_fit(char pic, int c);

// First and last input positions of mask within n characters (-1 when none).
void edit_bounds(const char* mask, int n, int* first, int* last);
// The input position before / after pos (pos itself when there is none).
int edit_prev(const char* mask, int pos, int first);
int edit_next(const char* mask, int pos, int last);
// Moves *scroll the least that shows pos in the field's width.
void edit_follow(const GetField* f, int pos, int* scroll);
// Blanks the input positions of the first n characters when any holds a
// character; true when it did.
bool edit_clearinputs(GetField* f, int n);

bool edit_isletter(int c);
bool edit_isdigit(int c);
