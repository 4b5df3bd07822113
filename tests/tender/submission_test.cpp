// Bid submission: the bid computation, the unpriced counts, writing and
// releasing submissions, the limit, the status repair and what the windows
// and the exit reminder show.
#include "bidder_fixture.h"
#include "tender/discounts.h"
#include "tender/totals.h"

#include <cctype>

using namespace bidder_test;

namespace
{

// Returns a copy of src whose "settings" object has every key of extra added, replacing any key
// already there; settings not named in extra keep their values.
QJsonObject with_settings(QJsonObject src, QJsonObject extra)
{
    QJsonObject s = src["settings"].toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    src.insert("settings", s);
    return src;
}

// Two R groups of 100.00 and 200.00 with 10 % and 0 %, no M and no T.
QJsonObject two_groups(QJsonArray lines = {})
{
    // Widths {0,0,2,0,3,0}. The first two items (60 + 40 = 100.00) fall under the first R group
    // and the third (200.00) under the second, so the net totals are 100 - 10 % = 90 and 200, and
    // the level total is 290.
    QJsonObject src = source(QJsonArray{0, 0, 2, 0, 3, 0});
    src.insert("levels", QJsonArray{level("R", {0, 0, 1}, 10), level("R", {0, 0, 2}, 0)});
    src.insert("items", QJsonArray{item({0, 0, 1, 0, 1, 0}, 60, 1), item({0, 0, 1, 0, 2, 0}, 40, 1),
                                   item({0, 0, 2, 0, 1, 0}, 200, 1)});
    src.insert("discount_lines", lines);
    return src;
}

// The name goes through lm_bidder_name_store, so it is stored right-aligned as in
// BidderNameIsStoredRightAligned. snprintf cuts the identity at its buffer size. The third field
// is the same for every bidder.
LmBidder bidder(const char* name, const char* id)
{
    LmBidder b{};
    lm_bidder_name_store(name, b.name);
    std::snprintf(b.identity, sizeof b.identity, "%s", id);
    std::snprintf(b.third, sizeof b.third, "R-7");
    return b;
}

// Reads a 16-bit value at byte offset off of settings record 1, fresh from the store, so a check
// sees what a submission or repair wrote.
int k1_short(int off)
{
    return lm_get_i16(read(LM_KIND_SETTINGS, 1).data(), off);
}

} // namespace

class Submission : public BidderTest
{
};

// Discount lines change only the grand total. Examples: 290 - 5 % = 275.50; a -10 % line adds: 290
// × 1.1 = 319; two 10 % lines give 290 × 0.9 = 261, then 261 × 0.9 = 234.90.
TEST_F(Submission, TwoGroupsWithTheirDiscountsAndAGeneralLine)
{
    struct Case {
        QJsonArray lines;
        double level_total, grand_total;
    } cases[] = {
        {{}, 290.00, 290.00},
        {{QJsonObject{{"label", "General"}, {"percent", 5}}}, 290.00, 275.50},
        {{QJsonObject{{"label", "Surcharge"}, {"percent", -10}}}, 290.00, 319.00},
        {{QJsonObject{{"label", "a"}, {"percent", 10}},
          QJsonObject{{"label", "b"}, {"percent", 10}}},
         290.00,
         234.90}, // each line from the previous total
    };
    // Each case opens its own tender and closes it at the end, so one case's records never carry
    // into the next.
    for (const Case& c : cases) {
        // The grand totals all differ, so they are enough to tell a failing case apart.
        SCOPED_TRACE(c.grand_total);
        open(two_groups(c.lines));
        LmBid bid;
        ASSERT_EQ(lm_bid_compute(&bid), 0);
        EXPECT_DOUBLE_EQ(bid.level_total, c.level_total);
        EXPECT_DOUBLE_EQ(bid.grand_total, c.grand_total);
        EXPECT_EQ(bid.unpriced, 0);
        EXPECT_EQ(bid.levels_written, 2);
        // The group net totals are the same in every case because the discount lines apply only
        // above the levels.
        EXPECT_DOUBLE_EQ(at(read('R', 0, {0, 0, 1}), LM_LEVEL_NET_TOTAL), 90);
        EXPECT_DOUBLE_EQ(at(read('R', 0, {0, 0, 2}), LM_LEVEL_NET_TOTAL), 200);
        lm_close_tender();
    }
}

TEST_F(Submission, LevelsMAndTCloseIntoTheirParents)
{
    // Widths {0,2,2,2,3,0}. M sits at the second key position, R at the third and T at the fourth.
    // Each item key extends its parents' keys, which is how its amount reaches them.
    QJsonObject src = source(QJsonArray{0, 2, 2, 2, 3, 0});
    src.insert("levels", QJsonArray{level("M", {0, 1}, 50), level("R", {0, 1, 1}, 10),
                                    level("T", {0, 1, 1, 1}, 20), level("T", {0, 1, 1, 2}),
                                    level("M", {0, 2})});
    src.insert("items",
               QJsonArray{item({0, 1, 1, 1, 1, 0}, 100, 1), item({0, 1, 1, 2, 1, 0}, 100, 1),
                          item({0, 2, 1, 1, 1, 0}, 7, 1)});
    open(src);
    LmBid bid;
    ASSERT_EQ(lm_bid_compute(&bid), 0);
    // T1: 100 - 20 % = 80; T2: 100; R: 180 - 10 % = 162; M1: 162 - 50 % = 81;
    // the second chapter has no R or T record: its sum passes unchanged.
    EXPECT_DOUBLE_EQ(at(read('T', 0, {0, 1, 1, 1}), LM_LEVEL_NET_TOTAL), 80);
    EXPECT_DOUBLE_EQ(at(read('T', 0, {0, 1, 1, 2}), LM_LEVEL_NET_TOTAL), 100);
    EXPECT_DOUBLE_EQ(at(read('R', 0, {0, 1, 1}), LM_LEVEL_NET_TOTAL), 162);
    EXPECT_DOUBLE_EQ(at(read('M', 0, {0, 1}), LM_LEVEL_NET_TOTAL), 81);
    EXPECT_DOUBLE_EQ(at(read('M', 0, {0, 2}), LM_LEVEL_NET_TOTAL), 7);
    // The grand total is 81 from the first chapter plus 7 from the second. There are no discount
    // lines.
    EXPECT_DOUBLE_EQ(bid.grand_total, 88);
}

TEST_F(Submission, WhatCountsAsUnpriced)
{
    // n5 is the sixth key position of the single item. unpriced, no_quantity and total are the
    // values lm_bid_compute must report for it.
    struct Case {
        const char* what;
        int unit, flags, n5;
        double price, quantity;
        int unpriced, no_quantity;
        double total;
    } cases[] = {
        {"priced item", 5, 0, 0, 10, 2, 0, 0, 20},
        {"unpriced item", 5, 0, 0, 0, 2, 1, 0, 0},
        {"unpriced item without quantity", 5, 0, 0, 0, 0, 1, 1, 0},
        {"price below 0.001 is none", 5, 0, 0, 0.0004, 2, 1, 0, 0},
        {"unpriced note", LM_UNIT_NOTE, 0, 0, 0, 0, 0, 0, 0},
        {"priced note takes no part", LM_UNIT_NOTE, 0, 0, 10, 2, 0, 0, 0},
        {"unpriced included item", 5, LM_ITEM_INCLUDED, 0, 0, 2, 0, 0, 0},
        {"unpriced with bit 7: takes part, not unpriced", 5, LM_ITEM_COUNTS, 0, 0, 2, 0, 0, 0},
        {"priced note with bit 7 takes part", LM_UNIT_NOTE, LM_ITEM_COUNTS, 0, 10, 2, 0, 0, 20},
        {"priced included with bit 7", 5, LM_ITEM_INCLUDED | LM_ITEM_COUNTS, 0, 10, 2, 0, 0, 20},
        {"unpriced further row", 5, 0, 1, 0, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tender has no levels, so the grand total is just the one item's price × quantity,
        // for example 10 × 2 = 20.
        QJsonObject src = source(QJsonArray{0, 0, 2, 0, 3, 0});
        src.insert("items",
                   QJsonArray{item({0, 0, 1, 0, 1, c.n5}, c.price, c.quantity, c.unit, c.flags)});
        open(src);
        LmBid bid;
        ASSERT_EQ(lm_bid_compute(&bid), 0);
        EXPECT_EQ(bid.unpriced, c.unpriced);
        EXPECT_EQ(bid.unpriced_no_quantity, c.no_quantity);
        EXPECT_DOUBLE_EQ(bid.grand_total, c.total);
        lm_close_tender();
    }
}

TEST_F(Submission, ConfirmationLines)
{
    // lm_bid_confirmation picks its three row texts from the two counts alone. With both counts at
    // zero no row is set. Unpriced items alone set only row3_text. Once items without quantity are
    // present, all three rows are set.
    struct Case {
        int unpriced, no_quantity;
        LmBidConfirmation want;
    } cases[] = {{0, 0, {0, 0, 0}}, {3, 0, {0, 1791, 0}}, {3, 1, {1793, 1792, 1794}}};
    for (const Case& c : cases) {
        // The bid is zero-initialised, so only the two counts set below can affect the result.
        LmBid bid{};
        bid.unpriced = c.unpriced;
        bid.unpriced_no_quantity = c.no_quantity;
        LmBidConfirmation got;
        lm_bid_confirmation(&bid, &got);
        EXPECT_EQ(got.row3_lead, c.want.row3_lead);
        EXPECT_EQ(got.row3_text, c.want.row3_text);
        EXPECT_EQ(got.row4_text, c.want.row4_text);
    }
}

TEST_F(Submission, NoItemsIsAnError)
{
    // The source has widths but no items, so lm_bid_compute has nothing to total.
    open(source(QJsonArray{0, 0, 2, 0, 3, 0}));
    LmBid bid;
    EXPECT_EQ(lm_bid_compute(&bid), LM_TENDER_NO_ITEMS);
}

TEST_F(Submission, SubmitReleaseAndSubmitAgain)
{
    QJsonObject src = two_groups({QJsonObject{{"label", "General"}, {"percent", 5}}});
    QJsonArray items = src["items"].toArray();
    // A price of 0 with quantity 3 adds nothing to the total, but the item is counted as unpriced.
    items.append(item({0, 0, 2, 0, 2, 0}, 0, 3)); // one unpriced item
    src.insert("items", items);
    open(src);
    EXPECT_EQ(lm_bid_locked(), 0);
    // The locked notice is handed out once: the second take returns 0 until something makes it due
    // again.
    EXPECT_EQ(lm_bid_take_locked_notice(), 1);
    EXPECT_EQ(lm_bid_take_locked_notice(), 0);
    int next = 0;
    ASSERT_EQ(lm_bid_can_submit(&next), 0);
    EXPECT_EQ(next, 1);
    LmBid bid;
    ASSERT_EQ(lm_bid_compute(&bid), 0);
    EXPECT_EQ(bid.unpriced, 1);
    LmBidder who = bidder("Builder Ltd", "512345678");
    int b_code = -1;
    // 42 is the value the check code is derived from (see lm_bid_check_code below). b_code is set
    // to 0 on this path.
    ASSERT_EQ(lm_bid_submit(&who, &bid, 42, &b_code), 0);
    EXPECT_EQ(b_code, 0);

    auto b1 = read(LM_KIND_SUBMISSION, 1);
    ASSERT_EQ(b1.size(), static_cast<std::size_t>(LM_SUB_LEN));
    // 290 - 5 % = 275.50. The report total stays 0 until the printed bid is marked delivered.
    EXPECT_DOUBLE_EQ(at(b1, LM_SUB_TOTAL), 275.50);
    EXPECT_DOUBLE_EQ(at(b1, LM_SUB_REPORT_TOTAL), 0);
    // The name field is 25 bytes with no terminator: 14 blanks and then the 11 characters of the
    // name.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b1[LM_SUB_NAME]), 25),
              std::string(14, ' ') + "Builder Ltd");
    // The identity field is 10 bytes: the 9 digits are padded with one blank.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b1[LM_SUB_IDENTITY]), 10), "512345678 ");
    EXPECT_EQ(b1[LM_SUB_DELIVERED], 0);
    EXPECT_EQ(k1_short(LM_SET_SUBMISSION_COUNT), 1);
    EXPECT_EQ(k1_short(LM_SET_CURRENT_SUBMISSION), 1);
    EXPECT_EQ(k1_short(LM_SET_UNPRICED), 1);
    auto k1 = read(LM_KIND_SETTINGS, 1);
    char code[5];
    // Running the check-code function again on 42 must reproduce the four bytes that the
    // submission stored in settings record 1.
    lm_bid_check_code(42, code);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&k1[LM_SET_CHECK_CODE]), 4), code);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(std::isdigit(code[i]));

    EXPECT_EQ(lm_bid_locked(), 1);
    EXPECT_EQ(lm_bid_submitted_this_run(), 1);
    EXPECT_EQ(lm_bid_take_locked_notice(), 1); // due again after a submission
    // While a submission is current, both the check and the submit itself refuse with
    // LM_TENDER_SUBMITTED.
    EXPECT_EQ(lm_bid_can_submit(nullptr), LM_TENDER_SUBMITTED);
    EXPECT_EQ(lm_bid_submit(&who, &bid, 1, nullptr), LM_TENDER_SUBMITTED);

    LmBidStatus st;
    ASSERT_EQ(lm_bid_read_status(&st), 0);
    EXPECT_EQ(st.current, 1);
    EXPECT_EQ(st.found, 1);
    EXPECT_STREQ(st.name, "              Builder Ltd");
    LmBidder again;
    // Turning the status back into a bidder strips the leading blanks that storage added.
    lm_bidder_from_status(&st, &again);
    EXPECT_STREQ(again.name, "Builder Ltd");

    // Release: B stays, the bid opens, the next submission is number 2.
    ASSERT_EQ(lm_bid_release(), 0);
    // A second release has no current submission to release.
    EXPECT_EQ(lm_bid_release(), LM_TENDER_NOT_SUBMITTED);
    EXPECT_EQ(lm_bid_locked(), 0);
    EXPECT_EQ(k1_short(LM_SET_SUBMISSION_COUNT), 1);
    EXPECT_EQ(k1_short(LM_SET_CURRENT_SUBMISSION), 0);
    // Releasing leaves record B/1 byte for byte as it was. Only the current number in the settings
    // drops to 0.
    EXPECT_EQ(read(LM_KIND_SUBMISSION, 1), b1);
    ASSERT_EQ(lm_bid_can_submit(&next), 0);
    EXPECT_EQ(next, 2);
    // After the release the next number is count + 1 = 2, and the new record is added beside B/1
    // without changing it.
    ASSERT_EQ(lm_bid_submit(&who, &bid, 7, nullptr), 0);
    EXPECT_FALSE(read(LM_KIND_SUBMISSION, 2).empty());
    EXPECT_EQ(read(LM_KIND_SUBMISSION, 1), b1);
    EXPECT_EQ(k1_short(LM_SET_SUBMISSION_COUNT), 2);
    EXPECT_EQ(k1_short(LM_SET_CURRENT_SUBMISSION), 2);
}

TEST_F(Submission, NinetyNineSubmissionsAreRefusedWithNothingWritten)
{
    struct Case {
        int count, current;
        int want;
    } cases[] = {{98, 0, 0}, {99, 0, LM_TENDER_LIMIT}, {99, 99, LM_TENDER_LIMIT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        QJsonObject src = with_settings(
            two_groups(), {{"submission_count", c.count}, {"current_submission", c.current}});
        QJsonArray subs;
        // One B record per number up to the count, so every counted submission has its record.
        for (int i = 1; i <= c.count; ++i)
            subs.append(QJsonObject{{"number", i}, {"name", "old"}});
        src.insert("submissions", subs);
        open(src);
        auto before = all_records();
        EXPECT_EQ(lm_bid_can_submit(nullptr), c.want);
        // Only refused cases try the submit, and the whole store must be byte-equal to the
        // snapshot taken before.
        if (c.want != 0) {
            LmBid bid{};
            LmBidder who = bidder("x", "1");
            EXPECT_EQ(lm_bid_submit(&who, &bid, 1, nullptr), c.want);
            EXPECT_EQ(all_records(), before);
        }
        lm_close_tender();
    }
}

TEST_F(Submission, AMissingSubmissionRecordIsRepaired)
{
    // The settings claim two submissions with number 2 current, but the source writes no B
    // records.
    open(with_settings(two_groups(), {{"submission_count", 2}, {"current_submission", 2}}));
    LmBidStatus st;
    ASSERT_EQ(lm_bid_read_status(&st), 0);
    EXPECT_EQ(st.repaired, 1);
    EXPECT_EQ(st.count, 1);
    EXPECT_EQ(st.current, 0);
    // The repair is written back to settings record 1, not only reported in st.
    EXPECT_EQ(k1_short(LM_SET_SUBMISSION_COUNT), 1);
    EXPECT_EQ(k1_short(LM_SET_CURRENT_SUBMISSION), 0);
    int next = 0;
    EXPECT_EQ(lm_bid_can_submit(&next), 0);
    // The next number is still 2 even though the repaired count is 1.
    EXPECT_EQ(next, 2);
}

TEST_F(Submission, StatusWindowLines)
{
    struct Case {
        const char* what;
        int count, current, delivered;
        bool with_b;
        int row13, row14;
    } cases[] = {
        {"not submitted", 0, 0, 0, false, 1756, 1758},
        {"submitted", 3, 3, 0, true, 1755, 1758},
        {"submitted and delivered", 3, 3, 1, true, 1755, 1757},
        {"count 0 but marked submitted: B missing", 0, 1, 0, false, 1754, 1758},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject src = with_settings(two_groups(), {{"submission_count", c.count},
                                                       {"current_submission", c.current},
                                                       {"check_code", "4711"}});
        if (c.with_b)
            src.insert("submissions",
                       QJsonArray{QJsonObject{{"number", c.count}, {"delivered", c.delivered}}});
        open(src);
        LmStatusView v;
        ASSERT_EQ(lm_bid_status_view(&v), 0);
        EXPECT_EQ(v.title, 1747);
        EXPECT_EQ(v.lines[0], 1748);
        EXPECT_EQ(v.lines[5], 1753);
        EXPECT_EQ(v.rows[5], 11);
        EXPECT_EQ(v.row13_text, c.row13);
        EXPECT_EQ(v.row14_text, c.row14);
        // Only the submitted row13 text comes with the count and the check code filled in.
        if (c.row13 == 1755) {
            EXPECT_EQ(v.count, c.count);
            EXPECT_STREQ(v.check_code, "4711");
        }
        lm_close_tender();
    }
    // The instruction table is global and independent of the tender, so it is checked once, after
    // the loop.
    EXPECT_EQ(lm_instructions_title, 1759);
    EXPECT_EQ(lm_instructions[4].text, 1764);
    EXPECT_EQ(lm_instructions[1].column, 33);
}

TEST_F(Submission, ExitReminder)
{
    struct Case {
        const char* what;
        int current, delivered;
        int show, line1;
    } cases[] = {
        {"not submitted", 0, 0, 1, 1741},
        {"submitted, not printed", 1, 0, 1, 1742},
        {"submitted and delivered", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count equals the current number, so "not submitted" has neither and both submitted
        // cases point at B/1.
        QJsonObject src = with_settings(
            two_groups(), {{"submission_count", c.current}, {"current_submission", c.current}});
        if (c.current)
            src.insert("submissions",
                       QJsonArray{QJsonObject{{"number", 1}, {"delivered", c.delivered}}});
        open(src);
        LmReminder r;
        lm_bid_reminder(&r);
        EXPECT_EQ(r.show, c.show);
        EXPECT_EQ(r.line1, c.line1);
        EXPECT_EQ(r.caption, 1740);
        // lm_bid_reminder closes the tender itself, which is why this loop never calls
        // lm_close_tender.
        EXPECT_EQ(lm_file_defs[LM_DEF_TENDER].file_no, -1); // the reminder closed the tender
    }
}

TEST_F(Submission, ASubmissionOfThisRunIsRemindedAsNotPrinted)
{
    // No B record existed before this run. The submission alone makes lm_bid_submitted_this_run()
    // true.
    open(two_groups());
    LmBid bid;
    ASSERT_EQ(lm_bid_compute(&bid), 0);
    LmBidder who = bidder("B", "1");
    ASSERT_EQ(lm_bid_submit(&who, &bid, 3, nullptr), 0);
    EXPECT_EQ(lm_bid_submitted_this_run(), 1);
    LmReminder r;
    lm_bid_reminder(&r);
    EXPECT_EQ(r.show, 1);
    // The reminder gives the same line as for a stored, undelivered submission.
    EXPECT_EQ(r.line1, 1742);
}

TEST_F(Submission, BidderNameIsStoredRightAligned)
{
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"Abc", "                      Abc"},
        {"A\bc", "                      A c"},
        {"Ab\x7f"
         "cd",
         "                       Ab"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const Case& c : cases) {
        char out[26];
        lm_bidder_name_store(c.typed, out);
        EXPECT_STREQ(out, c.stored) << c.typed;
    }
}

TEST_F(Submission, ASizeStampThatNoLongerMatchesRefusesTheSubmission)
{
    open(two_groups());
    auto before = all_records();
    // Changing only the stamp held in memory is enough to make the submission refuse before it
    // writes anything.
    lm_tender->size_stamp += 1; // as if the file had changed since it was opened
    LmBid bid{};
    LmBidder who = bidder("B", "1");
    EXPECT_EQ(lm_bid_submit(&who, &bid, 3, nullptr), LM_TENDER_SIZE_REFUSED);
    lm_tender->size_stamp -= 1;
    EXPECT_EQ(all_records(), before);
}

TEST_F(Submission, MarkingThePrintedBidDelivered)
{
    struct Case {
        const char* what;
        int count, current;
        bool with_b;
        int rc;
    } cases[] = {
        {"submitted", 2, 2, true, 0},
        {"released: nothing written", 2, 0, true, LM_TENDER_NOT_SUBMITTED},
        {"record B vanished", 2, 2, false, LM_TENDER_READ_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject src = with_settings(
            two_groups(), {{"submission_count", c.count}, {"current_submission", c.current}});
        // B/1 with total 7.0 stays in the file in every case, to show that marking touches only
        // the current number.
        QJsonArray subs{QJsonObject{{"number", 1}, {"total", 7.0}}};
        if (c.with_b)
            subs.append(QJsonObject{{"number", 2}, {"total", 290.0}, {"name", "Builder"}});
        src.insert("submissions", subs);
        open(src);
        // When B/2 is missing, before is empty, and it must still be empty afterwards.
        std::vector<unsigned char> before = read(LM_KIND_SUBMISSION, 2);
        // 288.5 is the report total to record. It is written only when submission 2 is current and
        // its record exists.
        EXPECT_EQ(lm_bid_mark_delivered(288.5), c.rc);
        std::vector<unsigned char> after = read(LM_KIND_SUBMISSION, 2);
        EXPECT_EQ(at(read(LM_KIND_SUBMISSION, 1), LM_SUB_TOTAL), 7.0); // another number untouched
        if (c.rc != 0) {
            EXPECT_EQ(after, before);
        } else {
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(at(after, LM_SUB_REPORT_TOTAL), 288.5);
            EXPECT_EQ(after[LM_SUB_DELIVERED], 1);
            EXPECT_EQ(at(after, LM_SUB_TOTAL), 290.0); // the submitted total stays
            // Every byte from the identity up to the delivered flag must be unchanged, so only the
            // report total and the flag may differ.
            for (int i = LM_SUB_IDENTITY; i < LM_SUB_DELIVERED; ++i)
                EXPECT_EQ(after[i], before[i]) << i;
            LmReminder r;
            lm_bid_reminder(&r);
            EXPECT_EQ(r.show, 0);
        }
        lm_close_tender();
    }
}
