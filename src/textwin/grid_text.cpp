// Grids: spreading an encoded text (lines separated by 0x10-0x1F, ended by
// 127) over the rows of a column, one line per cell.
#include "textwin/grid.h"

#include <QMessageBox>
#include <algorithm>
#include <exception>

// A null line is treated as empty. styles, when given, must hold one byte per text byte. An empty
// line is stored as a single space without styles, which blank_text later treats as blank.
void lmputline(TVcCustomGrid* g, int col, int row, const char* line, int flags, const char* styles)
{
    QByteArray text(line ? line : "");
    QByteArray sty = styles ? QByteArray(styles, text.size()) : QByteArray();
    if (text.isEmpty()) {
        text = " ";
        sty.clear();
    }
    try {
        // Bit 1 of flags keeps the text left-to-right. Otherwise text and styles are reversed and
        // the cell is marked right-to-left, which is why caret and copy code count right-to-left
        // positions from the right end.
        if (flags & 1) {
            g->setCellDirection(row, col, GD_LTR);
        } else {
            std::reverse(text.begin(), text.end());
            std::reverse(sty.begin(), sty.end());
            g->setCellDirection(row, col, GD_RTL);
        }
        g->setCell(row, col, text, sty);
    } catch (const std::exception& e) {
        QMessageBox::critical(g, QString(), QString::fromLocal8Bit(e.what()));
    }
}

// Line numbers start at firstLine and equal row numbers; only rows in [firstRow, endRow) are
// written. Bytes below 0x10 become spaces, and each kept byte takes the style byte at the same
// index.
int lmputtext(TVcCustomGrid* g, int col, const char* text, int firstLine, int firstRow, int endRow,
              int flags, const char* styles)
{
    endRow = std::min(endRow, g->rowCount_);
    firstLine = std::max(firstLine, 0);
    QByteArray line, sty;
    int j = firstLine;
    int i = 0;
    for (; text && static_cast<unsigned char>(text[i]) != 127 && text[i] != 0; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x10 && c <= 0x1F) {
            if (firstRow <= j && j < endRow)
                lmputline(g, col, j, line.constData(), flags, styles ? sty.constData() : nullptr);
            line.clear();
            sty.clear();
            ++j;
            continue;
        }
        line.append(c < 0x10 ? ' ' : static_cast<char>(c));
        sty.append(styles ? styles[i] : 0);
    }
    int last = j;
    // The last line is written, and every row after it up to endRow - 1 is blanked. The result
    // counts lines from firstLine to the last one reached. For "ab", 0x10, "cd", 127 with rows
    // 0..5, rows 0-1 get text, rows 2-4 are blanked, and 5 is returned.
    if (firstRow <= j && j < endRow) {
        lmputline(g, col, j, line.constData(), flags, styles ? sty.constData() : nullptr);
        if (j < endRow - 1) {
            for (int r = j + 1; r <= endRow - 1; ++r)
                lmputline(g, col, r, " ", flags, nullptr);
            last = endRow - 1;
        }
    }
    return last - firstLine + 1;
}
