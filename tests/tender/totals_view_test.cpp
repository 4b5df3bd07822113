// The totals window's lines: each shown level's net with its discount line,
// the tender's total followed by the general discount lines, each from the
// previous value, and the last value marked.
#include "bidder_fixture.h"
#include "shell/texts.h"
#include "tender/submission.h"
#include "tender/totals.h"
#include "tender/totals_view.h"

using namespace bidder_test;

namespace
{

// Level names are indexed by level number, and labels such as "Section 01 total" are built from
// them, so index 1 must be "Chapter" and index 2 "Section" for the expected strings below.
const char* const names[LM_LEVELS] = {"Tender", "Chapter", "Section", "Group", "Item", "Row"};

QJsonObject surcharge_tender()
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
    // The -5 on level R at {0,1,1} acts as a surcharge: the section's 200.00 becomes 210.00 on its
    // "After surcharge" line, and the chapter and tender totals carry 210.00 on from there.
    src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1}, -5)});
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 200, 1)});
    // General lines apply in their order, each to the value before it: 210.00 less 10% is 189.00,
    // then 189.00 plus 5% is 198.45, which is the last value.
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", "a"}, {"percent", 10}},
                                            QJsonObject{{"label", "b"}, {"percent", -5}}});
    return src;
}

} // namespace

class TotalsView : public BidderTest
{
  protected:
    void SetUp() override { ASSERT_EQ(testsupport::load_english_texts(), 0); }
    void TearDown() override
    {
        // LmBiDiMode is global, so resetting it keeps one test's right-to-left setting out of the
        // next test.
        LmBiDiMode = 0;
        BidderTest::TearDown();
    }
};

TEST_F(TotalsView, LevelsDiscountsAndGeneralLinesFromTheItemList)
{
    open(surcharge_tender());
    // Each test refreshes the totals before building the view from them.
    ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
    const short n[LM_LEVELS] = {0, 1, 1, 0, 1, 0};
    LmTotalsView v;
    // Asked from the item list (level 4), the lines start at level 2, because level 3 yields no
    // line in this tender.
    ASSERT_EQ(lm_totals_view(n, 4, names, &v), 0);
    // Each level's block after the first opens with a blank line that carries that level's number.
    struct Want {
        LmTotalsLineKind kind;
        int level, text;
        const char* label;
        const char* value;
    } want[] = {
        {LM_LINE_LEVEL, 2, 3531, "Section 01 total", "     200.00"},
        {LM_LINE_AFTER_DISCOUNT, 2, 3534, "After surcharge %   5.00", "     210.00"},
        {LM_LINE_BLANK, 1, 0, "", ""},
        {LM_LINE_LEVEL, 1, 3531, "Chapter 01 total", "     210.00"},
        {LM_LINE_BLANK, 0, 0, "", ""},
        {LM_LINE_LEVEL, 0, 3531, "Tender total", "     210.00"},
        {LM_LINE_GENERAL, 0, 3533, "General discount % 10.00", "     189.00"},
        {LM_LINE_GENERAL, 0, 3532, "General surcharge %  5.00", "     198.45"},
    };
    ASSERT_EQ(v.count, static_cast<int>(std::size(want)));
    for (int i = 0; i < v.count; ++i) {
        SCOPED_TRACE(i);
        const LmTotalsLine& l = v.lines[i];
        EXPECT_EQ(l.kind, want[i].kind);
        EXPECT_EQ(l.level, want[i].level);
        EXPECT_EQ(l.text, want[i].text);
        EXPECT_STREQ(l.label, want[i].label);
        EXPECT_STREQ(l.value_text, want[i].value);
        // Only the final line may be marked last.
        EXPECT_EQ(l.last, i == v.count - 1);
    }
}

TEST_F(TotalsView, FromALevelListAndInTheRightToLeftEdition)
{
    open(surcharge_tender());
    ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
    const short n[LM_LEVELS] = {0, 1};
    LmTotalsView v;
    ASSERT_EQ(lm_totals_view(n, 1, names, &v), 0); // the chapters' list: level 1 up
    // From level 1 up there are five lines: the chapter total, a blank, the tender total and the
    // two general lines, so the section's surcharge line is not among them.
    ASSERT_EQ(v.count, 5);
    EXPECT_STREQ(v.lines[0].label, "Chapter 01 total");
    EXPECT_EQ(v.lines[2].level, 0);

    // Reading order in the right-to-left edition, whose texts are visual.
    LmBiDiMode = 1;
    // In the right-to-left edition each label is rewritten into visual order, as the three
    // expected strings show, while the values stay as they were.
    ASSERT_EQ(lm_totals_view(n, 1, names, &v), 0);
    EXPECT_STREQ(v.lines[0].label, "total 01 Chapter");
    EXPECT_STREQ(v.lines[2].label, "total Tender");
    EXPECT_STREQ(v.lines[3].label, " 10.00 %General discount");
}

TEST_F(TotalsView, WithoutGeneralLinesTheTenderTotalIsLast)
{
    QJsonObject src = surcharge_tender();
    src.insert("discount_lines", QJsonArray{});
    open(src);
    ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
    const short n[LM_LEVELS] = {0, 1, 1};
    LmTotalsView v;
    // With no names array the level name is empty, so the label begins with a space.
    ASSERT_EQ(lm_totals_view(n, 2, nullptr, &v), 0);
    EXPECT_EQ(v.lines[v.count - 1].kind, LM_LINE_LEVEL);
    EXPECT_EQ(v.lines[v.count - 1].level, 0);
    EXPECT_EQ(v.lines[v.count - 1].last, 1);
    EXPECT_STREQ(v.lines[0].label, " 01 total"); // no level names given
}

// A general line that comes to an exact half cent (7% of 1,234.50 is
// 86.415): the window rounds the discount as the bid does, so its last
// value is the total the bid is submitted with.
TEST_F(TotalsView, AHalfCentDiscountShowsTheBidsTotal)
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
    src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1})});
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 1234.5, 1)});
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", "a"}, {"percent", 7}}});
    open(src);
    ASSERT_EQ(lm_totals_refresh(0, 0, nullptr), 0);
    const short n[LM_LEVELS] = {0, 1, 1};
    LmTotalsView v;
    ASSERT_EQ(lm_totals_view(n, 2, nullptr, &v), 0);
    // The 7% discount rounds half up to 86.42, so 1,234.50 less 86.42 gives 1,148.08.
    EXPECT_STREQ(v.lines[v.count - 1].value_text, "   1,148.08");
    LmBid bid;
    ASSERT_EQ(lm_bid_compute(&bid), 0);
    // Comparing against lm_bid_compute keeps the window's last value and the bid's grand total
    // from drifting apart.
    EXPECT_DOUBLE_EQ(v.lines[v.count - 1].value, bid.grand_total);
}
