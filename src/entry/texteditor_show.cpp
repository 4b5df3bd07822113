// The editor on its grid: the window of lines shown in the rows, the caret,
// and pixel positions turned into columns.
#include "entry/gridfield.h"
#include "entry/texteditor_impl.h"

#include "textwin/grid.h"

#include <QByteArray>
#include <algorithm>

int tb_topline(const TextEditor* ed)
{
    return ed->topLine;
}

void tb_settop(TextEditor* ed, int line)
{
    // The first visible line is clamped to the text's lines, and the top pointer is kept on that
    // line's first byte.
    line = std::clamp(line, 0, std::max(0, tb_linecount(ed) - 1));
    ed->topLine = line;
    ed->top = ed->start + tb_lineoffset(ed, line);
}

void tb_follow(TextEditor* ed)
{
    tb_setcursor(ed, ed->offset);
    const int rows = std::max(1, ed->rows);
    int top = std::min(ed->topLine, std::max(0, tb_linecount(ed) - 1));
    if (ed->line < top)
        top = ed->line;
    else if (ed->line > top + rows - 1)
        top = ed->line - rows + 1;
    tb_settop(ed, top);
}

void tb_show(TextEditor* ed)
{
    TVcCustomGrid* g = ed->grid;
    if (!g || ed->gridCol < 0 || ed->gridCol >= g->colCount_)
        return;
    const int flags = ed->direction == 1 ? 1 : 0;
    const int count = tb_linecount(ed);
    int s = tb_lineoffset(ed, ed->topLine);
    for (int r = 0; r < ed->rows; ++r) {
        const int row = ed->firstRow + r;
        // The loop stops at the first row that is a heading row or lies past the grid, so no later
        // rows are drawn either.
        if (row < g->headingRows || row >= g->rowCount_)
            break;
        // Rows below the last line are drawn empty.
        if (ed->topLine + r >= count) {
            lmputline(g, ed->gridCol, row, "", flags, nullptr);
            continue;
        }
        const int e = tb_lineend(ed, s);
        QByteArray text(ed->start + s, e - s);
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32)
                c = ' ';
        QByteArray styles(ed->style + s, e - s);
        lmputline(g, ed->gridCol, row, text.constData(), flags, styles.constData());
        // Skips the line-end byte to reach the next line.
        s = e + 1;
    }
    g->viewport()->update();
}

void tb_caret(TextEditor* ed, bool show)
{
    if (!ed->grid)
        return;
    // The field editors' caret, placed by a field record that names the cell.
    GetField cell{};
    cell.control = ed->grid;
    cell.row = ed->firstRow + (ed->line - ed->topLine);
    cell.col = ed->gridCol;
    // The caret is hidden (index -1) when it is not wanted or when the cursor's line lies outside
    // the window.
    if (!show || ed->line < ed->topLine || ed->line >= ed->topLine + ed->rows) {
        gridfield_caret(&cell, -1, false);
        return;
    }
    const int n = static_cast<int>(ed->grid->cellText(cell.row, cell.col).size());
    // In a right-to-left cell the caret index counts from the right end: in a 10-byte cell, column
    // 3 gives 7.
    const int index = ed->direction == 1 ? ed->column : n - ed->column;
    gridfield_caret(&cell, std::clamp(index, 0, n), ed->insert != 0);
}

int tb_columnat(TextEditor* ed, int row, int x)
{
    const int line = ed->topLine + row;
    const int s = tb_lineoffset(ed, line);
    const int len = tb_lineend(ed, s) - s;
    // Without a grid, or on an empty line, the answer is always column 0.
    if (!ed->grid || len == 0)
        return 0;
    // Counted from the right end in a right-to-left cell: the text's own order.
    const int i = vcgridcaret(ed->grid, x, ed->gridCol, ed->firstRow + row, 0);
    // The grid's answer is clamped so it never points past the line's end.
    return std::clamp(i, 0, len);
}
