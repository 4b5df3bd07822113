// Command 2 driven with keys: discount percentages typed on the levels,
// refused, removed after the confirmation, and a locked bid read-only.
#include "browse_fixture.h"

#include "tender/discounts.h"
#include "tender/screens/browse_command.h"
#include "tender/screens/discount_list.h"
#include "tender/submission.h"

namespace browse_test
{

class DiscountTest : public BrowseTest
{
  protected:
    // The numbers are padded to LM_LEVELS, and d starts at -1 so a value the call never wrote
    // shows up in the checks.
    static double discount_of(int level, std::vector<short> n)
    {
        n.resize(LM_LEVELS, 0);
        double d = -1;
        EXPECT_EQ(lm_level_discount_get(level, n.data(), &d), 0);
        return d;
    }
    // Small tender with section 1.1.2's discount set, a totals record for chapter 1 at level 0
    // whose stale mark is checked, and an optional lock.
    static QJsonObject tender(double sectionDiscount = 0, bool locked = false)
    {
        QJsonObject src = small_tender();
        QJsonArray levels = src["levels"].toArray();
        for (int i = 0; i < levels.size(); ++i) {
            QJsonObject l = levels[i].toObject();
            // Matches only section R 1.1.2.
            if (l["kind"] == "R" && l["key"].toArray() == QJsonArray{1, 1, 2})
                l["discount"] = sectionDiscount;
            levels[i] = l;
        }
        src["levels"] = levels;
        src.insert("totals", QJsonArray{bidder_test::totals(0, {1}, 0, 20)});
        if (locked) {
            QJsonObject settings = src["settings"].toObject();
            settings.insert("lock", 1);
            src["settings"] = settings;
        }
        return src;
    }
    // From the top: Enter, Enter to the sections of chapter 1.1, Down to
    // section 1.1.2.
    static std::vector<int> to_section() { return {K_ENTER, K_ENTER, K_DOWN}; }
};

TEST_F(DiscountTest, APercentageTypedOnALevelIsWrittenAndShown)
{
    open(tender());
    std::string shown2;
    std::vector<short> at;
    script = to_section();
    for (int k : typed("12.5"))
        script.push_back(k);
    script.push_back(K_UP);
    script.push_back(act([&] {
        // The section's row, no longer being edited.
        ListNode* section = lm_view->current->next;
        at = std::vector<short>(lm_browse_node_numbers(section),
                                lm_browse_node_numbers(section) + LM_LEVELS);
        int r = lm_view->firstRow + lm_list_node_row(section) - 1;
        shown2 = lm_view->grid->cellText(r, 2).trimmed().toStdString();
    }));
    lm_level_discounts(nullptr);
    EXPECT_EQ(at, N({1, 1, 2}));
    // Column 2 shows the percentage with two decimals and a "%".
    EXPECT_EQ(shown2, "12.50%");
    EXPECT_DOUBLE_EQ(discount_of(2, {1, 1, 2}), 12.5);
    EXPECT_DOUBLE_EQ(discount_of(2, {1, 1, 1}), 0);
    auto t = totals_record(0, {1});
    ASSERT_FALSE(t.empty());
    // The written discount marks the level-0 totals record with stale value 1.
    EXPECT_EQ(t[LM_TOTALS_STALE], 1);
}

TEST_F(DiscountTest, APercentageOutOfRangeIsRefusedWith3514)
{
    open(tender());
    script = to_section();
    for (int k : typed("150"))
        script.push_back(k);
    script.push_back(K_DOWN);
    // The refusal, then the question of the line: Esc drops the line.
    script.push_back(' ');
    script.push_back(K_ESC);
    script.push_back(K_ESC);
    lm_level_discounts(nullptr);
    bool refused = false;
    // The refusal need not be the last window answered, so every noted message is searched.
    for (const std::string& m : messages)
        refused = refused || m.find(text_of(3514)) != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_DOUBLE_EQ(discount_of(2, {1, 1, 2}), 0);
}

TEST_F(DiscountTest, ZeroRemovesADiscountOnlyAfterTheConfirmation)
{
    // At the confirmation (text 3512), Esc keeps the 5% and Enter removes it.
    for (int answer : {K_ESC, K_ENTER}) {
        SCOPED_TRACE(answer == K_ENTER ? "confirmed" : "kept");
        open(tender(5));
        messages.clear();
        scriptAt = 0;
        actions.clear();
        std::string cell;
        script = to_section();
        script.push_back('0');
        script.push_back(K_UP);
        script.push_back(answer);
        script.push_back(act([&] {
            ListNode* section = lm_view->current->next;
            int r = lm_view->firstRow + lm_list_node_row(section) - 1;
            cell = lm_view->grid->cellText(r, 2).trimmed().toStdString();
        }));
        lm_level_discounts(nullptr);
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages.back().find(text_of(3512)), std::string::npos) << messages.back();
        EXPECT_DOUBLE_EQ(discount_of(2, {1, 1, 2}), answer == K_ENTER ? 0 : 5);
        // A removed discount leaves the cell empty.
        EXPECT_EQ(cell, answer == K_ENTER ? "" : "5.00%");
        lm_close_tender();
    }
}

TEST_F(DiscountTest, ALockedBidShowsTheLockedMessageOnceAndTakesNoPercentage)
{
    open(tender(5, true));
    ASSERT_NE(lm_bid_locked(), 0);
    script = to_section();
    // Typed 33 followed by Up would set 33% if the bid took percentages.
    for (int k : typed("33"))
        script.push_back(k);
    script.push_back(K_UP);
    // The locked message takes the first key.
    script.insert(script.begin(), ' ');
    lm_level_discounts(nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.front().find(text_of(1786)), std::string::npos) << messages.front();
    EXPECT_DOUBLE_EQ(discount_of(2, {1, 1, 2}), 5);
    // The second start shows no message.
    messages.clear();
    scriptAt = 0;
    script = {K_ESC};
    lm_level_discounts(nullptr);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DiscountTest, CommandOnesPathComesBackAfterwards)
{
    open(tender());
    script = {K_DOWN, SHIFT_ESC};
    lm_browse_tender(nullptr);
    // Down from the start 1.1.1.0.2 leaves command 1's path on the note, 1.1.1.0.3.
    const std::vector<short> before(lm_browse_path(0)->n, lm_browse_path(0)->n + 6);
    scriptAt = 0;
    script = {K_ENTER, K_ENTER, K_END, SHIFT_ESC};
    // Command 2 moves to section 1.1.2 and Shift+Esc ends it, yet command 1's path is the same
    // afterwards.
    lm_level_discounts(nullptr);
    EXPECT_EQ(std::vector<short>(lm_browse_path(0)->n, lm_browse_path(0)->n + 6), before);
    EXPECT_EQ(before, N({1, 1, 1, 0, 3}));
}

} // namespace browse_test
