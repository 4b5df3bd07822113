// Cursor and window keys of the editor's key table.
#include "entry/texteditor_impl.h"

#include "entry/readgets.h"
#include "textwin/cells.h"

#include <algorithm>

namespace
{

// Blanks and line ends part words.
bool parts_words(int c)
{
    return tb_isblank(c) || tb_islineend(c);
}

// Moves to line n keeping the column when the line is long enough.
void to_line(TextEditor* ed, int n, int column)
{
    // Both clamps keep the move inside the text. A line below 0 or past the last line stops at the
    // edge. The kept column is cut to the target line's length, so moving from column 10 onto a
    // 4-byte line lands on its line-end byte (offset s+4).
    n = std::clamp(n, 0, tb_linecount(ed) - 1);
    const int s = tb_lineoffset(ed, n);
    const int len = tb_lineend(ed, s) - s;
    tb_setcursor(ed, s + std::min(column, len));
}

// First skips the separators just before the cursor, then the word before them, so the cursor
// lands on that word's first byte. In "ab cd" with offset 5, the first loop stops at once and the
// second walks back to offset 3.
void word_back(TextEditor* ed)
{
    int i = ed->offset;
    while (i > 0 && parts_words(tb_at(ed, i - 1)))
        --i;
    while (i > 0 && !parts_words(tb_at(ed, i - 1)))
        --i;
    tb_setcursor(ed, i);
}

// From inside a word, goes past the rest of it and then past the blanks and line ends after it,
// landing on the next word's start or on the end mark.
void word_forward(TextEditor* ed)
{
    int i = ed->offset;
    while (i < ed->length && !parts_words(tb_at(ed, i)))
        ++i;
    while (i < ed->length && parts_words(tb_at(ed, i)))
        ++i;
    tb_setcursor(ed, i);
}

// Scrolls the window by `by` lines; the cursor follows when it leaves it.
void scroll(TextEditor* ed, int by)
{
    // The top may go as far as the last line, so scrolling down can leave a single line in view.
    // The cursor is then pulled into the window on the same column.
    const int top = std::clamp(ed->topLine + by, 0, std::max(0, tb_linecount(ed) - 1));
    tb_settop(ed, top);
    if (ed->line < top)
        to_line(ed, top, ed->column);
    else if (ed->line > top + ed->rows - 1)
        to_line(ed, top + ed->rows - 1, ed->column);
}

void page(TextEditor* ed, int by)
{
    const int count = tb_linecount(ed);
    // Unlike scroll, the top is capped at count - rows so a full page stays filled. With 10 lines,
    // 3 rows and top 6, PgDn gives top 7. The cursor moves by the same amount, and to_line clamps
    // it.
    tb_settop(ed, std::clamp(ed->topLine + by, 0, std::max(0, count - ed->rows)));
    to_line(ed, ed->line + by, ed->column);
}

// Key 0 never matches, so the zero entries in the table are dead slots. When a key appears twice,
// the lower slot wins.
int slot_of(const TextEditor* ed, int key)
{
    if (key == 0)
        return -1;
    for (int s = 0; s < 30; ++s)
        if (ed->keys[s] == key)
            return s;
    return -1;
}

} // namespace

int tb_editkey(TextEditor* ed, int key)
{
    int slot = slot_of(ed, key);
    if (slot < 0)
        return 0;
    // Right to left: back and forward are on the other arrows.
    if (ed->direction == -1) {
        if (slot == EK_LEFT || slot == EK_RIGHT)
            slot = slot == EK_LEFT ? EK_RIGHT : EK_LEFT;
        else if (slot == EK_WORDBACK || slot == EK_WORDFWD)
            slot = slot == EK_WORDBACK ? EK_WORDFWD : EK_WORDBACK;
    }
    // This works only because tb_setcursor keeps column as the distance from tb_linestart, so
    // offset - column is the cursor line's first byte.
    const int lineStart = ed->offset - ed->column;
    switch (slot) {
    case EK_INSERT:
        ed->insert = !ed->insert;
        // The global insmode mirrors the editor's flag; begin and finish set both together too.
        insmode = ed->insert;
        tb_run_clear(ed);
        return 1;
    case EK_UP:
    case EK_DOWN:
        to_line(ed, ed->line + (slot == EK_UP ? -1 : 1), ed->column);
        break;
    case EK_LEFT:
        if (ed->offset > 0)
            tb_setcursor(ed, ed->offset - 1);
        break;
    case EK_RIGHT:
        if (ed->offset < ed->length)
            tb_setcursor(ed, ed->offset + 1);
        break;
    case EK_WORDBACK:
        word_back(ed);
        break;
    case EK_WORDFWD:
        word_forward(ed);
        break;
    case EK_SCROLLDOWN:
    case EK_SCROLLUP:
        scroll(ed, slot == EK_SCROLLDOWN ? 1 : -1);
        break;
    case EK_PGUP:
    case EK_PGDN:
        page(ed, slot == EK_PGUP ? -ed->rows : ed->rows);
        break;
    case EK_HOME:
        tb_setcursor(ed, lineStart);
        break;
    case EK_END:
        tb_setcursor(ed, tb_lineend(ed, ed->offset));
        break;
    case EK_ESC: {
        // vcehook5 gets the table being edited. A nonzero answer keeps the edit going; no hook or
        // a zero answer ends it.
        GetHook keep = vcehook5;
        if (!keep || !keep(lm_editor_globals.table))
            ed->done = 1;
        return 1;
    }
    case EK_TEXTSTART:
        tb_setcursor(ed, 0);
        break;
    case EK_TEXTEND:
        tb_setcursor(ed, ed->length);
        break;
    case EK_WINTOP:
    case EK_WINBOTTOM: {
        const int last = std::min(ed->topLine + ed->rows - 1, tb_linecount(ed) - 1);
        to_line(ed, slot == EK_WINTOP ? ed->topLine : last, ed->column);
        break;
    }
    case EK_TAB:
        // Insert mode types four spaces one by one through tb_type, so each one counts against the
        // room. Overwrite mode only steps right up to four bytes and stops at the end mark.
        if (ed->insert) {
            for (int k = 0; k < 4; ++k)
                tb_type(ed, ' ');
            return 1;
        }
        for (int k = 0; k < 4 && ed->offset < ed->length; ++k)
            tb_setcursor(ed, ed->offset + 1);
        break;
    default:
        // Slots this switch does not know report the key as unhandled, so handle passes it on to
        // vcehook3 and to typing.
        return 0; // the callers' slots
    }
    // Every cursor or window move ends the run being typed.
    tb_run_clear(ed);
    return 1;
}
