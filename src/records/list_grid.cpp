// Record lists on grids: the standard clearRows and showCurrent callbacks,
// the active-list context, row and cell mode, column keys, clicks on rows and
// numbers laid out through a picture into a cell.
#include "records/list_grid.h"

#include "entry/picture.h"
#include "entry/readgets.h"
#include "records/search.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

// Converts a 1-based view row to a grid row. View row 1 is firstRow, so with firstRow 3, view row
// 4 is grid row 6.
int grid_row(int viewRow)
{
    return lm_view->firstRow + viewRow - 1;
}

// Blanks every cell of the grid rows that view rows from..to map to, then sets those rows back to
// the normal state. The range is clamped below to the heading rows and above to the grid's last
// row, and nothing changes when the clamped range is empty. A null grid is skipped, which lets
// grid2 be passed without a check.
void clear_grid(TLmBaseGrid* g, int from, int to)
{
    if (!g)
        return;
    int r1 = std::max(grid_row(from), g->headingRows),
        r2 = std::min(grid_row(to), g->rowCount_ - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = 0; c < g->colCount_; ++c)
            g->setCell(r, c, QByteArray());
    if (r1 <= r2)
        vcgridrowstate(g, r1, r2, GS_NORMAL);
}

void mark(TLmBaseGrid* g, int flags, int row, ListNode* node)
{
    if (!g)
        return;
    // The node's rows, row..row+rows-1, are clipped to view rows 1..rows and then to the grid. For
    // example, a 3-row node at view row 0 of a 10-row view marks only view rows 1 and 2.
    int r1 = std::max(grid_row(std::max(row, 1)), g->headingRows);
    int r2 = std::min(grid_row(std::min(row + node->rows - 1, lm_view->rows)), g->rowCount_ - 1);
    if (r1 > r2)
        return;
    if (flags & LS_CURRENT) {
        vcgridrowstate(g, r1, r2, GS_LINE);
        g->setCurrent(r1, g->curCol < 0 ? 0 : g->curCol);
        // The caret goes into the view's current column, clamped to the grid. It sits at the
        // cell's right edge for a right-to-left cell, otherwise at its left edge.
        int col = std::clamp(lm_view->currentColumn, 0, g->colCount_ - 1);
        QRect rect = g->cellRect(r1, col);
        vcgridcaret(g, g->cellDirection(r1, col) == GD_RTL ? rect.right() : rect.left(), col, r1,
                    0);
        if (!(lm_desc && (lm_desc->options & LO_KEEP_SELECTION)))
            vcgridunselect(g);
    } else {
        vcgridrowstate(g, r1, r2, GS_NORMAL);
    }
}

// These routines are stored in lm_grid_list_hooks by lm_list_grid_install and read the active-list
// globals when they are called, so they follow later lmsetlist switches.
TLmBaseGrid* active_grid()
{
    return lm_view ? lm_view->grid : nullptr;
}
int active_options()
{
    return lm_desc ? lm_desc->options : -1;
}

// The grid argument is not used. A current node outside the view's span gives row 0, which maps to
// grid row firstRow-1.
bool in_current(TLmBaseGrid*, int row)
{
    if (!lm_view || !lm_view->current)
        return false;
    int first = grid_row(lm_list_node_row(lm_view->current));
    return row >= first && row < first + lm_view->current->rows;
}

void row_click(TLmBaseGrid* g, int row, int col, bool dbl)
{
    // Clicks on grids other than the view's two grids are ignored, as are rows that show no node.
    if (!lm_view || (g != lm_view->grid && g != lm_view->grid2))
        return;
    ListNode* n = lm_list_node_at(row - lm_view->firstRow + 1);
    if (!n)
        return;
    if (col >= 0 && col < lm_view->columns)
        lm_view->currentColumn = col;
    if (lm_desc && (lm_desc->options & 0x0B)) {
        // The screen decides: the move waits as a pending jump.
        lm_view->jumpNode = n;
        lm_view->jumpRow = lm_list_node_row(n);
        // jumpLine is the clicked row's offset within its record. A click on grid row 7 with
        // firstRow 3 is view row 5; if the node starts at view row 4, jumpLine is 1.
        lm_view->jumpLine = row - lm_view->firstRow + 1 - lm_view->jumpRow;
        lm_view->jumpColumn = lm_view->currentColumn;
        lm_view->jumpPixel = g->clickX;
    } else if (n != lm_view->current) {
        // The old current line is shown plain before the new one is marked.
        ListNode* old = lm_view->current;
        if (old && lm_desc->showCurrent)
            lm_desc->showCurrent(0, lm_list_node_row(old), old);
        // A first or last loaded node that is cut at the edge of the view goes through
        // lm_list_show, which lays the view out again so the node can be seen whole.
        if ((n == lm_list->first && lm_view->topCut && n == lm_view->top) ||
            (n == lm_list->last && lm_view->bottomCut && n == lm_view->bottom)) {
            lm_list_show(n, 0, 1);
        } else {
            lm_view->current = n;
            lm_view->currentRow = lm_list_node_row(n);
            if (lm_desc->showCurrent)
                lm_desc->showCurrent(LS_CURRENT, lm_view->currentRow, n);
        }
    }
    // afterMove runs for every click that reached a node, whether the move was made or only stored
    // as a pending jump.
    if (lm_desc && lm_desc->afterMove)
        lm_desc->afterMove(n);
    // A double click is passed on as Enter (key 13).
    if (dbl)
        lm_record_key(13, 0);
}

// The current record's text of a text-block column, from the mode's
// record-to-columns callback, and the grid row of its first line.
const char* block_text(TLmBaseGrid* g, int col, int* firstRow)
{
    if (!lm_view || !lm_view->current || !lm_mode || !lm_mode->toColumns || col < 0 ||
        col >= LM_SEARCH_COLUMNS || (g != lm_view->grid && g != lm_view->grid2))
        return nullptr;
    // When a column table exists, only text-block columns of either direction qualify. Columns
    // past the table's count are not checked against it.
    if (lm_view->columnTable && col < lm_view->columns &&
        !(lm_view->columnTable[col].flags & (LM_COL_BLOCK_LTR | LM_COL_BLOCK_RTL)))
        return nullptr;
    // The cell is reset before toColumns runs, so a column the callback does not fill yields null
    // rather than an earlier text.
    lm_search_cells[col] = LmSearchCell{nullptr, -1, 0, 0.0};
    lm_mode->toColumns(lm_view->current);
    *firstRow = grid_row(lm_list_node_row(lm_view->current));
    return lm_search_cells[col].text;
}

bool reading_in_grid(TLmBaseGrid* g)
{
    GetTable* t = wreadtable(g->wno);
    return t && t->current &&
           (t->current->control == g || t->current->control == g->parentWidget());
}

// A click while a line of the list is read: another record becomes a pending
// jump that the list screen takes on Ctrl+Enter; within the current record
// the caret goes to the clicked cell.
void field_click(TLmBaseGrid* g, int row, int col)
{
    if (!lm_view)
        return;
    // Within the current record, only a click in the current column moves the caret; clicks in
    // other columns are ignored.
    if (in_current(g, row)) {
        if (col == lm_view->currentColumn)
            vcgridcaret(g, g->clickX, col, row, 0);
        return;
    }
    ListNode* n = lm_list_node_at(row - lm_view->firstRow + 1);
    if (!n)
        return;
    lm_view->jumpNode = n;
    lm_view->jumpRow = lm_list_node_row(n);
    lm_view->jumpLine = row - lm_view->firstRow + 1 - lm_view->jumpRow;
    // A click outside the view's columns keeps the current column.
    lm_view->jumpColumn = col >= 0 && col < lm_view->columns ? col : lm_view->currentColumn;
    lm_view->jumpPixel = g->clickX;
    lm_record_key(13, SS_CTRL);
}

} // namespace

void lm_grid_clear_rows(int from, int to)
{
    clear_grid(lm_view->grid, from, to);
    clear_grid(lm_view->grid2, from, to);
}

void lm_grid_show_current(int flags, int row, ListNode* node)
{
    if (!node)
        return;
    mark(lm_view->grid, flags, row, node);
    mark(lm_view->grid2, flags, row, node);
}

void lm_list_grid_install()
{
    lm_grid_list_hooks.activeGrid = active_grid;
    lm_grid_list_hooks.options = active_options;
    lm_grid_list_hooks.rowClick = row_click;
    lm_grid_list_hooks.inCurrent = in_current;
    lm_grid_list_hooks.readingInGrid = reading_in_grid;
    lm_grid_list_hooks.fieldClick = field_click;
    // blockText is set only when it is empty, so a routine already installed there is kept; the
    // other hooks are always replaced.
    if (!lm_grid_list_hooks.blockText)
        lm_grid_list_hooks.blockText = block_text;
}

// Every routine of list.cpp and list_view.cpp works on these three globals, so this call must come
// before they are used on another list.
void lmsetlist(ListContext* context, int value)
{
    context->value = value;
    lm_list = context->list;
    lm_view = context->view;
    lm_desc = context->descriptor;
    lm_list_grid_install();
}

void lmsublines()
{
    ListView* v = lm_view;
    v->currentSubLine = 0;
    v->subLines = 1;
    if (!v->current || v->current->rows <= 1 || !v->columnTable)
        return;
    int col = std::clamp(v->currentColumn, 0, std::max(0, v->columns - 1));
    // The sub-line count comes from the descriptor's subLines callback, or from the record's row
    // count when there is none. It is used only when the column's flags have bit 0x01 set;
    // otherwise it stays 1.
    if (v->columnTable[col].flags & 0x01)
        v->subLines =
            lm_desc && lm_desc->subLines ? lm_desc->subLines(v->current) : v->current->rows;
}

int lmlistcolkey(int key)
{
    ListView* v = lm_view;
    if (!v || !v->columnMove)
        return 1;
    bool moved = false;
    // Left raises the column index and Right lowers it. At either end, or when the view does not
    // move between columns, nothing changes and 1 is returned.
    if (key == K_LEFT && v->currentColumn < v->columns - 1) {
        ++v->currentColumn;
        moved = true;
    } else if (key == K_RIGHT && v->currentColumn > 0) {
        --v->currentColumn;
        moved = true;
    }
    if (!moved)
        return 1;
    // A wide grid follows one column at a time.
    if (TLmBaseGrid* g = v->grid) {
        // After a move, the left column shifts by one. Example: left 3 with 4 columns visible
        // shows columns 3..6. Moving to column 7 makes left 4, and moving to column 3 makes left
        // 2.
        const int left = lmgridleftcol(g);
        if (v->currentColumn >= left + lmgridvisiblecols(g))
            lmgridsetleftcol(g, left + 1);
        else if (left > 0 && left >= v->currentColumn)
            lmgridsetleftcol(g, left - 1);
    }
    return 0;
}

void lmgridcellmode()
{
    TLmBaseGrid* g = active_grid();
    if (!g)
        return;
    if (g->scrollBar)
        g->scrollBar->setEnabled(false);
    g->options &= ~(GO_DRAW_FOCUS_SELECTED | GO_ROW_SELECT);
    // The current cell moves to one past the left column, limited to the last column.
    g->setCurrent(g->curRow, std::min(g->colCount_ - 1, lmgridleftcol(g) + 1));
    g->viewport()->update();
}

void lmgridrowmode()
{
    TLmBaseGrid* g = active_grid();
    if (!g)
        return;
    if (g->scrollBar)
        g->scrollBar->setEnabled(true);
    g->options |= GO_DRAW_FOCUS_SELECTED | GO_ROW_SELECT;
    int first = lmgridleftcol(g);
    // Row mode puts the grid's column back: left+1 when it was at column 0, otherwise the left
    // column itself.
    g->setCurrent(g->curRow, g->curCol == 0 ? first + 1 : first);
    if (g->parentWidget() && g->parentWidget()->isVisible())
        g->setFocus();
    if (lm_view->current && lm_desc && lm_desc->showCurrent)
        lm_desc->showCurrent(LS_CURRENT, lm_view->currentRow, lm_view->current);
    g->viewport()->update();
}

void lmgridrestore(int rowMode)
{
    TLmBaseGrid* g = active_grid();
    if (!g)
        return;
    g->setEnabled(false);
    if (rowMode == 0)
        g->setCurrent(g->curRow, lm_view->currentColumn);
    // The view row is clamped to at least 1, so a record cut at the top maps to view row 1. With
    // no current record, the first row below the headings is used. The row is set to -1 first and
    // then to the target, while the grid is disabled.
    int row = lm_view->current ? grid_row(std::max(1, lm_list_node_row(lm_view->current)))
                               : g->headingRows;
    g->setCurrent(-1, g->curCol);
    g->setCurrent(row, g->curCol);
    g->setEnabled(true);
    if (rowMode == 1)
        lmgridrowmode();
}

int vcgridnumber(TVcCustomGrid* g, int row, int col, double value, const char* picture, int flags)
{
    int kind = flags ? flags : PIC_REAL;
    int len = numfieldlen(picture, kind);
    // The field length must be 1..120 so the laid-out text fits the 128-byte buffers; otherwise
    // the cell gets a single blank and -1 is returned.
    if (len <= 0 || len > 120) {
        g->setCell(row, col, " ");
        return -1;
    }
    char buf[128], mask[128], out[128];
    // Integer pictures receive the value truncated to 32 bits (12.7 lays out as 12); real pictures
    // receive the double itself.
    std::int32_t iv = static_cast<std::int32_t>(value);
    const void* var =
        kind == PIC_INTEGER ? static_cast<const void*>(&iv) : static_cast<const void*>(&value);
    if (numsetup(var, picture, buf, mask, kind) != 0) {
        g->setCell(row, col, " ");
        return -1;
    }
    std::memset(out, 0, sizeof out);
    shownum(out, mask, buf, picture);
    g->setCell(row, col, QByteArray(out));
    return 0;
}
