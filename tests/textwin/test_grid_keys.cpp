// List grids in a window as the level browser uses them: two grids side by
// side (heading clicks, the focus under Tab and the arrows), a grid wider
// than its room moved sideways column by column, and keys that buttons send
// to a window with a grid (copy, F11, Shift selection).
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/buttons.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

// Two ten-cell columns, used for the pair of grids that end at columns 38 and 76.
const LmGridColumn narrow[] = {
    {0, 9, 10, GC_STRING1, 0, nullptr, nullptr},
    {10, 19, 10, GC_REAL, 0, nullptr, nullptr},
};

// Ten columns of 12 characters: far wider than a window of 40 columns.
const LmGridColumn wide[] = {
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
};

// Each test sets this, and it is read through the activeGrid hook installed in SetUp.
TLmBaseGrid* active = nullptr;
TLmBaseGrid* active_grid()
{
    return active;
}

// Records the last call of a grid's heading routine; SetUp clears it so a test can tell whether
// the routine ran.
struct HeadClick {
    TLmBaseGrid* grid = nullptr;
    int col = -1, row = -1;
} head;

class GridWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        wno = wopen(1, 1, 20, 78, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        form = winfo[wno].form;
        // The form is made the active window so that setFocus and focusWidget act on its grids.
        QApplication::setActiveWindow(form);
        lm_grid_list_hooks.activeGrid = active_grid;
        active = nullptr;
        head = {};
    }
    void TearDown() override
    {
        first.reset();
        second.reset();
        lm_reset_state();
    }
    // Each grid has 6 rows and n columns, with its right edge at column rightCol of window wno;
    // its heading routine records each click in head.
    std::unique_ptr<TLmGrid> grid(int rightCol, const LmGridColumn* cols = narrow, int n = 2)
    {
        auto g = std::make_unique<TLmGrid>(form, 0, 1, 1, nullptr, 0, 1, cols, nullptr, 6, n,
                                           rightCol, 2, wno);
        g->headClick = [](TLmBaseGrid* gr, int col, int row) { head = {gr, col, row}; };
        vcgridshow(g.get());
        return g;
    }
    // An item view takes its mouse input on its viewport, so the press and the release are sent
    // there, with the global position mapped from it.
    void click(TVcCustomGrid* g, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, g->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &release);
    }
    // Only the key press is sent; no release follows.
    void press(QWidget* target, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent down(QEvent::KeyPress, key, m);
        QApplication::sendEvent(target, &down);
    }
    int wno = 0;
    TWdoForm* form = nullptr;
    std::unique_ptr<TLmGrid> first, second;
};

TEST_F(GridWindow, HeadingClickOnTheInactiveGridSendsEscape)
{
    // Right columns 38 and 76 place the grids side by side, and both are counted in BrowseGrids.
    first = grid(38);
    second = grid(76);
    active = first.get();
    ASSERT_EQ(form->BrowseGrids.size(), 2);

    lm_keyhit_out = 0;
    // Row 0 is the heading. A click there on the second grid, which the hook does not report as
    // active, records 0x1B and names that grid in lm_grid_head_clicked.
    click(second.get(), second->cellRect(0, 1).center());
    EXPECT_EQ(lm_keyhit_out, 0x1B) << "the inactive grid asks its screen to switch";
    EXPECT_EQ(lm_grid_head_clicked, second.get());
    EXPECT_EQ(head.grid, nullptr) << "no heading routine for the inactive grid";

    lm_keyhit_out = 0;
    lm_grid_head_clicked = nullptr;
    // The active grid's heading runs the routine instead, with column 1 and row 0.
    click(first.get(), first->cellRect(0, 1).center());
    EXPECT_EQ(lm_keyhit_out, 0) << "the active grid's heading records no key";
    EXPECT_EQ(lm_grid_head_clicked, nullptr);
    EXPECT_EQ(head.grid, first.get());
    EXPECT_EQ(head.col, 1);
    EXPECT_EQ(head.row, 0);
}

TEST_F(GridWindow, TabEnterAndArrowsStayWithTheFocusedGrid)
{
    first = grid(38);
    second = grid(76);
    active = first.get();
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first.get());
    const QModelIndex before = first->currentIndex();
    // Each key is recorded for the reader while the grid keeps the focus and its current index, so
    // any movement is left to the reader; Backtab is sent with Shift and recorded as 0x09, like
    // Tab.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int recorded;
    } cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 0x09},    {Qt::Key_Backtab, Qt::ShiftModifier, 0x09},
        {Qt::Key_Return, Qt::NoModifier, 0x0D}, {Qt::Key_Down, Qt::NoModifier, 0x28},
        {Qt::Key_Up, Qt::NoModifier, 0x26},     {Qt::Key_Right, Qt::NoModifier, 0x27},
        {Qt::Key_Left, Qt::NoModifier, 0x25},   {Qt::Key_PageDown, Qt::NoModifier, 0x22},
        {Qt::Key_End, Qt::NoModifier, 0x23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        lm_keyhit_out = 0;
        press(first.get(), c.key, c.mods);
        EXPECT_EQ(lm_keyhit_out, c.recorded) << "the reader gets the key";
        EXPECT_EQ(QApplication::focusWidget(), first.get()) << "the focus stays";
        EXPECT_EQ(first->currentIndex(), before) << "the toolkit's current cell stays";
    }
}

// A grid wider than its room, in both reading directions.
class WideGrid : public GridWindow, public ::testing::WithParamInterface<int>
{
};

TEST_P(WideGrid, TheBarMovesTheColumnsOneAtATime)
{
    // LmBiDiMode is global: the parameter's 0 or 1 picks the reading direction, and it is set back
    // to 0 at the end.
    LmBiDiMode = static_cast<std::uint8_t>(GetParam());
    first = grid(38, wide, 10);
    QScrollBar* bar = first->horizontalScrollBar();
    ASSERT_TRUE(first->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
    const int shown = lmgridvisiblecols(first.get());
    ASSERT_GE(shown, 1);
    ASSERT_LT(shown, 10);
    // Ten 12-character columns overflow a grid ending at column 38, so fewer than ten are shown,
    // and the bar's range is counted in columns: with 3 shown, the maximum would be 7.
    EXPECT_EQ(bar->maximum(), 10 - shown) << "the bar counts columns, not pixels";
    const QRect room = first->viewport()->rect();
    for (int left = 0; left <= bar->maximum(); ++left) {
        SCOPED_TRACE(left);
        // Each start column must read back unchanged and lie wholly inside the viewport.
        lmgridsetleftcol(first.get(), left);
        EXPECT_EQ(lmgridleftcol(first.get()), left);
        EXPECT_TRUE(room.contains(first->cellRect(1, left))) << "the first column shown";
        // At the last start the last column ends at the edge of the room and
        // may leave part of the column before the first one in view.
        if (left > 0 && left < bar->maximum()) {
            EXPECT_FALSE(room.intersects(first->cellRect(1, left - 1)))
                << "the column before it is out of view";
        }
        if (left == bar->maximum()) {
            EXPECT_TRUE(room.contains(first->cellRect(1, 9))) << "the last column in view";
        }
        // The number of columns shown stays the same at every start.
        EXPECT_EQ(lmgridvisiblecols(first.get()), shown);
    }
    // Out-of-range starts are clamped: 99 to the bar's maximum and −3 to 0.
    lmgridsetleftcol(first.get(), 99);
    EXPECT_EQ(lmgridleftcol(first.get()), bar->maximum());
    lmgridsetleftcol(first.get(), -3);
    EXPECT_EQ(lmgridleftcol(first.get()), 0);
    LmBiDiMode = 0;
}

INSTANTIATE_TEST_SUITE_P(Directions, WideGrid, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param ? "RightToLeft" : "LeftToRight");
});

// Keys sent by buttons: what the grid takes and what reaches the reader.
TEST_F(GridWindow, ButtonSentKeysGoToTheGridFirst)
{
    // Codes carry modifiers above the low 16 bits, as the case names show: 0x10027 is Shift+Right
    // and 0x10009 is Shift+Tab. A recordedVk of 0 means the grid used the key and nothing reached
    // the reader.
    struct Case {
        const char* name;
        bool grid, selection;
        int code;
        int recordedVk; // 0: nothing recorded
        int key;        // the key code it reads as
        const char* clipboard;
    } cases[] = {
        {"copy with a selection", true, true, 0x40043, 0, 0, "234"},
        {"copy without a selection", true, false, 0x40043, 0x43, K_COPY, ""},
        {"copy without a grid", false, false, 0x40043, 0x43, K_COPY, ""},
        {"F11 passes the grid", true, true, 0x7A, 0x7A, K_F11, ""},
        {"Shift+Right starts a selection", true, false, 0x10027, 0, 0, ""},
        {"Enter goes to the reader", true, true, 13, 0x0D, K_ENTER, ""},
        {"Shift+Tab goes to the reader", true, true, 0x10009, 0x09, K_SHIFT_TAB, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the grid of the previous case.
        first.reset();
        if (c.grid) {
            first = grid(38);
            first->setCell(2, 1, "12345");
            first->setCellDirection(2, 1, GD_LTR);
            // The caret before the first character of the cell.
            vcgridcaret(first.get(), first->cellRect(2, 1).left() + 1, 1, 2, 0);
            if (c.selection) {
                first->selCol = 1;
                first->selStartRow = first->selEndRow = 2;
                first->selStartPos = 1;
                // Positions 1 to 4 of "12345" select "234", the text the copy case expects.
                first->selEndPos = 4;
            }
        }
        // The clipboard and the key globals are cleared so that each case sees only what its own
        // click did.
        QApplication::clipboard()->clear();
        lm_keyhit_out = 0;
        lm_keyhit_shift = 0;
        TLmKeyButton button(form, form, "key", c.code);
        // The click sends the code to the form; the checks below show whether the grid took the
        // key or the reader got it.
        button.click();
        EXPECT_EQ(lm_keyhit_out, c.recordedVk);
        if (c.recordedVk) {
            // Only a recorded key is translated, together with the recorded shift state.
            EXPECT_EQ(lm_translate_key(lm_keyhit_out, lm_keyhit_shift), c.key);
        }
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), std::string(c.clipboard));
        // With the caret at 0 and no selection, Shift+Right selects one character in column 1,
        // positions 0 to 1.
        if (c.code == 0x10027) {
            EXPECT_EQ(first->selCol, 1);
            EXPECT_EQ(first->selStartPos, 0);
            EXPECT_EQ(first->selEndPos, 1) << "one character from the caret";
        }
        if (c.grid && c.selection && c.code == 0x40043) {
            EXPECT_TRUE(first->hasFocus()) << "a copy focuses the grid";
        }
    }
}

TEST_F(GridWindow, CopyGoesToTheFocusedOfTwoGrids)
{
    first = grid(38);
    second = grid(76);
    second->setCell(3, 0, "ABCDEF");
    second->setCellDirection(3, 0, GD_LTR);
    second->selCol = 0;
    second->selStartRow = second->selEndRow = 3;
    second->selStartPos = 0;
    second->selEndPos = 2;
    second->setFocus();
    QApplication::clipboard()->clear();
    lm_keyhit_out = 0;
    // The copy code goes to the window and reaches the focused second grid, which puts "AB" with a
    // closing NUL under LM_STRING; nothing is recorded for the reader.
    lm_send_keydown(form, 0x40043);
    EXPECT_EQ(lm_keyhit_out, 0);
    ASSERT_TRUE(QApplication::clipboard()->mimeData());
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(
                  lm_clipboard_mime(lm_clipboard_format("LM_STRING"))),
              QByteArray("AB\0", 3));
}

} // namespace
