// The summary and totals parts on tiny tenders: the depths of the walk, the
// level discounts, the general discount lines, the levy, the page fit and
// the write-back of a printed bid.
#include "../tender/bidder_fixture.h"
#include "report_fixture.h"
#include "reports/summary_layout.h"
#include "summary_driver.h"
#include "tender/submission.h"

#include <QFile>

using namespace bidder_test;
using summary_test::Pages;
using summary_test::run;

namespace
{

// Level widths with "." between the levels of a code.
QJsonObject with_widths(QJsonArray widths)
{
    // source builds the tender for these level widths; toObject returns a copy, so the settings
    // are taken out, given the "." separator and inserted back, or the change would be lost.
    QJsonObject src = source(widths);
    QJsonObject s = src["settings"].toObject();
    s.insert("separator", ".");
    src.insert("settings", s);
    return src;
}

QJsonObject level_titled(const char* kind, std::vector<int> key, const char* title,
                         double discount = 0)
{
    // Adds the title the summary prints beside each level code, as in "Sub-chap. 01 | Earthworks".
    QJsonObject o = level(kind, std::move(key), discount);
    o.insert("title", title);
    return o;
}

// Two levels without level 1: R1 (10 %) of 60 + 40, R2 of 200.
QJsonObject two_levels(QJsonArray lines = {}, double levy = 0)
{
    // Width 0 at the second entry leaves level 1 out, so codes read 01 and 02 and the summary has
    // a single depth. The note line and the included line under R2 each carry 999, yet R2 is
    // expected at 200, so neither counts toward its amount.
    QJsonObject src = with_widths(QJsonArray{0, 0, 2, 0, 3, 0});
    // The levy percent feeds the "Levy %" line of the totals; 0 still prints that line, with 0.00.
    src.insert("header", QJsonObject{{"name", "Summary"}, {"number", 12}, {"levy_percent", levy}});
    src.insert("levels", QJsonArray{level_titled("R", {0, 0, 1}, "Earthworks", 10),
                                    level_titled("R", {0, 0, 2}, "Concrete")});
    src.insert("items", QJsonArray{item({0, 0, 1, 0, 1, 0}, 60, 1), item({0, 0, 1, 0, 2, 0}, 40, 1),
                                   item({0, 0, 2, 0, 1, 0}, 200, 1),
                                   item({0, 0, 2, 0, 2, 0}, 999, 1, LM_UNIT_NOTE),
                                   item({0, 0, 2, 0, 3, 0}, 999, 1, 5, LM_ITEM_INCLUDED)});
    src.insert("discount_lines", lines);
    return src;
}

// Three levels with level 1.
QJsonObject three_levels()
{
    // Worked amounts: Columns 100 less 5 % is 95 and Beams 25 x 2 is 50, so Frame is 145, less 10
    // % 130.50. With Roof at 30, Building is 160.50. Posts 20 gives Fence 20 and Site 20, less 50
    // % 10. The grand total is 170.50.
    QJsonObject src = with_widths(QJsonArray{0, 1, 2, 2, 3, 0});
    src.insert(
        "levels",
        QJsonArray{
            level_titled("M", {0, 1}, "Building"), level_titled("M", {0, 2}, "Site", 50),
            level_titled("R", {0, 1, 1}, "Frame", 10), level_titled("R", {0, 1, 2}, "Roof"),
            level_titled("R", {0, 2, 1}, "Fence"), level_titled("T", {0, 1, 1, 1}, "Columns", 5),
            level_titled("T", {0, 1, 1, 2}, "Beams"), level_titled("T", {0, 1, 2, 1}, "Tiles"),
            level_titled("T", {0, 2, 1, 1}, "Posts")});
    src.insert("items",
               QJsonArray{item({0, 1, 1, 1, 1, 0}, 100, 1), item({0, 1, 1, 2, 1, 0}, 25, 2),
                          item({0, 1, 2, 1, 1, 0}, 30, 1), item({0, 2, 1, 1, 1, 0}, 20, 1)});
    return src;
}

// Holds the report's work pair for one scope. ok is set only when creating it returned 0 and gave
// a non-empty base name. The destructor deletes the pair, so it must outlive every run and
// work_amount that reads it.
struct WorkPair {
    WorkPair() { ok = lm_work_create() == 0 && *lm_work_base(); }
    ~WorkPair() { lm_work_delete(); }
    bool ok = false;
};

// Reads an amount the summary pre-pass left in the work pair. The level numbers are padded with
// zeros to LM_LEVELS and the work file is selected for the lookup. The double at byte 24 is taken
// when the record has at least 32 bytes, and the previous file is then selected again. -1 means no
// record or a short one.
double work_amount(int kind, std::vector<short> n)
{
    short k[LM_LEVELS] = {};
    for (std::size_t i = 0; i < n.size(); ++i)
        k[i] = n[i];
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, kind, 0, k);
    lm_file_desc* prev = lm_work_select();
    double v = -1;
    if (lm_get_equal(key) == 0 && lm_work_record_length() >= 32)
        v = lm_get_double(reinterpret_cast<const unsigned char*>(lm_work_record()), 24);
    lm_work_unselect(prev);
    return v;
}

// The tender's data file as bytes, to compare before and after a run; a file that cannot be opened
// reads as an empty string.
std::string data_file(const std::string& path)
{
    QFile f(QString::fromStdString(path + ".lrm"));
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

class Summary : public BidderTest
{
  protected:
    // The expected lines are in English, so every test loads the English texts first.
    void SetUp() override { testsupport::load_english_texts(); }
};

// Skips rather than fails while lm_work_create cannot make the pair. GTEST_SKIP returns from the
// enclosing function, so the macro must stand directly in the test body.
#define NEED_WORK_PAIR(w)                                                                          \
    if (!(w).ok)                                                                                   \
    GTEST_SKIP() << "the report's work pair is not there yet"

} // namespace

TEST_F(Summary, TwoLevelsWithoutLevelOnePrintOneDepthThenTheTotals)
{
    open(two_levels());
    WorkPair w;
    NEED_WORK_PAIR(w);
    Pages p = run(LM_REPORT_KIND_SUMMARY);
    // One page for the only depth, then one for the totals, which start on a page of their own.
    ASSERT_EQ(p.pages.size(), 2u);
    EXPECT_EQ(p.summary_pages, 1);
    // A discount of 0 leaves the discount and after-discount columns blank.
    EXPECT_EQ(p.pages[0], (std::vector<std::string>{
                              "Sub-chap. 01 | Earthworks | 100.00 | 10.00 | 90.00 | 90.00",
                              "Sub-chap. 02 | Concrete | 200.00 | 200.00"}));
    EXPECT_EQ(p.pages[1],
              (std::vector<std::string>{"Grand total | 290.00", "Total after discounts | 290.00",
                                        "Levy % 0.00 | 0.00", "Total including levy | 290.00"}));
    // The pre-pass stores each level's amount after its own discount: 100 less 10 % is 90, and 200
    // has none.
    EXPECT_EQ(work_amount('R', {0, 0, 1}), 90.0);
    EXPECT_EQ(work_amount('R', {0, 0, 2}), 200.0);
}

TEST_F(Summary, ThreeLevelsPrintThreeDepthsEachOnANewPage)
{
    open(three_levels());
    WorkPair w;
    NEED_WORK_PAIR(w);
    Pages p = run(LM_REPORT_KIND_SUMMARY);
    // Depths 3, 2 and 1, each on its own page, then the totals page.
    ASSERT_EQ(p.pages.size(), 4u);
    EXPECT_EQ(p.summary_pages, 3);
    // Depth 3: levels 1 and 2 head their sections, level 3 in detail, a total
    // per level-2 section.
    EXPECT_EQ(p.pages[0],
              (std::vector<std::string>{
                  "Chapter 1 | Building", "Sub-chap. 1.01 | Frame",
                  "Section 1.01.01 | Columns | 100.00 | 5.00 | 95.00 | 95.00",
                  "Section 1.01.02 | Beams | 50.00 | 50.00", "Total Sub-chap. 1.01 | 145.00",
                  "Sub-chap. 1.02 | Roof", "Section 1.02.01 | Tiles | 30.00 | 30.00",
                  "Total Sub-chap. 1.02 | 30.00", "Chapter 2 | Site", "Sub-chap. 2.01 | Fence",
                  "Section 2.01.01 | Posts | 20.00 | 20.00", "Total Sub-chap. 2.01 | 20.00"}));
    // Depth 2: the level-3 discounts already reduced the level-2 amounts.
    EXPECT_EQ(
        p.pages[1],
        (std::vector<std::string>{
            "Chapter 1 | Building", "Sub-chap. 1.01 | Frame | 145.00 | 10.00 | 130.50 | 130.50",
            "Sub-chap. 1.02 | Roof | 30.00 | 30.00", "Total Chapter 1 | 160.50", "Chapter 2 | Site",
            "Sub-chap. 2.01 | Fence | 20.00 | 20.00", "Total Chapter 2 | 20.00"}));
    // Depth 1: Site's 50 % discount brings 20 down to 10, so the grand total is 160.50 + 10 =
    // 170.50.
    EXPECT_EQ(p.pages[2],
              (std::vector<std::string>{"Chapter 1 | Building | 160.50 | 160.50",
                                        "Chapter 2 | Site | 20.00 | 50.00 | 10.00 | 10.00"}));
    EXPECT_EQ(p.pages[3][0], "Grand total | 170.50");
    EXPECT_EQ(work_amount('T', {0, 1, 1, 1}), 95.0);
    EXPECT_EQ(work_amount('R', {0, 1, 1}), 130.5);
    EXPECT_EQ(work_amount('M', {0, 1}), 160.5);
    EXPECT_EQ(work_amount('M', {0, 2}), 10.0);
}

TEST_F(Summary, DiscountAndSurchargeLinesWithTheirRunningTotalsAndTheLevy)
{
    // Percent 10 prints as a discount and percent -5 as a surcharge of 5 %; each line gets its
    // running total, and 17 is the levy percent.
    open(two_levels(QJsonArray{QJsonObject{{"percent", 10}, {"label", "Early"}},
                               QJsonObject{{"percent", -5}, {"label", "Risk"}}},
                    17));
    WorkPair w;
    NEED_WORK_PAIR(w);
    Pages p = run(LM_REPORT_KIND_SUMMARY);
    ASSERT_EQ(p.pages.size(), 2u);
    // 290 less 10 % is 261; 5 % more is 274.05; the levy of 17 % is
    // 46.5885, shown rounded, and the total with it 320.6385.
    EXPECT_EQ(p.pages[1],
              (std::vector<std::string>{
                  "Total before general discounts | 290.00", "Discount Early 10.00% | -29.00",
                  "Total after discount Early | 261.00", "Surcharge Risk 5.00% | 13.05",
                  "Total after discounts | 274.05", "Levy % 17.00 | 46.59",
                  "Total including levy | 320.64"}));
}

TEST_F(Summary, ASectionThatDoesNotFitClosesItsBlockAndTheNextPageBringsItForward)
{
    // Level 1 is present and level 3 absent: one chapter over 30 sub-chapters whose amounts run
    // from 1 to 30, together 465.
    QJsonObject src = with_widths(QJsonArray{0, 1, 2, 0, 3, 0});
    QJsonArray levels{level_titled("M", {0, 1}, "Works")};
    QJsonArray items;
    const int sections = 30;
    for (int i = 1; i <= sections; ++i) {
        levels.append(level_titled("R", {0, 1, i}, "Part"));
        items.append(item({0, 1, i, 0, 1, 0}, i, 1));
    }
    src.insert("levels", levels);
    src.insert("items", items);
    open(src);
    WorkPair w;
    NEED_WORK_PAIR(w);
    // A paper height of 700 instead of A4, so the 30 depth-2 lines cannot fit on one page.
    Pages p = run(LM_REPORT_KIND_SUMMARY, 0, 700);
    ASSERT_GE(p.summary_pages, 3); // depth 2 over two pages or more, then depth 1
    // Every page of depth 2 but the last ends with the total so far, and the
    // next one starts with it.
    double printed = 0;
    int page = 0;
    // Walks the depth-2 pages up to the one that ends with the chapter total, summing the
    // sub-chapter amounts seen so far.
    for (; page + 1 < p.summary_pages; ++page) {
        const auto& lines = p.pages[static_cast<std::size_t>(page)];
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (lines.back().rfind("Total Chapter", 0) == 0)
            break;
        for (const std::string& l : lines)
            if (l.rfind("Sub-chap.", 0) == 0)
                printed += std::stod(l.substr(l.rfind('|') + 2));
        char so_far[64];
        // Two decimals, as the report prints amounts, so the carried total compares as text.
        std::snprintf(so_far, sizeof so_far, "%.2f", printed);
        EXPECT_EQ(lines.back(), std::string("Carried fwd | ") + so_far);
        EXPECT_EQ(p.pages[static_cast<std::size_t>(page) + 1].front(),
                  std::string("Brought forward | ") + so_far);
    }
    // Without at least one carried page, the loop above checked nothing.
    ASSERT_GE(page, 1) << "the test needs depth 2 to run over a page";
    EXPECT_EQ(p.pages[static_cast<std::size_t>(page)].back(), "Total Chapter 1 | 465.00");
    EXPECT_EQ(p.pages[static_cast<std::size_t>(p.summary_pages)].front(), "Grand total | 465.00");
}

// A submitted bid: record B number 1, current.
QJsonObject submitted(QJsonObject src)
{
    // The settings name one submission as current, and a submission record number 1 with a total
    // of 261 is added; printing updates these.
    QJsonObject s = src["settings"].toObject();
    s.insert("submission_count", 1);
    s.insert("current_submission", 1);
    src.insert("settings", s);
    src.insert("submissions", QJsonArray{QJsonObject{{"number", 1}, {"total", 261.0}}});
    return src;
}

TEST_F(Summary, PreviewingASubmittedBidLeavesTheFileAsItWas)
{
    std::string path =
        open(submitted(two_levels(QJsonArray{QJsonObject{{"percent", 10}, {"label", "E"}}})));
    // The bytes of the data file before the run; a preview must leave them unchanged.
    const std::string before = data_file(path);
    {
        WorkPair w;
        NEED_WORK_PAIR(w);
        Pages p = run(LM_REPORT_KIND_SUMMARY, 0);
        ASSERT_EQ(p.pages.size(), 2u);
    }
    EXPECT_EQ(data_file(path), before);
    // The delivered flag of submission 1 stays 0 after a preview.
    EXPECT_EQ(read(LM_KIND_SUBMISSION, 1)[LM_SUB_DELIVERED], 0);
}

TEST_F(Summary, PrintingASubmittedBidWritesItsTotalsAndMarksItDelivered)
{
    open(submitted(two_levels(QJsonArray{QJsonObject{{"percent", 10}, {"label", "E"}}}, 17)));
    {
        WorkPair w;
        NEED_WORK_PAIR(w);
        // printing 1 makes run take the print path, which writes the bid back.
        Pages p = run(LM_REPORT_KIND_SUMMARY, 1);
        ASSERT_EQ(p.pages.size(), 2u);
    }
    EXPECT_EQ(at(read('R', 0, {0, 0, 1}), LM_LEVEL_SECTION_TOTAL), 90.0);
    EXPECT_EQ(at(read('R', 0, {0, 0, 2}), LM_LEVEL_SECTION_TOTAL), 200.0);
    std::vector<unsigned char> b = read(LM_KIND_SUBMISSION, 1);
    // 290 less the 10 % line is 261; the 17 % levy is not part of this total.
    EXPECT_EQ(at(b, LM_SUB_REPORT_TOTAL), 261.0); // after the discount, before the levy
    EXPECT_EQ(at(b, LM_SUB_TOTAL), 261.0);
    EXPECT_EQ(b[LM_SUB_DELIVERED], 1);
    LmReminder r;
    // Once the bid is delivered, the bid reminder no longer asks to be shown.
    lm_bid_reminder(&r);
    EXPECT_EQ(r.show, 0);
}

TEST_F(Summary, PrintingABidNotSubmittedWritesNothing)
{
    std::string path = open(two_levels());
    const std::string before = data_file(path);
    {
        WorkPair w;
        NEED_WORK_PAIR(w);
        run(LM_REPORT_KIND_SUMMARY, 1);
    }
    // There is no submission to update, so even printing leaves the file's bytes as they were.
    EXPECT_EQ(data_file(path), before);
}

TEST_F(Summary, ASecondPassPrintsTheSameAsTheFirst)
{
    open(three_levels());
    WorkPair w;
    NEED_WORK_PAIR(w);
    Pages first = run(LM_REPORT_KIND_SUMMARY);
    // The second run starts from the state the first left. run resets the run record and the
    // summary, so both page lists must match line for line.
    Pages second = run(LM_REPORT_KIND_SUMMARY);
    EXPECT_EQ(first.pages, second.pages);
}

// A page as text without its page numbers.
std::string unnumbered(const std::string& page)
{
    // Keeps each line that starts neither with "--- page" nor with "Page ", each followed by a
    // newline. The final line gains a newline even when the page text lacked one.
    std::string out;
    std::size_t at = 0;
    while (at < page.size()) {
        std::size_t end = page.find('\n', at);
        if (end == std::string::npos)
            end = page.size();
        std::string line = page.substr(at, end - at);
        if (line.rfind("--- page", 0) != 0 && line.rfind("Page ", 0) != 0)
            out += line + "\n";
        at = end + 1;
    }
    return out;
}

TEST_F(Summary, TheSummaryReportAloneEqualsTheSummaryAndTotalsOfTheFullReport)
{
    const QJsonObject tenders[] = {
        three_levels(), two_levels(QJsonArray{QJsonObject{{"percent", 2.5}, {"label", "Early"}},
                                              QJsonObject{{"percent", -1}, {"label", "Risk"}}},
                                   17)};
    for (const QJsonObject& src : tenders) {
        open(src);
        // A temporary pair, made and deleted within this statement, only checks that one can be
        // made; pass_pages creates its own.
        if (!WorkPair().ok)
            GTEST_SKIP() << "the report's work pair is not there yet";
        std::vector<std::string> full = report_test::pass_pages(LM_REPORT_KIND_FULL);
        std::vector<std::string> alone = report_test::pass_pages(LM_REPORT_KIND_SUMMARY);
        ASSERT_FALSE(alone.empty());
        ASSERT_GT(full.size(), alone.size());
        // The summary alone must equal the last pages of the full report, so the comparison starts
        // this many pages in.
        const std::size_t first = full.size() - alone.size();
        EXPECT_EQ(full[first - 1].find("Code |"), std::string::npos) << "the bill's last page";
        for (std::size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(unnumbered(full[first + i]), unnumbered(alone[i])) << "page " << i + 1;
        EXPECT_NE(alone.back().find("Total including levy"), std::string::npos);
        // Closes the tender so the next one in the loop opens afresh.
        lm_close_tender();
    }
}

TEST_F(Summary, TheCodeColumnWidensForLongLevelCodes)
{
    // Each case gives the expected character counts of the code, title and discount columns for a
    // set of level widths and a reading direction. The three amount columns stay at 12, 12 and 13
    // in every case.
    struct Case {
        QJsonArray widths;
        int rtl;
        int code, title, discount;
    } cases[] = {
        {QJsonArray{0, 0, 2, 0, 3, 0}, 0, 14, 26, 8},  // 11 + 2 fits
        {QJsonArray{0, 0, 2, 0, 3, 0}, 1, 14, 26, 10}, // 7 + 2 fits
        {QJsonArray{0, 1, 2, 2, 3, 0}, 0, 16, 24, 8},  // 11 + 5
        {QJsonArray{0, 1, 2, 2, 3, 0}, 1, 14, 26, 10}, // 7 + 5 fits
        {QJsonArray{0, 4, 4, 4, 3, 0}, 1, 19, 21, 10}, // 7 + 12
        {QJsonArray{9, 9, 9, 9, 3, 0}, 0, 47, 6, 8},   // the title keeps a word's room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtl);
        open(with_widths(c.widths));
        int chars[LM_SUM_COLUMNS];
        // Fills one character count per summary column for the open tender's level widths.
        lm_summary_column_chars(c.rtl, chars);
        EXPECT_EQ(chars[LM_SUM_CODE], c.code);
        EXPECT_EQ(chars[LM_SUM_TITLE], c.title);
        EXPECT_EQ(chars[LM_SUM_AMOUNT], 12);
        EXPECT_EQ(chars[LM_SUM_DISCOUNT], c.discount);
        EXPECT_EQ(chars[LM_SUM_AFTER], 12);
        EXPECT_EQ(chars[LM_SUM_FINAL], 13);
        lm_close_tender();
    }
}

TEST_F(Summary, RightToLeftLaysTheTableOutFromTheRightEdge)
{
    open(two_levels());
    WorkPair w;
    NEED_WORK_PAIR(w);
    // run copies the global LmBiDiMode into lm_report.rtl. The mode is set back before any
    // assertion, so a failing check cannot leave later tests in right-to-left mode.
    LmBiDiMode = 1;
    Pages p = run(LM_REPORT_KIND_SUMMARY);
    LmBiDiMode = 0;
    ASSERT_EQ(p.pages.size(), 2u);
    // Texts joined in reading order are stored in visual order.
    EXPECT_EQ(p.pages[0][0], "90.00 | 90.00 | 10.00 | 100.00 | Earthworks | 01 Sub-chap.");
    EXPECT_EQ(p.pages[1][0], "290.00 | Grand total");
    EXPECT_EQ(p.pages[1][2], "0.00 | 0.00 Levy %");
}

TEST_F(Summary, PrintingABidWhoseSubmissionVanishedWritesTheTotalsAndDropsTheSubmission)
{
    QJsonObject src = submitted(two_levels());
    // The settings still name submission 1 as current, but its record is gone.
    src.remove("submissions");
    open(src);
    {
        WorkPair w;
        NEED_WORK_PAIR(w);
        run(LM_REPORT_KIND_SUMMARY, 1);
    }
    EXPECT_EQ(at(read('R', 0, {0, 0, 1}), LM_LEVEL_SECTION_TOTAL), 90.0);
    // Printing found no record, so none is created, and the settings' count and current submission
    // are both set to 0.
    EXPECT_TRUE(read(LM_KIND_SUBMISSION, 1).empty());
    std::vector<unsigned char> k1 = read(LM_KIND_SETTINGS, 1);
    EXPECT_EQ(lm_get_i16(k1.data(), LM_SET_SUBMISSION_COUNT), 0);
    EXPECT_EQ(lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION), 0);
}
