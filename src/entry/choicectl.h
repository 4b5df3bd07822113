// The list or combo box that shows a field's choice list.
#pragma once
#include "entry/getfield.h"

#include <QByteArray>

// Creates the hidden list control of a field with a choice list, sized and
// placed beside the field's control (LmWantEditCtrl picks its kind).
void choicectl_create(GetField* field);

// Index of the list control's current item, -1 when none.
int choicectl_current(const GetField* field);
// Moves the current item by delta (clamped to the list).
void choicectl_move(GetField* field, int delta);
// Shown text of the list control's current item ("" when none).
QByteArray choicectl_text(const GetField* field);
// Selects the item matching the field's value.
void choicectl_sync(GetField* field);
