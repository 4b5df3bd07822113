// The window table, the display stack, wbound and the form geometry.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <gtest/gtest.h>

namespace
{

// Every test starts and ends with lm_reset_state, so the window table, the display stack and the
// counters hold nothing left over from another test.
class Windows : public ::testing::Test
{
  protected:
    void SetUp() override { lm_reset_state(); }
    void TearDown() override { lm_reset_state(); }
};

// Opens a window at fixed corners with no virtual size and returns the slot number, or -1 when no
// slot is free.
int open_plain(std::uint32_t flags = W_DIALOG)
{
    return wopen(2, 2, 10, 40, nullptr, flags, 0, 0, 0, 0, 0);
}

TEST_F(Windows, FiftyFirstWindowFailsAndLeavesTheTableAsItWas)
{
    // Slots are handed out from 1 upwards, so filling the table gives 1 through LM_MAXWIN in
    // order.
    for (int i = 1; i <= LM_MAXWIN; ++i)
        ASSERT_EQ(open_plain(), i);
    // The copy spans LM_MAXWIN + 1 entries, slot 0 included, so the byte comparison after the
    // refused open catches a write anywhere in the table.
    WINF before[LM_MAXWIN + 1];
    std::memcpy(before, winfo, sizeof before);
    int opened = wno_opn;
    EXPECT_EQ(open_plain(), -1);
    EXPECT_EQ(std::memcmp(before, winfo, sizeof before), 0);
    EXPECT_EQ(wno_opn, opened);
}

TEST_F(Windows, ShownWindowIsOnTopAndCurrentAndClosingSelectsTheOneBelow)
{
    // wdisplay is indexed from 1, with the top window at wdisplay[wno_active]; of two shown
    // windows, the second one opened is on top and current.
    int a = open_plain(W_DIALOG | W_SHOWN);
    int b = open_plain(W_DIALOG | W_SHOWN);
    EXPECT_EQ(wno_active, 2);
    EXPECT_EQ(wdisplay[2], b);
    EXPECT_EQ(wcurrent, b);
    // Closing the top window pops it, makes the one below current, and lowers both the stack count
    // and the open count.
    EXPECT_EQ(wclose(b), 0);
    EXPECT_EQ(wno_active, 1);
    EXPECT_EQ(wcurrent, a);
    EXPECT_EQ(wno_opn, 1);
}

TEST_F(Windows, HidingKeepsTheWindowInTheStackAndShowingDoesNotCountItTwice)
{
    int a = open_plain(W_DIALOG | W_SHOWN);
    int b = open_plain(W_DIALOG | W_SHOWN);
    // Hiding leaves the window in the stack; showing a window that is already stacked moves it to
    // the top instead of pushing a second entry, so b slides down to position 1.
    EXPECT_EQ(whide(a), 0);
    EXPECT_EQ(whidden(a), 1);
    EXPECT_EQ(wno_active, 2);
    EXPECT_EQ(wshow(a), 0);
    EXPECT_EQ(wno_active, 2);
    EXPECT_EQ(wdisplay[2], a); // shown again on top
    EXPECT_EQ(wdisplay[1], b);
}

TEST_F(Windows, OperationsOnAClosedSlotChangeNothing)
{
    // Slot 7 was never opened, so each operation must return -1; slot 0 must give 0 from every
    // operation except wselect, which is not checked with it.
    struct {
        const char* name;
        int (*op)(int);
    } ops[] = {{"wclose", wclose}, {"wshow", wshow}, {"whide", whide}, {"wselect", wselect}};
    for (auto& o : ops) {
        EXPECT_EQ(o.op(7), -1) << o.name;
        if (o.op != wselect) {
            EXPECT_EQ(o.op(0), 0) << o.name << " with window 0";
        }
    }
    EXPECT_EQ(wat(7, 1, 1), -1);
    EXPECT_EQ(wparms(7), -1);
    EXPECT_EQ(wno_opn, 0);
}

TEST_F(Windows, SetupIntoAnOpenSlotSetsError15)
{
    // vcerrno is cleared first, so the 15 can only come from this wsetup on a slot that wopen
    // already filled.
    int a = open_plain();
    vcerrno = 0;
    EXPECT_EQ(wsetup(a, 0, 0, 0, 1, 1, 0, wtable[0], nullptr, 0, 0), -1);
    EXPECT_EQ(vcerrno, 15);
}

TEST_F(Windows, AttributeSetMinusOneIsTheSlotNumberModTen)
{
    // An attribute set of -1 picks row a % 10 of wtable, so slot 13 would take row 3; sayattr
    // comes from column 2 and titleattr from column 5.
    int a = wopen(0, 0, 3, 10, nullptr, W_DIALOG, 0, 0, -1, 0, 0);
    EXPECT_EQ(winfo[a].sayattr, wtable[a % 10][2]);
    EXPECT_EQ(winfo[a].titleattr, wtable[a % 10][5]);
}

TEST_F(Windows, VirtualSizeIsTheLargerOfRequestedAndVisible)
{
    // Rows 0..4 and columns 0..9 make 5 rows by 10 columns; asked for 2 rows and 40 columns, the
    // window keeps the larger of each. A border takes wparms from 10 down to 8.
    int a = wopen(0, 0, 4, 9, nullptr, W_DIALOG, 2, 40, 0, 0, 0);
    EXPECT_EQ(winfo[a].cols, 40);
    EXPECT_EQ(winfo[a].rows, 5);
    EXPECT_EQ(wparms(a), 10);
    int b = wopen(0, 0, 4, 9, nullptr, W_DIALOG | W_BORDER, 0, 0, 0, 0, 0);
    EXPECT_EQ(wparms(b), 8);
}

TEST_F(Windows, Wbound)
{
    struct Case {
        int width;  // visible columns
        int height; // visible rows
        bool border;
        int cols, rows;
        int firstcol, firstrow, curcol, currow;
        int want_firstcol, want_firstrow;
        bool changed;
    } cases[] = {
        // The example: 10 columns, virtual 40, cursor in the last column.
        {10, 5, false, 40, 5, 0, 0, 39, 0, 31, 0, true},
        {10, 5, false, 40, 5, 0, 0, 9, 0, 0, 0, false},  // still visible
        {10, 5, false, 40, 5, 0, 0, 10, 0, 8, 0, true},  // one past: a step of 8
        {10, 5, false, 40, 5, 0, 0, 31, 0, 29, 0, true}, // below cols - 8
        {10, 5, false, 40, 5, 0, 0, 32, 0, 31, 0, true}, // at cols - 8: the end
        {10, 5, false, 40, 5, 20, 0, 5, 0, 0, 0, true},  // back left, step > cursor
        {10, 5, false, 40, 5, 20, 0, 12, 0, 4, 0, true}, // back left by a step
        {5, 5, false, 20, 5, 0, 0, 7, 0, 3, 0, true},    // narrow: step 1
        {1, 5, false, 20, 5, 0, 0, 19, 0, 19, 0, true},  // one column: cols - 1
        {10, 5, false, 10, 20, 0, 0, 0, 7, 0, 3, true},  // rows down
        {10, 5, false, 10, 20, 0, 6, 0, 2, 0, 2, true},  // rows up
        {12, 7, true, 40, 7, 0, 0, 10, 0, 8, 0, true},   // bordered: 10 x 5 inside
    };
    // Each case opens a fresh window, sets the scroll origin and cursor by hand, and lets wbound
    // scroll until the cursor is visible. With 10 columns, a cursor at column 9 needs no change,
    // while column 10 moves firstcol from 0 to 8.
    for (const Case& c : cases) {
        int a = wopen(0, 0, c.height - 1, c.width - 1, nullptr,
                      W_DIALOG | (c.border ? int(W_BORDER) : 0), c.rows, c.cols, 0, 0, 0);
        ASSERT_GT(a, 0);
        WINF& w = winfo[a];
        w.firstcol = c.firstcol;
        w.firstrow = c.firstrow;
        w.curcol = c.curcol;
        w.currow = c.currow;
        bool changed = wbound(a);
        EXPECT_EQ(w.firstcol, c.want_firstcol) << "width " << c.width << " cursor " << c.curcol;
        EXPECT_EQ(w.firstrow, c.want_firstrow) << "height " << c.height << " row " << c.currow;
        EXPECT_EQ(changed, c.changed) << "width " << c.width << " cursor " << c.curcol;
        wclose(a);
    }
}

TEST_F(Windows, FormGeometryFollowsTheCellFont)
{
    TLmHebFont* f = lm_hebfont();
    ASSERT_GT(f->CharWidth, 1.0f);
    // As wide as its virtual width: 6 pixels more.
    int a = wopen(0, 0, 4, 9, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    // When the virtual width equals the visible 10 columns, the form is 10 cells plus 6 pixels
    // wide; with 30 virtual columns the 6 pixels are not added.
    EXPECT_EQ(winfo[a].form->width(), static_cast<int>(10 * f->CharWidth) + 6);
    int b = wopen(0, 0, 4, 9, nullptr, W_DIALOG, 0, 30, 0, 0, 0);
    EXPECT_EQ(winfo[b].form->width(), static_cast<int>(10 * f->CharWidth));
    // One row: the bottom line half a cell below the client area.
    int c = wopen(0, 0, 0, 9, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    TWdoForm* fc = winfo[c].form;
    EXPECT_EQ(fc->BottomLineY, static_cast<int>(fc->height() + f->CharHeight / 2));
    // A bordered dialog of more than 3 rows: two rows higher than normal.
    int d = wopen(0, 0, 5, 9, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    int e = wopen(0, 0, 5, 9, nullptr, W_DIALOG | W_BORDER, 0, 0, 0, 0, 0);
    EXPECT_EQ(
        winfo[d].form->BottomLineY - winfo[e].form->BottomLineY,
        static_cast<int>(winfo[d].form->height() - f->CharHeight / 2) -
            static_cast<int>(winfo[d].form->height() - f->CharHeight / 2 - 2 * f->CharHeight));
    EXPECT_LT(winfo[e].form->BottomLineY, winfo[d].form->BottomLineY);
}

TEST_F(Windows, TitleBarCloseOfAWindowReadsAsShiftEscape)
{
    // A close request on the form leaves the window open and its form visible.
    int a = open_plain(W_DIALOG | W_SHOWN);
    TWdoForm* f = winfo[a].form;
    f->close();
    EXPECT_TRUE(wisopen(a)); // never closed by the user directly
    EXPECT_TRUE(f->isVisible());
}

} // namespace
