// Search in the bill of quantities end to end, in both editions: a tender of
// 80 items in one section, so that the items searched for lie beyond the
// loaded window of the item list; F8 and its value, the repeat, a value
// that is nowhere, a Hebrew word typed in reading order, and the buttons.
#include "script_process.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::make_tender;
using apptest::new_dir;
using apptest::Outcome;
using apptest::run;

// Items 1 to 80 of one section; 75 and 79 mention concrete, 77 is Hebrew,
// held right to left.
QJsonObject search_source()
{
    // Every item sits in the single section 0,1,1, so the search has to move through one long
    // list.
    QJsonArray items;
    for (int i = 1; i <= 80; ++i) {
        QString d = QString("Item %1 of the works").arg(i);
        bool rtl = false;
        if (i == 75)
            d = "Reinforced concrete walls";
        if (i == 79)
            d = "Reinforced concrete floors in the basement and the ground floor";
        if (i == 77) {
            d = QString::fromUtf8("קיר בטון מזוין");
            // The rtl flag marks item 77's description as held right to left.
            rtl = true;
        }
        // Key parts 1, 1 and i, with widths 2, 2 and 3 from the settings, give the code the tests
        // expect. For example, item 75 shows as 0101075.
        items.append(QJsonObject{{"key", QJsonArray{0, 1, 1, 0, i, 0}},
                                 {"quantity", i},
                                 {"unit", 5},
                                 {"description", d},
                                 {"rtl", rtl}});
    }
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", "Search works"}, {"number", 7}});
    // Widths give the number of digits each key part takes in an item code; the zero widths belong
    // to the zero parts.
    src.insert("settings",
               QJsonObject{{"widths", QJsonArray{0, 2, 2, 0, 3, 0}}, {"issuing_version", 2.90}});
    src.insert(
        "levels",
        QJsonArray{QJsonObject{{"kind", "M"}, {"key", QJsonArray{0, 1}}, {"title", "Works"}},
                   QJsonObject{{"kind", "R"}, {"key", QJsonArray{0, 1, 1}}, {"title", "Walls"}}});
    src.insert("items", items);
    return src;
}

std::string show(const Outcome& r)
{
    // Failure text giving the exit code and stderr, used when a run does not end with code 0.
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

// The code of the item list's current item, as its title panel shows it.
QString title_code(const QString& snapshot)
{
    // The first 0101 followed by three digits in the snapshot counts. The title panel's code must
    // therefore come before any list line.
    QRegularExpressionMatch m = QRegularExpression("\\b(0101\\d{3})\\b").match(snapshot);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The current line of the item list is the one with its price cell being
// edited: it shows a price where the other lines show none.
bool line_shown(const QString& snapshot, const QString& code)
{
    // Per the comment above, only the current line is followed by " | " here. The newline before
    // the code ties the match to the start of a line.
    return snapshot.contains("\n" + code + " | ");
}

// Indexed by the edition's bool: false gives 0, English, and true gives 1, Hebrew.
const char* const edition_name[] = {"English", "Hebrew"};

TEST(SearchEndToEnd, F8FindsAnItemBeyondTheLoadedWindowAndRepeatFindsTheNext)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(edition_name[hebrew]);
        QString dir = new_dir();
        QString t = make_tender(dir, search_source());
        // Takes a snapshot before and one after each step. F8 opens the question, the typed value
        // and Enter search, each Ctrl+Shift+F8 repeats, and Shift+Esc then Enter leave the
        // program.
        Outcome r = run(hebrew, dir,
                        "open " + t +
                            "\n"
                            "snapshot start.txt\n"
                            "keys F8\n"
                            "snapshot ask.txt\n"
                            "keys \"concrete\" Enter\n"
                            "snapshot found.txt\n"
                            "keys Ctrl+Shift+F8\n"
                            "snapshot again.txt\n"
                            "keys Ctrl+Shift+F8\n"
                            "snapshot wrapped.txt\n"
                            "keys Shift+Esc\n"
                            "keys Enter\n");
        ASSERT_EQ(r.code, 0) << show(r);
        const QString start = r.file("start.txt");
        EXPECT_EQ(title_code(start), "0101001") << start.toStdString();
        // At the start item 75 is not loaded. Finding it therefore shows that the search reaches
        // past the loaded part of the list.
        EXPECT_FALSE(line_shown(start, "0101075")) << "item 75 is not loaded at the start";
        const QString ask = r.file("ask.txt");
        // The question shows catalogue text 4006 followed by the name of the field searched.
        const QString caption =
            apptest::catalogue_text(hebrew, 4006) + " " + (hebrew ? "תיאור" : "Description");
        EXPECT_TRUE(ask.contains(caption)) << ask.toStdString();
        const QString found = r.file("found.txt");
        EXPECT_EQ(title_code(found), "0101075") << found.toStdString();
        // The title panel shows the start of item 75's description.
        EXPECT_TRUE(found.contains("Reinforced concrete w")) << "the title panel";
        EXPECT_TRUE(line_shown(found, "0101075")) << found.toStdString();
        // Text 4009 is the not-found message (the next test finds it before "zzzz"). It must not
        // appear when the value is found.
        EXPECT_FALSE(found.contains(apptest::catalogue_text(hebrew, 4009).trimmed()));
        const QString again = r.file("again.txt");
        // The repeat moves from 75 to the next match, 79. Item 77 is Hebrew and does not contain
        // "concrete".
        EXPECT_EQ(title_code(again), "0101079") << again.toStdString();
        // Past the last match the search goes on from the first loaded record.
        EXPECT_EQ(title_code(r.file("wrapped.txt")), "0101075");
    }
}

TEST(SearchEndToEnd, NoMatchLeavesTheItemAndSaysNotFound)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(edition_name[hebrew]);
        QString dir = new_dir();
        QString t = make_tender(dir, search_source());
        // Down Down makes item 3 current before the search. The test then expects the failed
        // search to keep item 3.
        Outcome r = run(hebrew, dir,
                        "open " + t +
                            "\n"
                            "keys Down Down\n"
                            "keys F8 \"zzzz\" Enter\n"
                            "snapshot message.txt\n"
                            "keys Enter\n"
                            "snapshot after.txt\n"
                            "keys Shift+Esc\n"
                            "keys Enter\n");
        ASSERT_EQ(r.code, 0) << show(r);
        const QString message = r.file("message.txt");
        // The catalogue text holds the two characters \s where the screen shows a space, so each
        // is replaced before comparing. The message ends with the value searched for.
        const QString text = apptest::catalogue_text(hebrew, 4009).replace("\\s", " ");
        EXPECT_TRUE(message.contains(text + "zzzz")) << message.toStdString();
        // After Enter dismisses the message, the current item is still item 3.
        EXPECT_EQ(title_code(r.file("after.txt")), "0101003");
    }
}

TEST(SearchEndToEnd, HebrewWordTypedInReadingOrderFindsTheHebrewItem)
{
    QString dir = new_dir();
    QString t = make_tender(dir, search_source());
    // Hebrew edition only. The first value matches part of item 77's description in reading order.
    // The second puts the * separated parts in an order the description lacks, so the not-found
    // message shows, and the Enter after its snapshot dismisses it.
    Outcome r = run(true, dir,
                    "open " + t +
                        "\n"
                        "keys F8 \"בטון מזוין\" Enter\n"
                        "snapshot found.txt\n"
                        "keys F8 \"מזוין*קיר\" Enter\n"
                        "snapshot reversed.txt\n"
                        "keys Enter\n"
                        "keys Shift+Esc\n"
                        "keys Enter\n");
    ASSERT_EQ(r.code, 0) << show(r);
    const QString found = r.file("found.txt");
    EXPECT_EQ(title_code(found), "0101077") << found.toStdString();
    EXPECT_TRUE(found.contains(QString::fromUtf8("קיר בטון מזוין"))) << found.toStdString();
    // The parts of a value stand in reading order: this order is not there.
    const QString reversed = r.file("reversed.txt");
    EXPECT_TRUE(
        reversed.contains(apptest::catalogue_text(true, 4009).replace("\\s", " ").trimmed()))
        << reversed.toStdString();
}

TEST(SearchEndToEnd, SearchButtonDoesWhatF8Does)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(edition_name[hebrew]);
        QString dir = new_dir();
        QString t = make_tender(dir, search_source());
        // Clicks catalogue text 1219 in place of F8, then 1447, which must move from 75 to 79 as
        // the repeat key does.
        Outcome r = run(hebrew, dir,
                        "open " + t + "\nclick " + apptest::catalogue_text(hebrew, 1219) +
                            "\n"
                            "snapshot ask.txt\n"
                            "keys \"concrete\" Enter\n"
                            "snapshot found.txt\n"
                            "click " +
                            apptest::catalogue_text(hebrew, 1447) +
                            "\n"
                            "snapshot again.txt\n"
                            "keys Shift+Esc\n"
                            "keys Enter\n");
        ASSERT_EQ(r.code, 0) << show(r);
        // The button opens the same question as F8, with text 4006.
        EXPECT_TRUE(r.file("ask.txt").contains(apptest::catalogue_text(hebrew, 4006)));
        EXPECT_EQ(title_code(r.file("found.txt")), "0101075");
        EXPECT_EQ(title_code(r.file("again.txt")), "0101079");
    }
}

// Two sections of 70 items; the 65th of the second holds "Steel door frames".
QJsonObject two_section_source()
{
    // Keys 0,1,section,0,i,0 give each item a code of section and item number. For example,
    // section 2 item 65 reads 0102065. These items carry no rtl field.
    QJsonArray items;
    for (int section : {1, 2})
        for (int i = 1; i <= 70; ++i) {
            QString d = QString("Item %1 of section %2").arg(i).arg(section);
            if (section == 2 && i == 65)
                d = "Steel door frames";
            items.append(QJsonObject{{"key", QJsonArray{0, 1, section, 0, i, 0}},
                                     {"quantity", i},
                                     {"unit", 5},
                                     {"description", d}});
        }
    // Keeps search_source's header and key widths, and replaces its levels and items.
    QJsonObject src = search_source();
    src.insert(
        "levels",
        QJsonArray{QJsonObject{{"kind", "M"}, {"key", QJsonArray{0, 1}}, {"title", "Works"}},
                   QJsonObject{{"kind", "R"}, {"key", QJsonArray{0, 1, 1}}, {"title", "Walls"}},
                   QJsonObject{{"kind", "R"}, {"key", QJsonArray{0, 1, 2}}, {"title", "Doors"}}});
    src.insert("items", items);
    return src;
}

// F8 looks under the whole chapter and takes the list to the section of the
// item found, the lists above following; Shift+F8 keeps to the section.
TEST(SearchEndToEnd, F8CrossesIntoAnotherSectionShiftF8DoesNot)
{
    QString dir = new_dir();
    QString t = make_tender(dir, two_section_source());
    // Starts in section 1, Walls. Shift+F8 for Steel fails and Enter dismisses the message. F8
    // then finds the item in section 2, and Esc leaves the item list for the section list.
    Outcome r = run(false, dir,
                    "open " + t +
                        "\n"
                        "keys Shift+F8 \"Steel\" Enter\n"
                        "snapshot section.txt\n"
                        "keys Enter\n"
                        "keys F8 \"Steel\" Enter\n"
                        "snapshot chapter.txt\n"
                        "keys Esc\n"
                        "snapshot sections.txt\n"
                        "keys Shift+Esc\n"
                        "keys Enter\n");
    ASSERT_EQ(r.code, 0) << show(r);
    const QString section = r.file("section.txt");
    EXPECT_TRUE(
        section.contains(apptest::catalogue_text(false, 4009).replace("\\s", " ") + "Steel"))
        << section.toStdString();
    const QString chapter = r.file("chapter.txt");
    // The title panel puts two spaces between the code and the description.
    EXPECT_TRUE(chapter.contains("0102065  Steel door frames")) << chapter.toStdString();
    // The section list above the items must now show Doors and not Walls.
    EXPECT_TRUE(chapter.contains("\n0102 | Doors\n")) << "the section above follows";
    EXPECT_FALSE(chapter.contains("\n0101 | Walls\n"));
    // After Esc, the section list still stands on Doors.
    EXPECT_TRUE(r.file("sections.txt").contains("0102 | Doors"));
}

} // namespace

#endif
