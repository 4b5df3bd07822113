// Record lists on grids: the standard grid callbacks, the active-list
// context and the grid modes the list screens switch between.
#pragma once
#include "records/list.h"

class TVcCustomGrid;

// Descriptor option: showing the current line keeps the in-cell selection.
enum : int { LO_KEEP_SELECTION = 0x4000 };

// One list with everything that goes with it.
struct ListContext {
    int value;
    RecordList* list;
    ListView* view;
    ListDescriptor* descriptor;
    void* readTable;
    void* editor;
};

// The standard clearRows and showCurrent of list grids (view and grid2).
void lm_grid_clear_rows(int from, int to);
void lm_grid_show_current(int flags, int row, ListNode* node);

// Stores value in the context and makes its list, view and descriptor active.
void lmsetlist(ListContext* context, int value);

// Connects the grids' clicks and selection to the active list.
void lm_list_grid_install();

// Sub-lines of the current record for its current column.
void lmsublines();
// Left / Right between columns of a view that moves between columns; 0 moved, 1 not.
int lmlistcolkey(int key);

void lmgridrowmode();
void lmgridcellmode();
void lmgridrestore(int rowMode);

// A number laid out through a numeric picture into a cell; -1 and a single
// blank when it cannot be laid out. flags: PIC_INTEGER or PIC_REAL (0: real).
int vcgridnumber(TVcCustomGrid* g, int row, int col, double value, const char* picture, int flags);
