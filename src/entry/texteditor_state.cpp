// Editor states: allocation, the validity checks, loading and reading the
// text, and placing an editor on a grid column.
#include "entry/texteditor_impl.h"

#include "shell/state.h"
#include "textwin/grid.h"
#include "textwin/window.h"

#include <cstring>

// The default key table, copied into each new editor and indexed by the EK_ slots. A 0 entry never
// matches a key.
int edkeys[30] = {338, 292, 287, 0,  316, 328, 336, 331, 333, 1,   6,   25,  26,  23,  329,
                  337, 327, 335, 27, 388, 374, 375, 373, 9,   306, 302, 301, 281, 289, 0};

// vcehook1 may supply the key before getone, vcehook2 takes textkeyhook's place, vcehook3 gets the
// keys left over, and vcehook4 is run after changes.
GetHook vcehook1 = nullptr;
GetHook vcehook2 = nullptr;
GetHook vcehook3 = nullptr;
GetHook vcehook4 = nullptr;

LmEditorGlobals lm_editor_globals;

// Each editor call checks this first. Beyond the tag and the buffers, it requires the end mark to
// sit at start + length and the cursor pointer to match the offset, so code that moves either must
// move both.
bool tb_valid(const TextEditor* ed)
{
    if (!ed || ed->valid != TB_VALID || !ed->start || !ed->style || ed->capacity <= 0)
        return false;
    if (ed->length < 0 || ed->length > ed->capacity || ed->endMark != ed->start + ed->length)
        return false;
    if (static_cast<unsigned char>(*ed->endMark) != TB_END)
        return false;
    return ed->offset >= 0 && ed->offset <= ed->length && ed->cursor == ed->start + ed->offset;
}

TextEditor* newtexteditor(int capacity, int hebrew, int direction)
{
    // Only a positive capacity and a direction of 1 or -1 are accepted.
    if (capacity <= 0 || (direction != 1 && direction != -1)) {
        vcerrno = TB_BADSTATE;
        return nullptr;
    }
    auto* ed = static_cast<TextEditor*>(vccalloc(sizeof(TextEditor)));
    if (!ed)
        return nullptr;
    // 16 spare bytes: a paste or a wrap may run a little past the end before
    // the text is cut back.
    ed->start = static_cast<char*>(vccalloc(static_cast<std::size_t>(capacity) + 16));
    ed->style =
        ed->start ? static_cast<char*>(vccalloc(static_cast<std::size_t>(capacity) + 16)) : nullptr;
    if (!ed->start || !ed->style) {
        vcfree(ed->start);
        vcfree(ed->style);
        vcfree(ed);
        vcerrno = VCE_NOMEM;
        return nullptr;
    }
    ed->capacity = capacity;
    // An empty text: the end mark is at byte 0, and the cursor, top and end all point there.
    ed->start[0] = static_cast<char>(TB_END);
    ed->cursor = ed->top = ed->endMark = ed->start;
    std::memcpy(ed->keys, edkeys, sizeof ed->keys);
    ed->valid = TB_VALID;
    // The edition decides what a text may be: only the right-to-left edition
    // has right-to-left texts, only the Hebrew one has Hebrew texts.
    if (LmBiDiMode != 1 && direction == -1)
        direction = 1;
    if (LmLanguage == 1)
        hebrew = 0;
    ed->hebrew = hebrew ? 1 : 0;
    ed->direction = direction;
    // A Hebrew editor uses 255 as its direction mark, and any other uses 127.
    ed->directionMark = ed->hebrew ? 255 : 127;
    ed->reflow = 1;
    ed->fresh = 1;
    ed->runMode = 1;
    // Run mode starts on, with no run open.
    tb_run_clear(ed);
    ed->widthChars = 60;
    ed->rows = 1;
    hebkb(ed->hebrew != 0);
    return ed;
}

int freetexteditor(TextEditor* ed)
{
    while (ed) {
        // Stops at the first link that is not a valid editor and returns -1. The links before it
        // are already freed.
        if (ed->valid != TB_VALID) {
            vcerrno = TB_BADSTATE;
            return -1;
        }
        TextEditor* next = ed->next;
        // A freed editor no longer stays current.
        if (lm_editor_globals.current == ed)
            lm_editor_globals.current = nullptr;
        // The tag is cleared before the memory goes.
        ed->valid = 0;
        vcfree(ed->start);
        vcfree(ed->style);
        vcfree(ed);
        ed = next;
    }
    return 0;
}

int lm_textblock_set(TextEditor* ed, const char* text, const char* styles)
{
    if (!tb_valid(ed)) {
        vcerrno = TB_BADSTATE;
        return -1;
    }
    int n = 0;
    // Copies up to capacity bytes, stopping at a NUL or at the end mark. A null text gives an
    // empty one: with capacity 5, "abcdefg" yields 5 bytes.
    while (text && n < ed->capacity && text[n] != 0 &&
           static_cast<unsigned char>(text[n]) != TB_END)
        ++n;
    if (n)
        std::memcpy(ed->start, text, static_cast<std::size_t>(n));
    // Without styles every byte gets style 0, and with them only the low three bits are kept.
    for (int i = 0; i < n; ++i)
        ed->style[i] = styles ? static_cast<char>(styles[i] & 7) : 0;
    ed->start[n] = static_cast<char>(TB_END);
    ed->style[n] = 0;
    ed->length = n;
    ed->endMark = ed->start + n;
    ed->offset = 0;
    ed->cursor = ed->top = ed->start;
    ed->line = ed->column = ed->topLine = 0;
    ed->selection = nullptr;
    // Cursor, window and selection go back to the top. fresh makes the next edit rewrap.
    ed->fresh = 1;
    tb_run_clear(ed);
    return n;
}

int lm_textblock_get(const TextEditor* ed, char* out, int size, char* styles_out)
{
    if (!tb_valid(ed)) {
        vcerrno = TB_BADSTATE;
        return -1;
    }
    // Without an output buffer, only the length is reported.
    if (!out || size <= 0)
        return ed->length;
    // Cut to the room given; the end mark is always written.
    int n = ed->length < size - 1 ? ed->length : size - 1;
    std::memcpy(out, ed->start, static_cast<std::size_t>(n));
    out[n] = static_cast<char>(TB_END);
    if (styles_out) {
        std::memcpy(styles_out, ed->style, static_cast<std::size_t>(n));
        styles_out[n] = 0;
    }
    return n;
}

int lm_textblock_place(TextEditor* ed, TVcCustomGrid* grid, int col, int firstRow, int rows)
{
    // The column must exist and at least one row is needed; the first row itself is not checked
    // here.
    if (!tb_valid(ed) || !grid || col < 0 || col >= grid->colCount_ || rows <= 0) {
        vcerrno = TB_BADSTATE;
        return -1;
    }
    ed->grid = grid;
    ed->gridCol = col;
    ed->firstRow = firstRow;
    ed->rows = rows;
    ed->shownRows = 0;
    int width = grid->columnWidth(col);
    // Two pixels are kept back from the column width, and at least 1 pixel remains.
    ed->widthPixels = width - 2 > 1 ? width - 2 : 1;
    const float cw = grid->cw > 0 ? grid->cw : 8.0F;
    // Characters per line come from the grid's character width, or 8 when that width is unset: 200
    // pixels gives 25.
    ed->widthChars = static_cast<int>(static_cast<float>(width) / cw);
    if (ed->widthChars < 1)
        ed->widthChars = 1;
    auto* lg = qobject_cast<TLmBaseGrid*>(grid);
    if (lg && col < static_cast<int>(lg->columns.size())) {
        const int flags = lg->columns[col].flags;
        // The column's block flags override the editor's direction. Right to left holds only in
        // the right-to-left edition.
        if (flags & GC_BLOCK_RTL)
            ed->direction = LmBiDiMode == 1 ? -1 : 1;
        else if (flags & GC_BLOCK_LTR)
            ed->direction = 1;
    }
    // The next load or edit rewraps to the new width.
    ed->fresh = 1;
    return 0;
}
