// Record lists: the view over the loaded records, its drawing, and the
// movement keys that scroll it (loading and recycling records as needed).
#include "records/list.h"

#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <algorithm>
#include <cstring>

// next_of and prev_of load through this, so loading from the view can recycle the node at the
// list's other end.
int lm_list_slide(bool forward); // list.cpp

namespace
{

// Null in, null out. The window slides forward first only when n is the last loaded node and load
// is set. That slide may recycle the first node, and lm_list_unlink then moves the view's top to
// the new first node.
ListNode* next_of(ListNode* n, bool load)
{
    if (!n)
        return nullptr;
    if (!n->next && load && n == lm_list->last)
        lm_list_slide(true);
    return n->next;
}

// The mirror of next_of: it slides backward only from the first loaded node, which may recycle the
// last one.
ListNode* prev_of(ListNode* n, bool load)
{
    if (!n)
        return nullptr;
    if (!n->prev && load && n == lm_list->first)
        lm_list_slide(false);
    return n->prev;
}

// Bottom, used rows and cuts from the top node and its hidden rows.
void layout()
{
    ListView* v = lm_view;
    if (!v->top)
        v->top = lm_list->first;
    // Each node starts at row, counting from 1-topSkip. Example: 10 rows, topSkip 1, nodes of 3, 4
    // and 5 rows start at 0, 3 and 7. The third is the bottom, usedRows is 10, and both topCut and
    // bottomCut are set, since 11 > 10.
    int row = 1 - v->topSkip;
    v->bottom = nullptr;
    for (ListNode* n = v->top; n && row <= v->rows; n = n->next) {
        v->bottom = n;
        row += n->rows;
    }
    v->usedRows = std::min(v->rows, row - 1);
    v->topCut = v->topSkip > 0;
    v->bottomCut = row - 1 > v->rows;
    // currentRow is 0 when the current node lies outside the view's span.
    v->currentRow = v->current ? lm_list_node_row(v->current) : 0;
}

// The view ends with `last` (its last row on the view's last row), filling
// upward and loading records before the first when needed.
void layout_up(ListNode* last, bool load)
{
    ListView* v = lm_view;
    v->top = last;
    v->topSkip = 0;
    // A last node taller than the view is laid out from its own first row, so its bottom is cut
    // instead of its top.
    int used = last->rows;
    if (used > v->rows) {
        layout();
        return;
    }
    while (used < v->rows) {
        ListNode* p = prev_of(v->top, load);
        if (!p)
            break;
        v->top = p;
        // The node that overflows becomes the top, with its extra rows hidden. Example: 10 rows,
        // last 4 rows, earlier nodes of 3 and 5: used goes 4, then 7, then 12, so topSkip becomes
        // 2.
        if (used + p->rows > v->rows) {
            v->topSkip = used + p->rows - v->rows;
            used = v->rows;
        } else {
            used += p->rows;
        }
    }
    layout();
}

// Makes the view full when records follow the bottom and rows are free.
void fill_down(bool load)
{
    layout();
    // Records are loaded one at a time only while rows are free, the bottom is the last loaded
    // node and more follow. A failed slide stops the loop.
    while (load && lm_view->usedRows < lm_view->rows && lm_view->bottom == lm_list->last &&
           (lm_list->flags & LL_MORE_AFTER)) {
        if (lm_list_slide(true) != 0)
            break;
        layout();
    }
}

bool fully_visible(const ListNode* n)
{
    // A node outside the span (row 0) counts as not visible.
    int r = lm_list_node_row(n);
    return r >= 1 && r + n->rows - 1 <= lm_view->rows;
}

// Scrolls by whole records so that n shows whole.
void scroll_to(ListNode* n)
{
    ListView* v = lm_view;
    int r = lm_list_node_row(n);
    // A node above the view (row below 1, including 0 for a node not found below the top) becomes
    // the top with nothing hidden. A node running past the bottom moves the top down one record at
    // a time until it fits or is itself the top.
    if (r < 1) {
        v->top = n;
        v->topSkip = 0;
    } else if (r == 0 || r + n->rows - 1 > v->rows) {
        if (r == 0) {
            v->top = n;
            v->topSkip = 0;
        }
        while (v->top != n && lm_list_node_row(n) + n->rows - 1 > v->rows) {
            v->top = v->top->next;
            v->topSkip = 0;
        }
    }
    layout();
}

void after_move()
{
    // Every move restarts at the record's first sub-line and drops the grid's selection.
    lm_view->currentSubLine = 0;
    lm_view->subLines = 1;
    if (lm_view->grid)
        vcgridunselect(lm_view->grid);
}

int refuse(int beep)
{
    if (beep)
        bell();
    return -1;
}

int move_to(ListNode* n, int flags)
{
    ListView* v = lm_view;
    ListNode* old = v->current;
    // The old line is shown plain only when it is wholly on screen. The caller's flags are passed
    // on, with LS_CURRENT cleared for the old node and set for the new one.
    if (old && lm_desc->showCurrent && fully_visible(old))
        lm_desc->showCurrent(flags & ~LS_CURRENT, lm_list_node_row(old), old);
    v->current = n;
    if (!fully_visible(n)) {
        // A node that is not wholly visible scrolls the view, and the full redraw marks it as
        // current.
        scroll_to(n);
        lm_list_redraw();
    } else {
        layout();
        if (lm_desc->showCurrent)
            lm_desc->showCurrent(flags | LS_CURRENT, v->currentRow, n);
    }
    after_move();
    return 0;
}

} // namespace

int lm_list_node_row(const ListNode* node)
{
    if (!lm_view || !lm_view->top)
        return 0;
    // Rows count from 1-topSkip, so with topSkip 2 the top node is at row -1. The walk stops 64
    // rows below the view, so nodes above the top or far below it give 0.
    int row = 1 - lm_view->topSkip;
    for (ListNode* n = lm_view->top; n; n = n->next) {
        if (n == node)
            return row;
        row += n->rows;
        if (row > lm_view->rows + 1 + 64)
            break;
    }
    return 0;
}

ListNode* lm_list_node_at(int row)
{
    int r = 1 - lm_view->topSkip;
    // Only nodes starting on or above the view's last row are tested. A row of 0 or less can match
    // the top node's hidden rows.
    for (ListNode* n = lm_view->top; n && r <= lm_view->rows; n = n->next) {
        if (row >= r && row < r + n->rows)
            return n;
        r += n->rows;
    }
    return nullptr;
}

void lm_list_redraw()
{
    ListView* v = lm_view;
    layout();
    // All rows are cleared first. Each node is then drawn from its starting row, limited to view
    // rows 1..rows, and the current line is marked only when it is in the span.
    if (lm_desc->clearRows)
        lm_desc->clearRows(1, v->rows);
    int row = 1 - v->topSkip;
    for (ListNode* n = v->top; n && row <= v->rows; n = n->next) {
        if (lm_desc->drawNode)
            lm_desc->drawNode(n, row, 1, v->rows);
        row += n->rows;
    }
    if (v->current && lm_desc->showCurrent && v->currentRow != 0)
        lm_desc->showCurrent(LS_CURRENT, v->currentRow, v->current);
}

void lm_list_view_end(int flags, int which)
{
    (void)flags;
    ListView* v = lm_view;
    // flags is unused. An empty list empties the view. Otherwise the view shows the chosen end
    // without loading, and the current node is kept when set, or else becomes that end.
    if (!lm_list->first) {
        v->top = v->bottom = v->current = nullptr;
        v->usedRows = v->currentRow = 0;
        if (lm_desc->clearRows)
            lm_desc->clearRows(1, v->rows);
        return;
    }
    if (which == 2) {
        if (!v->current)
            v->current = lm_list->last;
        layout_up(lm_list->last, false);
    } else {
        if (!v->current)
            v->current = lm_list->first;
        v->top = lm_list->first;
        v->topSkip = 0;
        layout();
    }
    lm_list_redraw();
    after_move();
}

void lm_list_show(ListNode* node, int flags, int rebuilt)
{
    (void)flags;
    lm_view->current = node;
    // rebuilt forces the view to end at the node even when it is already visible, with as many
    // earlier records above it as fit.
    if (rebuilt || !fully_visible(node))
        layout_up(node, false);
    lm_list_redraw();
    after_move();
}

int lm_list_key(int key, int flags, int pageKeys, int loadMore, int beep)
{
    ListView* v = lm_view;
    if (!lm_list || !v)
        return 1;
    const bool load = loadMore != 0;
    // Sub-lines of a multi-row record first.
    if (v->subLines > 1) {
        // A multi-row record first uses Up/Home and Down/End to step between its sub-lines; only
        // at its first or last sub-line do these keys move between records.
        if ((key == K_UP || key == K_HOME) && v->currentSubLine > 0) {
            --v->currentSubLine;
            return 0;
        }
        if ((key == K_DOWN || key == K_END) && v->currentSubLine < v->subLines - 1) {
            ++v->currentSubLine;
            return 0;
        }
    }
    // Enter, the next-field key and key 371 count as next-column; the back key and key 372 count
    // as previous-column.
    const bool nextCol = key == K_ENTER || key == vckey[KS_NEXT] || key == 371;
    const bool prevCol = key == vckey[KS_BACK] || key == 372;
    const bool movement = key == ' ' || key == K_DOWN || key == K_HOME || key == K_UP ||
                          key == K_PGUP || key == K_END || key == K_PGDN || nextCol || prevCol;
    if (!movement)
        return 1;
    // With no current node, the first becomes current; an empty list is refused.
    if (!v->current) {
        if (!lm_list->first)
            return refuse(beep);
        v->current = lm_list->first;
    }
    ListNode* cur = v->current;
    // Column keys stay within the record until its last or first column. Then they move to the
    // neighbouring record, with the column reset to 0 or to the last column.
    if (nextCol && v->currentColumn < v->columns - 1) {
        ++v->currentColumn;
        return 0;
    }
    if (prevCol && v->currentColumn > 0) {
        --v->currentColumn;
        return 0;
    }
    switch (key) {
    case K_HOME:
        // When records precede the loaded window, Home refills the list from the start of its set,
        // which needs loadMore. Otherwise it jumps within the loaded records and is refused when
        // already on the first.
        if (lm_list->flags & LL_MORE_BEFORE) {
            if (!load)
                return refuse(beep);
            lm_list_first(lm_list->capacity, lm_list->nodeSize, 0);
            v->current = lm_list->first;
            v->top = lm_list->first;
            v->topSkip = 0;
            lm_list_redraw();
            after_move();
            return 0;
        }
        if (cur == lm_list->first)
            return refuse(beep);
        v->top = lm_list->first;
        v->topSkip = 0;
        v->current = lm_list->first;
        lm_list_redraw();
        after_move();
        return 0;
    case K_END:
        // The mirror of Home: it refills from the end of the set, and the view ends on the last
        // node.
        if (lm_list->flags & LL_MORE_AFTER) {
            if (!load)
                return refuse(beep);
            lm_list_last(lm_list->capacity, lm_list->nodeSize, 0);
            v->current = lm_list->last;
            layout_up(lm_list->last, false);
            lm_list_redraw();
            after_move();
            return 0;
        }
        if (cur == lm_list->last)
            return refuse(beep);
        v->current = lm_list->last;
        layout_up(lm_list->last, false);
        lm_list_redraw();
        after_move();
        return 0;
    case K_PGDN: {
        if (!pageKeys)
            return 1;
        layout();
        ListNode* b = v->bottom;
        // The next page starts with the bottom node when it is cut, otherwise with the node after
        // it. It is refused when the view would not move.
        ListNode* top = v->bottomCut ? b : next_of(b, load);
        if (!top || (top == v->top && v->topSkip == 0))
            return refuse(beep);
        v->top = top;
        v->topSkip = 0;
        v->current = top;
        fill_down(load);
        lm_list_redraw();
        after_move();
        return 0;
    }
    case K_PGUP: {
        if (!pageKeys)
            return 1;
        layout();
        // The page ends with the top node when it is cut, otherwise with the node before it. The
        // current node then becomes the first whole node at the top.
        ListNode* b = v->topSkip > 0 ? v->top : prev_of(v->top, load);
        if (!b)
            return refuse(beep);
        layout_up(b, load);
        v->current = v->topSkip > 0 && v->top->next ? v->top->next : v->top;
        lm_list_redraw();
        after_move();
        return 0;
    }
    default:
        break;
    }
    const bool down = key == ' ' || key == K_DOWN || nextCol;
    ListNode* target = down ? next_of(cur, load) : prev_of(cur, load);
    if (!target)
        return refuse(beep);
    if (nextCol)
        v->currentColumn = 0;
    else if (prevCol)
        v->currentColumn = std::max(0, v->columns - 1);
    return move_to(target, flags);
}

void lm_list_insert_link(ListNode* node, ListNode* after)
{
    node->prev = after;
    // A null after links the node at the head. A node with no successor becomes the list's last.
    node->next = after ? after->next : lm_list->first;
    if (node->next)
        node->next->prev = node;
    else
        lm_list->last = node;
    if (after)
        after->next = node;
    else
        lm_list->first = node;
    ++lm_list->count;
}

// Puts an unlinked node in its key place; the node that now holds its record
// (null when the rebuilt window refused it: the node is then freed), and
// whether the window was rebuilt around it.
ListNode* lm_list_place(ListNode* node, int* rebuilt)
{
    *rebuilt = 0;
    // Entry order appends at the end whatever the key.
    if (lm_list->flags & LL_ENTRY_ORDER) {
        lm_list_insert_link(node, lm_list->last);
        return node;
    }
    ListNode* after = nullptr;
    // after ends as the last node not sorting after the new one, so equal keys go behind the
    // existing ones.
    for (ListNode* n = lm_list->first; n; n = n->next) {
        if (lm_desc->compare(node, 2, n) < 0)
            break;
        after = n;
    }
    // A node sorting before every loaded record while records precede, or after every one while
    // records follow, may belong outside the window, so the window is rebuilt around its key
    // instead.
    const bool beforeAll = !after && (lm_list->flags & LL_MORE_BEFORE);
    const bool afterAll = after == lm_list->last && after && (lm_list->flags & LL_MORE_AFTER);
    if (beforeAll || afterAll) {
        unsigned char key[LM_LIST_KEY_MAX];
        lm_list_node_key(node, key);
        *rebuilt = 1;
        ListNode* found = lm_list_around(node, key, lm_list->setLength);
        // Any other result from the rebuild means the node was not kept in the window.
        return found == node ? node : nullptr;
    }
    lm_list_insert_link(node, after);
    return node;
}

int lm_list_insert(ListNode* node)
{
    int rebuilt = 0;
    // The placed node is not returned; only whether the window was rebuilt.
    lm_list_place(node, &rebuilt);
    return rebuilt;
}

int lm_list_locate(const unsigned char* key)
{
    if (!lm_list->first)
        return 0;
    // Mode 1 compares a node with the key in index form. A key outside the loaded range with more
    // records on that side rebuilds the window around it.
    const bool beforeFirst = lm_desc->compare(lm_list->first, 1, key) > 0;
    const bool afterLast = lm_desc->compare(lm_list->last, 1, key) < 0;
    if ((beforeFirst && (lm_list->flags & LL_MORE_BEFORE)) ||
        (afterLast && (lm_list->flags & LL_MORE_AFTER))) {
        ListNode* n = lm_list_around(nullptr, key, lm_list->setLength);
        if (!n)
            return 0;
        lm_list_show(n, 0, 1);
        return lm_desc->compare(n, 1, key) == 0 ? 1 : -1;
    }
    // Otherwise the first node not sorting before the key is shown, or the last node when every
    // node sorts before it; 1 means an exact match.
    ListNode* hit = lm_list->last;
    for (ListNode* n = lm_list->first; n; n = n->next)
        if (lm_desc->compare(n, 1, key) >= 0) {
            hit = n;
            break;
        }
    lm_list_show(hit, 0, 0);
    return lm_desc->compare(hit, 1, key) == 0 ? 1 : -1;
}
