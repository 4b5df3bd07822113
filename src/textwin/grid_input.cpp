// Grids: the key-producing scroll bar, the wheel, clicks, the in-cell
// selection and its copy, cell states, and showing and hiding.
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace
{

// A cell counts as blank when it is empty or holds the single space that lmputline stores for an
// empty line, so a click or drag on such a cell arms no selection.
bool blank_text(const QByteArray& t)
{
    return t.isEmpty() || t == " ";
}

// A negative column means there is no selection (vcgridunselect sets selCol to -1), so nothing is
// repainted. The rows may come in either order; every row between them is redrawn in that one
// column.
void repaint_rows(TVcCustomGrid* g, int col, int r1, int r2)
{
    if (col < 0)
        return;
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
        g->viewport()->update(g->cellRect(r, col));
}

} // namespace

// ---------------------------------------------------------------------------
// Scroll bar and wheel

int lm_grid_scroll_key(int action, int position)
{
    // Turns a slider action into the key code that lm_vk_from_qt gives Up (38), Down (40), PageUp
    // (33), PageDown (34), End (35) or Home (36). Action -1 stands for a released thumb, judged by
    // how far it was dragged from its resting value of 50 within 1..100.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return 38;
    case QAbstractSlider::SliderSingleStepAdd:
        return 40;
    case QAbstractSlider::SliderPageStepSub:
        return 33;
    case QAbstractSlider::SliderPageStepAdd:
        return 34;
    // Worked cases: a release at 80 gives End, at 20 Home, at 60 Down, at 40 Up, and at exactly 50
    // no key. Positions 29 to 69 count as a single step.
    case -1:
        // Thresholds are the truncations of 100 x 0.7 and 100 x 0.3.
        if (position > 69)
            return 35;
        if (position < 29)
            return 36;
        if (position > 50)
            return 40;
        if (position < 50)
            return 38;
        return 0;
    default:
        return 0;
    }
}

// The scroll bar is built once per grid as a sibling on the grid's parent, just right of it. It
// holds no position of its own: every action becomes a key for the reader, and the thumb returns
// to the middle.
void vcgridscrollbar(TVcCustomGrid* g)
{
    if (g->scrollBar)
        return;
    auto* sb = new QScrollBar(Qt::Vertical, g->parentWidget());
    sb->setRange(1, 100);
    sb->setSingleStep(1);
    sb->setPageStep(5);
    sb->setValue(50);
    // With tracking off, dragging the thumb only moves the slider position; the key is chosen
    // once, on release.
    sb->setTracking(false);
    int w = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bar is 2 pixels shorter at each end than the grid, but never less than 8 pixels high.
    sb->setGeometry(g->x() + g->width(), g->y() + 2, w, std::max(8, g->height() - 4));
    sb->setVisible(g->isVisible());
    // Signals are blocked so that putting the thumb back at 50 does not fire another action. Focus
    // goes back to the grid so that the following keys reach it.
    auto reset = [g, sb]() {
        QSignalBlocker block(sb);
        sb->setValue(50);
        sb->setSliderPosition(50);
        if (g->isEnabled())
            g->setFocus();
    };
    // Drag moves are ignored here; sliderReleased handles them.
    QObject::connect(sb, &QAbstractSlider::actionTriggered, g, [sb, reset](int action) {
        if (action == QAbstractSlider::SliderMove)
            return;
        int key = lm_grid_scroll_key(action, sb->sliderPosition());
        if (key)
            keyset(key);
        // The slider applies the action after this signal returns, so the reset is queued to run
        // afterwards; an immediate reset would be undone by the step itself.
        QMetaObject::invokeMethod(sb, reset, Qt::QueuedConnection);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, g, [sb, reset]() {
        int key = lm_grid_scroll_key(-1, sb->sliderPosition());
        if (key)
            keyset(key);
        reset();
    });
    g->scrollBar = sb;
    g->ownsScrollBar = 1;
}

// Each wheel event gives exactly one key, whatever its size: Down for a negative vertical delta,
// otherwise Up (a zero delta included). The keys go through the reader like any other key.
void TVcCustomGrid::wheelEvent(QWheelEvent* event)
{
    keyset(event->angleDelta().y() < 0 ? 40 : 38);
    event->accept();
}

// ---------------------------------------------------------------------------
// States, show, hide

void vcgridstate(TVcCustomGrid* g, int firstRow, int lastRow, int firstCol, int lastCol, int st)
{
    // The requested rectangle is clipped to the body rows and the existing columns. A range that
    // lies wholly past the end collapses onto the last row or column. For example, with 10 rows
    // and 1 heading row, rows 12..20 become row 9 alone.
    firstRow = std::max(firstRow, g->headingRows);
    lastRow = std::min(lastRow, g->rowCount_ - 1);
    firstRow = std::min(firstRow, lastRow);
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, g->colCount_ - 1);
    firstCol = std::min(firstCol, lastCol);
    // Only a grid without body rows or without columns gets here with nothing to mark.
    if (firstRow < g->headingRows || lastCol < 0)
        return;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c)
            g->state[static_cast<std::size_t>(r) * g->colCount_ + c] = st;
    // One repaint covers the rectangle spanned by the two corner cells.
    QRect a = g->cellRect(firstRow, firstCol), b = g->cellRect(lastRow, lastCol);
    g->viewport()->update(a.united(b));
}

void vcgridrowstate(TVcCustomGrid* g, int firstRow, int lastRow, int st)
{
    vcgridstate(g, firstRow, lastRow, 0, g->colCount_ - 1, st);
}

void vcgridunselect(TVcCustomGrid* g)
{
    // The old range is saved before it is cleared, so that the rows that showed it are repainted.
    int col = g->selCol, r1 = g->selStartRow, r2 = g->selEndRow;
    g->selCol = -1;
    g->selStartRow = g->selEndRow = g->selStartPos = g->selEndPos = 0;
    repaint_rows(g, col, r1, r2);
}

void vcgridshow(TVcCustomGrid* g)
{
    g->show();
    if (g->scrollBar)
        g->scrollBar->show();
}

void vcgridhide(TVcCustomGrid* g)
{
    g->hide();
    if (g->scrollBar)
        g->scrollBar->hide();
    // Hiding drops any selection, so a grid shown again starts with none.
    vcgridunselect(g);
}

// The scroll bar is a sibling and not a child, so it is hidden here too when the grid is hidden
// some other way.
void TVcCustomGrid::hideEvent(QHideEvent* event)
{
    if (scrollBar)
        scrollBar->hide();
    QTableWidget::hideEvent(event);
}

// ---------------------------------------------------------------------------
// Caret and selection

int vcgridcaret(TVcCustomGrid* g, int x, int col, int row, int step)
{
    // Padding is trimmed at the end that follows the text in reading order. Right-to-left cells
    // are stored reversed, so their padding is at the front. The function returns how many
    // characters lie before x, and it places the caret step characters further along.
    QByteArray text = g->cellText(row, col);
    const int dir = g->cellDirection(row, col);
    if (dir == GD_RTL)
        while (!text.isEmpty() && text.front() == ' ')
            text.remove(0, 1);
    else
        while (!text.isEmpty() && text.back() == ' ')
            text.chop(1);
    if (text.isEmpty())
        return 0;
    QRect r = g->cellRect(row, col);
    QFont font = g->gridFont;
    // Marked cells are drawn in the mark style, so widths are measured with the same bold or
    // italic font.
    if (g->cellState(row, col) != 0) {
        font.setBold(g->markStyle & GST_BOLD);
        font.setItalic(g->markStyle & GST_ITALIC);
    }
    const int len = static_cast<int>(text.size());
    // L is the distance from the edge where reading starts: the right edge for right-to-left
    // cells, the left edge otherwise.
    const int L = dir == GD_RTL ? r.right() - x : x - r.left();
    int i = len;
    // The loop stops at the first prefix, in reading order, whose width reaches L; that prefix
    // minus its last character is the result. For 7-pixel characters and L = 15, widths run 7, 14,
    // 21, so i = 2. A point past the text gives len.
    for (int k = 0; k < len; ++k) {
        int w = dir == GD_RTL
                    ? vcgridtextwidth(text.constData() + len - k - 1, k + 1, font, nullptr, 0)
                    : vcgridtextwidth(text.constData(), k + 1, font, nullptr, 0);
        if (w >= L) {
            i = k;
            break;
        }
    }
    // The caret position e moves by step and is clamped to 0..len.
    int e = std::clamp(dir == GD_RTL ? i - step : i + step, 0, len);
    int cx;
    // The caret sits 2 pixels inside the start edge plus the width of the first e characters, and
    // never beyond the cell.
    if (dir == GD_RTL)
        cx = std::max(r.left(),
                      r.right() - vcgridtextwidth(text.constData() + len - e, e, font, nullptr, 0) -
                          2);
    else
        cx = std::min(r.right(),
                      r.left() + 2 + vcgridtextwidth(text.constData(), e, font, nullptr, 0));
    g->caretX = cx;
    g->caretY = r.top();
    return i;
}

void TVcCustomGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging only works while a press on a non-blank cell has armed it.
    if (!lm_grid_drag)
        return;
    int row, col;
    if (!cellAt(event->position().toPoint(), &row, &col) || row < headingRows)
        return;
    auto* lg = qobject_cast<TLmBaseGrid*>(this);
    // On list grids, the drag ends when it leaves the selected column or reaches a row the list
    // does not count as current.
    if (lg && ((selCol >= 0 && col != selCol) ||
               (lm_grid_list_hooks.inCurrent && !lm_grid_list_hooks.inCurrent(lg, row)))) {
        lm_grid_drag = false;
        return;
    }
    int i = vcgridcaret(this, event->position().toPoint().x(), col, row, 0);
    int oldEnd = selEndRow;
    // The first move with no selection opens one in this cell and at this point.
    if (selCol < 0) {
        selCol = col;
        selStartPos = i;
        selStartRow = selEndRow = oldEnd = row;
    }
    selEndRow = row;
    selEndPos = i;
    // The repaint spans the old end, the new end and the start, so both a growing and a shrinking
    // selection are redrawn.
    repaint_rows(this, selCol, std::min({oldEnd, row, selStartRow}),
                 std::max({oldEnd, row, selStartRow}));
}

void TVcCustomGrid::mouseReleaseEvent(QMouseEvent*)
{
    lm_grid_drag = false;
}

bool TVcCustomGrid::selectionKey(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Ctrl+C from the main keyboard copies only when there is a selection. Otherwise the key is
    // left for the caller.
    if (ctrl && !keypad && event->key() == Qt::Key_C) {
        if (selCol < 0)
            return false;
        vcgridcopy(this);
        // keyset(0) clears the key the recorder stored, so the reader never sees this Ctrl+C.
        keyset(0);
        setFocus();
        return true;
    }
    if (!(event->modifiers() & Qt::ShiftModifier))
        return false;
    int k = event->key();
    if (k != Qt::Key_End && k != Qt::Key_Home && k != Qt::Key_Left && k != Qt::Key_Right &&
        k != Qt::Key_Up && k != Qt::Key_Down)
        return false;
    int row, col;
    // The caret left by an earlier click, drag or key tells which cell the keys act in. When the
    // caret is in no cell, the key is not taken.
    if (!cellAt(QPoint(caretX + 1, caretY + 1), &row, &col))
        return false;
    int dir = k == Qt::Key_Right ? 1 : k == Qt::Key_Left ? -1 : 0;
    int endRow = selCol >= 0 ? selEndRow : row;
    auto* lg = qobject_cast<TLmBaseGrid*>(this);
    // A row can be reached by Up or Down only if it is a body row and non-blank. On list grids it
    // must also be in the current part of the list.
    auto usable = [&](int r) {
        return r >= headingRows && r < rowCount_ && !blank_text(cellText(r, col)) &&
               (!lg || !lm_grid_list_hooks.inCurrent || lm_grid_list_hooks.inCurrent(lg, r));
    };
    if (k == Qt::Key_Up && usable(endRow - 1))
        --endRow;
    if (k == Qt::Key_Down && usable(endRow + 1))
        ++endRow;
    QRect r = cellRect(endRow, col);
    const int d = cellDirection(endRow, col);
    int x = caretX;
    // End puts x at the far end of the text in reading order, and Home at its start, seen from the
    // cell's direction.
    if (k == Qt::Key_End)
        x = d == GD_RTL ? r.left() + 1 : r.right() - 1;
    else if (k == Qt::Key_Home)
        x = d == GD_RTL ? r.right() : r.left();
    int i = vcgridcaret(this, x, col, endRow, dir);
    int oldEnd = selEndRow;
    if (selCol < 0) {
        selCol = col;
        selStartPos = i;
        selStartRow = row;
        oldEnd = row;
    }
    selEndRow = endRow;
    int len = static_cast<int>(cellText(endRow, col).size());
    // The stored end moves by the same one character as the caret, clamped to the untrimmed cell
    // length.
    selEndPos = std::clamp(d == GD_RTL ? i - dir : i + dir, 0, len);
    repaint_rows(this, col, std::min({oldEnd, endRow, selStartRow}),
                 std::max({oldEnd, endRow, selStartRow}));
    // The key is consumed so the reader does not also act on it.
    keyset(0);
    return true;
}

// Returns 0 when the clipboard took the text and -1 in every other case. Only non-blank selected
// rows are usable.
int vcgridcopy(TVcCustomGrid* g)
{
    if (g->selCol < 0)
        return -1;
    const int col = g->selCol;
    auto* lg = qobject_cast<TLmBaseGrid*>(g);
    // Column flags exist only for the columns of a list grid; other grids use 0.
    int flags = lg && col < static_cast<int>(lg->columns.size()) ? lg->columns[col].flags : 0;
    // Grids that are not list grids always try the block path; list grids try it only for block
    // columns.
    const bool block = !lg || (flags & (GC_BLOCK_LTR | GC_BLOCK_RTL));
    int firstRow = 0;
    // The block text is encoded as in lmputtext: lines separated by bytes 0x10-0x1F and ended by
    // 127 or 0. firstRow tells which grid row its first line fills.
    const char* text =
        block && lm_grid_editor_text ? lm_grid_editor_text(g, col, &firstRow) : nullptr;
    if (!text && block && lg && lm_grid_list_hooks.blockText) {
        text = lm_grid_list_hooks.blockText(lg, col, &firstRow);
        // When the list hook exists but gives no text, nothing is copied.
        if (!text)
            return -1;
    }
    if (text) {
        int topRow = std::min(g->selStartRow, g->selEndRow),
            botRow = std::max(g->selStartRow, g->selEndRow);
        // The top position belongs to whichever end is on the higher row; on a single row the two
        // positions are simply put in order.
        int topPos = g->selStartRow <= g->selEndRow ? g->selStartPos : g->selEndPos;
        int botPos = g->selStartRow <= g->selEndRow ? g->selEndPos : g->selStartPos;
        if (topRow == botRow) {
            topPos = std::min(g->selStartPos, g->selEndPos);
            botPos = std::max(g->selStartPos, g->selEndPos);
        }
        // Gives the byte offset of position pos in a line, or -1 when the text ends first. For
        // "ab", 0x10, "cde", 127 with firstRow 2 and row 3 selected from 1 to 3: a = 4 and b = 6,
        // which copies "de".
        auto offset = [&](int line, int pos) -> int {
            int i = 0, l = 0;
            while (l < line) {
                if (text[i] == 127 || text[i] == 0)
                    return -1;
                if (text[i] >= 0x10 && text[i] <= 0x1F)
                    ++l;
                ++i;
            }
            for (int k = 0; k < pos; ++k, ++i)
                if (text[i] == 127 || text[i] == 0)
                    return -1;
            return i;
        };
        int a = offset(topRow - firstRow, topPos), b = offset(botRow - firstRow, botPos);
        if (a < 0 || b < 0 || b <= a)
            return -1;
        // The clipboard is told the direction of the cell where the selection started: 1 for
        // right-to-left.
        int direction = g->cellDirection(g->selStartRow, col) == GD_RTL ? 1 : 0;
        return DataToClipboard(g, text + a, b - a, lm_clipboard_format("LM_TEXT"), direction) ? 0
                                                                                              : -1;
    }
    // Without block text, only the start row's cell is copied, from the nearer position to the
    // farther one, clipped to its length.
    const QByteArray& t = g->cellText(g->selStartRow, col);
    int len = static_cast<int>(t.size());
    int from = std::min(g->selStartPos, g->selEndPos);
    int to = std::min(std::max(g->selStartPos, g->selEndPos), len);
    if (from >= to)
        return -1;
    // Right-to-left cells are stored reversed, so positions count from the right. With length 5
    // and positions 1 to 3, bytes 2 and 3 are taken.
    QByteArray part = g->cellDirection(g->selStartRow, col) == GD_RTL ? t.mid(len - to, to - from)
                                                                      : t.mid(from, to - from);
    // String columns copy in the program's own string format; other columns copy as plain text.
    unsigned format =
        (flags & (GC_STRING1 | GC_STRING2)) ? lm_clipboard_format("LM_STRING") : LM_CF_TEXT;
    return DataToClipboard(g, part.constData(), static_cast<int>(part.size()), format, 0) ? 0 : -1;
}

void TVcCustomGrid::keyPressEvent(QKeyEvent* event)
{
    if (selectionKey(event)) {
        event->accept();
        return;
    }
    // The key recorder has read the key already. The moving keys stop here so
    // that neither the toolkit's current cell nor the focus moves: the screen
    // moves its list and refills the rows.
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept();
        return;
    default:
        // Other keys reach the window's form.
        event->ignore();
    }
}

namespace
{

// The Qt key of the virtual-key codes a grid acts on; 0 for others.
int grid_qt_key(int vk)
{
    switch (vk) {
    case 0x43:
        return Qt::Key_C;
    case 0x23:
        return Qt::Key_End;
    case 0x24:
        return Qt::Key_Home;
    case 0x25:
        return Qt::Key_Left;
    case 0x26:
        return Qt::Key_Up;
    case 0x27:
        return Qt::Key_Right;
    case 0x28:
        return Qt::Key_Down;
    default:
        return 0;
    }
}

} // namespace

// Only two kinds of code are accepted. The first is the C key with exactly the 0x40000 bits, which
// lm_send_keydown also sends for copy. The second is Shift plus one of the six moving keys;
// Shift+C is excluded.
bool lmgridacceptskey(int code)
{
    // The low 16 bits hold the virtual-key code, and the bits above them hold the modifiers.
    const int vk = code & 0xFFFF, bits = code & ~0xFFFF;
    if (code == 0x40043)
        return true;
    return bits == SK_SHIFT && vk != 0x43 && grid_qt_key(vk) != 0;
}

// Builds a key press from the code's modifier bits and hands it to the grid. The result is 1 when
// the grid took it, and 0 for a null grid, a code it does not accept, or a key it did not take.
int lmgridsentkey(TVcCustomGrid* g, int code)
{
    if (!g || !lmgridacceptskey(code))
        return 0;
    Qt::KeyboardModifiers m;
    if (code & SK_SHIFT)
        m |= Qt::ShiftModifier;
    if (code & SK_CTRL)
        m |= Qt::ControlModifier;
    QKeyEvent event(QEvent::KeyPress, grid_qt_key(code & 0xFFFF), m);
    return g->takeSentKey(&event) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Clicks

void TVcBaseGrid::mousePressEvent(QMouseEvent* event)
{
    // A preFilter that returns true takes the whole press.
    if (preFilter && preFilter(this, event))
        return;
    int row, col;
    QPoint p = event->position().toPoint();
    // Only a left-button press inside a cell counts.
    if (event->button() != Qt::LeftButton || !cellAt(p, &row, &col))
        return;
    clickX = p.x();
    clickY = p.y();
    clickCol = col;
    clickRow = row;
    vcgridunselect(this);
    // A new press clears the old selection and arms dragging only on a non-blank cell.
    lm_grid_drag = !blank_text(cellText(row, col));
    if (lm_grid_field_click)
        lm_grid_field_click(this, row, col);
}

// A double click acts as a second press.
void TVcBaseGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TLmBaseGrid::mousePressEvent(QMouseEvent* event)
{
    gridClick(event, false);
}
void TLmBaseGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    gridClick(event, true);
}

void TLmBaseGrid::gridClick(QMouseEvent* event, bool dbl)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The click cell is cleared first, so a filtered click or a heading click leaves none behind.
    clickCol = -1;
    if (clickFilter && clickFilter(this, event))
        return;
    int row, col;
    QPoint p = event->position().toPoint();
    TLmBaseGrid* active = lm_grid_list_hooks.activeGrid ? lm_grid_list_hooks.activeGrid() : nullptr;
    // Outside the cells or on a heading row: if this is not the active list grid, Escape (code 27)
    // is recorded and the grid is remembered in lm_grid_head_clicked. On the active grid, the
    // heading hook runs instead.
    if (!cellAt(p, &row, &col) || row < headingRows) {
        if (active != this) {
            lm_record_key(27, 0);
            lm_grid_head_clicked = this;
        } else if (headClick) {
            headClick(this, col, row);
        }
        return;
    }
    // A selection is kept only while a drag is armed.
    if (!lm_grid_drag)
        vcgridunselect(this);
    // Without an options hook opts is -1, which turns off every option test below.
    const int opts = lm_grid_list_hooks.options ? lm_grid_list_hooks.options() : -1;
    const bool blank = rowBlank(row);
    // A blank row clicked while neither option bit 0x02 nor 0x08 is set, and blankRowFlag is set,
    // sends F4 and goes no further.
    if (opts >= 0 && !(opts & 0x02) && !(opts & 0x08) && blankRowFlag && blank) {
        keyset(115); // F4
        return;
    }
    clickX = p.x();
    clickY = p.y();
    clickCol = col;
    clickRow = row;
    lm_grid_drag = !blank_text(cellText(row, col));
    // The field hook runs for non-blank rows. It also runs for blank rows when opts is known and
    // its 0x0A bits are not exactly 0x02. If the hook reports the click as handled, only
    // afterClick follows.
    if ((!blank || (opts >= 0 && (opts & 0x0A) != 0x02)) && lm_grid_field_click &&
        lm_grid_field_click(this, row, col)) {
        if (afterClick)
            afterClick(this, event);
        return;
    }
    // While the list is reading in this grid, the same rows go to the list's field hook instead.
    const bool reading = lm_grid_list_hooks.readingInGrid && lm_grid_list_hooks.readingInGrid(this);
    if (reading && (!blank || (opts >= 0 && (opts & 0x0A) != 0x02))) {
        if (lm_grid_list_hooks.fieldClick)
            lm_grid_list_hooks.fieldClick(this, row, col);
        if (afterClick)
            afterClick(this, event);
        return;
    }
    // The row hook gets only non-blank rows, together with whether the click was a double click.
    if (!blank && lm_grid_list_hooks.rowClick)
        lm_grid_list_hooks.rowClick(this, row, col, dbl);
    // With both option bits 0x02 and 0x08 set, a blank row accepts, while a non-blank row outside
    // the current part sends F2.
    if (opts >= 0 && (opts & 0x0A) == 0x0A) {
        if (blank)
            lm_record_key(13, SS_CTRL); // the accept key (vckey slot KS_ACCEPT)
        else if (lm_grid_list_hooks.inCurrent && !lm_grid_list_hooks.inCurrent(this, row))
            keyset(113); // F2
    }
    if (afterClick)
        afterClick(this, event);
}
