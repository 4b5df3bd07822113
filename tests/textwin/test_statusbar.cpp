// Status bars: fields from one unit of the width, laid out from the right
// edge in English and from the left in the right-to-left edition, the last
// field taking the rest less 3 pixels, and tall enough for the font's
// descenders.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/statusbar.h"

#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

class StatusBars : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        lm_set_edition(GetParam());
        lm_state_create();
        lm_state->scale = 1.0f;
    }
    void TearDown() override { lm_reset_state(); }
};

TEST_P(StatusBars, FieldsFromTheirEdgeAndTheLastTakesTheRest)
{
    const bool rtl = GetParam() == 0;
    const int widths[] = {2, 2, 2, 16, 2};
    struct {
        int width;
        int unit;
    } cases[] = {{800, (800 - 15 + 2) / 24}, {1024, (1024 - 15 + 2) / 24}, {777, (777 - 13) / 24}};
    for (auto& c : cases) {
        QWidget parent;
        parent.resize(c.width, 200);
        TLmBaseStatusBar bar(&parent, nullptr, widths, 5);
        bar.resize(c.width, bar.height());
        bar.layoutFields();
        EXPECT_EQ(bar.Unit, c.unit) << c.width;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar.Fields[i]->width(), widths[i] * c.unit) << c.width << " field " << i;
        // Field 0 at its edge; each next one beyond the 3-pixel bevel.
        if (rtl)
            EXPECT_EQ(bar.Fields[0]->x(), 0);
        else
            EXPECT_EQ(bar.Fields[0]->x() + bar.Fields[0]->width(), c.width - 1);
        for (int i = 1; i < 5; ++i) {
            const TLmLabel* a = bar.Fields[i - 1];
            const TLmLabel* b = bar.Fields[i];
            if (rtl)
                EXPECT_EQ(b->x(), a->x() + a->width() + 3) << c.width << " field " << i;
            else
                EXPECT_EQ(b->x() + b->width(), a->x() - 3) << c.width << " field " << i;
        }
        // The last field: the rest of the bar less 3 pixels.
        int used = 0;
        for (int i = 0; i < 4; ++i)
            used += bar.Fields[i]->width() + 3;
        EXPECT_EQ(bar.Fields[4]->width(), c.width - used - 3) << c.width;
    }
}

TEST_P(StatusBars, TallEnoughForTheDescenders)
{
    QWidget parent;
    parent.resize(800, 200);
    const int widths[] = {3, 2, 15, 3};
    TLmBaseStatusBar bar(&parent, nullptr, widths, 4);
    EXPECT_GE(bar.height(), lm_statusbar_height());
    for (TLmLabel* l : bar.Fields) {
        const int need = lm_statusbar_text_height(l->font());
        EXPECT_GE(l->height(), need);
        EXPECT_LE(l->y() + l->height(), bar.height() - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, StatusBars, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "English" : "Hebrew");
                         });

} // namespace
