// Left and Right between the columns of a list whose grid is wider than its
// room: the grid follows the current column one column at a time.
#include "records/list.h"
#include "records/list_grid.h"
#include "shell/state.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Eight text columns, each 12 wide, so together they are wider than the grid's room and only some
// are shown at once.
const LmGridColumn wide[] = {
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
    {0, 0, 12, GC_TEXT, 0, nullptr, nullptr}, {0, 0, 12, GC_TEXT, 0, nullptr, nullptr},
};

class ListColumns : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override
    {
        // The global view and the bidi mode are saved here and put back in TearDown. The
        // parameter, 0 or 1, picks the direction for the whole test.
        savedView = lm_view;
        savedMode = LmBiDiMode;
        LmBiDiMode = static_cast<std::uint8_t>(GetParam());
        parent.resize(400, 300);
        grid = std::make_unique<TLmGrid>(&parent, 0, 1, 1, nullptr, 0, 1, wide, nullptr, 5, 8, 79,
                                         1, 0);
        parent.show();
        vcgridshow(grid.get());
        // The view has eight columns with column moves on, and it becomes lm_view, the view that
        // lmlistcolkey acts on.
        view.grid = grid.get();
        view.columns = 8;
        view.columnMove = 1;
        lm_view = &view;
    }
    void TearDown() override
    {
        lm_view = savedView;
        LmBiDiMode = savedMode;
    }
    // The current column is wholly in view.
    bool current_in_view()
    {
        // Grid row 1 is used as the row whose cell rectangle is checked.
        return grid->viewport()->rect().contains(grid->cellRect(1, view.currentColumn));
    }
    QWidget parent;
    std::unique_ptr<TLmGrid> grid;
    ListView view{};
    ListView* savedView = nullptr;
    std::uint8_t savedMode = 0;
};

// In both directions Left moves currentColumn from 0 up to 7 and Right moves it back. The grid's
// left column changes by at most one per step. For example, with five columns shown it ends at 8 -
// 5 = 3.
TEST_P(ListColumns, EachStepMovesTheGridByAtMostOneColumn)
{
    const int shown = lmgridvisiblecols(grid.get());
    ASSERT_GE(shown, 2);
    ASSERT_LT(shown, 8) << "the grid must be wider than its room";
    // Left walks to the last column, Right back to the first.
    std::vector<int> lefts;
    for (int step = 0; step < 7; ++step) {
        const int before = lmgridleftcol(grid.get());
        EXPECT_EQ(lmlistcolkey(K_LEFT), 0);
        EXPECT_EQ(view.currentColumn, step + 1);
        EXPECT_LE(lmgridleftcol(grid.get()) - before, 1);
        EXPECT_TRUE(current_in_view()) << "column " << view.currentColumn;
        lefts.push_back(lmgridleftcol(grid.get()));
    }
    EXPECT_EQ(lefts.front(), 0) << "no move while the column is in view";
    EXPECT_EQ(lefts.back(), 8 - shown);
    EXPECT_EQ(lmlistcolkey(K_LEFT), 1) << "no column after the last";
    for (int step = 6; step >= 0; --step) {
        const int before = lmgridleftcol(grid.get());
        EXPECT_EQ(lmlistcolkey(K_RIGHT), 0);
        EXPECT_EQ(view.currentColumn, step);
        EXPECT_GE(lmgridleftcol(grid.get()) - before, -1);
        EXPECT_TRUE(current_in_view()) << "column " << view.currentColumn;
    }
    EXPECT_EQ(lmgridleftcol(grid.get()), 0);
    EXPECT_EQ(lmlistcolkey(K_RIGHT), 1) << "no column before the first";
    // With columnMove cleared, a column key is handed back unused and returns 1.
    view.columnMove = 0;
    EXPECT_EQ(lmlistcolkey(K_LEFT), 1) << "a view that does not move between columns";
}

// After walking to column 7, the grid's first shown column is past 0. Cell mode puts curCol one
// column after it, but never past 7, and row mode puts curCol on it. With left 3, cell mode gives
// 4 and row mode gives 3.
TEST_P(ListColumns, ModesCountFromTheFirstColumnShown)
{
    for (int i = 0; i < 7; ++i)
        lmlistcolkey(K_LEFT);
    const int left = lmgridleftcol(grid.get());
    ASSERT_GT(left, 0);
    lmgridcellmode();
    EXPECT_EQ(grid->curCol, std::min(7, left + 1)) << "the column after the first shown";
    grid->setCurrent(grid->curRow, 3);
    lmgridrowmode();
    EXPECT_EQ(grid->curCol, left) << "the first column shown";
}

// Each instantiation is named after its direction, not after the raw parameter.
INSTANTIATE_TEST_SUITE_P(Directions, ListColumns, ::testing::Values(0, 1), [](const auto& info) {
    return std::string(info.param ? "RightToLeft" : "LeftToRight");
});

} // namespace
