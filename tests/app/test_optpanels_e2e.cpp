// The options panels end to end in both editions: panel 3 lists the main
// commands and runs the one typed, panel 1 lists the keys of the running
// screen and a pick reads as the key, and the title row is mirrored in the
// English edition.
#include "script_process.h"
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

struct Edition {
    bool hebrew;
    const char* commands[8]; // texts 3554, 3557, 3560, 3574, 3576, 3578, 3580, 3582
    const char* exit;        // the exit entry's title (text 1811)
    const char* typed;       // type-ahead text that selects command 3 only
    const char* pricing;     // menu title and entry of command 3
    const char* general;
    const char* discountKeys[4]; // the general discounts' keys as panel 1 lists them
    const char* accept;
    const char* panel4; // text 1706
};

const Edition editions[] = {
    {false,
     {"Bill of quantities", "Discounts by level", "General discounts", "Bid submission",
      "Submission status", "Submission instructions", "Summary and totals", "Full bid report"},
     "Exit",
     "General",
     "Pricing",
     "General discounts",
     {"Previous", "Next", "Accept", "Cancel"},
     "Accept",
     "Bid pricing"},
    {true,
     {"כתב כמויות", "הנחות לפי רמה", "הנחות כלליות", "הגשת ההצעה", "מצב ההגשה", "הוראות הגשה",
      "ריכוז וסיכומים", "דוח הצעה מלא"},
     "יציאה",
     "כלליות",
     "תמחור",
     "הנחות כלליות",
     {"הקודם", "הבא", "אישור המסך", "ביטול"},
     "אישור המסך",
     "תמחור הצעה"},
};

void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

std::string show(const apptest::Outcome& r)
{
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

// The line of the open options menu in a snapshot, without its heading.
QString menu_line(const QString& snapshot)
{
    QRegularExpressionMatch m =
        QRegularExpression("^=== options menu: (.*)$", QRegularExpression::MultilineOption)
            .match(snapshot);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The snapshot without its options-menu line.
QString without_menu(QString snapshot)
{
    return snapshot.remove(
        QRegularExpression("^=== options menu: .*\n", QRegularExpression::MultilineOption));
}

class OptionsPanelsEndToEnd : public ::testing::TestWithParam<Edition>
{
  protected:
    void SetUp() override
    {
        dir = apptest::new_dir();
        tender = apptest::make_tender(dir, apptest::demo_source(GetParam().hebrew));
    }
    apptest::Outcome run(const QString& script)
    {
        return apptest::run(GetParam().hebrew, dir, "open " + tender + "\n" + script);
    }
    // Ends the program from the items list where it starts.
    static QString leave() { return "keys Shift+Esc\nkeys Enter\n"; }

    QString dir, tender;
};

} // namespace

TEST_P(OptionsPanelsEndToEnd, PanelThreeListsTheCommandsOnceEach)
{
    const Edition& e = GetParam();
    apptest::Outcome r = run("panel 3\nsnapshot p3.txt\nkeys Esc\nsnapshot closed.txt\n" + leave());
    ASSERT_EQ(r.code, 0) << show(r);
    // In the menu bar's order; each command once, the exit not at all.
    const QStringList items = menu_line(r.file("p3.txt")).split(" | ");
    EXPECT_EQ(items.size(), 8) << r.file("p3.txt").toStdString();
    for (const char* c : e.commands)
        EXPECT_EQ(items.count(utf8(c)), 1) << c;
    EXPECT_FALSE(items.contains(utf8(e.exit)));
    EXPECT_TRUE(menu_line(r.file("closed.txt")).isEmpty()) << "Esc closes the menu";
}

TEST_P(OptionsPanelsEndToEnd, TypingSelectsACommandAndEnterRunsItAsTheMenuBarDoes)
{
    const Edition& e = GetParam();
    apptest::Outcome typed =
        run("panel 3\nkeys \"" + utf8(e.typed) +
            "\"\nsnapshot selected.txt\nkeys Enter\nsnapshot ran.txt\n" + "click " +
            utf8(e.pricing) + "\nclick " + utf8(e.exit) + "\nkeys Enter\n");
    ASSERT_EQ(typed.code, 0) << show(typed);
    const QString selected = menu_line(typed.file("selected.txt"));
    EXPECT_TRUE(selected.contains("[" + utf8(e.commands[2]) + "]")) << selected.toStdString();
    EXPECT_EQ(selected.count('['), 1) << selected.toStdString();
    const QString ran = typed.file("ran.txt");
    EXPECT_TRUE(menu_line(ran).isEmpty());

    apptest::Outcome chosen = run("click " + utf8(e.pricing) + "\nclick " + utf8(e.general) +
                                  "\nsnapshot ran.txt\nclick " + utf8(e.pricing) + "\nclick " +
                                  utf8(e.exit) + "\nkeys Enter\n");
    ASSERT_EQ(chosen.code, 0) << show(chosen);
    EXPECT_EQ(ran, chosen.file("ran.txt"));
    // The screen of command 3, not the items list the program starts in.
    EXPECT_NE(ran, typed.file("selected.txt"));
}

// In the general discounts (command 3, typed into panel 3): panel 1 lists
// the screen's keys, and a percentage accepted by picking the accept item
// gives the same screen and the same tender as its key.
TEST_P(OptionsPanelsEndToEnd, PanelOneListsTheScreensKeysAndAPickReadsAsTheKey)
{
    const Edition& e = GetParam();
    const QString start =
        "panel 3\nkeys \"" + utf8(e.typed) + "\" Enter\nkeys Enter \"4.5\" Enter\n";
    const QString end = "snapshot after.txt\nclick " + utf8(e.pricing) + "\nclick " + utf8(e.exit) +
                        "\nkeys Enter\n";
    apptest::Outcome picked =
        run(start + "panel 1\nsnapshot p1.txt\nclick " + utf8(e.accept) + "\n" + end);
    ASSERT_EQ(picked.code, 0) << show(picked);
    const QString p1 = picked.file("p1.txt");
    // The screen's keys in the order of its bar (the bar may offer more).
    const QStringList items = menu_line(p1).split(" | ");
    qsizetype at = -1;
    for (const char* a : e.discountKeys) {
        const qsizetype i = items.indexOf(utf8(a));
        EXPECT_GT(i, at) << a << "\n" << p1.toStdString();
        at = i;
    }
    const QJsonObject pickedTender = apptest::tender_tool({"dump", tender});
    const QJsonArray lines = pickedTender.value("discount_lines").toArray();
    ASSERT_GE(lines.size(), 1);
    EXPECT_DOUBLE_EQ(lines[0].toObject().value("percent").toDouble(), 4.5);

    SetUp();
    apptest::Outcome keyed = run(start + "keys Ctrl+Enter\n" + end);
    ASSERT_EQ(keyed.code, 0) << show(keyed);
    EXPECT_EQ(picked.file("after.txt"), keyed.file("after.txt"));
    EXPECT_EQ(pickedTender, apptest::tender_tool({"dump", tender}));
}

// A snapshot lists a row in reading order (by right edges in the Hebrew
// edition): the same order in both editions means the row is mirrored.
TEST_P(OptionsPanelsEndToEnd, TheTitleRowIsMirroredBetweenTheEditions)
{
    const Edition& e = GetParam();
    apptest::Outcome r = run("snapshot row.txt\n" + leave());
    ASSERT_EQ(r.code, 0) << show(r);
    const QString snap = r.file("row.txt");
    QString row;
    for (const QString& line : snap.split('\n'))
        if (line.contains(utf8(e.panel4)))
            row = line;
    ASSERT_FALSE(row.isEmpty()) << snap.toStdString();
    // Panel 5, the title, panel 4, panel 3.
    const qsizetype p5 = row.indexOf(utf8(e.pricing)), title = row.indexOf("01.01.01.010"),
                    p4 = row.indexOf(utf8(e.panel4)), p3 = row.indexOf(utf8(e.commands[0]));
    EXPECT_EQ(p5, 0) << row.toStdString();
    EXPECT_LT(p5, title) << row.toStdString();
    EXPECT_LT(title, p4) << row.toStdString();
    EXPECT_LT(p4, p3) << row.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, OptionsPanelsEndToEnd, ::testing::ValuesIn(editions));

#endif
