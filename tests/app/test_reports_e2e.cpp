// Reports end to end in script mode, in both editions: the report commands
// from the menu, the printer choice answered by the script, and the
// temporary files a report leaves behind (none).
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

// Holds the texts one edition shows on screen. The tests click these texts and look for them in
// snapshots, and the Hebrew entries are UTF-8 literals.
struct Edition {
    // Decides which program apptest::run starts, and which name the test instance gets.
    bool hebrew;
    const char* reports; // menu title, full report and summary entries
    const char* full;
    const char* summary;
    const char* pricing; // the first menu and its exit entry
    const char* exit;
    const char* no_items;   // text 2001
    const char* no_printer; // text 2005
};

// One entry per edition. INSTANTIATE_TEST_SUITE_P runs every test of the suite once with each
// entry.
const Edition editions[] = {
    {false, "Reports", "Full bid report", "Summary and totals", "Pricing", "Exit",
     "There are no items to print.",
     "No printer is installed. The report can be previewed but not printed."},
    {true, "דוחות", "דוח הצעה מלא", "ריכוז וסיכומים", "תמחור", "יציאה", "אין סעיפים להדפסה.",
     "לא מותקנת מדפסת. ניתן להציג את הדוח בתצוגה מקדימה, אך לא להדפיס אותו."},
};

// Lets gtest name the parameter by its edition in failure messages, instead of dumping the
// struct's bytes.
void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

QString utf8(const char* text)
{
    // Source literals are UTF-8, so the Hebrew texts only become the right QString through
    // fromUtf8.
    return QString::fromUtf8(text);
}

// What a program prints, or empty when it cannot run.
QString output_of(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 60 seconds. A program that cannot start or does not finish in time gives empty
    // output, so the caller's match fails instead of hanging the test.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdf_pages(const QString& pdf)
{
    // pdfinfo prints a "Pages:" line. The function returns -1 when that line is missing, for
    // example when pdfinfo could not run or the file is absent; -1 never equals a count of one
    // page or more.
    QRegularExpressionMatch m =
        QRegularExpression("Pages:\\s+(\\d+)").match(output_of("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int pages_in(const QString& text)
{
    // Counts the page headers in the pages file. MultilineOption makes ^ match at the start of
    // each line, so only lines that begin with "--- page " are counted.
    return static_cast<int>(
        text.count(QRegularExpression("^--- page ", QRegularExpression::MultilineOption)));
}

class ReportsEndToEnd : public ::testing::TestWithParam<Edition>
{
  protected:
    void SetUp() override
    {
        // Each test gets a fresh folder, so files from one test or edition never count for the
        // next.
        dir = apptest::new_dir();
        tmp = dir + "/tmp";
        QDir().mkpath(tmp);
        // The Qt flags 0x7777 set every read, write and execute permission for owner, user, group
        // and others.
        QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777));
        // The program's temporary folder: what a report leaves there shows.
        old_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        tender = apptest::make_tender(dir, apptest::two_item_source("Reports", 21), "tiny");
    }
    void TearDown() override
    {
        // qgetenv gives an empty array for an unset variable, so an empty saved value restores the
        // unset state.
        if (old_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmp);
    }

    // Script lines that open the tender, open the reports menu and choose the given entry. The
    // caller appends whatever answer the report waits for.
    QString command(const char* entry) const
    {
        const Edition& e = GetParam();
        return "open " + tender + "\nclick " + utf8(e.reports) + "\nclick " + utf8(entry) + "\n";
    }
    // Leaves through the first menu's exit entry. The final Enter answers what the exit waits for,
    // so a finished script gives exit code 0.
    QString leave() const
    {
        const Edition& e = GetParam();
        return "click " + utf8(e.pricing) + "\nclick " + utf8(e.exit) + "\nkeys Enter\n";
    }
    // QDir::Files leaves out subfolders and the . and .. entries. An empty list therefore means no
    // temporary file of any report remains.
    QStringList left_behind() const { return QDir(tmp).entryList(QDir::Files); }

    QString dir, tmp, tender;
    QByteArray old_tmp;
};

} // namespace

TEST_P(ReportsEndToEnd, ACancelledPrinterChoiceEndsTheReportQuietly)
{
    const Edition& e = GetParam();
    // Both reports must end quietly when the printer choice is cancelled. ASSERT stops the test at
    // the first entry whose run fails.
    for (const char* entry : {e.full, e.summary}) {
        apptest::Outcome r =
            apptest::run(e.hebrew, dir, command(entry) + "printer cancel\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
    }
}

TEST_P(ReportsEndToEnd, AnAnswerNoReportAsksForEndsTheScript)
{
    const Edition& e = GetParam();
    // Each case is an answer line given straight after opening, when no report is running,
    // together with the error text the script must print.
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"printer pdf x.pdf", "no report waits for \"printer\""},
        {"preview close", "no report waits for \"preview\""},
    };
    for (const Case& c : cases) {
        apptest::Outcome r = apptest::run(e.hebrew, dir, "open " + tender + "\n" + c.line + "\n");
        // Exit code 3 is the script's failure when a line does not match what the program waits
        // for; the next test expects it too.
        EXPECT_EQ(r.code, 3) << c.line;
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

TEST_P(ReportsEndToEnd, AQuestionTheScriptDoesNotAnswerEndsTheScript)
{
    const Edition& e = GetParam();
    // Here keys comes where the report still waits for its printer answer. The run must still
    // leave the temporary folder empty.
    apptest::Outcome r = apptest::run(e.hebrew, dir, command(e.full) + "keys Enter\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("the report waits for \"printer\", not \"keys\""))
        << r.err.toStdString();
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

TEST_P(ReportsEndToEnd, ATenderWithoutItemsSaysThereIsNothingToPrint)
{
    const Edition& e = GetParam();
    // Same source but with false as its third argument; the test expects this tender to have no
    // items.
    const QString empty =
        apptest::make_tender(dir, apptest::two_item_source("Reports", 21, false), "empty");
    for (const char* entry : {e.full, e.summary}) {
        // The printer answer names a PDF, yet the report ends before printing. The snapshot must
        // hold text 2001, and the Enter dismisses that message before leaving.
        apptest::Outcome r = apptest::run(e.hebrew, dir,
                                          "open " + empty + "\nclick " + utf8(e.reports) +
                                              "\nclick " + utf8(entry) + "\nprinter pdf out.pdf\n" +
                                              "snapshot none.txt\nkeys Enter\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.file("none.txt").contains(utf8(e.no_items)))
            << r.file("none.txt").toStdString();
        EXPECT_FALSE(QFile::exists(dir + "/out.pdf"));
        EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
    }
}

TEST_P(ReportsEndToEnd, TheFullReportPrintedAsPdfHasThePagesOfThePagesFile)
{
    const Edition& e = GetParam();
    // The pages line comes before open so that it applies to the report. The three Enters accept
    // the print dialog as it stands; the range test shows its first two fields take the first and
    // last page. The snapshot catches the message naming the PDF, and the next Enter dismisses it.
    apptest::Outcome r = apptest::run(e.hebrew, dir,
                                      "pages pages.txt\n" + command(e.full) +
                                          "printer pdf out.pdf\n"
                                          "preview print\n"
                                          "keys Enter Enter Enter\n"
                                          "snapshot written.txt\n"
                                          "keys Enter\n"
                                          "preview close\n" +
                                          leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString pages = r.file("pages.txt");
    ASSERT_GE(pages_in(pages), 1) << pages.toStdString();
    EXPECT_TRUE(pages.contains("Digging")) << pages.toStdString();
    // Each header in the pages file stands for one sheet. For example, two "--- page" headers
    // require pdfinfo to report 2 pages.
    EXPECT_EQ(pdf_pages(dir + "/out.pdf"), pages_in(pages));
    // Only the English edition's PDF text is searched for the item description.
    if (!e.hebrew) {
        EXPECT_TRUE(output_of("pdftotext", {dir + "/out.pdf", "-"}).contains("Digging"));
    }
    // The message says where the PDF went; the path reads left to right in
    // both editions.
    EXPECT_TRUE(r.file("written.txt")
                    .contains("\n" + QFileInfo(dir + "/out.pdf").absoluteFilePath() + "\n"))
        << r.file("written.txt").toStdString();
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

TEST_P(ReportsEndToEnd, APrintRangeFromPageThreePrintsOnlyTheRange)
{
    const Edition& e = GetParam();
    const QString big = dir + "/big";
    // Generates a 300-item tender, large enough for the report to run past 5 pages, as asserted
    // below.
    apptest::tender_tool({"generate", "--items", "300", "--seed", "5", "--force", big});
    // "3" Enter "5" Enter fill the first and last page, and the third Enter confirms the dialog.
    // The separate keys Enter then dismisses the written message.
    apptest::Outcome r = apptest::run(e.hebrew, dir,
                                      "pages pages.txt\nopen " + big + "\nclick " +
                                          utf8(e.reports) + "\nclick " + utf8(e.full) +
                                          "\nprinter pdf range.pdf\n"
                                          "preview print\n"
                                          "keys \"3\" Enter \"5\" Enter Enter\n"
                                          "keys Enter\n"
                                          "preview close\n" +
                                          leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_GT(pages_in(r.file("pages.txt")), 5);
    // Pages 3 to 5, counted inclusively, make 3 sheets.
    EXPECT_EQ(pdf_pages(dir + "/range.pdf"), 3);
    // The first sheet is page 3 of the report: the first item code of each
    // page tells them apart in both editions.
    const QString pages = r.file("pages.txt");
    // Takes the text after "--- page N" and before the next header, then returns the first item
    // code in it. For page 3, that is the first code printed under "--- page 3". Returns empty
    // when the page or a code is missing.
    auto first_code = [&](int page) {
        const QString text =
            pages.section(QString("--- page %1\n").arg(page), 1).section("--- page ", 0, 0);
        // A code is two digits, then one or more groups of a dot and two digits, then a dot and
        // three digits, all as a whole word.
        return QRegularExpression("\\b\\d\\d(?:\\.\\d\\d)+\\.\\d\\d\\d\\b").match(text).captured(0);
    };
    const QString sheet1 = output_of("pdftotext", {"-f", "1", "-l", "1", dir + "/range.pdf", "-"});
    const QString all = output_of("pdftotext", {dir + "/range.pdf", "-"});
    // Guards the checks that follow, because an empty code is contained in any text.
    ASSERT_FALSE(first_code(3).isEmpty()) << pages.toStdString();
    EXPECT_TRUE(sheet1.contains(first_code(3))) << first_code(3).toStdString();
    EXPECT_TRUE(all.contains(first_code(5))) << first_code(5).toStdString();
    // Pages 2 and 6 lie just outside the range, so their first codes must be absent from the whole
    // PDF. Page 6 exists because more than 5 pages were asserted.
    EXPECT_FALSE(all.contains(first_code(2))) << first_code(2).toStdString();
    EXPECT_FALSE(all.contains(first_code(6))) << first_code(6).toStdString();
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

TEST_P(ReportsEndToEnd, WithoutAPrinterThePreviewHasNoPrinting)
{
    const Edition& e = GetParam();
    // With printer none, message 2005 is snapshotted and dismissed. After that, preview print must
    // write nothing, though preview close still ends the report.
    apptest::Outcome r = apptest::run(e.hebrew, dir,
                                      "pages pages.txt\n" + command(e.summary) +
                                          "printer none\n"
                                          "snapshot none.txt\n"
                                          "keys Enter\n"
                                          "preview print\n"
                                          "preview close\n" +
                                          leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.file("none.txt").contains(utf8(e.no_printer)))
        << r.file("none.txt").toStdString();
    EXPECT_GE(pages_in(r.file("pages.txt")), 1);
    // Any PDF in the test folder would mean something was printed.
    EXPECT_TRUE(QDir(dir).entryList({"*.pdf"}).isEmpty());
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

TEST_P(ReportsEndToEnd, ClosingThePreviewEarlyLeavesNoTemporaryPair)
{
    const Edition& e = GetParam();
    const QString big = dir + "/big";
    // 3000 items, ten times the range test, so the report is long when the preview is closed
    // straight away.
    apptest::tender_tool({"generate", "--items", "3000", "--seed", "7", "--force", big});
    apptest::Outcome r =
        apptest::run(e.hebrew, dir,
                     "open " + big + "\nclick " + utf8(e.reports) + "\nclick " + utf8(e.full) +
                         "\nprinter pdf never.pdf\n"
                         "preview close\n" +
                         leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Closing the preview without printing means the PDF named in the answer is never created.
    EXPECT_FALSE(QFile::exists(dir + "/never.pdf"));
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

// gtest instance names must be ASCII letters, digits or underscores, so each instance is named
// English or Hebrew instead of after its Hebrew texts.
INSTANTIATE_TEST_SUITE_P(Editions, ReportsEndToEnd, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.hebrew ? "Hebrew" : "English");
                         });

#endif
