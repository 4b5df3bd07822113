// Submitting the bid as a user does, in both editions: open the demo, choose
// the submit command from its menu, type the bidder's details, confirm with
// "9", end the program and meet the reminder; then the file holds the
// submission.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::new_dir;

// Builds the edition's demo tender with the tender tool, waiting up to 30 seconds. EXPECT is used
// because gtest's ASSERT macros only work in functions returning void.
QString make(const QString& dir, bool hebrew)
{
    QString demo = QString::fromStdString(testsupport::source_dir()) +
                   (hebrew ? "/examples/demo-he.json" : "/examples/demo-en.json");
    QProcess tool;
    tool.start(QStringLiteral(TENDER_TOOL), {"make", "--force", demo, dir + "/demo"});
    EXPECT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    return dir + "/demo";
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Texts the script clicks and the snapshots must hold; the Hebrew entries are UTF-8 literals.
struct Edition {
    bool hebrew;
    const char* menu; // the menu title and entry of command 4
    const char* entry;
    const char* first; // the first menu's title and its exit entry
    const char* exit;
    const char* line;      // the details window's tender line
    const char* confirm;   // texts 1789 and 1790
    const char* submitted; // text 1777
    const char* reminder;  // text 1742
};

// One entry per edition; each test runs once with each.
const Edition editions[] = {
    {false, "Submission", "Submit or release the bid", "Pricing", "Exit",
     "Tender no. 017 - submission no. 1", "Submit the bid now? Press 9 to confirm.",
     "The bid has been submitted.", "The submitted bid has not been printed!"},
    {true, "הגשה", "הגשת ההצעה או שחרורה", "תמחור", "יציאה", "מכרז מס' 017 - הגשה מס' 1",
     "להגיש את ההצעה עכשיו? יש להקיש 9 לאישור.", "ההצעה הוגשה.", "ההצעה שהוגשה עדיין לא הודפסה!"},
};

// Names the parameter by edition in gtest's failure messages.
void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

// Empty fixture: TEST_P needs a TestWithParam class to supply GetParam.
class SubmissionEndToEnd : public ::testing::TestWithParam<Edition>
{
};

} // namespace

TEST_P(SubmissionEndToEnd, SubmitFromTheMenuThenTheReminderAtExit)
{
    const Edition& e = GetParam();
    QString dir = new_dir();
    QString t = make(dir, e.hebrew);
    // Types three details, each ended by Enter, then "9" confirms with no Enter. The next Enter
    // dismisses the submitted message, and the exit through the first menu brings the reminder,
    // whose Enter ends the program.
    QString script = "open " + t + "\n" + "click " + utf8(e.menu) + "\n" + "click " +
                     utf8(e.entry) + "\n" +
                     "snapshot details.txt\n"
                     "keys \"ACME\" Enter \"0123456789\" Enter \"R-7\" Enter\n"
                     "snapshot confirm.txt\n"
                     "keys \"9\"\n"
                     "snapshot done.txt\n"
                     "keys Enter\n"
                     "click " +
                     utf8(e.first) + "\n" + "click " + utf8(e.exit) + "\n" +
                     "snapshot reminder.txt\n"
                     "keys Enter\n";
    apptest::Outcome r = apptest::run(e.hebrew, dir, script);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QString details = r.file("details.txt");
    // A line of 46 double horizontal box characters must stand right above the tender line.
    EXPECT_TRUE(details.contains(QString(46, QChar(0x2550)) + "\n" + utf8(e.line) + "\n"))
        << details.toStdString();
    EXPECT_TRUE(r.file("confirm.txt").contains(utf8(e.confirm)))
        << r.file("confirm.txt").toStdString();
    EXPECT_TRUE(r.file("done.txt").contains(utf8(e.submitted))) << r.file("done.txt").toStdString();
    QString reminder = r.file("reminder.txt");
    EXPECT_TRUE(reminder.contains(utf8(e.reminder))) << reminder.toStdString();

    // Reads the saved tender back as JSON, to check what the submission wrote to the file.
    QJsonObject d = apptest::tender_tool({"dump", t});
    QJsonObject settings = d["settings"].toObject();
    // Exactly one submission was made, and it is the current one.
    EXPECT_EQ(settings["submission_count"].toInt(), 1) << QJsonDocument(settings).toJson().data();
    EXPECT_EQ(settings["current_submission"].toInt(), 1);
    QJsonArray subs = d["submissions"].toArray();
    ASSERT_EQ(subs.size(), 1);
    QJsonObject b = subs[0].toObject();
    EXPECT_EQ(b["number"].toInt(), 1);
    EXPECT_EQ(b["identity"].toString(), "0123456789");
    // The name is only required to contain ACME, not to equal it.
    EXPECT_TRUE(b["name"].toString().contains("ACME")) << b["name"].toString().toStdString();
}

// Names each instance English or Hebrew, since gtest names cannot hold the Hebrew texts.
INSTANTIATE_TEST_SUITE_P(Editions, SubmissionEndToEnd, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.hebrew ? "Hebrew" : "English");
                         });

#endif
