// Entry fields in grid cells: clicks on a field's cell, the caret drawn in
// the cell being edited, and the grid's in-cell selection as a part of the
// field's cell.
#pragma once
#include "entry/getfield.h"

class TVcCustomGrid;

// The entry layer's answer to a click on a data cell of a grid (installed as
// the grid's field-click slot by the read loop). A click on another field of
// the window's read walks there (the mouse jump, unless the list grid's jump
// check cancels it); a click on the cell of the field being read puts the
// field's cursor under the click after the editor's next key. Nonzero when
// the click was a field's; 0 leaves it to the grid (a list grid's other
// records, a grid no field of the read lives in).
int gridfield_click(TVcCustomGrid* grid, int row, int col);
// Forgets a click waiting for the editor (as the program starts).
void gridfield_reset();

// The 1-based character of the field's cell text that the last click in the
// cell landed on, cleared; 0 when there was none.
int gridfield_takeclick(GetField* field);

// Draws the caret in the field's cell before character index of the cell
// text, 2 pixels wide for insert mode and 1 otherwise, and keeps the grid's
// caret position with it; index -1 removes it.
void gridfield_caret(GetField* field, int index, bool insert);

// Ends the editing of a grid field: no caret, no pending click.
void gridfield_leave(GetField* field);

// The grid's in-cell selection as characters [*from, *to) of the field's cell
// text (counted from the left, whatever the cell's direction). False when the
// selection does not lie in the field's cell.
bool gridfield_selection(const GetField* field, int* from, int* to);
