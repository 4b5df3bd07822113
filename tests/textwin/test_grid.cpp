// Grids: headings, the scroll keys, texts spread over rows, states, widths
// and copying an in-cell selection.
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace
{

// The widths 10, 10 and 30 match the spans 0–9, 10–19 and 20–49; the third column is the
// right-to-left block that the text tests fill.
const LmGridColumn cols3[] = {
    {0, 9, 10, GC_STRING1, 0, nullptr, nullptr},
    {10, 19, 10, GC_REAL, 0, nullptr, nullptr},
    {20, 49, 30, GC_BLOCK_RTL, 0, nullptr, nullptr},
};

struct GridFixture : ::testing::Test {
    QWidget parent;
    std::unique_ptr<TLmGrid> grid;
    // Calling make again replaces the unique_ptr, which deletes the earlier grid. The new grid
    // gets the 3 columns of cols3, with its right column at 79.
    void make(const char* const* heads, int headRows = 1, int rows = 8)
    {
        parent.resize(900, 600);
        grid = std::make_unique<TLmGrid>(&parent, 0, headRows, 1, nullptr, 0, 1, cols3, heads, rows,
                                         3, 79, 2, 0);
    }
};

TEST(GridScroll, EventsBecomeKeys)
{
    struct Case {
        int action, pos, key;
    } cases[] = {
        {QAbstractSlider::SliderSingleStepSub, 50, 38},
        {QAbstractSlider::SliderSingleStepAdd, 50, 40},
        {QAbstractSlider::SliderPageStepSub, 50, 33},
        {QAbstractSlider::SliderPageStepAdd, 50, 34},
        {-1, 70, 35},
        {-1, 69, 40},
        {-1, 51, 40},
        {-1, 50, 0},
        {-1, 49, 38},
        {-1, 29, 38},
        {-1, 28, 36},
        {-1, 1, 36},
        {-1, 100, 35},
        {QAbstractSlider::SliderToMinimum, 50, 0},
        {QAbstractSlider::SliderMove, 60, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lm_grid_scroll_key(c.action, c.pos), c.key)
            << "action " << c.action << " at " << c.pos;
}

TEST(GridHeadings, SegmentsAndFlags)
{
    struct Case {
        const char* text;
        int row;
        const char* seg;
        int align, v, h;
    } cases[] = {
        {"Price@per unit>#", 0, "Price", 2, 1, 1},
        {"Price@per unit>#", 1, "per unit", 1, 1, 0},
        {"Price@per unit>#", 2, " ", 2, 1, 1},
        {"Left<!", 0, "Left", 0, 0, 1},
        {"", 0, " ", 2, 1, 1},
        {"@second", 0, " ", 2, 1, 1},
    };
    for (const Case& c : cases) {
        int a, v, h;
        QByteArray s = lm_grid_heading_segment(c.text, c.row, &a, &v, &h);
        EXPECT_EQ(s, QByteArray(c.seg)) << c.text << " row " << c.row;
        EXPECT_EQ(a, c.align) << c.text;
        EXPECT_EQ(v, c.v) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
    int a, v, h;
    EXPECT_EQ(lm_grid_heading_segment(QByteArray(100, 'x'), 0, &a, &v, &h).size(), 80);
}

TEST_F(GridFixture, TwoHeadingRowsSwitchOffTheFixedHorizontalLine)
{
    const char* heads[] = {"Price@per unit>#", "Qty", "Description"};
    make(heads, 2);
    EXPECT_EQ(grid->cellText(0, 0), QByteArray("Price"));
    EXPECT_EQ(grid->cellText(1, 0), QByteArray("per unit"));
    EXPECT_EQ(grid->headAlign[0], 2);
    // headAlign and headHLine are indexed row × 3 + column, since there are three columns.
    EXPECT_EQ(grid->headAlign[1 * 3 + 0], 1);
    EXPECT_EQ(grid->headHLine[1 * 3 + 0], 0);
    EXPECT_FALSE(grid->options & GO_FIXED_HLINE);
    EXPECT_TRUE(grid->options & GO_FIXED_VLINE);
    // A heading without '@' has a blank in the second row.
    EXPECT_EQ(grid->cellText(1, 1), QByteArray(" "));
}

TEST_F(GridFixture, ColumnAsWideAsItsLongerHeading)
{
    const char* heads[] = {"fourteen chars", "Qty", "Description"};
    make(heads);
    // A column is as wide as the longer of its heading and its own width, in cells × cw plus 1: 14
    // beats 10, while "Qty" keeps 10.
    EXPECT_EQ(grid->columnWidth(0), static_cast<int>(14 * grid->cw) + 1);
    EXPECT_EQ(grid->columnWidth(1), static_cast<int>(10 * grid->cw) + 1);
    ASSERT_NE(grid->scrollBar, nullptr);
    // The bar rests at 50, the position that gives no key.
    EXPECT_EQ(grid->scrollBar->value(), 50);
}

TEST_F(GridFixture, TextSpreadOverRows)
{
    make(nullptr, 1, 8);
    const char text[] = "one\x10two\x11three\x7f";
    // Rows from 1 up to, but not including, 6 are filled, and the call returns 6. Rows past the
    // text's last line get a blank, and row 6 is left unset.
    EXPECT_EQ(lmputtext(grid.get(), 2, text, 0, 1, 6, 1, nullptr), 6);
    // Line j goes to row j: line 0 is before firstRow and is not put.
    EXPECT_EQ(grid->cellText(1, 2), QByteArray("two"));
    EXPECT_EQ(grid->cellText(2, 2), QByteArray("three"));
    EXPECT_EQ(grid->cellText(3, 2), QByteArray(" "));
    EXPECT_EQ(grid->cellText(5, 2), QByteArray(" "));
    EXPECT_EQ(grid->cellText(6, 2), QByteArray());

    make(nullptr, 1, 8);
    EXPECT_EQ(lmputtext(grid.get(), 2, text, 0, 0, 5, 1, nullptr), 5);
    EXPECT_EQ(grid->cellText(0, 2), QByteArray("one"));
    EXPECT_EQ(grid->cellText(3, 2), QByteArray(" "));
    EXPECT_EQ(grid->cellText(4, 2), QByteArray(" "));
}

TEST_F(GridFixture, RightToLeftLineStoredReversedWithItsStyles)
{
    make(nullptr);
    const char styles[] = {1, 0, 0};
    lmputline(grid.get(), 0, 3, "abc", 0, styles);
    // Direction 0 stores the line reversed together with its styles: "abc" with {1,0,0} becomes
    // "cba" with {0,0,1}.
    EXPECT_EQ(grid->cellText(3, 0), QByteArray("cba"));
    EXPECT_EQ(grid->cellStyles(3, 0), QByteArray("\0\0\1", 3));
    EXPECT_EQ(grid->cellDirection(3, 0), GD_RTL);
    lmputline(grid.get(), 0, 4, "", 1, nullptr);
    EXPECT_EQ(grid->cellText(4, 0), QByteArray(" "));
    EXPECT_EQ(grid->cellDirection(4, 0), GD_LTR);
}

TEST_F(GridFixture, StatesClippedToDataRows)
{
    make(nullptr, 1, 5);
    // Rows −3 to 99 and columns −1 to 99 are clipped to data rows 1–4 and the three columns;
    // heading row 0 keeps state 0.
    vcgridstate(grid.get(), -3, 99, -1, 99, GS_LINE);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->cellState(0, c), 0) << "heading row untouched";
        for (int r = 1; r < 5; ++r)
            EXPECT_EQ(grid->cellState(r, c), GS_LINE);
    }
    vcgridrowstate(grid.get(), 2, 2, GS_EDIT);
    EXPECT_EQ(grid->cellState(2, 1), GS_EDIT);
    EXPECT_EQ(grid->cellState(3, 1), GS_LINE);
}

TEST_F(GridFixture, CopyOfASelection)
{
    make(nullptr);
    grid->setCell(2, 0, "ABCDEF");
    grid->setCellDirection(2, 0, GD_RTL);
    EXPECT_EQ(vcgridcopy(grid.get()), -1) << "no selection, nothing copied";
    grid->selCol = 0;
    grid->selStartRow = grid->selEndRow = 2;
    grid->selStartPos = 1;
    grid->selEndPos = 3;
    // In "ABCDEF", positions 1 and 3 counted from the right end bound "DE", which is put with a
    // closing NUL.
    ASSERT_EQ(vcgridcopy(grid.get()), 0);
    const QMimeData* m = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(m);
    // Counted from the right end: characters 1..3 from the end.
    EXPECT_EQ(m->data(lm_clipboard_mime(lm_clipboard_format("LM_STRING"))), QByteArray("DE\0", 3))
        << "the bytes and their end";

    grid->setCell(3, 1, "12345");
    grid->setCellDirection(3, 1, GD_LTR);
    grid->selCol = 1;
    grid->selStartRow = grid->selEndRow = 3;
    grid->selStartPos = 4;
    // A start after the end is accepted: positions 4 and 1 from the left of "12345" give "234".
    grid->selEndPos = 1;
    ASSERT_EQ(vcgridcopy(grid.get()), 0);
    EXPECT_EQ(QApplication::clipboard()->text(), QString("234"));
    grid->selEndPos = 4;
    EXPECT_EQ(vcgridcopy(grid.get()), -1) << "an empty selection copies nothing";
}

TEST_F(GridFixture, WheelAndScrollBarRecordKeys)
{
    make(nullptr);
    ASSERT_NE(grid->scrollBar, nullptr);
    // lm_keyhit_out is cleared before and after, so the recorded 34 is seen here and not by later
    // tests.
    lm_keyhit_out = 0;
    grid->scrollBar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(lm_keyhit_out, 34);
    lm_keyhit_out = 0;
}

TEST(GridColours, HeadingTextOnDarkBackgrounds)
{
    lm_colour(0);                         // the table fills itself on first use
    // These entries are set after the table is filled, so they are the values read. Navy gives
    // white text, silver gives black, and for 43 the result is the colour stored at 44.
    VcWin[40] = QColor(0, 0, 0x80);       // navy
    VcWin[41] = QColor(0xC0, 0xC0, 0xC0); // silver
    VcWin[44] = QColor(1, 2, 3);
    EXPECT_EQ(lm_grid_fixed_text_colour(40), QColor(Qt::white));
    EXPECT_EQ(lm_grid_fixed_text_colour(41), QColor(Qt::black));
    EXPECT_EQ(lm_grid_fixed_text_colour(43), QColor(1, 2, 3));
}

} // namespace
