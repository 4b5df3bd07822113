// The general discount lines end to end: both editions open the demo tender
// in script mode, start the command from its menu entry, type lines and
// leave; tender-tool then reads what the file holds.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <gtest/gtest.h>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::new_dir;
using apptest::Outcome;
using apptest::run;

// The demo tender of the edition made in dir (locked: as a submitted bid);
// its path without extension.
QString make_demo(const QString& dir, bool hebrew, bool locked = false)
{
    QString json = QString::fromStdString(testsupport::source_dir()) +
                   (hebrew ? "/examples/demo-he.json" : "/examples/demo-en.json");
    if (locked) {
        QFile in(json);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QJsonObject src = QJsonDocument::fromJson(in.readAll()).object();
        QJsonObject settings = src.value("settings").toObject();
        settings.insert("lock", 1);
        src.insert("settings", settings);
        src.insert("discount_lines",
                   QJsonArray{QJsonObject{{"label", "Early payment"}, {"percent", 2}}});
        json = dir + "/locked.json";
        QFile out(json);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QJsonDocument(src).toJson());
    }
    apptest::tender_tool({"make", "--force", json, dir + "/demo"});
    return dir + "/demo";
}

using apptest::catalogue_text;

QString show(const Outcome& r)
{
    return "exit " + QString::number(r.code) + "\nstderr:\n" + QString::fromUtf8(r.err);
}

} // namespace

TEST(DiscountsEndToEnd, LinesTypedInTheCommandAreInTheFile)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(hebrew ? "Hebrew" : "English");
        QString dir = new_dir();
        QString t = make_demo(dir, hebrew);
        // The command starts from its menu entry over whatever command runs;
        // the first line keeps the default label, the second gets one typed.
        // Exit from the menu ends the program whatever runs then, after the
        // reminder that the bid was not submitted.
        QString script = "open " + t + ".lrm\n" + "click " + catalogue_text(hebrew, 1801) + "\n" +
                         "click " + catalogue_text(hebrew, 1805) + "\n" +
                         "snapshot screen.txt\n"
                         "keys Enter \"7\" Enter \"Volume\" Enter \"3.5\" Ctrl+Enter\n"
                         "click " +
                         catalogue_text(hebrew, 1801) + "\n" + "click " +
                         catalogue_text(hebrew, 1811) + "\n" + "keys Enter\n";
        Outcome r = run(hebrew, dir, script);
        ASSERT_EQ(r.code, 0) << show(r).toStdString();
        QString screen = r.file("screen.txt");
        EXPECT_TRUE(screen.contains(catalogue_text(hebrew, 3562))) << screen.toStdString();

        QJsonArray lines = apptest::tender_tool({"dump", t}).value("discount_lines").toArray();
        ASSERT_GE(lines.size(), 2) << QJsonDocument(lines).toJson().toStdString();
        EXPECT_EQ(lines[0].toObject().value("label").toString().trimmed(),
                  catalogue_text(hebrew, 3515));
        EXPECT_DOUBLE_EQ(lines[0].toObject().value("percent").toDouble(), 7);
        EXPECT_EQ(lines[1].toObject().value("label").toString().trimmed(), "Volume");
        EXPECT_DOUBLE_EQ(lines[1].toObject().value("percent").toDouble(), 3.5);
        if (lines.size() > 2) {
            EXPECT_EQ(lines[2].toObject().value("percent").toDouble(), 0);
        }
    }
}

TEST(DiscountsEndToEnd, AnotherCommandChosenMeanwhileEndsTheScreenWithoutItsEdits)
{
    QString dir = new_dir();
    QString t = make_demo(dir, false);
    // A percentage typed, then another command from the menu bar: the
    // screen reads Esc and ends; what it had not taken is not written.
    QString script = "open " + t + ".lrm\n" + "click " + catalogue_text(false, 1801) + "\n" +
                     "click " + catalogue_text(false, 1805) + "\n" + "keys Enter \"9\"\n" +
                     "click " + catalogue_text(false, 1818) + "\n" + "click " +
                     catalogue_text(false, 1819) + "\n" + "snapshot other.txt\n" +
                     "printer cancel\n" + "click " + catalogue_text(false, 1801) + "\n" + "click " +
                     catalogue_text(false, 1811) + "\n" + "keys Enter\n";
    Outcome r = run(false, dir, script);
    ASSERT_EQ(r.code, 0) << show(r).toStdString();
    QString other = r.file("other.txt");
    EXPECT_TRUE(other.contains(catalogue_text(false, 3580))) << other.toStdString();
    EXPECT_FALSE(other.contains(catalogue_text(false, 3562))) << other.toStdString();
    QJsonArray lines = apptest::tender_tool({"dump", t}).value("discount_lines").toArray();
    for (const auto& l : lines)
        EXPECT_EQ(l.toObject().value("percent").toDouble(), 0)
            << QJsonDocument(lines).toJson().toStdString();
}

TEST(DiscountsEndToEnd, LockedBidSwitchingAwayAtTheLockedMessageOpensNoScreen)
{
    QString dir = new_dir();
    QString t = make_demo(dir, false, true);
    const QJsonObject before = apptest::tender_tool({"dump", t});
    QString script = "open " + t + ".lrm\n" + "click " + catalogue_text(false, 1801) + "\n" +
                     "click " + catalogue_text(false, 1805) + "\n" + "snapshot locked.txt\n" +
                     "click " + catalogue_text(false, 1818) + "\n" + "click " +
                     catalogue_text(false, 1819) + "\n" + "snapshot other.txt\n" +
                     "printer cancel\n" + "click " + catalogue_text(false, 1801) + "\n" + "click " +
                     catalogue_text(false, 1811) + "\n" + "keys Enter\n";
    Outcome r = run(false, dir, script);
    ASSERT_EQ(r.code, 0) << show(r).toStdString();
    QString locked = r.file("locked.txt");
    EXPECT_TRUE(locked.contains(catalogue_text(false, 1786))) << locked.toStdString();
    QString other = r.file("other.txt");
    EXPECT_TRUE(other.contains(catalogue_text(false, 3580))) << other.toStdString();
    EXPECT_FALSE(other.contains(catalogue_text(false, 3562))) << other.toStdString();
    EXPECT_EQ(apptest::tender_tool({"dump", t}), before);
}

#endif
