// Selections of the text being edited, deleting them, pasting, and the
// editor's buffer as the source of a copy from its grid column.
#include "entry/texteditor_impl.h"

#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Offset of position pos on grid row `row` of the editor's rows.
int offset_at(const TextEditor* ed, int row, int pos)
{
    const int line = ed->topLine + row - ed->firstRow;
    if (line < 0 || line >= tb_linecount(ed))
        return -1;
    const int s = tb_lineoffset(ed, line);
    return s + std::clamp(pos, 0, tb_lineend(ed, s) - s);
}

// Clipboard bytes as encoded text: blanks and controls as 8, soft ends as
// blanks (the wrap makes its own), hard ends as 24.
int encode(int b)
{
    if (b == ' ' || b < TB_SOFT)
        return TB_BLANK;
    if (tb_issoft(b))
        return TB_BLANK;
    if (tb_ishard(b))
        return TB_HARD;
    return b;
}

} // namespace

bool tb_selection(TextEditor* ed, int* from, int* to)
{
    TVcCustomGrid* g = ed->grid;
    int a = -1, b = -1;
    if (g && g->selCol >= 0 && g->selCol == ed->gridCol) {
        a = offset_at(ed, g->selStartRow, g->selStartPos);
        b = offset_at(ed, g->selEndRow, g->selEndPos);
    } else if (ed->selection) {
        a = static_cast<int>(ed->selection - ed->start);
        b = ed->offset;
    }
    if (a < 0 || b < 0 || a == b)
        return false;
    *from = std::clamp(std::min(a, b), 0, ed->length);
    *to = std::clamp(std::max(a, b), 0, ed->length);
    return *from < *to;
}

void tb_dropselection(TextEditor* ed)
{
    ed->selection = nullptr;
    if (ed->grid && ed->grid->selCol >= 0 && ed->grid->selCol == ed->gridCol)
        vcgridunselect(ed->grid);
}

int tb_deleteselection(TextEditor* ed)
{
    int from, to;
    if (!tb_selection(ed, &from, &to))
        return 0;
    tb_dropselection(ed);
    tb_run_clear(ed);
    tb_remove(ed, from, to - from);
    tb_setcursor(ed, from);
    tb_changed(ed, from);
    return 1;
}

int tb_paste(TextEditor* ed)
{
    char* data = nullptr;
    int size = 0;
    const unsigned format = lm_clipboard_format("LM_TEXT");
    if (!FromClipboard(ed->grid, &data, &size, format, ed->direction == -1 ? 1 : 0) || !data) {
        std::free(data);
        bell();
        return 1;
    }
    tb_deleteselection(ed);
    tb_run_clear(ed);
    const int max = tb_maxlength(ed);
    if (ed->length >= max) {
        std::free(data);
        tb_fullmessage(ed);
        return 1;
    }
    const int at = ed->offset;
    int n = 0;
    bool cut = false;
    for (const char* p = data; *p && static_cast<unsigned char>(*p) != TB_END; ++p) {
        if (ed->length >= max ||
            !tb_insert(ed, at + n, encode(static_cast<unsigned char>(*p)), 0, false)) {
            cut = true;
            break;
        }
        ++n;
    }
    std::free(data);
    tb_setcursor(ed, at + n);
    tb_rewrap(ed, at);
    // The wrap may have added line ends: the text ends at the maximum length.
    if (ed->length > max) {
        tb_remove(ed, max, ed->length - max);
        cut = true;
    }
    tb_changed(ed, at);
    if (cut)
        tb_fullmessage(ed);
    return 1;
}

// The copy of a selection in the column being edited takes the editor's text.
const char* tb_editor_text(TVcCustomGrid* grid, int col, int* firstRow)
{
    TextEditor* ed = lm_editor_globals.current;
    if (!ed || !tb_valid(ed) || ed->grid != grid || ed->gridCol != col)
        return nullptr;
    *firstRow = ed->firstRow - ed->topLine;
    return ed->start;
}
