// The shared frame of the field editors.
#include "entry/edit_frame.h"

#include "entry/gridfield.h"
#include "entry/readgets.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/window.h"

#include <cctype>
#include <cstring>

bool edit_isletter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool edit_isdigit(int c)
{
    return c >= '0' && c <= '9';
}

// Fails before touching the frame when the field is null or its magic value does not match;
// otherwise the layout in force is saved before hebkb switches it, so edit_leave can restore it.
int edit_enter(EditFrame& e, GetTable* table, GetField* field, bool hebrew)
{
    if (!field || field->magic != GETFIELD_MAGIC) {
        vcerrno = VCE_BADFIELD;
        return -1;
    }
    e.table = table;
    e.f = field;
    e.memo = qobject_cast<TVcMemo*>(field->control);
    e.savedHebrew = ishebkb();
    e.firstKey = 1;
    hebkb(hebrew);
    return 0;
}

void edit_leave(EditFrame& e)
{
    hebkb(e.savedHebrew);
    // The published cursor and scroll go back to 0; a memo gets caret -1 and an empty selection, a
    // grid field goes through gridfield_leave and loses its in-cell selection.
    e.f->curPos = 0;
    e.f->scroll = 0;
    if (e.memo) {
        e.memo->setCaret(-1, false);
        e.memo->setSelection(0, 0);
    } else if (auto* grid = qobject_cast<TVcCustomGrid*>(e.f->control)) {
        gridfield_leave(e.f);
        vcgridunselect(grid);
    }
}

bool edit_othercolumn(const EditFrame& e)
{
    auto* grid = qobject_cast<TVcCustomGrid*>(e.f->control);
    // A negative selCol means the grid has no in-cell selection, so only a selection in a
    // different column counts.
    return grid && grid->selCol >= 0 && grid->selCol != e.f->col;
}

namespace
{
// The editors' state: a key handed to the next edit_getkey.
struct EditState {
    int pushed_key = 0;
};
constinit EditState edit_state;
// The alias names the member of edit_state, so the whole-struct assignment in edit_reset clears it
// too.
constexpr int& pushed_key = edit_state.pushed_key;
} // namespace

void edit_reset()
{
    edit_state = EditState{};
}

void edit_pushback(int key)
{
    pushed_key = key;
}

int edit_getkey(EditFrame& e, int pos, int scroll, int caret)
{
    e.f->curPos = pos;
    e.f->scroll = scroll;
    vcfkey = e.firstKey;
    if (e.memo)
        e.memo->setCaret(caret, insmode != 0);
    else if (fieldingrid(e.f))
        gridfield_caret(e.f, caret, insmode != 0);
    // A pushed key is used once; 0 means none, so the key reader runs.
    int key = pushed_key;
    pushed_key = 0;
    if (!key)
        key = getone();
    e.firstKey = vcfkey;
    return key;
}

int edit_takeclick(EditFrame& e)
{
    if (!e.memo)
        return gridfield_takeclick(e.f);
    // Zero or negative means no click; the stored position is cleared so one click is taken only
    // once.
    if (e.memo->clickPos <= 0)
        return 0;
    const int c = e.memo->clickPos;
    e.memo->clickPos = 0;
    return c;
}

// For example, picture 'A' turns 'b' into 'B', picture '9' refuses 'x' with -1, and 'X' uppercases
// only codes below 128.
int edit_fit(char pic, int c)
{
    switch (pic) {
    case '9':
    case '#':
        return edit_isdigit(c) ? c : -1;
    case 'A':
        return edit_isletter(c) ? std::toupper(c) : -1;
    case 'a':
        return edit_isletter(c) ? c : -1;
    case 'X':
        return c < 128 ? std::toupper(c) : c;
    case 'x':
    case 'H':
    case 'h':
        return c;
    default:
        return -1;
    }
}

void edit_bounds(const char* mask, int n, int* first, int* last)
{
    *first = *last = -1;
    for (int k = 0; k < n; ++k) {
        if (!isinputpos(mask[k]))
            continue;
        if (*first < 0)
            *first = k;
        *last = k;
    }
}

int edit_prev(const char* mask, int pos, int first)
{
    for (int k = pos - 1; k >= first && k >= 0; --k)
        if (isinputpos(mask[k]))
            return k;
    return pos;
}

int edit_next(const char* mask, int pos, int last)
{
    for (int k = pos + 1; k <= last; ++k)
        if (isinputpos(mask[k]))
            return k;
    return pos;
}

void edit_follow(const GetField* f, int pos, int* scroll)
{
    // With dispWidth 10, scroll 0 and pos 12, scroll becomes 3, making pos the last shown
    // character; a width of 0 or less never scrolls right.
    if (pos < *scroll)
        *scroll = pos;
    else if (f->dispWidth > 0 && pos >= *scroll + f->dispWidth)
        *scroll = pos - f->dispWidth + 1;
}

bool edit_clearinputs(GetField* f, int n)
{
    bool filled = false;
    // The first loop stops at the first filled input position, and the blanking pass runs only
    // then, so the result tells whether the buffer changed.
    for (int k = 0; k < n && !filled; ++k)
        filled = isinputpos(f->mask[k]) && f->buf[k] != ' ';
    if (filled)
        for (int k = 0; k < n; ++k)
            if (isinputpos(f->mask[k]))
                f->buf[k] = ' ';
    return filled;
}
