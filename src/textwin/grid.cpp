// Grids: construction of the three kinds, cell storage, headings and the
// owner drawing of every cell.
#include "textwin/grid.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

// Shared grid state; lm_grids_reset puts every field back to its default.
constinit LmGridState lm_grid_state;

void lm_grids_reset()
{
    lm_grid_state = LmGridState{};
}

// Draws every cell through the grid's own routine.
class TVcGridDelegate : public QStyledItemDelegate
{
  public:
    explicit TVcGridDelegate(TVcCustomGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Every cell is painted by drawCell; the style's own item painting never runs.
        grid_->drawCell(p, index.row(), index.column(), option.rect);
    }

  private:
    TVcCustomGrid* grid_;
};

namespace
{

// Returned by reference for cells out of range, so it must outlive every caller.
const QByteArray empty_bytes;

TWdoForm* form_of(int wno)
{
    return wisopen(wno) ? winfo[wno].form : nullptr;
}

// Uses the form's font, else the application's, grown by fontDelta points, or by pixels when the
// font is pixel-sized; a delta of 0 keeps it as it is.
QFont grid_font(int wno, int fontDelta)
{
    TWdoForm* f = form_of(wno);
    QFont font = f ? f->font() : QApplication::font();
    if (fontDelta != 0 && font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() + fontDelta);
    else if (fontDelta != 0 && font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() + fontDelta);
    return font;
}

float unit_width(const QFont& font)
{
    QFontMetricsF m(font);
    // The wider of 'a' and '0', plus half a pixel; column widths are counted in this unit.
    return static_cast<float>(std::max(m.horizontalAdvance('a'), m.horizontalAdvance('0')) + 0.5);
}

float char_height(int wno, const QFont& font)
{
    TWdoForm* f = form_of(wno);
    // The form's character height wins over the font's line height.
    if (f && f->CharHeight > 0)
        return f->CharHeight;
    return static_cast<float>(QFontMetrics(font).height());
}

} // namespace

// ---------------------------------------------------------------------------
// TVcCustomGrid

TVcCustomGrid::TVcCustomGrid(QWidget* parent, int wno_, int rows, int cols, int headRows)
    : QTableWidget(rows, cols, parent), rowCount_(rows), colCount_(cols), headingRows(headRows),
      wno(wno_)
{
    // Stays hidden here; nothing in this constructor shows it.
    hide();
    setItemDelegate(new TVcGridDelegate(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::ClickFocus);
    setShowGrid(true);
    setMouseTracking(true);
    setAutoScroll(false);
    // The sideways bar of a wide grid counts columns (lmgridleftcol).
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // Computed in size_t so a large row-by-column count does not overflow int. All four per-cell
    // arrays share the row-major index row * colCount_ + col.
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    text_.assign(cells, QByteArray());
    styles_.assign(cells, QByteArray());
    direction.assign(cells, GD_RTL);
    state.assign(cells, GS_NORMAL);
    // The heading tables get at least one row of cols entries, even when headRows is 0.
    const std::size_t heads = static_cast<std::size_t>(std::max(1, headRows)) * cols;
    headAlign.assign(heads, 2);
    headVLine.assign(heads, 1);
    headHLine.assign(heads, 1);
    lineColour = lm_colour(attrLine);
    fieldColour = lm_colour(attrFld);
    markColour = lm_colour(attrBk);
    gridColour = Qt::white;
    // One item per cell, so setCell can trigger a repaint by changing the item's text.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            setItem(r, c, new QTableWidgetItem());
    if (TWdoForm* f = form_of(wno))
        gridFont = f->font();
    else
        gridFont = QApplication::font();
}

TVcCustomGrid::~TVcCustomGrid()
{
    // The scroll bar is deleted only when the grid owns it.
    if (ownsScrollBar)
        delete scrollBar;
    if (TWdoForm* f = form_of(wno))
        f->BrowseGrids.removeAll(this);
    // A grid whose heading was last clicked must not be left behind as a dangling pointer.
    if (lm_grid_head_clicked == this)
        lm_grid_head_clicked = nullptr;
}

const QByteArray& TVcCustomGrid::cellText(int row, int col) const
{
    // Out-of-range cells read as an empty text.
    return inCell(row, col) ? text_[static_cast<std::size_t>(row) * colCount_ + col] : empty_bytes;
}

const QByteArray& TVcCustomGrid::cellStyles(int row, int col) const
{
    // Grids that keep objects carry no styles at all.
    if (keepObjects || !inCell(row, col))
        return empty_bytes;
    return styles_[static_cast<std::size_t>(row) * colCount_ + col];
}

void TVcCustomGrid::setCell(int row, int col, const QByteArray& text, const QByteArray& styles)
{
    if (!inCell(row, col))
        return;
    std::size_t i = static_cast<std::size_t>(row) * colCount_ + col;
    text_[i] = text;
    // Styles are cut to the text's length, so every style byte has a text byte.
    styles_[i] = keepObjects ? QByteArray() : styles.left(text.size());
    // Changing the item's text repaints through the model; without an item, the cell's rectangle
    // is repainted directly.
    if (QTableWidgetItem* it = item(row, col))
        it->setText(lm_cell_reading_text(text.constData()));
    else
        viewport()->update(cellRect(row, col));
}

std::uint8_t TVcCustomGrid::cellDirection(int row, int col) const
{
    if (!inCell(row, col))
        return GD_RTL;
    return direction[static_cast<std::size_t>(row) * colCount_ + col];
}

void TVcCustomGrid::setCellDirection(int row, int col, std::uint8_t dir)
{
    if (inCell(row, col))
        direction[static_cast<std::size_t>(row) * colCount_ + col] = dir;
}

int TVcCustomGrid::cellState(int row, int col) const
{
    return inCell(row, col) ? state[static_cast<std::size_t>(row) * colCount_ + col] : 0;
}

QRect TVcCustomGrid::cellRect(int row, int col) const
{
    return visualRect(model()->index(row, col));
}

bool TVcCustomGrid::cellAt(const QPoint& p, int* row, int* col) const
{
    int r = rowAt(p.y()), c = columnAt(p.x());
    // Outside every cell, the outputs are left untouched.
    if (r < 0 || c < 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

void TVcCustomGrid::scrollContentsBy(int dx, int)
{
    // Vertical scrolling is dropped from the view's move, so rows do not shift; sideways scrolling
    // passes on, then the whole viewport repaints.
    if (dx)
        QTableWidget::scrollContentsBy(dx, 0);
    viewport()->update();
}

bool TVcCustomGrid::focusNextPrevChild(bool)
{
    // Reports the focus move as done without moving anything, so focus changes through this path
    // never leave the grid.
    return true;
}

int lmgridleftcol(const TVcCustomGrid* g)
{
    // Per-item scrolling makes the bar's value the index of the leftmost column.
    return g->horizontalScrollBar()->value();
}

int lmgridvisiblecols(const TVcCustomGrid* g)
{
    const QRect room = g->viewport()->rect();
    int n = 0;
    // Counts columns, starting from the leftmost one, while each fits whole inside the viewport's
    // width: 100-pixel columns in a 250-pixel viewport give 2.
    for (int c = lmgridleftcol(g); c < g->colCount_; ++c) {
        QRect r(g->columnViewportPosition(c), 0, g->columnWidth(c), 1);
        if (!room.contains(r))
            break;
        ++n;
    }
    return n;
}

void lmgridsetleftcol(TVcCustomGrid* g, int col)
{
    QScrollBar* bar = g->horizontalScrollBar();
    // Clamped to the bar's range, so a column past the end scrolls to the last position.
    bar->setValue(std::clamp(col, 0, bar->maximum()));
}

void TVcCustomGrid::setCurrent(int row, int col)
{
    int oldRow = curRow;
    curRow = row;
    curCol = col;
    // Both the old and the new row repaint across the viewport's full width, since a row-select
    // grid highlights whole rows.
    if (oldRow >= 0)
        viewport()->update(
            QRect(0, rowViewportPosition(oldRow), viewport()->width(), rowHeight(oldRow)));
    if (row >= 0)
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
}

QColor lm_grid_fixed_text_colour(int fixedIndex)
{
    // Indices above 42 take the next colour of the table.
    if (fixedIndex > 42)
        return lm_colour(fixedIndex + 1);
    static const QRgb dark[] = {0x000000, 0x000080, 0x008000, 0x008080,
                                0x800000, 0x800080, 0x808000, 0xFF0000};
    // bg is the colour's RGB without alpha; the swap below exchanges the outer bytes, so 0x112233
    // becomes 0x332211.
    QRgb bg = lm_colour(fixedIndex).rgb() & 0xFFFFFF;
    // The table's values are Windows colours (blue in the high byte).
    QRgb bgr = ((bg & 0xFF) << 16) | (bg & 0xFF00) | ((bg >> 16) & 0xFF);
    // White text only on a background equal to one of the listed values; black otherwise.
    for (QRgb d : dark)
        if (bgr == d)
            return Qt::white;
    return Qt::black;
}

void TVcCustomGrid::applyFixedColours(int fixedIndex)
{
    fixedColour = lm_colour(fixedIndex);
    fixedTextColour = lm_grid_fixed_text_colour(fixedIndex);
}

// Takes the r-th '@'-separated segment and strips marker characters from its end: '!' clears
// vline, '#' clears hline, '>' right-aligns and '<' left-aligns. For "Name@Code>!" and r 1, the
// result is "Code" with align 1 and vline 0.
QByteArray lm_grid_heading_segment(const QByteArray& text, int r, int* align, int* vline,
                                   int* hline)
{
    *align = 2;
    *vline = 1;
    *hline = 1;
    int at = 0;
    for (int i = 0; i < r; ++i) {
        at = text.indexOf('@', at);
        // Fewer segments than r + 1 give a blank with the default flags.
        if (at < 0)
            return " ";
        ++at;
    }
    int end = text.indexOf('@', at);
    QByteArray seg = text.mid(at, end < 0 ? -1 : end - at);
    // Markers are read from the end in any order; the first other character stops the stripping.
    while (!seg.isEmpty()) {
        char c = seg.back();
        if (c == '!')
            *vline = 0;
        else if (c == '#')
            *hline = 0;
        else if (c == '>')
            *align = 1;
        else if (c == '<')
            *align = 0;
        else
            break;
        seg.chop(1);
    }
    // Keeps at most 80 bytes; an empty segment becomes one blank.
    seg = seg.left(80);
    return seg.isEmpty() ? QByteArray(" ") : seg;
}

void TVcCustomGrid::parseHeadings(const QStringList& texts)
{
    // One '!' or '#' in any heading segment turns off the matching fixed-line option for the whole
    // grid.
    bool noV = false, noH = false;
    for (int c = 0; c < colCount_ && c < texts.size(); ++c) {
        // toLatin1 turns each heading back into the single-byte stored form.
        QByteArray whole = texts[c].toLatin1();
        for (int r = 0; r < headingRows; ++r) {
            int a, v, h;
            QByteArray seg = lm_grid_heading_segment(whole, r, &a, &v, &h);
            std::size_t i = static_cast<std::size_t>(r) * colCount_ + c;
            headAlign[i] = static_cast<std::uint8_t>(a);
            headVLine[i] = static_cast<std::uint8_t>(v);
            headHLine[i] = static_cast<std::uint8_t>(h);
            noV |= v == 0;
            noH |= h == 0;
            // Heading row r is the grid's cell row r.
            setCell(r, c, seg);
        }
    }
    if (noV)
        options &= ~GO_FIXED_VLINE;
    if (noH)
        options &= ~GO_FIXED_HLINE;
}

// ---------------------------------------------------------------------------
// Drawing

int vcgridtextwidth(const char* text, int count, const QFont& font, const char* styles, int first)
{
    // Without styles, the text is measured in one piece. With styles, it is measured in runs of
    // equal low three style bits, each run with its own bold, italic and underline.
    if (count <= 0)
        return 0;
    if (!styles) {
        QFontMetrics m(font);
        return m.horizontalAdvance(lm_cell_paint_text(QByteArray(text, count).constData()));
    }
    int w = 0;
    int i = 0;
    while (i < count) {
        // Styles are read from first + i while the text is read from i, so first shifts only the
        // style array.
        int s = styles[first + i] & 7;
        int j = i + 1;
        while (j < count && (styles[first + j] & 7) == s)
            ++j;
        QFont f = font;
        f.setBold(font.bold() || (s & GST_BOLD));
        f.setItalic(font.italic() || (s & GST_ITALIC));
        f.setUnderline(s & GST_UNDERLINE);
        w += QFontMetrics(f).horizontalAdvance(
            lm_cell_paint_text(QByteArray(text + i, j - i).constData()));
        i = j;
    }
    return w;
}

void TVcCustomGrid::drawCell(QPainter* p, int row, int col, const QRect& rect)
{
    const bool heading = row < headingRows;
    const int st = cellState(row, col);
    // In a row-select grid every cell of the current row is selected; otherwise only the current
    // cell is.
    const bool selected = row == curRow && (options & GO_ROW_SELECT ? true : col == curCol);
    // Only body cells are highlighted, and only when they are selected or in a nonzero state and
    // one of the two focus options is set.
    const bool highlighted =
        !heading && (selected || st != 0) && (options & (GO_DRAW_FOCUS_SELECTED | GO_ROW_SELECT));
    p->save();
    QFont font = gridFont;
    p->setFont(font);
    QRect r = rect;
    if (heading) {
        p->fillRect(r, gridColour);
        // The fixed colour is inset one pixel on the right and bottom, leaving a grid-coloured
        // edge.
        p->fillRect(r.adjusted(0, 0, -1, -1), fixedColour);
    } else {
        p->fillRect(r, highlighted ? markColour : gridColour);
    }
    const QByteArray& text = cellText(row, col);
    // A cell holding exactly LM_CHECK_MARK is drawn as two strokes, with a pen about an eighth of
    // the cell's height and at least 2 pixels wide.
    if (text == LM_CHECK_MARK) {
        // A check mark over the whole cell.
        QPen pen(heading ? fixedTextColour : Qt::black, std::max(2, r.height() / 8));
        p->setPen(pen);
        QPoint a(r.left() + r.width() / 2 - r.height() / 4, r.top() + r.height() / 2);
        QPoint b(r.left() + r.width() / 2 - r.height() / 12, r.bottom() - r.height() / 4);
        QPoint c(r.left() + r.width() / 2 + r.height() / 3, r.top() + r.height() / 5);
        p->drawLine(a, b);
        p->drawLine(b, c);
    } else {
        QColor colour = heading ? fixedTextColour : QColor(Qt::black);
        p->setPen(colour);
        // A hook that handles the cell keeps the colours it set.
        int handled = drawHook ? drawHook(this, col, row, r, st) : 0;
        // A nonzero result from the hook skips the highlight colour and font and the row colour,
        // and the pen the hook set is kept.
        if (!handled && highlighted) {
            // State 2, or the focused cell of a cell-select grid in state 0, gets the field
            // colour; other highlighted cells get the line colour.
            bool field = st == 2 || (selected && (options & GO_DRAW_FOCUS_SELECTED) && st == 0 &&
                                     !(options & GO_ROW_SELECT));
            colour = field ? fieldColour : lineColour;
            // The highlight font takes bold and italic from markStyle alone.
            font.setBold(markStyle & GST_BOLD);
            font.setItalic(markStyle & GST_ITALIC);
        }
        // A row the screen coloured keeps its colour in every state.
        if (!heading && !handled && row < static_cast<int>(rowTextColour.size()) &&
            rowTextColour[static_cast<std::size_t>(row)].isValid())
            colour = rowTextColour[static_cast<std::size_t>(row)];
        {
            const QByteArray& styles = cellStyles(row, col);
            // Styles are used only when their length matches the text's exactly.
            const char* sty =
                styles.size() == text.size() && !styles.isEmpty() ? styles.constData() : nullptr;
            int w = vcgridtextwidth(text.constData(), static_cast<int>(text.size()), font, sty, 0);
            // Two pixels of the cell are kept free.
            int a = r.width() - 2;
            QFontMetrics m(font);
            int top = r.top() + std::max(0, (r.height() - m.height()) / 2);
            if (!handled)
                p->setPen(colour);
            // An overflowing text drops bytes from its start until the rest is narrower than the
            // room, then draws right-aligned without styles. With 10 bytes of 10 pixels each and
            // 88 pixels of room, the first 2 bytes are dropped.
            if (w > a) {
                // The end of the text, without styles.
                int from = 0;
                while (from < text.size() &&
                       vcgridtextwidth(text.constData() + from,
                                       static_cast<int>(text.size()) - from, font, nullptr, 0) >= a)
                    ++from;
                QString s = lm_cell_paint_text(text.mid(from).constData());
                p->setFont(font);
                p->drawText(QRect(r.left(), top, a, m.height()), Qt::AlignRight | Qt::AlignVCenter,
                            s);
            } else {
                int off;
                if (heading) {
                    int al = headAlign[static_cast<std::size_t>(row) * colCount_ + col];
                    // A heading alignment of 2 centres, 0 starts at the left edge, and any other
                    // value ends at the right.
                    off = al == 2 ? (a - w) / 2 : al == 0 ? 0 : a - w;
                } else {
                    int d = cellDirection(row, col);
                    // Body cells are centred, set 2 pixels in for left-to-right, or otherwise
                    // flush right within the room.
                    off = d == GD_CENTRE ? (a - w) / 2 : d == GD_LTR ? 2 : a - w;
                }
                int x = r.left() + off;
                int i = 0;
                const int n = static_cast<int>(text.size());
                // Draws run by run, advancing x by each run's width; without styles, the whole
                // text is one run.
                while (i < n) {
                    int s = sty ? sty[i] & 7 : 0;
                    int j = i + 1;
                    while (j < n && sty && (sty[j] & 7) == s)
                        ++j;
                    if (!sty)
                        j = n;
                    QFont f = font;
                    f.setBold(font.bold() || (s & GST_BOLD));
                    f.setItalic(font.italic() || (s & GST_ITALIC));
                    f.setUnderline(s & GST_UNDERLINE);
                    p->setFont(f);
                    QString run = lm_cell_paint_text(text.mid(i, j - i).constData());
                    p->drawText(QPoint(x, top + QFontMetrics(f).ascent()), run);
                    x += QFontMetrics(f).horizontalAdvance(run);
                    i = j;
                }
            }
        }
    }
    // The selection shows only in column selCol and only on body rows.
    if (col == selCol && !heading)
        drawSelection(p, row, col, r);
    // The after-draw hook paints over the text and the selection, but under the heading lines.
    if (afterDrawHook)
        afterDrawHook(this, col, row, r, st);
    if (heading)
        drawHeadingLines(p, row, col, r);
    p->restore();
}

void TVcCustomGrid::drawHeadingLines(QPainter* p, int row, int col, const QRect& r)
{
    const bool V = options & GO_FIXED_VLINE, H = options & GO_FIXED_HLINE;
    auto hl = [&](int rr, int cc) {
        return headHLine[static_cast<std::size_t>(rr) * colCount_ + cc];
    };
    auto vl = [&](int rr, int cc) {
        return headVLine[static_cast<std::size_t>(rr) * colCount_ + cc];
    };
    // A heading cell is closed below when the H option is on, on the last heading row, or when its
    // own hline flag is set. It gets a right line when V is on or its vline flag is set.
    bool closedBelow = H || row == headingRows - 1 || hl(row, col) == 1;
    bool rightLine = V || vl(row, col) == 1;
    p->setPen(Qt::gray);
    if (closedBelow)
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    if (rightLine)
        p->drawLine(r.right(), r.top(), r.right(), r.bottom());
    // An open cell's bottom edge, ends excepted, is repainted in the fixed colour; this hides the
    // grid line so the heading merges with the row below.
    if (!closedBelow) {
        p->setPen(fixedColour);
        p->drawLine(r.left() + 1, r.bottom(), r.right() - 1, r.bottom());
    }
}

void TVcCustomGrid::drawSelection(QPainter* p, int row, int col, const QRect& r)
{
    // Rows outside the selection's span draw nothing.
    int top = std::min(selStartRow, selEndRow), bottom = std::max(selStartRow, selEndRow);
    if (row < top || row > bottom)
        return;
    const QByteArray& text = cellText(row, col);
    int len = static_cast<int>(text.size());
    int from, to;
    // On a single row, the span runs between the two positions and is cut at the text length.
    if (selStartRow == selEndRow) {
        from = std::min(selStartPos, selEndPos);
        to = std::min(std::max(selStartPos, selEndPos), len);
    } else {
        // trimmed is the length minus the leading blanks: "  ab" gives 2.
        int trimmed = len;
        while (trimmed > 0 && text[len - trimmed] == ' ')
            --trimmed;
        int topPos = selStartRow < selEndRow ? selStartPos : selEndPos;
        int botPos = selStartRow < selEndRow ? selEndPos : selStartPos;
        // The top row starts at its own position and the bottom row ends at its own position; rows
        // in between run from 0 to trimmed.
        from = row == top ? topPos : 0;
        to = row == bottom ? std::min(botPos, len) : trimmed;
    }
    if (from >= to)
        return;
    int x1, x2;
    if (cellDirection(row, col) == GD_RTL) {
        // In a right-to-left cell, position k lies left of the right edge by the width of the last
        // k bytes.
        x1 = r.right() - 2 - vcgridtextwidth(text.constData() + len - to, to, gridFont, nullptr, 0);
        x2 = r.right() - 2 -
             vcgridtextwidth(text.constData() + len - from, from, gridFont, nullptr, 0);
    } else {
        x1 = r.left() + 2 + vcgridtextwidth(text.constData(), from, gridFont, nullptr, 0);
        x2 = r.left() + 2 + vcgridtextwidth(text.constData(), to, gridFont, nullptr, 0);
    }
    // XOR with white inverts what lies under the span; normal painting is restored afterwards.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p->fillRect(QRect(QPoint(std::min(x1, x2), r.top()), QPoint(std::max(x1, x2), r.bottom())),
                Qt::white);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---------------------------------------------------------------------------
// TVcBaseGrid

TVcBaseGrid::TVcBaseGrid(QWidget* parent, int fontDelta, float rowHeight, int visibleRows,
                         const char* const* headings, int headRows, LmGridPreFilter filter,
                         const int* widths, int fixedIndex, int rows, int cols, int placement,
                         int topRow, int wno_)
    : TVcCustomGrid(parent, wno_, std::max(rows, headRows + 1), cols, headRows)
{
    // rows now holds the row count the base was given, which is at least headRows + 1.
    rows = rowCount_;
    gridFont = grid_font(wno, fontDelta);
    setFont(gridFont);
    cw = unit_width(gridFont);
    // Starts at 3 for the frame, then adds each column.
    int width = 3;
    for (int i = 0; i < cols; ++i) {
        int colWidth = static_cast<int>(cw * widths[i]);
        // Bold or italic marking adds 1.1 units per full 28 units of width: 30 units at 8 pixels
        // give 240 + 8, and 249 with the grid line.
        if (markStyle & (GST_BOLD | GST_ITALIC))
            colWidth += static_cast<int>((widths[i] / 28) * cw * 1.1);
        setColumnWidth(i, colWidth + 1);
        width += colWidth + 1;
    }
    float ch = char_height(wno, gridFont);
    // The row height is rowHeight character heights plus one, truncated; each row gets one more
    // pixel for its line.
    int rh = static_cast<int>(rowHeight * ch + 1);
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, rh + 1);
    // A negative visibleRows, or one not below rows, shows every row.
    int shown = (visibleRows >= 0 && visibleRows < rows) ? visibleRows : rows;
    int height = shown * (rh + 1) + 4;
    TWdoForm* f = form_of(wno);
    // LabelTop is added only when the grid sits directly on the form.
    int top = static_cast<int>(topRow * ch) + (f && parent == f ? f->LabelTop : 0);
    int room = parent->height() - top - static_cast<int>(2 * ch);
    // The height is cut to leave two character heights below the grid, unless there is no room
    // left at all.
    if (height > room && room > 0)
        height = room;
    int pw = parent->width();
    // placement 1 puts the grid 15 pixels from the right, 0 puts it 15 pixels from the left, and
    // any other value centres it.
    int left = placement == 1 ? pw - width - 15 : placement == 0 ? 15 : (pw - width) / 2;
    setGeometry(left, top, width, height);
    options = GO_FIXED_VLINE | GO_FIXED_HLINE | GO_VLINE | GO_HLINE;
    // Row selection is turned on only with more than one body row.
    if (rows - headRows > 1)
        options |= GO_ROW_SELECT | GO_DRAW_FOCUS_SELECTED;
    setFocusPolicy(Qt::ClickFocus);
    // The last row starts as the current one.
    curRow = rows - 1;
    applyFixedColours(fixedIndex);
    preFilter = filter;
    if (headings) {
        QStringList texts;
        for (int i = 0; i < cols; ++i)
            texts << QString::fromLatin1(headings[i] ? lm_text_by_name(headings[i]) : "");
        parseHeadings(texts);
    }
    // The scroll bar is made only when there is more than one body row.
    if (rows - headRows > 1)
        vcgridscrollbar(this);
}

// ---------------------------------------------------------------------------
// TLmBaseGrid / TLmGrid

TLmBaseGrid::TLmBaseGrid(QWidget* parent, int fontDelta, int headRows, int fixedIndex,
                         const LmGridColumn* descriptors, const char* const* headings, int rows,
                         int cols, int rightCol, int topRow, int wno_)
    : TVcCustomGrid(parent, wno_, rows, cols, headRows)
{
    gridFont = grid_font(wno, fontDelta);
    setFont(gridFont);
    setLayoutDirection(LmBiDiMode == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    // Row selection and focus highlighting are set whatever the row count.
    options = GO_FIXED_VLINE | GO_FIXED_HLINE | GO_VLINE | GO_HLINE | GO_DRAW_FOCUS_SELECTED |
              GO_ROW_SELECT;
    applyFixedColours(fixedIndex);
    cw = unit_width(gridFont);
    columns.assign(descriptors, descriptors + cols);
    int running = 1;
    QStringList texts;
    for (int c = 0; c < cols; ++c) {
        QByteArray whole =
            headings && headings[c] ? QByteArray(lm_text_by_name(headings[c])) : QByteArray();
        texts << QString::fromLatin1(whole);
        headingTexts << QString::fromLatin1(whole);
        // A column is as wide as its descriptor or as its whole heading text, every '@' segment
        // and marker counted.
        int n = std::max(columns[c].width, static_cast<int>(whole.size()));
        int colWidth = static_cast<int>(n * cw);
        // One extra unit per full 28 units is added when marking is bold or italic or the font is
        // resized.
        if ((markStyle & (GST_BOLD | GST_ITALIC)) || fontDelta != 0)
            colWidth += static_cast<int>((n / 28) * cw);
        // Block columns get 1.2 units more when the font is resized.
        if ((columns[c].flags & (GC_BLOCK_LTR | GC_BLOCK_RTL)) && fontDelta != 0)
            colWidth += static_cast<int>(1.2 * cw);
        setColumnWidth(c, colWidth + 1);
        running += colWidth + 1;
    }
    parseHeadings(texts);
    // One pixel before the first column plus two at the end.
    totalWidth = running + 2;
    TWdoForm* f = form_of(wno);
    float ch = char_height(wno, gridFont);
    int rh = static_cast<int>(ch + 1);
    for (int r = 0; r < rows; ++r)
        setRowHeight(r, rh + 1);
    int height = (rh + 1) * rows + 4;
    int top = static_cast<int>(topRow * ch) + (f && parent == f ? f->LabelTop : 0);
    int m = VCCOL;
    float charWidth = f && f->CharWidth > 0 ? f->CharWidth : cw;
    // m becomes the window's width in character columns, the wider of its span and cols; otherwise
    // it stays VCCOL.
    if (wisopen(wno))
        m = std::max(winfo[wno].right - winfo[wno].left, winfo[wno].cols);
    int sbw = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The columns right of rightCol become a margin that is never narrower than a scroll bar: m
    // 80, rightCol 69 and 8-pixel characters give 80 pixels.
    rightMargin = std::max(static_cast<int>((m - rightCol - 1) * charWidth), sbw);
    int available = parent->width() - rightMargin;
    // A grid wider than the room scrolls sideways, and its height grows by the bar's width.
    if (available < totalWidth) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        height += sbw;
    }
    int width = std::min(totalWidth, available);
    // Placed against the right margin; left stays 0 when the grid fills the room.
    int left = std::max(0, available - width);
    setGeometry(left, top, width, height);
    // Row 2 starts as current when there are more than two rows.
    if (rows > 2)
        curRow = 2;
    // Dispatches to the column's heading or cell routine; columns without a descriptor, and
    // columns with no routine, count as unhandled.
    drawHook = [](TVcCustomGrid* g, int col, int row, const QRect& rect, int st) -> int {
        auto* lg = static_cast<TLmBaseGrid*>(g);
        if (col < 0 || col >= static_cast<int>(lg->columns.size()))
            return 0;
        LmGridDraw d = row < g->headingRows ? lg->columns[col].headDraw : lg->columns[col].cellDraw;
        return d ? d(g, col, row, rect, st) : 0;
    };
    // Listed among the form's browse grids; the base destructor takes it out again.
    if (f)
        f->BrowseGrids.append(this);
}

TLmBaseGrid::~TLmBaseGrid() = default;

void TVcCustomGrid::setRowTextColour(int row, const QColor& colour)
{
    if (row < 0 || row >= rowCount_)
        return;
    // The colour table grows to the row count on first use; setting an unchanged colour causes no
    // repaint.
    if (rowTextColour.size() < static_cast<std::size_t>(rowCount_))
        rowTextColour.resize(static_cast<std::size_t>(rowCount_));
    if (rowTextColour[static_cast<std::size_t>(row)] == colour)
        return;
    rowTextColour[static_cast<std::size_t>(row)] = colour;
    viewport()->update();
}

bool TLmBaseGrid::rowBlank(int row) const
{
    for (int c = 0; c < colCount_; ++c) {
        const QByteArray& t = cellText(row, c);
        // A row is blank when every cell is empty or holds a single blank.
        if (!t.isEmpty() && t != " ")
            return false;
    }
    return true;
}

// Builds a TLmBaseGrid with rightCol - 2, then moves it down by (extraRows + 1) descents and adds
// the scroll bar, which the base constructor does not make.
TLmGrid::TLmGrid(QWidget* parent, int fontDelta, int headRows, int caret, LmGridClickFilter filter,
                 int extraRows, int fixedIndex, const LmGridColumn* descriptors,
                 const char* const* headings, int rows, int cols, int rightCol, int topRow,
                 int wno_)
    : TLmBaseGrid(parent, fontDelta, headRows, fixedIndex, descriptors, headings, rows, cols,
                  rightCol - 2, topRow, wno_)
{
    TWdoForm* f = form_of(wno);
    int descent = f ? f->Descent : QFontMetrics(gridFont).descent();
    move(x(), y() + (extraRows + 1) * descent);
    clickFilter = filter;
    showCaret = static_cast<std::uint8_t>(caret);
    if (rows - headRows > 1)
        vcgridscrollbar(this);
}

int isvcgrid(const QObject* control)
{
    return qobject_cast<const TVcCustomGrid*>(control) ? 1 : 0;
}

void lmgridtitles(TLmBaseGrid* g)
{
    // Writes each column's whole heading text into row 0, '@' separators and markers included,
    // unlike parseHeadings, which splits it by row.
    for (int c = 0; c < g->colCount_ && c < g->headingTexts.size(); ++c)
        g->setCell(0, c, g->headingTexts[c].toLatin1());
}
