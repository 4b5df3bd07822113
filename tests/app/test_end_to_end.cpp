// Both editions driven through script mode like a user: start, open a
// tender through its gates, and end as each gate says.
#include "script_process.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::new_dir;
using apptest::Outcome;
using apptest::run;

std::string show(const Outcome& r)
{
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

TEST(EndToEnd, EnglishEditionOpensTheDemoAndShowsTheMainWindow)
{
    QString dir = new_dir();
    QString t = apptest::make_tender(dir, apptest::demo_source(false), "demo");
    Outcome r = run(false, dir,
                    "snapshot opening.txt\n"
                    "open " +
                        t +
                        "\n"
                        "snapshot main.txt\n"
                        "screenshot main.png\n"
                        "keys Shift+Esc\n"
                        // the reminder at exit: the bid is not submitted
                        "snapshot reminder.txt\n"
                        "keys Enter\n");
    ASSERT_EQ(r.code, 0) << show(r);
    QString opening = r.file("opening.txt");
    EXPECT_TRUE(opening.contains("[Open tender]")) << opening.toStdString();
    QString main = r.file("main.txt");
    EXPECT_TRUE(
        main.startsWith("=== window 1: KG-17/2026 New two-classroom kindergarten : Pricora\n"))
        << main.toStdString();
    // The status bar's wide field holds the help line of the running
    // command, and the tender's issuer again when it has ended.
    EXPECT_TRUE(main.contains("Type the unit price")) << main.toStdString();
    QString reminder = r.file("reminder.txt");
    EXPECT_TRUE(reminder.contains("Issuer: Migdal HaZayit Local Council"))
        << reminder.toStdString();
    EXPECT_TRUE(reminder.contains("The bid has not been submitted!")) << reminder.toStdString();
    // Command 1 starts at once: the bill of quantities on its first unpriced item.
    EXPECT_TRUE(main.contains("01.01.01.010 | Clearing the site of | m2 | 1,150.00"))
        << main.toStdString();
    QImage shot(dir + "/main.png");
    EXPECT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 800);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(EndToEnd, HebrewEditionOpensTheDemoAndShowsTheMainWindow)
{
    QString dir = new_dir();
    QString t = apptest::make_tender(dir, apptest::demo_source(true), "demo");
    Outcome r = run(true, dir,
                    "open " + t +
                        ".lrm\nsnapshot main.txt\nkeys Shift+Esc\n"
                        "snapshot reminder.txt\n"
                        "keys Enter\n"); // the reminder at exit
    ASSERT_EQ(r.code, 0) << show(r);
    QString main = r.file("main.txt");
    EXPECT_TRUE(main.startsWith(QString::fromUtf8("=== window 1: KG-17/2026 ")))
        << main.toStdString();
    EXPECT_TRUE(main.contains(QString::fromUtf8(" : פריקורה\n"))) << main.toStdString();
    EXPECT_TRUE(r.file("reminder.txt").contains(QString::fromUtf8("מגדל הזית")))
        << r.file("reminder.txt").toStdString();
}

TEST(EndToEnd, CancelInTheOpeningScreenEndsQuietly)
{
    for (bool hebrew : {false, true}) {
        QString dir = new_dir();
        Outcome r = run(hebrew, dir, "cancel\n");
        EXPECT_EQ(r.code, 0) << show(r);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // The exit button does the same.
        r = run(hebrew, dir, "keys Esc\n");
        EXPECT_EQ(r.code, 0) << show(r);
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(EndToEnd, ANamedFileThatDoesNotExistEndsQuietly)
{
    QString dir = new_dir();
    Outcome r = run(false, dir, "open " + dir + "/nothing.lrm\n");
    EXPECT_EQ(r.code, 0) << show(r);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// ---- the opening gates ------------------------------------------------------
//
// Each case makes a tender that one gate stops, opens it in the English
// edition, and reads the screens the script saved.

// What a saved screen must and must not hold.
struct Look {
    const char* file;
    std::vector<const char*> has;
    std::vector<const char*> lacks = {};
};

struct Gate {
    const char* name;
    // Makes the tender in dir; returns the path the script opens.
    QString (*prepare)(const QString& dir);
    const char* script; // %1: the path
    int code;           // the program's exit code
    std::vector<Look> looks;
    bool as_nobody = false; // run unprivileged (the case needs root to do so)
    bool held = false;      // this process holds the tender while the program runs
};

QString read_only(const QString& dir)
{
    QString t = apptest::make_tender(dir, apptest::demo_source(false), "ro");
    EXPECT_TRUE(QFile::setPermissions(t + ".lrm", QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ReadGroup));
    return t;
}

QString shorter_than_its_stamp(const QString& dir)
{
    QJsonObject src = apptest::demo_source(false);
    // Record G given as it is, with a stamp far beyond the file's size.
    QJsonArray raw = src.value("raw").toArray();
    raw.append(QJsonObject{{"kind", "G"}, {"sub", 0}, {"hex", QString(88, '0') + "00e1f505"}});
    src["raw"] = raw;
    return apptest::make_tender(dir, src, "short");
}

QString from_a_newer_version(const QString& dir)
{
    QJsonObject src = apptest::demo_source(false);
    QJsonObject settings = src["settings"].toObject();
    settings["issuing_version"] = 2.91;
    src["settings"] = settings;
    return apptest::make_tender(dir, src, "new");
}

QString held_demo(const QString& dir)
{
    return apptest::make_tender(dir, apptest::demo_source(false), "held");
}

QString not_a_tender(const QString& dir)
{
    QFile f(dir + "/broken.lrm");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    return dir + "/broken.lrm";
}

const Gate gates[] = {
    {"ReadOnlyTenderIsRefusedAndTheOpeningScreenComesBack",
     read_only,
     "open %1\nsnapshot refused.txt\nkeys Enter\nsnapshot again.txt\ncancel\n",
     0,
     {{"refused.txt", {"The tender file cannot be written.\n", "It is read-only or missing.\n"}},
      {"again.txt", {"[Open tender]"}, {"cannot be written"}}},
     true},
    {"TenderShorterThanItsStampShowsTheSizeMessageAndEnds",
     shorter_than_its_stamp,
     "open %1\nsnapshot size.txt\nkeys Enter\n",
     0,
     {{"size.txt", {"The tender file is incomplete.\n", "Ask the issuer for a new copy.\n"}}}},
    {"TenderFromANewerVersionShowsTheVersionMessageAndEnds",
     from_a_newer_version,
     "open %1\nsnapshot version.txt\nkeys Enter\n",
     0,
     {{"version.txt",
       {"This tender is from a newer version.\n", "File version 2.91, program 2.90"}}}},
    {"TenderHeldByAnotherProgramShowsTheLockedFileWindowAndEnds",
     held_demo,
     "open %1\nsnapshot held.txt\nkeys Enter\n",
     0,
     {{"held.txt", {"This file is in use:\nheld.lrm\n", "then start Pricora again."}}},
     false,
     true},
    {"FatalErrorShowsItsWindowAndEndsWithMinus99",
     not_a_tender,
     "open %1\nsnapshot box.txt\nkeys Enter\nsnapshot fatal.txt\nkeys Enter\n",
     -99 & 0xff,
     {{"box.txt", {"=== message: "}}, {"fatal.txt", {"TENDER FILE ERROR", "czfil (244)"}}}},
};

class Gates : public ::testing::TestWithParam<Gate>
{
};

// The case's name, not its bytes, in test listings and failures.
void PrintTo(const Gate& g, std::ostream* out)
{
    *out << g.name;
}

TEST_P(Gates, StopTheOpeningAsTheySay)
{
    const Gate& g = GetParam();
    if (g.as_nobody && geteuid() != 0)
        GTEST_SKIP() << "needs a tender the program's user cannot make writable";
    QString dir = new_dir();
    QString t = g.prepare(dir);
    if (g.held) {
        lm_store_init();
        lm_tender_select();
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, t.toLocal8Bit().constData()), 0);
    }
    Outcome r = run(false, dir, QString::fromUtf8(g.script).arg(t), g.as_nobody);
    if (g.held)
        lm_close_file(LM_DEF_TENDER);
    EXPECT_EQ(r.code, g.code) << show(r);
    for (const Look& look : g.looks) {
        const QString text = r.file(look.file);
        for (const char* line : look.has)
            EXPECT_TRUE(text.contains(QString::fromUtf8(line)))
                << look.file << " lacks \"" << line << "\":\n"
                << text.toStdString();
        for (const char* line : look.lacks)
            EXPECT_FALSE(text.contains(QString::fromUtf8(line)))
                << look.file << " holds \"" << line << "\":\n"
                << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, Gates, ::testing::ValuesIn(gates),
                         [](const ::testing::TestParamInfo<Gate>& info) {
                             return std::string(info.param.name);
                         });

// A user's way through the menus: the opening screen offers no command, a
// menu title opens its drop-down, an entry starts its command over the
// running one, and the default command comes back after it.
TEST(EndToEnd, ClickStartsCommandsAsTheMouseDoes)
{
    QString dir = new_dir();
    QString t = apptest::make_tender(dir, apptest::demo_source(false), "demo");
    Outcome r = run(false, dir,
                    "snapshot opening.txt\n"
                    "click Open tender\n"
                    "open " +
                        t +
                        "\n"
                        "click Reports\n"
                        "snapshot menu.txt\n"
                        "click Summary and totals\n"
                        "snapshot summary.txt\n"
                        "printer cancel\n"
                        "snapshot back.txt\n"
                        "keys Shift+Esc\n"
                        // the reminder at exit: the bid is not submitted
                        "keys Enter\n");
    ASSERT_EQ(r.code, 0) << show(r);
    QString opening = r.file("opening.txt");
    // No menu bar and no live command before a tender is open; Enter opens.
    EXPECT_FALSE(opening.contains("=== menu:")) << opening.toStdString();
    EXPECT_TRUE(opening.contains("[Open tender]*")) << opening.toStdString();
    EXPECT_TRUE(opening.contains("Choose a tender")) << opening.toStdString();
    EXPECT_TRUE(r.file("menu.txt").contains("=== menu: Pricing | Submission | Reports"))
        << r.file("menu.txt").toStdString();
    // The report runs: its caption shows while it asks for the printer.
    EXPECT_TRUE(r.file("summary.txt").contains("Bid pricing  Summary and totals"))
        << r.file("summary.txt").toStdString();
    // The default command comes back: the bill of quantities from its first level.
    EXPECT_TRUE(r.file("back.txt").contains("01 | Earthworks")) << r.file("back.txt").toStdString();
    EXPECT_FALSE(r.file("back.txt").contains("This command is not available"))
        << r.file("back.txt").toStdString();
    // The title row shows the open tender, cut with an ellipsis where the
    // 800-pixel window has no room for the rest.
    EXPECT_TRUE(
        r.file("back.txt")
            .contains(QRegularExpression(QString::fromUtf8(
                "Pricing  New two-classroom kinder[a-z]*(\u2026|( : KG-17/2026  Pricing))"))))
        << r.file("back.txt").toStdString();
}

TEST(EndToEnd, ClickOnWhatIsNotThereOrGreyEndsWith3NamingTheLine)
{
    QString dir = new_dir();
    struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"click Nothing like this\n", "line 1: no visible button, menu title or menu entry "
                                      "\"Nothing like this\""},
        // The command buttons wait for a tender; the menu bar is not shown yet.
        {"# first\nclick Prices\n", "line 2: \"Prices\" is disabled"},
        {"click Pricing\n", "line 1: no visible button, menu title or menu entry \"Pricing\""},
        {"click\n", "line 1: click without a caption"},
    };
    for (auto& c : cases) {
        Outcome r = run(false, dir, c.script);
        EXPECT_EQ(r.code, 3) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

TEST(EndToEnd, TabMovesTheOpeningScreensEnterToTheOtherButton)
{
    for (bool hebrew : {false, true}) {
        QString dir = new_dir();
        Outcome r = run(hebrew, dir, "keys Tab\nsnapshot tab.txt\nkeys Enter\n");
        // Enter on the exit button ends the run quietly.
        EXPECT_EQ(r.code, 0) << show(r);
        QString tab = r.file("tab.txt");
        QString exit = hebrew ? QString::fromUtf8("[יציאה]*") : QString("[Exit]*");
        EXPECT_TRUE(tab.contains(exit)) << tab.toStdString();
        EXPECT_FALSE(tab.contains("]*  [") && tab.count("]*") > 1) << tab.toStdString();
    }
}

TEST(EndToEnd, HebrewSnapshotReadsAsTheScreen)
{
    QString dir = new_dir();
    QString t = apptest::make_tender(dir, apptest::demo_source(true), "demo");
    // A report without a printer shows a message window over the bill of
    // quantities before its preview.
    Outcome r =
        run(true, dir,
            "open " + t +
                QString::fromUtf8("\nclick ריכוז\nprinter none\nsnapshot main.txt\nkeys Enter\n") +
                "preview close\n"
                "keys Shift+Esc\n"
                "keys Enter\n"); // the reminder at exit
    ASSERT_EQ(r.code, 0) << show(r);
    QString main = r.file("main.txt");
    // A message window is titled as its title bar is.
    EXPECT_TRUE(main.contains(QRegularExpression(QString::fromUtf8("=== window \\d+: פריקורה\n"))))
        << main.toStdString();
    // The status fields as a reader meets them from the right edge: "ready"
    // first (the last field, which the right-to-left bar lays out last from
    // the left), then the tender's line.
    int status = static_cast<int>(main.indexOf("=== status: "));
    ASSERT_GE(status, 0) << main.toStdString();
    QString line = main.mid(status).section('\n', 0, 0);
    QStringList fields = line.mid(12).split(" | ");
    ASSERT_EQ(fields.size(), 4) << line.toStdString();
    EXPECT_EQ(fields[0], QString::fromUtf8("מוכן")) << line.toStdString();
    EXPECT_TRUE(fields[1].contains(QString::fromUtf8("מגדל הזית"))) << line.toStdString();
}

TEST(EndToEnd, ScriptRunningOutOrWrongEndsWith3AndASnapshot)
{
    QString dir = new_dir();
    struct {
        QString script;
        const char* message;
    } cases[] = {
        {"", "ran out while the program waits for a key"},
        {"keys Hyper+Q\n", "line 1: unknown key name Hyper+Q"},
        {"\n# comment\nfrobnicate\n", "line 3: unknown directive frobnicate"},
        {"keys \"open\n", "line 1: unterminated quoted text"},
    };
    for (auto& c : cases) {
        Outcome r = run(false, dir, c.script);
        EXPECT_EQ(r.code, 3) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("[Open tender]")) << r.err.toStdString();
    }
    // "open" while no file dialog waits: the main window is up.
    QString t = apptest::make_tender(dir, apptest::demo_source(false), "demo");
    Outcome r = run(false, dir, "open " + t + "\nopen " + t + "\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("line 2: no file dialog waits")) << r.err.toStdString();
}

} // namespace

#endif
