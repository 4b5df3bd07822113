// Pricing end to end in both editions: the program opens a tender in the
// bill-of-quantities screen on the first unpriced item, a price typed there
// is in the file when the program has ended, and the screen's lists and
// messages show as a user sees them.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::make_tender;
using apptest::new_dir;
using apptest::Outcome;
using apptest::run;

std::vector<int> key_of(const QJsonObject& item)
{
    std::vector<int> k;
    for (auto v : item["key"].toArray())
        k.push_back(v.toInt());
    k.resize(6, 0);
    return k;
}

// The items of a dump in key order.
std::vector<QJsonObject> items_in_order(const QJsonObject& d)
{
    std::vector<QJsonObject> items;
    for (auto v : d["items"].toArray())
        items.push_back(v.toObject());
    std::sort(items.begin(), items.end(),
              [](const QJsonObject& a, const QJsonObject& b) { return key_of(a) < key_of(b); });
    return items;
}

// The first item with no price that is not a note.
std::vector<int> first_unpriced(const QJsonObject& d)
{
    for (const QJsonObject& it : items_in_order(d))
        if (it["unit"].toInt() != 6 && it["price"].toDouble() == 0 && key_of(it)[5] <= 0)
            return key_of(it);
    return {};
}

std::string show(const Outcome& r)
{
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

TEST(PricingEndToEnd, APriceTypedOnTheFirstUnpricedItemIsInTheFile)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(hebrew ? "Hebrew" : "English");
        QString dir = new_dir();
        QString t = make_tender(dir, apptest::demo_source(hebrew));
        std::vector<int> want = first_unpriced(apptest::tender_tool({"dump", t}));
        ASSERT_FALSE(want.empty());
        Outcome r = run(hebrew, dir,
                        "open " + t +
                            "\n"
                            "snapshot start.txt\n"
                            "keys \"12.5\" Enter\n"
                            "snapshot priced.txt\n"
                            "keys Shift+Esc\n"
                            "keys Enter\n"); // the reminder at exit
        ASSERT_EQ(r.code, 0) << show(r);
        QString start = r.file("start.txt");
        // The lists of the levels above stay on their rows; the items under
        // their headings.
        EXPECT_TRUE(start.contains("Code | ") || start.contains(" | ")) << start.toStdString();
        QString priced = r.file("priced.txt");
        EXPECT_TRUE(priced.contains("12.50")) << priced.toStdString();
        QJsonObject after = apptest::tender_tool({"dump", t});
        int found = 0;
        for (const QJsonObject& it : items_in_order(after))
            if (it["price"].toDouble() != 0) {
                ++found;
                EXPECT_EQ(key_of(it), want);
                EXPECT_DOUBLE_EQ(it["price"].toDouble(), 12.5);
            }
        EXPECT_EQ(found, 1);
    }
}

TEST(PricingEndToEnd, EnglishScreenShowsTheLevelsAboveAndTheItems)
{
    QString dir = new_dir();
    QString t = make_tender(dir, apptest::demo_source(false));
    Outcome r = run(false, dir,
                    "open " + t +
                        "\n"
                        "snapshot items.txt\n"
                        "keys Esc\n"
                        "snapshot sections.txt\n"
                        "keys Esc Esc\n"
                        "snapshot chapters.txt\n"
                        "keys Esc\n"
                        "keys Enter\n"); // the reminder at exit
    ASSERT_EQ(r.code, 0) << show(r);
    QString items = r.file("items.txt");
    for (const char* line :
         {"Code | Description\n01 | Earthworks\n", "Code | Description\n01.01 | Site preparation\n",
          "Code | Description | Unit | Quantity | Unit | Amount\n |  |  |  | price | \n",
          "01.01.01.010 | Clearing the site of | m2 | 1,150.00 | ", "Type the unit price"})
        EXPECT_TRUE(items.contains(line)) << line << "\n" << items.toStdString();
    QString sections = r.file("sections.txt");
    EXPECT_TRUE(sections.contains("01.01.01 | Clearing and stripping")) << sections.toStdString();
    EXPECT_FALSE(sections.contains("Quantity")) << sections.toStdString();
    EXPECT_TRUE(sections.contains("Enter: open")) << sections.toStdString();
    QString chapters = r.file("chapters.txt");
    EXPECT_TRUE(chapters.contains("01 | Earthworks")) << chapters.toStdString();
    EXPECT_FALSE(chapters.contains("Site preparation")) << chapters.toStdString();
}

TEST(PricingEndToEnd, ThePathIsKeptWhenTheCommandStartsAgainFromItsMenuEntry)
{
    QString dir = new_dir();
    QString t = make_tender(dir, apptest::demo_source(false));
    Outcome r = run(false, dir,
                    "open " + t +
                        "\n"
                        "keys Down\n"
                        "click Pricing\n"
                        "click Price the bill of quantities\n"
                        "snapshot again.txt\n"
                        "keys Enter Enter Enter\n"
                        "snapshot items.txt\n"
                        "keys Shift+Esc\n"
                        "keys Enter\n"); // the reminder at exit
    ASSERT_EQ(r.code, 0) << show(r);
    QString again = r.file("again.txt");
    EXPECT_TRUE(again.contains("01 | Earthworks")) << again.toStdString();
    EXPECT_FALSE(again.contains("Quantity")) << again.toStdString();
    QString items = r.file("items.txt");
    EXPECT_TRUE(items.contains("01.01.01.020 | Stripping of topsoil")) << items.toStdString();
}

// Command 2 from its button over command 1: a percentage typed on a
// chapter is in the file when the program has ended.
TEST(PricingEndToEnd, ALevelDiscountTypedFromItsButtonIsInTheFile)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(hebrew ? "Hebrew" : "English");
        QString dir = new_dir();
        QString t = make_tender(dir, apptest::demo_source(hebrew));
        Outcome r = run(hebrew, dir,
                        "open " + t + "\nclick " +
                            (hebrew ? QString::fromUtf8("הנחת רמה") : QString("Lvl. disc.")) +
                            "\n"
                            "snapshot levels.txt\n"
                            "keys \"7.5\" Down\n"
                            "snapshot discount.txt\n"
                            "keys Shift+Esc Shift+Esc Enter\n");
        ASSERT_EQ(r.code, 0) << show(r);
        // The right-to-left edition reads the sign first.
        EXPECT_TRUE(r.file("discount.txt").contains(hebrew ? "| %7.50" : "| 7.50%"))
            << r.file("discount.txt").toStdString();
        QJsonObject after = apptest::tender_tool({"dump", t});
        std::vector<std::vector<int>> discounted;
        for (auto v : after["levels"].toArray()) {
            QJsonObject l = v.toObject();
            if (l["discount"].toDouble() != 0) {
                discounted.push_back(key_of(l));
                EXPECT_DOUBLE_EQ(l["discount"].toDouble(), 7.5);
            }
        }
        // The first chapter, the first row of the first used level.
        ASSERT_EQ(discounted.size(), 1u);
        EXPECT_EQ(discounted[0], (std::vector<int>{0, 1, 0, 0, 0, 0}));
    }
}

} // namespace

#endif
