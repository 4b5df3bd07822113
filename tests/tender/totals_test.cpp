// Level totals: the amounts the recomputations add up, the stale marks, the
// decision what to recompute, and that an incremental recompute touches only
// the stale groups.
#include "bidder_fixture.h"
#include "tender/discounts.h"
#include "tender/totals.h"

using namespace bidder_test;

namespace
{

// M and R used (B = 2), items under them.
QJsonObject two_levels()
{
    // The array gives one width per level of the path. The widths at indices 1 and 2 are nonzero,
    // and the later tests call those levels M and R. Item paths carry the item number at index 4
    // and N5 at index 5.
    return source(QJsonArray{0, 2, 2, 0, 3, 0});
}

// This is the amount of the level-0 record of top path 0, which sums every item in these
// single-top-path tenders. Callers recompute first, since before that no such record need exist.
double level0_amount()
{
    return at(totals_record(0, {0}), LM_TOTALS_AMOUNT);
}

} // namespace

// The fixture adds no members of its own. open, totals_record, at and the other helpers come from
// BidderTest or the bidder_test namespace.
class Totals : public BidderTest
{
};

// Each case is a tender with one item in group (0,1,1), so the group and level 0 must both hold
// exactly that item's amount. Rounding the price first matters: 10.004 becomes 10.00 and gives
// 25.00, whereas 10.004 x 2.5 unrounded is 25.01.
TEST_F(Totals, ItemAmountsFollowTheRoundingAndRangeRules)
{
    struct Case {
        double price, quantity, amount;
    } cases[] = {
        {10.004, 2.5, 25.00}, // the price is rounded before the product
        {19.99, 3, 59.97},    //
        {0.0004, 100, 0},     // a price below 0.001 is none
        {10, 0.0004, 0},      // so is a quantity below 0.001
        {1000000001, 1, 0},   // a price above 1e9 is none
        {-5, 2, -10},         // a negative price is a credit
        {12.345, 1, 12.35},   // half away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " x " << c.quantity);
        // A fresh source and open per case, and the close at the end, keep each case's tender and
        // totals apart.
        QJsonObject src = two_levels();
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, c.price, c.quantity)});
        open(src);
        ASSERT_EQ(lm_totals_recompute_all(), 0);
        EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 1, 1}), LM_TOTALS_AMOUNT), c.amount);
        EXPECT_DOUBLE_EQ(level0_amount(), c.amount);
        lm_close_tender();
    }
}

// The first item always adds 10 x 1. The second, 10 x 3 = 30, shows through a level-0 amount of 40
// or 10 whether a row with the given unit, flags and N5 is counted. LM_ITEM_NO_PRICE does not stop
// a stored price from counting, while LM_ITEM_INCLUDED drops the row even with LM_ITEM_COUNTS set.
TEST_F(Totals, WhichRowsOfAGroupAddTheirAmount)
{
    struct Case {
        const char* what;
        int unit, flags, n5;
        double added;
    } cases[] = {
        {"plain item", 5, 0, 0, 30},
        {"note with a price: the walk does not test the unit", LM_UNIT_NOTE, 0, 0, 30},
        {"included in other items", 5, LM_ITEM_INCLUDED, 0, 0},
        {"included, counted for the submission check", 5, LM_ITEM_INCLUDED | LM_ITEM_COUNTS, 0, 0},
        {"takes no price but has one", 5, LM_ITEM_NO_PRICE, 0, 30},
        {"row before the item (N5 < 0)", 5, 0, -1, 30},
        {"further row of the item (N5 > 0)", 5, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject src = two_levels();
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1),
                                       item({0, 1, 1, 0, 2, c.n5}, 10, 3, c.unit, c.flags)});
        open(src);
        ASSERT_EQ(lm_totals_recompute_all(), 0);
        EXPECT_DOUBLE_EQ(level0_amount(), 10 + c.added);
        lm_close_tender();
    }
}

// With no totals records yet, decide asks for the full recompute, and refresh reports through its
// third argument which kind it ran. Level 0 sums 10 + 20 + 100 + 1000 = 1130. The 10 % discount on
// group (0,1,2) is stored as that group's discount and shows as 10 = 100 x 10 % in the discounts
// of its parent (0,1) and of level 0.
TEST_F(Totals, FirstRecomputeWritesEveryLevelOfEveryPath)
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 2, 3, 0}); // M, R and T: B = 3
    src.insert("levels", QJsonArray{level("R", {0, 1, 2}, 10)});
    src.insert("items",
               QJsonArray{item({0, 1, 1, 1, 1, 0}, 10, 1), item({0, 1, 1, 2, 1, 0}, 20, 1),
                          item({0, 1, 2, 1, 1, 0}, 100, 1), item({0, 2, 1, 1, 1, 0}, 1000, 1)});
    open(src);
    EXPECT_EQ(lm_totals_decide(0), LM_RECOMPUTE_ALL);
    int ran = -1;
    ASSERT_EQ(lm_totals_refresh(0, 0, &ran), 0);
    EXPECT_EQ(ran, LM_RECOMPUTE_ALL);
    struct Want {
        int level;
        std::vector<short> n;
        double amount, discounts, discount;
    } want[] = {
        {0, {0}, 1130, 10, 0},         {1, {0, 1}, 130, 10, 0},     {1, {0, 2}, 1000, 0, 0},
        {2, {0, 1, 1}, 30, 0, 0},      {2, {0, 1, 2}, 100, 0, 10},  {2, {0, 2, 1}, 1000, 0, 0},
        {3, {0, 1, 1, 1}, 10, 0, 0},   {3, {0, 1, 1, 2}, 20, 0, 0}, {3, {0, 1, 2, 1}, 100, 0, 0},
        {3, {0, 2, 1, 1}, 1000, 0, 0},
    };
    // There are ten records in all, one per path prefix at levels 0 to 3 and no others.
    EXPECT_EQ(all_totals().size(), std::size(want));
    for (const Want& w : want) {
        SCOPED_TRACE(testing::Message() << "level " << w.level << " path " << w.n.back());
        auto rec = totals_record(w.level, w.n);
        ASSERT_FALSE(rec.empty());
        EXPECT_EQ(rec[LM_TOTALS_STALE], 0);
        EXPECT_DOUBLE_EQ(at(rec, LM_TOTALS_AMOUNT), w.amount);
        EXPECT_DOUBLE_EQ(at(rec, LM_TOTALS_DISCOUNTS), w.discounts);
        EXPECT_DOUBLE_EQ(at(rec, LM_TOTALS_DISCOUNT), w.discount);
    }
    // The full recompute leaves every record it wrote unmarked, so nothing is left to recompute.
    EXPECT_EQ(lm_totals_decide(0), LM_RECOMPUTE_NONE);
}

// Items (0,0,1) and (0,0,2) give two level-2 records, and their 10 + 5 reach level 0 directly
// because level 1 has no records.
TEST_F(Totals, LevelsOfWidthZeroAreAddedUpButNotWritten)
{
    QJsonObject src = source(QJsonArray{0, 0, 2, 0, 3, 0}); // only R: B = 2
    src.insert("items",
               QJsonArray{item({0, 0, 1, 0, 1, 0}, 10, 1), item({0, 0, 2, 0, 1, 0}, 5, 1)});
    open(src);
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    EXPECT_EQ(all_totals().size(), 3u); // level 0 and two of level 2, none of level 1
    EXPECT_DOUBLE_EQ(level0_amount(), 15);
}

// A nonzero top-level width lets the first path entry vary. Each value gets its own level-0 record
// instead of one shared sum.
TEST_F(Totals, SeveralTopLevelPathsKeepTheirOwnSums)
{
    QJsonObject src = source(QJsonArray{1, 0, 2, 0, 3, 0});
    src.insert("items",
               QJsonArray{item({1, 0, 1, 0, 1, 0}, 10, 1), item({2, 0, 1, 0, 1, 0}, 5, 1)});
    open(src);
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    EXPECT_DOUBLE_EQ(at(totals_record(0, {1}), LM_TOTALS_AMOUNT), 10);
    EXPECT_DOUBLE_EQ(at(totals_record(0, {2}), LM_TOTALS_AMOUNT), 5);
}

TEST_F(Totals, ParentTakesTheChildDiscountOnItsAmountLessTheThirdSum)
{
    // Group (0,1,1): 1000.00 stored with a third sum of 200.00 and a 10 %
    // level discount; group (0,1,2) is stale and makes the recompute
    // incremental, so the stored sums of the first group are rolled up
    // with the discount its record was written with.
    QJsonObject src = two_levels();
    src.insert("levels", QJsonArray{level("R", {0, 1, 1}, 10)});
    src.insert("items",
               QJsonArray{item({0, 1, 1, 0, 1, 0}, 1000, 1), item({0, 1, 2, 0, 1, 0}, 50, 1)});
    src.insert("totals",
               QJsonArray{totals(0, {0}, 0, 0), totals(1, {0, 1}, 0, 0),
                          totals(2, {0, 1, 1}, 0, 1000, 0, 200, 10), totals(2, {0, 1, 2}, 2, 0)});
    open(src);
    int ran = -1;
    // Only (0,1,2) carries the price mark 2, so the refresh is incremental. It sums that group's
    // item anew (50) and reuses the stored 1000 of (0,1,1), which gives the parent 1050.
    ASSERT_EQ(lm_totals_refresh(0, 0, &ran), 0);
    EXPECT_EQ(ran, LM_RECOMPUTE_INCREMENTAL);
    auto parent = totals_record(1, {0, 1});
    EXPECT_DOUBLE_EQ(at(parent, LM_TOTALS_AMOUNT), 1050);
    EXPECT_DOUBLE_EQ(at(parent, LM_TOTALS_DISCOUNTS), 80); // (1000 - 200 - 0) x 10 %
    EXPECT_DOUBLE_EQ(at(parent, LM_TOTALS_THIRD), 200);
    EXPECT_DOUBLE_EQ(at(totals_record(0, {0}), LM_TOTALS_DISCOUNTS), 80);
}

// Each case plants a group record, a level-0 record, both or neither, then marks item path
// (0,1,1,0,1,0) stale and reads the marks back. A price mark sets 2 on the item's group record. If
// that record is missing, it sets 1 on level 0, the mark that forces a full recompute. A discount
// goes to level 0 only. With no record to mark, the call still returns 0 and creates none.
TEST_F(Totals, StaleMarks)
{
    struct Case {
        const char* what;
        int kind;
        bool has_b, has_0;
        int flag_b, flag_0; // expected afterwards (-1: no record)
    } cases[] = {
        {"price, group record exists", LM_STALE_PRICE, true, true, 2, 0},
        {"price, no group record: as a discount", LM_STALE_PRICE, false, true, -1, 1},
        {"price, no totals at all: nothing", LM_STALE_PRICE, false, false, -1, -1},
        {"discount marks level 0 only", LM_STALE_DISCOUNT, true, true, 0, 1},
        {"discount without level 0: nothing", LM_STALE_DISCOUNT, true, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject src = two_levels();
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1)});
        QJsonArray t;
        if (c.has_b)
            t.append(totals(2, {0, 1, 1}, 0, 10));
        if (c.has_0)
            t.append(totals(0, {0}, 0, 10));
        src.insert("totals", t);
        open(src);
        const short n[LM_LEVELS] = {0, 1, 1, 0, 1, 0};
        EXPECT_EQ(lm_mark_totals_stale(n, c.kind), 0);
        auto b = totals_record(2, {0, 1, 1});
        auto top = totals_record(0, {0});
        EXPECT_EQ(b.empty() ? -1 : b[LM_TOTALS_STALE], c.flag_b);
        EXPECT_EQ(top.empty() ? -1 : top[LM_TOTALS_STALE], c.flag_0);
        lm_close_tender();
    }
}

// The cases give these rules. A missing level-0 record, a level-0 mark of 1, or an unknown mark
// value forces ALL. A price mark 2 on any group, under any top path, asks only for INCREMENTAL.
// With B = 0, level 0 itself is the group, so its mark 2 is incremental too.
TEST_F(Totals, DecidingWhatToRecompute)
{
    struct Case {
        const char* what;
        QJsonArray totals;
        int b_width; // width of level 2 (0: B = 0)
        int want;
    } cases[] = {
        {"no level-0 record", {totals(2, {0, 1, 1}, 0, 0)}, 2, LM_RECOMPUTE_ALL},
        {"level 0 marked by a discount", {totals(0, {0}, 1, 0)}, 2, LM_RECOMPUTE_ALL},
        {"a group marked by a price",
         {totals(0, {0}, 0, 0), totals(2, {0, 1, 1}, 0, 0), totals(2, {0, 1, 2}, 2, 0)},
         2,
         LM_RECOMPUTE_INCREMENTAL},
        {"a group of another top path counts too",
         {totals(0, {0}, 0, 0), totals(2, {3, 1, 1}, 2, 0)},
         2,
         LM_RECOMPUTE_INCREMENTAL},
        {"nothing marked",
         {totals(0, {0}, 0, 0), totals(2, {0, 1, 1}, 0, 0)},
         2,
         LM_RECOMPUTE_NONE},
        {"no grouping level: level 0 is the group",
         {totals(0, {0}, 2, 0)},
         0,
         LM_RECOMPUTE_INCREMENTAL},
        {"a mark no program writes: the full recompute",
         {totals(0, {0}, 7, 0)},
         2,
         LM_RECOMPUTE_ALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the level-2 width varies per case; a width of 0 leaves no grouping level.
        QJsonObject src = source(QJsonArray{0, 0, c.b_width, 0, 3, 0});
        src.insert("items", QJsonArray{item({0, 0, 1, 0, 1, 0}, 10, 1)});
        src.insert("totals", c.totals);
        open(src);
        EXPECT_EQ(lm_totals_decide(0), c.want);
        lm_close_tender();
    }
}

// After a full recompute, the item of (0,1,1) gets the price 15. The stats show that only its
// group was summed from its one item, while the two other groups were reused.
TEST_F(Totals, OnePriceChangeRecomputesOnlyItsGroup)
{
    QJsonObject src = two_levels();
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1), item({0, 1, 2, 0, 1, 0}, 20, 1),
                                   item({0, 2, 1, 0, 1, 0}, 40, 1)});
    open(src);
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    // A wrong sum planted in another group must survive: its stored sums
    // are reused, never recomputed from its items.
    auto planted = totals_record(2, {0, 2, 1});
    // The sum is written straight into the stored record without any stale mark, so only a
    // recompute from items could undo it.
    lm_put_double(planted.data(), LM_TOTALS_AMOUNT, 999.99);
    ASSERT_EQ(lm_tender_put(planted.data(), static_cast<int>(planted.size())), 0);

    const short n[LM_LEVELS] = {0, 1, 1, 0, 1, 0};
    // Setting the price also marks its group with LM_STALE_PRICE and leaves the sibling (0,1,2)
    // unmarked.
    ASSERT_EQ(lm_item_set_price(n, 15), 0);
    EXPECT_EQ(totals_record(2, {0, 1, 1})[LM_TOTALS_STALE], LM_STALE_PRICE);
    EXPECT_EQ(totals_record(2, {0, 1, 2})[LM_TOTALS_STALE], 0);
    int ran = -1;
    ASSERT_EQ(lm_totals_refresh(0, 0, &ran), 0);
    EXPECT_EQ(ran, LM_RECOMPUTE_INCREMENTAL);
    EXPECT_EQ(lm_totals_stats.groups_summed, 1);
    EXPECT_EQ(lm_totals_stats.groups_reused, 2);
    EXPECT_EQ(lm_totals_stats.items_read, 1);
    // Written: the group, its chapter, level 0, and the chapter of the
    // planted sum; the untouched groups' records are not rewritten.
    EXPECT_EQ(lm_totals_stats.records_put, 4);
    EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 1, 1}), LM_TOTALS_AMOUNT), 15);
    EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 2, 1}), LM_TOTALS_AMOUNT), 999.99);
    // Chapter (0,1) adds the new 15 to the reused 20.
    EXPECT_DOUBLE_EQ(at(totals_record(1, {0, 1}), LM_TOTALS_AMOUNT), 35);
    // Level 0 rolls up the reused planted sum, 15 + 20 + 999.99 = 1034.99, rather than the 75 that
    // the items give.
    EXPECT_DOUBLE_EQ(level0_amount(), 15 + 20 + 999.99);
    EXPECT_EQ(totals_record(2, {0, 1, 1})[LM_TOTALS_STALE], 0);
    EXPECT_EQ(lm_totals_decide(0), LM_RECOMPUTE_NONE);

    // The item itself holds the price.
    auto it = read(LM_KIND_ITEM, 0, {0, 1, 1, 0, 1, 0});
    EXPECT_DOUBLE_EQ(at(it, LM_ITEM_PRICE), 15);
}

// A level discount marks level 0 with LM_STALE_DISCOUNT. That forces a full recompute, which
// rebuilds every group from its items, so the planted 999.99 is replaced by the item's 40.
TEST_F(Totals, ADiscountChangeRecomputesEverything)
{
    QJsonObject src = two_levels();
    src.insert("levels", QJsonArray{level("R", {0, 1, 1}), level("M", {0, 1})});
    src.insert("items",
               QJsonArray{item({0, 1, 1, 0, 1, 0}, 100, 1), item({0, 2, 1, 0, 1, 0}, 40, 1)});
    open(src);
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    auto planted = totals_record(2, {0, 2, 1});
    lm_put_double(planted.data(), LM_TOTALS_AMOUNT, 999.99);
    ASSERT_EQ(lm_tender_put(planted.data(), static_cast<int>(planted.size())), 0);

    const short n[LM_LEVELS] = {0, 1, 1};
    // Path n names group (0,1,1) at level 2; its remaining entries are zero.
    ASSERT_EQ(lm_level_discount_set(2, n, 10), 0);
    EXPECT_EQ(totals_record(0, {0})[LM_TOTALS_STALE], LM_STALE_DISCOUNT);
    int ran = -1;
    ASSERT_EQ(lm_totals_refresh(0, 0, &ran), 0);
    EXPECT_EQ(ran, LM_RECOMPUTE_ALL);
    EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 2, 1}), LM_TOTALS_AMOUNT), 40); // planted sum gone
    EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 1, 1}), LM_TOTALS_DISCOUNT), 10);
    // Here 10 = 100 x 10 %, carried up from group (0,1,1) to its chapter and on to level 0.
    EXPECT_DOUBLE_EQ(at(totals_record(1, {0, 1}), LM_TOTALS_DISCOUNTS), 10);
    EXPECT_DOUBLE_EQ(at(totals_record(0, {0}), LM_TOTALS_DISCOUNTS), 10);
    EXPECT_EQ(totals_record(0, {0})[LM_TOTALS_STALE], 0);
}

// Passing 1 as the second argument of refresh runs the full recompute. Setting the price of an
// item path that does not exist returns LM_TENDER_NO_ITEM and marks nothing, so decide afterwards
// still finds nothing to recompute.
TEST_F(Totals, ForcedRecomputeAndItemsMissing)
{
    QJsonObject src = two_levels();
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1)});
    open(src);
    int ran = -1;
    ASSERT_EQ(lm_totals_refresh(0, 1, &ran), 0);
    EXPECT_EQ(ran, LM_RECOMPUTE_ALL);
    const short missing[LM_LEVELS] = {0, 9, 9, 0, 9, 0};
    EXPECT_EQ(lm_item_set_price(missing, 1), LM_TENDER_NO_ITEM);
    EXPECT_EQ(lm_totals_decide(0), LM_RECOMPUTE_NONE);
}

// With no items, the full recompute writes no records at all, not even a zero level-0 record.
TEST_F(Totals, ATenderWithoutItemsGetsNoTotals)
{
    open(two_levels());
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    EXPECT_TRUE(all_totals().empty());
}
