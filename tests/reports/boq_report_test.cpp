// The bill of quantities as its pages read: item lines, subtotals, page
// breaks, carried totals and the work pair, on tiny tenders made from JSON
// and on generated ones.
#include "../tender/bidder_fixture.h"
#include "exchange/tender_json.h"
#include "platform/rounding.h"
#include "platform/utilities.h"
#include "platform/version.h"
#include "report_fixture.h"
#include "reports/boq_internal.h"
#include "reports/number_fit.h"
#include "shell/codepage.h"
#include "shell/text_catalogue.h"
#include "shell/texts.h"
#include "tender/tender_io.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace
{

// One line of a bill page as the tests read it: the page it is on, counted from 1, the whole text,
// and the cells between its " | " separators. A line without a separator has a single cell holding
// the whole text, so lines made by lines_of never have an empty cells vector.
struct Line {
    int page;
    std::vector<std::string> cells;
    std::string text;
};

// Turns the page texts into lines in page order and drops the "--- page" marker lines. Page i of
// the input becomes page i + 1. For example, "01.01.001 | item | unit" gives three cells, and an
// empty line gives one empty cell.
std::vector<Line> lines_of(const std::vector<std::string>& pages)
{
    std::vector<Line> out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::istringstream in(pages[i]);
        std::string l;
        while (std::getline(in, l)) {
            // rfind from position 0 matches only at the start, so this is a prefix test: a "---
            // page" marker further into a line is kept.
            if (l.rfind("--- page", 0) == 0)
                continue;
            Line line{static_cast<int>(i) + 1, {}, l};
            std::size_t at = 0;
            for (;;) {
                std::size_t bar = l.find(" | ", at);
                // On the last cell bar is npos, and substr with length npos takes the rest of the
                // line.
                line.cells.push_back(l.substr(at, bar == std::string::npos ? bar : bar - at));
                if (bar == std::string::npos)
                    break;
                // Steps over the three characters of " | " so that the next cell starts on its own
                // text.
                at = bar + 3;
            }
            out.push_back(line);
        }
    }
    return out;
}

// What the bill's amount column shows for a value.
std::string money(double v)
{
    // Formats the magnitude with two decimals and puts the minus sign back only at the end, so the
    // sign never takes part in the digit grouping.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::fabs(v));
    std::string s = buf;
    std::size_t point = s.find('.');
    // Inserts a comma every three digits, working leftward from the point. For 1234567.891 the
    // text is "1234567.89" with the point at 7, so commas go in at 4 and then at 1, giving
    // "1,234,567.89". For 123.45, i starts at 0 and nothing is inserted.
    for (int i = static_cast<int>(point) - 3; i > 0; i -= 3)
        s.insert(static_cast<std::size_t>(i), ",");
    return (v < 0 ? "-" : "") + s;
}

// The same for a value that may need the column's fitting (12 characters).
std::string shown(double v)
{
    char out[40] = {};
    // The value is rounded to cents first, then laid out in a 12-character field the way the
    // report fits numbers. A large total can therefore be shown differently from money().
    fit_number_to_column(round2(v), out, 12, 2, 0, 1, 5);
    std::string s = out;
    // The fitted text is padded on the left, and the bill's cells are compared without that
    // padding.
    return s.substr(s.find_first_not_of(' '));
}

// Builds a JSON array of ints. It serves for keys, for the widths setting and for the header's
// report flags.
QJsonArray key(std::vector<int> k)
{
    QJsonArray a;
    for (int v : k)
        a.append(v);
    return a;
}

// A level record of the tender source. The kinds used here are "M", "R" and "T", each with a key
// of the parts it fixes.
QJsonObject level(const char* kind, std::vector<int> k, const char* title)
{
    return QJsonObject{{"kind", kind}, {"key", key(k)}, {"title", title}};
}

// An item record with a six-part key. The tests expect items of unit 6 (notes) and items with flag
// 0x02 (included) to add nothing to subtotals, and unit 5 to print as "unit".
QJsonObject item(std::vector<int> k, double price, double quantity, int unit = 5, int flags = 0,
                 const char* description = "item")
{
    return QJsonObject{{"key", key(k)}, {"price", price}, {"quantity", quantity},
                       {"unit", unit},  {"flags", flags}, {"description", description}};
}

// A tender of two levels (1 and 2, item width 3, separator ".").
QJsonObject tender(QJsonArray levels, QJsonArray items,
                   std::vector<int> widths = {0, 2, 2, 0, 3, 0},
                   std::vector<int> report_flags = {0, 0})
{
    // The header fixes the name "Bill test", number 12 and code "T-12", which the header and
    // footer tests look for. The widths {0, 2, 2, 0, 3, 0} give two-digit parts for levels 1 and
    // 2, no level 3 and a three-digit item part, the same layout code() prints.
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", "Bill test"},
                                     {"number", 12},
                                     {"code", "T-12"},
                                     {"report_flags", key(report_flags)}});
    src.insert("settings",
               QJsonObject{{"widths", key(widths)}, {"separator", "."}, {"issuing_version", 2.90}});
    src.insert("levels", levels);
    src.insert("items", items);
    return src;
}

// Item code as the bill prints it for N1, N2, (N3,) N4.
std::string code(std::vector<int> n)
{
    std::string s;
    for (std::size_t i = 0; i < n.size(); ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, i + 1 == n.size() ? "%03d" : "%02d", n[i]);
        s += (i ? "." : "") + std::string(buf);
    }
    return s;
}

// Returns the first line whose first cell equals the text, or nullptr if there is none. The
// pointer points into the vector and is valid only while that vector lives and is not changed.
const Line* find_first(const std::vector<Line>& lines, const std::string& first_cell)
{
    for (const Line& l : lines)
        if (!l.cells.empty() && l.cells[0] == first_cell)
            return &l;
    return nullptr;
}

// The last line of the item block that starts with the item number: the
// one with the unit and the numbers.
const Line* block_end(const std::vector<Line>& lines, const std::string& number)
{
    // Only the first line that starts with the number is used. The scan starts on that line itself
    // and looks at no more than 40 lines for one of at least four cells. If the number is not
    // found, or no such line comes within 40 lines, the result is nullptr.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].cells.empty() || lines[i].cells[0] != number)
            continue;
        for (std::size_t j = i; j < lines.size() && j < i + 40; ++j)
            if (lines[j].cells.size() >= 4)
                return &lines[j];
        return nullptr;
    }
    return nullptr;
}

// Collects every line whose text starts with the prefix, in page order. The tests use it for
// subtotal, carried and brought lines.
std::vector<const Line*> starting(const std::vector<Line>& lines, const std::string& prefix)
{
    std::vector<const Line*> out;
    for (const Line& l : lines)
        if (l.text.rfind(prefix, 0) == 0)
            out.push_back(&l);
    return out;
}

// Each test opens its own tender through the bidder fixture and reads the printed bill pages back
// as text.
class BoqReport : public bidder_test::BidderTest
{
  protected:
    // Loads the English catalogue because the tests compare against English words such as
    // "Subtotal" and "unit". The state is created only when lm_state is not set yet.
    void SetUp() override
    {
        if (!lm_state)
            lm_state_create();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
    }
    // Opens the tender under the given name and runs one full report pass. raw, when given,
    // receives the pages' drawing operations.
    std::vector<std::string> pages_of(const QJsonObject& src, const char* name = "t",
                                      std::vector<LmReportPage>* raw = nullptr)
    {
        bidder_test::open(src, name);
        std::vector<std::string> all = report_test::pass_pages(LM_REPORT_KIND_FULL, 0, raw);
        // The bill's own pages carry its column titles.
        std::vector<std::string> bill;
        // Catalogue text 2015 is converted the same way the page texts are, so that a plain find
        // can match it.
        const std::string title = lm_dos_to_display(lm_text(2015), LmBiDiMode).toStdString();
        for (const std::string& p : all)
            if (p.find(title) != std::string::npos)
                bill.push_back(p);
        return bill;
    }
};

// Both items are notes (unit 6). They would add 35 if they counted, so the subtotal of "0.00"
// shows that they add nothing.
TEST_F(BoqReport, NotesOnlyPrintEmptyNumericColumnsAndAZeroSubtotal)
{
    QJsonArray items{item({0, 1, 1, 0, 1, 0}, 10, 2, 6, 0, "first note"),
                     item({0, 1, 1, 0, 2, 0}, 5, 3, 6, 0, "second note")};
    auto lines = lines_of(
        pages_of(tender({level("M", {0, 1}, "Chapter"), level("R", {0, 1, 1}, "Works")}, items)));
    for (const char* note : {"first note", "second note"}) {
        bool found = false;
        for (const Line& l : lines)
            if (l.text == note)
                found = true;
        EXPECT_TRUE(found) << note << " as a line of its own";
    }
    auto subs = starting(lines, "Subtotal");
    // The one section 01.01 gives exactly one subtotal line.
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->cells.back(), "0.00");
    EXPECT_NE(subs[0]->text.find("01.01 Works:"), std::string::npos) << subs[0]->text;
}

TEST_F(BoqReport, AmountsAndSubtotalsFollowTheRoundingRule)
{
    struct Row {
        double price, quantity;
    };
    // The prices and quantities sit near half cents and thousands. The quantity 0.0004 rounds to 0
    // and takes the blank-quantity path below.
    const Row rows[] = {{10.004, 2.5}, {1.005, 3.335},     {1234.567, 1.1}, {0.333, 3},
                        {7, 0.0004},   {99999.99, 12.345}, {0.005, 1},      {2.675, 2.675}};
    QJsonArray items;
    double total = 0;
    int n = 0;
    for (const Row& r : rows)
        items.append(item({0, 1, 1, 0, ++n, 0}, r.price, r.quantity));
    auto lines =
        lines_of(pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")}, items)));
    n = 0;
    for (const Row& r : rows) {
        // Price and quantity are each rounded to cents before they are multiplied, and the product
        // is rounded again. For 1234.567 × 1.1 that is 1234.57 × 1.10 = 1358.027, which rounds to
        // 1358.03.
        double amount = round2(round2(r.price) * round2(r.quantity));
        total += amount;
        const Line* l = find_first(lines, code({1, 1, ++n}));
        ASSERT_TRUE(l) << code({1, 1, n});
        SCOPED_TRACE(l->text);
        if (std::fabs(round2(r.quantity)) < 0.001) {
            // Blank quantity; the amount uses the rounded quantity 0.
            EXPECT_EQ(l->cells.size(), 4u); // number, description, unit, price
            continue;
        }
        // The six cells are number, description, unit, quantity, price and amount.
        ASSERT_EQ(l->cells.size(), 6u);
        EXPECT_EQ(l->cells[2], "unit");
        EXPECT_EQ(l->cells[3], money(round2(r.quantity)));
        EXPECT_EQ(l->cells[4], money(round2(r.price)));
        EXPECT_EQ(l->cells[5], money(amount));
    }
    auto subs = starting(lines, "Subtotal");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->cells.back(), money(total));
}

TEST_F(BoqReport, IncludedItemsShowTheirTextAndAddNothing)
{
    // Item 2 carries flag 0x02. Its last cell shows catalogue text 2021 in place of an amount, and
    // the subtotal is 10 × 2 + 3 × 3 = 29 without its 500.
    QJsonArray items{item({0, 1, 1, 0, 1, 0}, 10, 2), item({0, 1, 1, 0, 2, 0}, 100, 5, 5, 0x02),
                     item({0, 1, 1, 0, 3, 0}, 3, 3)};
    auto lines =
        lines_of(pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")}, items)));
    const Line* l = find_first(lines, code({1, 1, 2}));
    ASSERT_TRUE(l);
    EXPECT_EQ(l->cells.back(), lm_text(2021));
    auto subs = starting(lines, "Subtotal");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->cells.back(), money(29));
}

// Items 1.1.1, 1.2.1 (level 2 change) and 2.1.1 (level 1 change) with or
// without the header's flag for level 2; with three levels an item 1.1.2.1
// (level 3 change) too.
TEST_F(BoqReport, LevelOneAlwaysStartsAPageLevelsTwoAndThreeOnlyByTheirFlags)
{
    // three adds a level 3. flag1 and flag2 are the header's two report flags, and the table shows
    // that flag1 governs breaks at level 2 and flag2 breaks at level 3. For example, {1, 0, 1}
    // expects a new page at the level 3 change only.
    struct Case {
        int three, flag1, flag2;
        bool level3_new_page, level2_new_page;
    };
    const Case cases[] = {
        {0, 0, 0, false, false}, {0, 1, 0, false, true}, {1, 0, 0, false, false},
        {1, 0, 1, true, false},  {1, 1, 0, false, true}, {1, 1, 1, true, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "three " << c.three << " flags " << c.flag1 << c.flag2);
        QJsonArray levels{level("M", {0, 1}, "C1"), level("M", {0, 2}, "C2"),
                          level("R", {0, 1, 1}, "S11"), level("R", {0, 1, 2}, "S12"),
                          level("R", {0, 2, 1}, "S21")};
        QJsonArray items;
        std::vector<std::vector<int>> codes;
        // With three levels, n = {N1, N2, N3, N4} fills key parts 1 to 4. With two levels, n =
        // {N1, N2, N4} and part 3 stays 0. codes keeps the numbers in the form code() prints them.
        auto add = [&](std::vector<int> n) {
            std::vector<int> k{0, n[0], n[1], c.three ? n[2] : 0, c.three ? n[3] : n[2], 0};
            items.append(item(k, 1, 1));
            codes.push_back(c.three ? n : std::vector<int>{n[0], n[1], n[2]});
        };
        // Each level 3 section that an item uses gets its "T" record.
        if (c.three) {
            for (auto t : {std::vector<int>{0, 1, 1, 1}, {0, 1, 1, 2}, {0, 1, 2, 1}, {0, 2, 1, 1}})
                levels.append(level("T", t, "T"));
            add({1, 1, 1, 1});
            add({1, 1, 2, 1});
            add({1, 2, 1, 1});
            add({2, 1, 1, 1});
        } else {
            add({1, 1, 1});
            add({1, 2, 1});
            add({2, 1, 1});
        }
        std::vector<int> widths =
            c.three ? std::vector<int>{0, 2, 2, 2, 3, 0} : std::vector<int>{0, 2, 2, 0, 3, 0};
        // Each case opens its tender under a name of its own.
        std::string name = "levels" + std::to_string(made++);
        auto lines =
            lines_of(pages_of(tender(levels, items, widths, {c.flag1, c.flag2}), name.c_str()));
        // Closes the case's tender before the next case opens one. lines holds copied strings, so
        // it stays usable.
        bidder_test::BidderTest::TearDown();
        std::vector<int> page;
        for (auto& n : codes) {
            const Line* l = find_first(lines, code(n));
            ASSERT_TRUE(l) << code(n);
            page.push_back(l->page);
        }
        std::size_t i = 1;
        if (c.three) {
            EXPECT_EQ(page[i] - page[i - 1], c.level3_new_page ? 1 : 0) << "level 3";
            ++i;
        }
        EXPECT_EQ(page[i] - page[i - 1], c.level2_new_page ? 1 : 0) << "level 2";
        ++i;
        EXPECT_EQ(page[i] - page[i - 1], 1) << "level 1";
        // Every closed section has its subtotal.
        EXPECT_EQ(starting(lines, "Subtotal").size(), codes.size());
    }
}

TEST_F(BoqReport, PageBreakInsideASectionCarriesTheRunningTotal)
{
    QJsonArray items;
    std::vector<double> amounts;
    for (int i = 1; i <= 90; ++i) {
        // i % 7 * 0.5 groups as (i % 7) * 0.5, so quantities cycle from 1 to 4. For i = 2 the
        // amount is 12.74 × 2 = 25.48.
        double price = 10 + i * 1.37, quantity = 1 + i % 7 * 0.5;
        items.append(item({0, 1, 1, 0, i, 0}, price, quantity));
        amounts.push_back(round2(round2(price) * round2(quantity)));
    }
    auto lines =
        lines_of(pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")}, items)));
    // Carried-forward lines start with text 2023 and brought-forward lines with text 2076. 90
    // items are expected to fill at least two page breaks.
    auto carried = starting(lines, lm_text(2023));
    auto brought = starting(lines, lm_text(2076));
    ASSERT_GE(carried.size(), 2u);
    ASSERT_EQ(carried.size(), brought.size());
    for (std::size_t k = 0; k < carried.size(); ++k) {
        // The total of every item printed before the carried-forward line.
        double sum = 0;
        for (int i = 1; i <= 90; ++i) {
            const Line* l = find_first(lines, code({1, 1, i}));
            ASSERT_TRUE(l);
            // Counts every item up to and including the carried line's page, so the carried line
            // must come after the last item of its page.
            if (l->page <= carried[k]->page)
                sum += amounts[static_cast<std::size_t>(i - 1)];
        }
        EXPECT_EQ(carried[k]->cells.back(), money(sum));
        EXPECT_EQ(brought[k]->cells.back(), money(sum));
        // Every brought-forward line is expected on the page that follows its carried-forward
        // line.
        EXPECT_EQ(brought[k]->page, carried[k]->page + 1);
    }
    double total = 0;
    for (double a : amounts)
        total += a;
    auto subs = starting(lines, "Subtotal");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->cells.back(), money(total));
}

TEST_F(BoqReport, AnItemTooLongForTheRestOfThePageMovesWhole)
{
    QJsonArray items;
    // Twenty one-line items fill part of the first page, so the 30-line description of item 21 no
    // longer fits in the rest of it.
    for (int i = 1; i <= 20; ++i)
        items.append(item({0, 1, 1, 0, i, 0}, 1, 1));
    std::string longtext;
    for (int i = 1; i <= 30; ++i)
        longtext += (i > 1 ? "\n" : "") + std::string("line ") + std::to_string(i);
    items.append(item({0, 1, 1, 0, 21, 0}, 2, 3, 5, 0, longtext.c_str()));
    auto lines =
        lines_of(pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")}, items)));
    const Line* before = find_first(lines, code({1, 1, 20}));
    const Line* first = find_first(lines, code({1, 1, 21}));
    ASSERT_TRUE(before && first);
    EXPECT_EQ(first->page, before->page + 1);
    for (int i = 1; i <= 30; ++i) {
        std::string want = "line " + std::to_string(i);
        bool found = false;
        for (const Line& l : lines)
            for (const std::string& cell : l.cells)
                if (cell == want) {
                    found = true;
                    EXPECT_EQ(l.page, first->page) << want;
                }
        EXPECT_TRUE(found) << want;
    }
}

// A description of more lines than a page holds goes on over the page
// break, with the running total carried.
TEST_F(BoqReport, AnItemTallerThanAPageGoesOnOverThePageBreak)
{
    std::string longtext;
    // 110 lines are more than one page holds, so the item cannot move whole onto a single page.
    for (int i = 1; i <= 110; ++i)
        longtext += (i > 1 ? "\n" : "") + std::string("row ") + std::to_string(i);
    QJsonArray items{item({0, 1, 1, 0, 1, 0}, 4, 5),
                     item({0, 1, 1, 0, 2, 0}, 2, 3, 5, 0, longtext.c_str()),
                     item({0, 1, 1, 0, 3, 0}, 1, 1)};
    auto lines =
        lines_of(pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")}, items)));
    int last_page = 0, found = 0;
    for (int i = 1; i <= 110; ++i) {
        std::string want = "row " + std::to_string(i);
        for (const Line& l : lines)
            if (l.cells[0] == want || (l.cells.size() > 1 && l.cells[1] == want)) {
                ++found;
                EXPECT_GE(l.page, last_page) << want;
                last_page = l.page;
            }
    }
    EXPECT_EQ(found, 110);
    EXPECT_GE(last_page, 3);
    // The tall item first moves whole to a page of its own, then runs on.
    auto brought = starting(lines, lm_text(2076));
    ASSERT_GE(brought.size(), 2u);
    // The first break comes before the tall item and carries only item 1 (4 × 5 = 20). The later
    // breaks inside the item carry its 2 × 3 = 6 as well. The subtotal is 20 + 6 + 1 = 27.
    EXPECT_EQ(brought.front()->cells.back(), money(20));
    EXPECT_EQ(brought.back()->cells.back(), money(20 + 6));
    auto subs = starting(lines, "Subtotal");
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0]->cells.back(), money(27));
}

TEST_F(BoqReport, GeneratedTenderAmountsAndSubtotalsMatchItsSource)
{
    QJsonObject src = tt_generate(300, 3, 7, false);
    // The bidder's prices, with halves of a cent to round.
    QJsonArray priced_items;
    int index = 0;
    for (const QJsonValue& v : src.value("items").toArray()) {
        QJsonObject o = v.toObject();
        // Only items without a price get one. For index 1 the price is 3719 / 100 + 0.005 =
        // 37.195, which lies on a half cent.
        if (!o.contains("price"))
            o.insert("price", (++index * 3719 % 500000) / 100.0 + 0.005);
        priced_items.append(o);
    }
    src.insert("items", priced_items);
    bidder_test::open(src, "gen");
    // Unlike pages_of, this uses every page of the pass, bill or not.
    std::vector<std::string> all = report_test::pass_pages(LM_REPORT_KIND_FULL);
    auto lines = lines_of(all);
    // Expected subtotal per deepest section, in key order.
    std::map<std::vector<int>, double> sections;
    int priced = 0;
    for (const QJsonValue& v : src.value("items").toArray()) {
        QJsonObject o = v.toObject();
        QJsonArray k = o.value("key").toArray();
        // The deepest section is made of key parts 1 to 3, and part 4 is the item number.
        std::vector<int> sec{k[1].toInt(), k[2].toInt(), k[3].toInt()};
        double amount = round2(round2(lm_price_value(o.value("price").toDouble())) *
                               round2(lm_quantity_value(o.value("quantity").toDouble())));
        // Notes (unit 6) and included items (flag 0x02) still create their section entry with 0.
        // Every section therefore expects a subtotal line.
        bool counts = o.value("unit").toInt() != 6 && !(o.value("flags").toInt() & 0x02);
        sections[sec] += counts ? amount : 0.0;
        // Only counted items with a non-zero amount are checked on the block's last line. shown()
        // is used because generated totals may need the column's fitting.
        if (counts && amount != 0) {
            const Line* l = block_end(lines, code({sec[0], sec[1], sec[2], k[4].toInt()}));
            ASSERT_TRUE(l) << code({sec[0], sec[1], sec[2], k[4].toInt()});
            EXPECT_EQ(l->cells.back(), shown(amount)) << l->text;
            ++priced;
        }
    }
    EXPECT_GT(priced, 50);
    auto subs = starting(lines, "Subtotal");
    ASSERT_EQ(subs.size(), sections.size());
    std::size_t i = 0;
    // std::map orders the vector keys lexicographically. The subtotals must appear in that same
    // order.
    for (auto& [sec, total] : sections) {
        EXPECT_EQ(subs[i]->cells.back(), shown(total)) << subs[i]->text;
        ++i;
    }
}

TEST_F(BoqReport, TheWorkPairHoldsEveryClosedSectionWithItsTotal)
{
    QJsonArray items{item({0, 1, 1, 0, 1, 0}, 10, 2), item({0, 1, 1, 0, 2, 0}, 3, 3),
                     item({0, 1, 2, 0, 1, 0}, 7.5, 2), item({0, 2, 1, 0, 1, 0}, 1.25, 4)};
    bidder_test::open(
        tender({level("M", {0, 1}, "C1"), level("M", {0, 2}, "C2"), level("R", {0, 1, 1}, "S11"),
                level("R", {0, 1, 2}, "S12"), level("R", {0, 2, 1}, "S21")},
               items));
    // Makes the report state by hand: a fresh run, fonts, labels, the bill descriptor and the work
    // pair. Every exit path, including the skip, frees them in reverse order.
    lm_report = LmReportRun();
    lm_report_fonts_create();
    lm_labels_create(6);
    ASSERT_EQ(lm_boq_build_descriptor(), 0);
    ASSERT_EQ(lm_work_create(), 0);
    // An empty work base means nothing is stored in the work pair, so the test cannot check it.
    if (!*lm_work_base()) {
        lm_work_delete();
        lm_boq_free_descriptor();
        lm_labels_destroy();
        lm_report_fonts_destroy();
        GTEST_SKIP() << "the work pair is not made yet";
    }
    lm_report_compute_geometry(0);
    // Reads every work record from the first one on and keys each section total by record kind and
    // key parts 1 and 2. A later record with the same key replaces the earlier one. The file
    // selection that was active before is restored.
    auto work_pair = []() {
        std::map<std::pair<int, std::vector<short>>, double> got;
        lm_file_desc* previous = lm_work_select();
        for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set()) {
            int len = 0;
            const unsigned char* r = lm_tender_last_record(&len);
            EXPECT_GE(len, LM_LEVEL_LEN);
            LmTenderKey k;
            lm_key_get(r, &k);
            got[{k.kind, {k.n[1], k.n[2]}}] = lm_get_double(r, LM_LEVEL_SECTION_TOTAL);
        }
        lm_work_unselect(previous);
        return got;
    };
    // The silent walk of the summary-only report, then two printed passes
    // that replace its copies.
    ASSERT_EQ(lm_boq_first_item(), 0);
    ASSERT_EQ(lm_boq_walk_sections(), 0);
    auto walked = work_pair();
    // The work pair is read only after both printed passes, so the totals they write must equal
    // the walked ones and not be added on top. The expected values are 29 = 10 × 2 + 3 × 3, 15 =
    // 7.5 × 2 and 5 = 1.25 × 4, and each "M" chapter sums its sections.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(lm_boq_first_item(), 0);
        ASSERT_EQ(lm_report_pass_start(), 0);
        LmReportPage page;
        while (lm_report_next_page(&page)) {
        }
    }
    auto got = work_pair();
    lm_work_delete();
    lm_boq_free_descriptor();
    lm_labels_destroy();
    lm_report_fonts_destroy();
    std::map<std::pair<int, std::vector<short>>, double> want{{{'M', {1, 0}}, 29 + 15},
                                                              {{'M', {2, 0}}, 5},
                                                              {{'R', {1, 1}}, 29},
                                                              {{'R', {1, 2}}, 15},
                                                              {{'R', {2, 1}}, 5}};
    EXPECT_EQ(got, want);
}

// The silent walk leaves the next pass as if it had not run.
TEST_F(BoqReport, TheSilentWalkEndsOnTheFirstItemWithClearedTotals)
{
    QJsonObject src = tt_generate(120, 2, 3, false);
    bidder_test::open(src, "walk");
    std::vector<std::string> plain = report_test::pass_pages(LM_REPORT_KIND_FULL);
    lm_report = LmReportRun();
    lm_report_fonts_create();
    lm_labels_create(6);
    ASSERT_EQ(lm_boq_build_descriptor(), 0);
    // The walk runs over the whole tender. After it the pass must stand on an item with its item
    // and level totals at 0, as checked below.
    ASSERT_EQ(lm_boq_first_item(), 0);
    ASSERT_EQ(lm_boq_walk_sections(), 0);
    EXPECT_EQ(lm_boq_pass.have_item, 1);
    EXPECT_EQ(lm_boq_pass.item_total, 0);
    for (int level = 1; level <= 3; ++level)
        EXPECT_EQ(lm_boq_pass.level[level].total, 0) << level;
    lm_report_compute_geometry(0);
    // The kind is set by hand because the run was reset above and the pass depends on it.
    lm_report.kind = LM_REPORT_KIND_FULL;
    ASSERT_EQ(lm_work_create(), 0);
    ASSERT_EQ(lm_report_pass_start(), 0);
    std::vector<std::string> after;
    LmReportPage page;
    while (lm_report_next_page(&page))
        after.push_back(lm_report_page_text(page));
    lm_work_delete();
    lm_boq_free_descriptor();
    lm_labels_destroy();
    lm_report_fonts_destroy();
    // The pages printed after the walk must equal, text for text, those of the plain pass made
    // earlier.
    EXPECT_EQ(after, plain);
}

TEST_F(BoqReport, SubmittedBidHeaderAndFooterShowTheBidder)
{
    QJsonObject src = tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")},
                             QJsonArray{item({0, 1, 1, 0, 1, 0}, 2, 3)});
    QJsonObject settings = src.value("settings").toObject();
    // Submission 3 of 3, with its check code, makes the pages show the bid as submitted by the
    // bidder named in "submissions".
    settings.insert("submission_count", 3);
    settings.insert("current_submission", 3);
    settings.insert("check_code", "4711");
    src.insert("settings", settings);
    src.insert("submissions",
               QJsonArray{QJsonObject{
                   {"number", 3}, {"name", "Builder Ltd"}, {"identity", "0512345678"}}});
    bidder_test::open(src);
    std::vector<std::string> pages = report_test::pass_pages(LM_REPORT_KIND_FULL, 1);
    ASSERT_FALSE(pages.empty());
    const std::string& p = pages[0];
    for (std::string want : {std::string("Bidder: | Builder Ltd"),
                             std::string("Identity no.: | 0512345678 | Tender no. 12"),
                             std::string("Submitted bid for tender  T-12"),
                             std::string("Bill test | Submission / check code: 003 / 4711"),
                             std::string("Page 1"), std::string("Chapter | 01 | - | C")})
        EXPECT_NE(p.find(want + "\n"), std::string::npos) << want << "\n" << p;
    // TodayDate writes today's date into the 11-character buffer. The footer's date lines are
    // expected to use it.
    char date[11];
    TodayDate(date);
    EXPECT_NE(p.find(std::string(date) + " | Builder Ltd\n"), std::string::npos) << p;
    EXPECT_NE(p.find(std::string(date) + " | Builder Ltd | " + lm_text(2077) + "\n"),
              std::string::npos)
        << p;
    EXPECT_NE(p.find("Date | Bidder name | Signature\n"), std::string::npos) << p;
    // A submitted bid must not print the draft notice, which is catalogue text 2081.
    EXPECT_EQ(p.find(lm_text(2081)), std::string::npos) << "no draft notice";
}

TEST_F(BoqReport, DraftFooterShowsTheNoticeAndTheVersion)
{
    auto pages = pages_of(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")},
                                 QJsonArray{item({0, 1, 1, 0, 1, 0}, 2, 3)}));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find(std::string(lm_text(2081)) + "\n"), std::string::npos) << pages[0];
    // PRICORA_VERSION_TEXT is a string literal joined to its neighbours at compile time.
    EXPECT_NE(pages[0].find("Printed by Pricora version | " PRICORA_VERSION_TEXT " | - tender bid "
                            "pricing\n"),
              std::string::npos)
        << pages[0];
    EXPECT_NE(pages[0].find("Priced bid (draft) for tender  T-12\n"), std::string::npos);
}

// A formatting code (1 to 7) switches its bits of bold (1), italic (2) and
// underline (4) on or off for what follows.
TEST_F(BoqReport, FormattingCodesBecomeAttributesOfTheDescription)
{
    bidder_test::open(tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")},
                             QJsonArray{item({0, 1, 1, 0, 1, 0}, 2, 3, 5, 0,
                                             "plain \u0001bold\u0002 both\u0001 italic")}));
    std::vector<LmReportPage> raw;
    report_test::pass_pages(LM_REPORT_KIND_FULL, 0, &raw);
    ASSERT_FALSE(raw.empty());
    const LmReportOp* desc = nullptr;
    // Keeps the last text operation whose text starts with "plain", compared in place in the
    // page's pool.
    for (const LmReportOp& op : raw[0].ops)
        if (op.kind == LM_OP_TEXT && raw[0].pool.compare(op.text, 5, "plain") == 0)
            desc = &op;
    ASSERT_TRUE(desc);
    // A negative attrs offset would mean the text has no attribute run.
    ASSERT_GE(desc->attrs, 0);
    std::string text = raw[0].pool.substr(static_cast<std::size_t>(desc->text),
                                          static_cast<std::size_t>(desc->len));
    // The attribute run parallels the text byte for byte, with one attribute byte for each text
    // byte. Position `at` in the text therefore indexes its own attribute.
    std::string attrs = raw[0].pool.substr(static_cast<std::size_t>(desc->attrs),
                                           static_cast<std::size_t>(desc->len));
    const struct {
        const char* word;
        int attr;
    } words[] = {{"plain", 0}, {"bold", 1}, {"both", 3}, {"italic", 2}};
    for (const auto& w : words) {
        std::size_t at = text.find(w.word);
        ASSERT_NE(at, std::string::npos) << w.word;
        EXPECT_EQ(attrs[at], w.attr) << w.word;
    }
}

TEST_F(BoqReport, AMissingLevelRecordIsAFatalError)
{
    // The threadsafe style runs the death test in a fresh process of the test binary, as gtest
    // does.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Section 1.2 has items but no level record.
    bidder_test::open(
        tender({level("M", {0, 1}, "C"), level("R", {0, 1, 1}, "S")},
               QJsonArray{item({0, 1, 1, 0, 1, 0}, 2, 3), item({0, 1, 2, 0, 1, 0}, 2, 3)}));
    // The pass must end the process with code 157 and a message that matches this pattern. The
    // parentheses are escaped because gtest reads the pattern as a regular expression.
    EXPECT_EXIT(report_test::pass_pages(LM_REPORT_KIND_FULL), ::testing::ExitedWithCode(157),
                "hshzpt \\(439\\)");
}

TEST_F(BoqReport, TheHebrewEditionReadsRightToLeft)
{
    lm_set_edition(0);
    const std::string texts = testsupport::binary_dir() + "/bin/texts/pricorah.txt";
    ASSERT_EQ(lm_load_texts(texts.c_str(), lm_catalogue_to_dos_rtl), 0);
    // The description ends in the Latin digits "25", so the text mixes both directions.
    const char* description = "\u05e2\u05d1\u05d5\u05d3\u05d5\u05ea \u05e2\u05e4\u05e8 25";
    QJsonObject it = item({0, 1, 1, 0, 1, 0}, 12.5, 4, 1, 0, description);
    it.insert("rtl", 1);
    QJsonObject section = level("R", {0, 1, 1}, "\u05d7\u05e4\u05d9\u05e8\u05d4");
    section.insert("rtl", 1);
    // A description of several lines, each line printed in reading order.
    std::string words;
    // Fourteen numbered words are expected to need more than one line.
    for (int i = 1; i <= 14; ++i)
        words += (i > 1 ? " " : "") + std::string("\u05de\u05d9\u05dc\u05d4 ") + std::to_string(i);
    QJsonObject wrapped = item({0, 1, 1, 0, 2, 0}, 1, 1, 5, 0, words.c_str());
    wrapped.insert("rtl", 1);
    std::vector<LmReportPage> raw;
    std::vector<std::string> pages =
        pages_of(tender({level("M", {0, 1}, "C"), section}, QJsonArray{it, wrapped}), "t", &raw);
    auto lines = lines_of(pages);
    // Puts the English catalogue back once the pages are made.
    ASSERT_EQ(testsupport::load_english_texts(), 0);
    // The page text lists each line's labels from the right edge leftward.
    const Line* l = find_first(lines, "01.01.001");
    ASSERT_TRUE(l) << (pages.empty() ? std::string() : pages[0]);
    ASSERT_EQ(l->cells.size(), 6u) << l->text;
    EXPECT_EQ(l->cells[1], description);
    EXPECT_EQ(l->cells[2], "\u05de\"\u05e7");
    EXPECT_EQ(l->cells[3], "4.00");
    EXPECT_EQ(l->cells[4], "12.50");
    EXPECT_EQ(l->cells[5], "50.00");
    // Right to left, the item's texts are right-aligned, the number and the unit too.
    ASSERT_FALSE(raw.empty());
    std::string unit = lm_unit_name_for(1, 0);
    unit = unit.substr(0, unit.find_last_not_of(' ') + 1);
    int checked = 0;
    for (const LmReportOp& op : raw[0].ops) {
        std::string t =
            raw[0].pool.substr(static_cast<std::size_t>(op.text), static_cast<std::size_t>(op.len));
        if (op.kind == LM_OP_TEXT && (t == "01.01.001" || t == unit || t == "50.00")) {
            EXPECT_EQ(op.align, LM_ALIGN_RIGHT) << t;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 3);
    // The wrapped description's lines joined give the text back.
    std::string joined;
    int count = 0;
    // Finds item 2's block and rebuilds its text: cell 1 of the first line, then cell 0 of each
    // following line, stopping at the line of four or more cells. If the first line already has
    // six cells, nothing is appended.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].cells[0] != "01.01.002")
            continue;
        joined = lines[i].cells[1];
        count = 1;
        // The block's last line carries the unit and the numbers.
        for (std::size_t j = i + 1; lines[i].cells.size() < 6 && j < lines.size(); ++j) {
            joined += " " + lines[j].cells[0];
            ++count;
            if (lines[j].cells.size() >= 4)
                break;
        }
        break;
    }
    // The words must have wrapped onto at least two lines and, once joined, give the source text
    // back in reading order.
    EXPECT_GE(count, 2);
    EXPECT_EQ(joined, words);
}

} // namespace
