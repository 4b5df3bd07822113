// The list or combo box that shows a field's choice list.
#pragma once
#include "entry/getfield.h"

#include <QByteArray>

// Creates the hidden list control of a field with a choice list, sized and
// placed beside the field's control (LmWantEditCtrl picks its kind).
void choicectl_create(GetField* field);

// Places the list control beside the field (a memo field), or at the field's
// grid cell 1.5 cell heights higher (a grid field, whose row may change
// between reads); a combo box stands over the field, ending at its right edge.
void choicectl_place(GetField* field);

// Index of the list control's current item, -1 when none.
int choicectl_current(const GetField* field);
// Moves the current item by delta (clamped to the list).
void choicectl_move(GetField* field, int delta);
// Shown text of the list control's current item ("" when none).
QByteArray choicectl_text(const GetField* field);
// Selects the item matching the field's value.
void choicectl_sync(GetField* field);
