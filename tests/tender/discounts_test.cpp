// Discounts: the percentage check, a level's discount in its level record,
// and the four general discount lines in records N/10 and N/11.
#include "bidder_fixture.h"
#include "shell/texts.h"
#include "tender/discounts.h"
#include "tender/totals.h"

#include <cmath>

using namespace bidder_test;

namespace
{

// Builds a source with widths {0,2,2,0,3,0}, a level M at {0,1}, a level R at {0,1,1} with a 5%
// discount, one item at {0,1,1,0,1,0} priced 10 for quantity 1, and the given discount lines.
QJsonObject with_lines(QJsonArray lines)
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
    src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1}, 5)});
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1)});
    src.insert("discount_lines", lines);
    return src;
}

QJsonObject line(const char* label, double percent)
{
    return QJsonObject{{"label", label}, {"percent", percent}};
}

// Builds a line as the editor holds it: the label padded with spaces to 20 columns, the suffix "
// % " (the %% writes one percent sign), and the line flag set.
LmDiscountLine make_line(const char* label, double percent)
{
    LmDiscountLine l{};
    l.percent = percent;
    std::snprintf(l.label, sizeof l.label, "%-20s", label);
    std::snprintf(l.suffix, sizeof l.suffix, "  %% ");
    l.flag = LM_DISC_LINE_FLAG;
    return l;
}

// Strips only the trailing spaces, so padded labels compare with plain strings and an all-blank
// label gives "".
std::string label_of(const LmDiscountLine& l)
{
    std::string s = l.label;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

class Discounts : public BidderTest
{
  protected:
    // Every test here needs the catalogue, for messages and for the default label read with
    // lm_text.
    void SetUp() override { ASSERT_EQ(testsupport::load_english_texts(), 0); }
};

TEST_F(Discounts, PercentageCheck)
{
    // The range is -999 to 100 inclusive. Zero passes only when zero_allowed or esc is set, and
    // 0.004 counts as zero because it shows as 0.00.
    struct Case {
        double value;
        int zero_allowed, esc;
        int want;
    } cases[] = {
        {100, 1, 0, 0},
        {100.01, 1, 0, LM_TENDER_BAD_PERCENT},
        {-999, 1, 0, 0},
        {-999.01, 1, 0, LM_TENDER_BAD_PERCENT},
        {0, 1, 0, 0},                         // a level discount of 0 removes it
        {0, 0, 0, LM_TENDER_BAD_PERCENT},     // a general line of 0 is refused
        {0, 0, 1, 0},                         // unless the field was left with Esc
        {0.004, 0, 0, LM_TENDER_BAD_PERCENT}, // 0.00 as the field shows it
        {-10, 0, 0, 0},                       // a surcharge
        {NAN, 1, 0, LM_TENDER_BAD_PERCENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " zero " << c.zero_allowed << " esc " << c.esc);
        EXPECT_EQ(lm_check_percent(c.value, c.zero_allowed, c.esc), c.want);
    }
    struct Text {
        const char* text;
        int want;
        double value;
    } texts[] = {{" 12.50 ", 0, 12.5},
                 {"-5", 0, -5},
                 {"100.01", LM_TENDER_BAD_PERCENT, 100.01},
                 {"1x", LM_TENDER_BAD_PERCENT, 0},
                 {"abc", LM_TENDER_BAD_PERCENT, 0}};
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        double v = 0;
        EXPECT_EQ(lm_check_percent_text(t.text, 1, 0, &v), t.want);
        // A refused text still reports its value when it parsed as a number, as "100.01" does. For
        // "1x" and "abc" the value is left unchecked.
        if (t.want == 0 || t.value != 0) {
            EXPECT_DOUBLE_EQ(v, t.value);
        }
    }
}

// The R record is 110 bytes long, with issuer bytes at offset 104 beyond the layout, so the test
// can check that a discount write keeps bytes it does not own.
TEST_F(Discounts, LevelDiscountWritesTheRecordAndMarksTheTotals)
{
    QJsonObject src = with_lines({});
    QJsonObject r = level("R", {0, 1, 1}, 5);
    r.insert("section_total", 123.0);
    r.insert("net_total", 45.0);
    r.insert("length", 110); // six bytes of the issuer beyond the layout
    r.insert("extra", QJsonObject{{"104", "a1b2c3d4e5f6"}});
    src.insert("levels", QJsonArray{level("M", {0, 1}), r});
    open(src);
    // Recomputing first brings the totals up to date, so a stale mark seen after a set follows the
    // discount change.
    ASSERT_EQ(lm_totals_recompute_all(), 0);
    auto before = read('R', 0, {0, 1, 1});
    const short n[LM_LEVELS] = {0, 1, 1};
    struct Case {
        double percent;
        int want;
        float stored;
    } cases[] = {{100, 0, 100}, {100.01, LM_TENDER_BAD_PERCENT, 100}, {-5, 0, -5}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(lm_level_discount_set(2, n, c.percent), c.want);
        auto rec = read('R', 0, {0, 1, 1});
        ASSERT_EQ(rec.size(), 110u);
        EXPECT_FLOAT_EQ(lm_get_float(rec.data(), LM_LEVEL_DISCOUNT), c.stored);
        EXPECT_DOUBLE_EQ(at(rec, LM_LEVEL_SECTION_TOTAL), 0);
        EXPECT_DOUBLE_EQ(at(rec, LM_LEVEL_NET_TOTAL), 45); // only the section total is cleared
        EXPECT_TRUE(
            std::equal(rec.begin() + 41, rec.end(), before.begin() + 41)); // title, issuer bytes
        double got = 0;
        EXPECT_EQ(lm_level_discount_get(2, n, &got), 0);
        EXPECT_FLOAT_EQ(static_cast<float>(got), c.stored);
        // Only an accepted change marks the top totals record, level 0 key {0}, as stale by
        // discount.
        if (c.want == 0) {
            EXPECT_EQ(totals_record(0, {0})[LM_TOTALS_STALE], LM_STALE_DISCOUNT);
        }
    }
    // Removing a discount that was set to 7 leaves 0 in the record.
    EXPECT_EQ(lm_level_discount_set(2, n, 7), 0);
    EXPECT_EQ(lm_level_discount_remove(2, n), 0);
    EXPECT_FLOAT_EQ(lm_get_float(read('R', 0, {0, 1, 1}).data(), LM_LEVEL_DISCOUNT), 0);
}

// Level {0,1,7} does not exist, and level 4 is refused as an argument. all_records confirms that
// no refusal writes anything.
TEST_F(Discounts, LevelDiscountRefusals)
{
    QJsonObject src = with_lines({});
    open(src);
    auto before = all_records();
    const short missing[LM_LEVELS] = {0, 1, 7};
    EXPECT_EQ(lm_level_discount_set(2, missing, 5), LM_TENDER_NO_LEVEL);
    EXPECT_EQ(lm_level_discount_remove(2, missing), LM_TENDER_NO_LEVEL);
    EXPECT_EQ(lm_level_discount_set(4, missing, 5), LM_TENDER_BAD_ARGUMENT);
    EXPECT_EQ(all_records(), before);
    lm_close_tender();

    // With a current submission recorded, the tender is locked. Discount, discount-line and
    // item-price writes are all refused, even when the lines pointer is null.
    QJsonObject settings = src["settings"].toObject();
    settings.insert("current_submission", 1);
    settings.insert("submission_count", 1);
    src.insert("settings", settings);
    src.insert("submissions", QJsonArray{QJsonObject{{"number", 1}}});
    open(src, "locked");
    before = all_records();
    const short n[LM_LEVELS] = {0, 1, 1};
    EXPECT_EQ(lm_level_discount_set(2, n, 5), LM_TENDER_LOCKED);
    EXPECT_EQ(lm_write_discount_lines(nullptr), LM_TENDER_LOCKED);
    EXPECT_EQ(lm_item_set_price(n, 5), LM_TENDER_LOCKED);
    EXPECT_EQ(all_records(), before);
}

// A stored 1.234 reads back as 1.23, so percentages are kept to two decimals.
TEST_F(Discounts, ReadingTheLines)
{
    open(with_lines(
        {line("First", 2.5), line("Second", -10), line("Third", 1.234), line("Fourth", 4)}));
    LmDiscountLine lines[4];
    ASSERT_EQ(lm_read_discount_lines(lines), 0);
    EXPECT_EQ(lm_discount_line_count(lines), 4);
    const char* labels[] = {"First", "Second", "Third", "Fourth"};
    const double percents[] = {2.5, -10, 1.23, 4};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(label_of(lines[i]), labels[i]);
        EXPECT_DOUBLE_EQ(lines[i].percent, percents[i]);
        EXPECT_STREQ(lines[i].suffix, "  % ");
    }
}

// Positions count from 1, so 2 removes "B" and the lines after it move up. The freed last line has
// a blank label, percent 0 and a five-space suffix. Positions 0 and 5 are refused.
TEST_F(Discounts, DeletingLineTwoOfFourMovesTheRestUp)
{
    LmDiscountLine lines[4] = {make_line("A", 1), make_line("B", 2), make_line("C", 3),
                               make_line("D", 4)};
    ASSERT_EQ(lm_delete_discount_line(lines, 2), 0);
    EXPECT_EQ(label_of(lines[0]), "A");
    EXPECT_EQ(label_of(lines[1]), "C");
    EXPECT_EQ(label_of(lines[2]), "D");
    EXPECT_EQ(label_of(lines[3]), "");
    EXPECT_EQ(lines[3].percent, 0);
    EXPECT_STREQ(lines[3].suffix, "     ");
    EXPECT_EQ(lm_discount_line_count(lines), 3);
    EXPECT_EQ(lm_delete_discount_line(lines, 0), LM_TENDER_BAD_ARGUMENT);
    EXPECT_EQ(lm_delete_discount_line(lines, 5), LM_TENDER_BAD_ARGUMENT);

    // Written and read back: three lines in N/10, N/11 empty.
    open(with_lines({line("x", 9), line("y", 9), line("z", 9), line("w", 9)}));
    // The tender starts with four lines, so this write must also clear N/11, the record that held
    // the fourth.
    ASSERT_EQ(lm_write_discount_lines(lines), 0);
    LmDiscountLine back[4];
    ASSERT_EQ(lm_read_discount_lines(back), 0);
    EXPECT_EQ(lm_discount_line_count(back), 3);
    EXPECT_EQ(label_of(back[1]), "C");
    auto n11 = read(LM_KIND_DISCOUNTS, LM_DISC_SUB_SECOND);
    // A cleared N/11 has a zero flag byte, a zero percentage and a zero first label byte.
    EXPECT_EQ(n11[LM_DISC_FLAGS], 0);
    EXPECT_DOUBLE_EQ(at(n11, LM_DISC_PERCENTS), 0);
    EXPECT_EQ(n11[LM_DISC_LABELS], 0);
}

TEST_F(Discounts, WritingStopsAtTheFirstInvalidLine)
{
    struct Case {
        const char* what;
        LmDiscountLine lines[4];
        int stored;
    } cases[] = {
        {"four valid",
         {make_line("A", 1), make_line("B", 2), make_line("C", 3), make_line("D", 4.567)},
         4},
        {"blank label ends", {make_line("A", 1), make_line("", 2), make_line("C", 3), {}}, 1},
        {"tiny percentage ends", {make_line("A", 0.0009), make_line("B", 2), {}, {}}, 0},
    };
    // All cases share this open tender, and each write replaces the lines of the case before.
    open(with_lines({line("old", 7)}));
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empty labels, from {} or from make_line(""), are filled with 20 spaces, as the editor
        // holds a blank label.
        for (auto& l : c.lines)
            if (!l.label[0])
                std::memset(l.label, ' ', 20);
        ASSERT_EQ(lm_write_discount_lines(c.lines), 0);
        LmDiscountLine back[4];
        ASSERT_EQ(lm_read_discount_lines(back), 0);
        EXPECT_EQ(lm_discount_line_count(back), c.stored);
        auto n10 = read(LM_KIND_DISCOUNTS, LM_DISC_SUB_FIRST);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(n10[static_cast<std::size_t>(LM_DISC_FLAGS + i)], i < c.stored ? 130 : 0);
        if (c.stored == 4) {
            EXPECT_DOUBLE_EQ(back[3].percent, 4.57); // rounded to 2 decimals
        }
    }
}

TEST_F(Discounts, MissingSecondRecordRefusesTheWriteWithNothingWritten)
{
    open(with_lines({line("A", 1), line("B", 2), line("C", 3)}));
    // The store deletes nothing: N/11 goes by moving it to another key.
    auto n11 = read(LM_KIND_DISCOUNTS, LM_DISC_SUB_SECOND);
    ASSERT_FALSE(n11.empty());
    n11[1] = 12;
    ASSERT_EQ(lm_rewrite_record(n11.data(), static_cast<int>(n11.size())), 0);
    auto before = all_records();
    LmDiscountLine lines[4] = {make_line("B", 2)};
    // After this setup N/11 is missing. The write is refused, and all_records shows nothing
    // changed.
    EXPECT_EQ(lm_write_discount_lines(lines), LM_TENDER_NO_DISCOUNT_RECORD);
    EXPECT_EQ(all_records(), before);
    LmDiscountLine back[4];
    // Three lines fill N/10, so the read goes on to the missing N/11.
    EXPECT_EQ(lm_read_discount_lines(back), LM_TENDER_NO_DISCOUNT_RECORD);
    EXPECT_EQ(lm_discount_line_count(back), 3); // what N/10 holds is kept
}

// lm_discount_default_label puts text 3515 into a blank first line and reports
// LM_DISCOUNT_LABEL_TEXT, and returns 0 once the label is no longer blank.
TEST_F(Discounts, DefaultLabelAndTidying)
{
    LmDiscountLine lines[4];
    for (auto& l : lines) {
        l = make_line("", 0);
        std::memset(l.label, ' ', 20);
    }
    EXPECT_EQ(lm_discount_default_label(lines), LM_DISCOUNT_LABEL_TEXT);
    EXPECT_EQ(label_of(lines[0]), lm_text(3515));
    EXPECT_EQ(lm_discount_default_label(lines), 0); // not blank any more
    // Left without a percentage: the default label is blanked at the end.
    lm_discount_lines_finish(lines);
    EXPECT_EQ(label_of(lines[0]), "");
    // With a percentage it is kept and stored.
    lm_discount_default_label(lines);
    lines[0].percent = 3;
    lm_discount_lines_finish(lines);
    EXPECT_EQ(label_of(lines[0]), lm_text(3515));

    // A blank line with the percent suffix and no percentage is tidied away.
    LmDiscountLine t[4] = {make_line("A", 1), make_line("", 0), make_line("C", 3),
                           make_line("D", 4)};
    std::memset(t[1].label, ' ', 20);
    // Removing the blank second line moves "C" up. The call returns 2 here and 0 when run again on
    // the tidied lines.
    EXPECT_EQ(lm_discount_lines_tidy(t), 2);
    EXPECT_EQ(label_of(t[1]), "C");
    EXPECT_EQ(lm_discount_lines_tidy(t), 0);
}
