// Both editions driven through script mode like a user: start, open a
// tender through its gates, and end as each gate says.
#include "records/record_store.h"
#include "script_process.h"
#include "tender/tender_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace {

using apptest::Outcome;
using apptest::run;

QString new_dir()
{
    QString dir = QString::fromStdString(testsupport::temp_dir());
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777)); // other users may write
    return dir;
}

QJsonObject demo(bool hebrew)
{
    QFile f(QString::fromStdString(testsupport::source_dir()) +
            (hebrew ? "/examples/demo-he.json" : "/examples/demo-en.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Makes the tender `name` in dir from a source; returns its path without extension.
QString make(const QString& dir, const QString& name, const QJsonObject& src)
{
    QString json = dir + "/" + name + ".json";
    QFile f(json);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(src).toJson());
    f.close();
    QProcess tool;
    tool.start(QStringLiteral(TENDER_TOOL), {"make", "--force", json, dir + "/" + name});
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    return dir + "/" + name;
}

std::string show(const Outcome& r)
{
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

TEST(EndToEnd, EnglishEditionOpensTheDemoAndShowsTheMainWindow)
{
    QString dir = new_dir();
    QString t = make(dir, "demo", demo(false));
    Outcome r = run(false, dir,
                "snapshot opening.txt\n"
                "open " + t + "\n"
                "snapshot main.txt\n"
                "screenshot main.png\n"
                "keys Esc\n");
    ASSERT_EQ(r.code, 0) << show(r);
    QString opening = r.file("opening.txt");
    EXPECT_TRUE(opening.contains("[Open tender]")) << opening.toStdString();
    QString main = r.file("main.txt");
    EXPECT_TRUE(main.startsWith("=== window 1: KG-17/2026 New two-classroom kindergarten : Pricora\n"))
        << main.toStdString();
    EXPECT_TRUE(main.contains("Issuer: Migdal HaZayit Local Council")) << main.toStdString();
    // Command 1 starts at once; until its screen exists it says so.
    EXPECT_TRUE(main.contains("=== window 2: \nBill of quantities\nThis command is not available in this build."))
        << main.toStdString();
    QImage shot(dir + "/main.png");
    EXPECT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 800);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(EndToEnd, HebrewEditionOpensTheDemoAndShowsTheMainWindow)
{
    QString dir = new_dir();
    QString t = make(dir, "demo", demo(true));
    Outcome r = run(true, dir, "open " + t + ".lrm\nsnapshot main.txt\nkeys Esc\n");
    ASSERT_EQ(r.code, 0) << show(r);
    QString main = r.file("main.txt");
    EXPECT_TRUE(main.startsWith(QString::fromUtf8("=== window 1: KG-17/2026 "))) << main.toStdString();
    EXPECT_TRUE(main.contains(QString::fromUtf8(" : פריקורה\n"))) << main.toStdString();
    EXPECT_TRUE(main.contains(QString::fromUtf8("מגדל הזית"))) << main.toStdString();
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

TEST(EndToEnd, ReadOnlyTenderIsRefusedAndTheOpeningScreenComesBack)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a tender the program's user cannot make writable";
    QString dir = new_dir();
    QString t = make(dir, "ro", demo(false));
    ASSERT_TRUE(QFile::setPermissions(t + ".lrm", QFileDevice::ReadOwner | QFileDevice::ReadOther |
                                                      QFileDevice::ReadGroup));
    Outcome r = run(false, dir,
                "open " + t + "\n"
                "snapshot refused.txt\n"
                "keys Enter\n"
                "snapshot again.txt\n"
                "cancel\n",
                true);
    EXPECT_EQ(r.code, 0) << show(r);
    QString refused = r.file("refused.txt");
    EXPECT_TRUE(refused.contains("The tender file cannot be written.\n")) << refused.toStdString();
    EXPECT_TRUE(refused.contains("It is read-only or missing.\n")) << refused.toStdString();
    QString again = r.file("again.txt");
    EXPECT_TRUE(again.contains("[Open tender]")) << again.toStdString();
    EXPECT_FALSE(again.contains("cannot be written")) << again.toStdString();
}

TEST(EndToEnd, TenderShorterThanItsStampShowsTheSizeMessageAndEnds)
{
    QString dir = new_dir();
    QJsonObject src = demo(false);
    // Record G given as it is, with a stamp far beyond the file's size.
    QJsonArray raw = src.value("raw").toArray();
    raw.append(QJsonObject{{"kind", "G"}, {"sub", 0},
                           {"hex", QString(88, '0') + "00e1f505"}});
    src["raw"] = raw;
    QString t = make(dir, "short", src);
    Outcome r = run(false, dir, "open " + t + "\nsnapshot size.txt\nkeys Enter\n");
    EXPECT_EQ(r.code, 0) << show(r);
    QString size = r.file("size.txt");
    EXPECT_TRUE(size.contains("The tender file is incomplete.\n")) << size.toStdString();
    EXPECT_TRUE(size.contains("Ask the issuer for a new copy.\n")) << size.toStdString();
}

TEST(EndToEnd, TenderFromANewerVersionShowsTheVersionMessageAndEnds)
{
    QString dir = new_dir();
    QJsonObject src = demo(false);
    QJsonObject settings = src["settings"].toObject();
    settings["issuing_version"] = 2.91;
    src["settings"] = settings;
    QString t = make(dir, "new", src);
    Outcome r = run(false, dir, "open " + t + "\nsnapshot version.txt\nkeys Enter\n");
    EXPECT_EQ(r.code, 0) << show(r);
    QString v = r.file("version.txt");
    EXPECT_TRUE(v.contains("This tender is from a newer version.\n")) << v.toStdString();
    EXPECT_TRUE(v.contains("F = ( 2.91,  2.90)")) << v.toStdString();
}

TEST(EndToEnd, TenderHeldByAnotherProgramShowsTheLockedFileWindowAndEnds)
{
    QString dir = new_dir();
    QString t = make(dir, "held", demo(false));
    lm_store_init();
    lm_tender_select();
    ASSERT_EQ(lm_open_file(LM_DEF_TENDER, t.toLocal8Bit().constData()), 0);
    Outcome r = run(false, dir, "open " + t + "\nsnapshot held.txt\nkeys Enter\n");
    lm_close_file(LM_DEF_TENDER);
    EXPECT_EQ(r.code, 0) << show(r);
    QString held = r.file("held.txt");
    EXPECT_TRUE(held.contains("This file is in use:\nheld.lrm\n")) << held.toStdString();
    EXPECT_TRUE(held.contains("then start Pricora again.")) << held.toStdString();
}

TEST(EndToEnd, FatalErrorShowsItsWindowAndEndsWithMinus99)
{
    QString dir = new_dir();
    QFile f(dir + "/broken.lrm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Outcome r = run(false, dir,
                "open " + dir + "/broken.lrm\n"
                "snapshot box.txt\nkeys Enter\n"
                "snapshot fatal.txt\nkeys Enter\n");
    EXPECT_EQ(r.code, -99 & 0xff) << show(r);
    EXPECT_TRUE(r.file("box.txt").contains("=== message: ")) << r.file("box.txt").toStdString();
    QString fatal = r.file("fatal.txt");
    EXPECT_TRUE(fatal.contains("TENDER FILE ERROR")) << fatal.toStdString();
    EXPECT_TRUE(fatal.contains("czfil (244)")) << fatal.toStdString();
}

TEST(EndToEnd, ScriptRunningOutOrWrongEndsWith3AndASnapshot)
{
    QString dir = new_dir();
    struct { QString script; const char* message; } cases[] = {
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
    QString t = make(dir, "demo", demo(false));
    Outcome r = run(false, dir, "open " + t + "\nopen " + t + "\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("line 2: no file dialog waits")) << r.err.toStdString();
}

} // namespace

#endif
