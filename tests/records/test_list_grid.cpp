// Record lists shown in a list grid through the standard callbacks: cells,
// the current line's state, scroll keys and clicks that move the current record.
#include "list_fixture.h"

#include "records/list_grid.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <memory>

using namespace listtest;

namespace
{

// Three columns at offsets 0, 10 and 20, each 10 wide: a string, a real and a text.
const LmGridColumn columns[] = {
    {0, 9, 10, GC_STRING1, 0, nullptr, nullptr},
    {10, 19, 10, GC_REAL, 0, nullptr, nullptr},
    {20, 29, 10, GC_TEXT, 0, nullptr, nullptr},
};

struct ListGridTest : ListFixture {
    QWidget parent;
    std::unique_ptr<TLmGrid> grid;
    void build(int items)
    {
        // Opens the fixture's generated set and then builds the grid on a parent large enough to
        // show ten record rows.
        open(items, 10);
        parent.resize(900, 600);
        const char* heads[] = {"Item", "Price", "Text"};
        grid = std::make_unique<TLmGrid>(&parent, 0, 1, 1, nullptr, 0, 1, columns, heads, 11, 3, 79,
                                         1, 0);
        view.grid = grid.get();
        view.firstRow = 1;
        d.clearRows = lm_grid_clear_rows;
        d.showCurrent = lm_grid_show_current;
        // Writes "#N" into column 0 for each of the node's rows that falls within first..last, at
        // grid row firstRow + from + i - 1. A one-row node at from 3 with firstRow 1 goes to grid
        // row 3.
        d.drawNode = [](ListNode* n, int from, int first, int last) {
            auto* g = lm_view->grid;
            for (int i = 0; i < n->rows; ++i)
                if (from + i >= first && from + i <= last)
                    lmputline(g, 0, lm_view->firstRow + from + i - 1,
                              ("#" + std::to_string(number(n))).c_str(), 1, nullptr);
        };
        ListContext ctx{0, &list, &view, &d, nullptr, nullptr};
        // lmsetlist is expected to leave ctx.value at the 7 it is given.
        lmsetlist(&ctx, 7);
        EXPECT_EQ(ctx.value, 7);
        lm_list_first(50, sizeof(ItemNode), 0);
        lm_list_view_end(0, 1);
        // The list is loaded and drawn before the parent is shown and the grid is laid out.
        parent.show();
        vcgridshow(grid.get());
    }
};

// The current record's row is in GS_LINE state and the others are GS_NORMAL. After two Page Downs
// over 25 records, rows 1 to 5 hold 21 to 25.
TEST_F(ListGridTest, RowsAndCurrentLine)
{
    build(25);
    EXPECT_EQ(grid->cellText(1, 0), QByteArray("#1"));
    EXPECT_EQ(grid->cellText(10, 0), QByteArray("#10"));
    EXPECT_EQ(grid->cellState(1, 0), GS_LINE);
    EXPECT_EQ(grid->cellState(2, 0), GS_NORMAL);
    ASSERT_EQ(lm_list_key(K_DOWN, 0, 1, 1, 1), 0);
    EXPECT_EQ(grid->cellState(1, 2), GS_NORMAL);
    EXPECT_EQ(grid->cellState(2, 2), GS_LINE);
    ASSERT_EQ(lm_list_key(K_PGDN, 0, 1, 1, 1), 0);
    EXPECT_EQ(grid->cellText(1, 0), QByteArray("#11"));
    EXPECT_EQ(grid->cellState(1, 0), GS_LINE);
    ASSERT_EQ(lm_list_key(K_PGDN, 0, 1, 1, 1), 0);
    EXPECT_EQ(grid->cellText(5, 0), QByteArray("#25"));
    EXPECT_EQ(grid->cellText(6, 0), QByteArray()) << "rows past the end are blank";
}

// A click on row 3, column 1 makes record 3 and column 1 current. A click on row 8, past the five
// records, leaves the current record alone and sets lm_keyhit_out to 115.
TEST_F(ListGridTest, ClickOnARowMakesItCurrentAndBlankRowRecordsF4)
{
    build(5);
    QPoint at = grid->cellRect(3, 1).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press);
    EXPECT_EQ(number(view.current), 3);
    EXPECT_EQ(view.currentColumn, 1);
    EXPECT_EQ(grid->cellState(3, 0), GS_LINE);
    EXPECT_EQ(grid->cellState(1, 0), GS_NORMAL);

    lm_keyhit_out = 0;
    QPoint blank = grid->cellRect(8, 0).center();
    QMouseEvent press2(QEvent::MouseButtonPress, blank, grid->viewport()->mapToGlobal(blank),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &press2);
    EXPECT_EQ(lm_keyhit_out, 115) << "F4 on a blank row";
    EXPECT_EQ(number(view.current), 3);
    // Reset so that the value does not carry over into a later test.
    lm_keyhit_out = 0;
}

// A double click first moves to record 4, then sets lm_keyhit_out to 13.
TEST_F(ListGridTest, DoubleClickMovesAndSendsEnter)
{
    build(5);
    QPoint at = grid->cellRect(4, 0).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, grid->viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    lm_keyhit_out = 0;
    QApplication::sendEvent(grid->viewport(), &dbl);
    EXPECT_EQ(number(view.current), 4);
    EXPECT_EQ(lm_keyhit_out, 13);
    lm_keyhit_out = 0;
}

} // namespace
