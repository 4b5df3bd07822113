// The PDF's proposed name and folder, the save dialog's answers, and the
// temporary file that becomes the PDF only when the report is complete.
#include "file_bytes.h"
#include "platform/settings.h"
#include "reports/pdf_driver.h"
#include "reports/pdf_names.h"
#include "reports/pdf_output.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace
{

using testsupport::files_in;
using testsupport::read_all;
using testsupport::write_all;

// Converts the path from testsupport::temp_dir to a QString; each test or case takes one as the
// folder it writes into and checks.
QString fresh_dir()
{
    return QString::fromStdString(testsupport::temp_dir());
}

// A4 portrait with zero margins: the page layout every lm_pdf_output_open call here receives.
QPageLayout a4()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Paints n pages into out's writer.
void paint(LmPdfOutput* out, int n)
{
    QPainter p;
    // ASSERT_TRUE here returns from paint only, so a failed begin leaves the calling test running
    // with nothing painted.
    ASSERT_TRUE(p.begin(out->writer.get()));
    for (int i = 0; i < n; ++i) {
        // newPage comes before every page but the first, because begin already started page one: n
        // = 2 gives one newPage and two pages.
        if (i)
            out->writer->newPage();
        p.drawText(100, 100, QString("page %1").arg(i + 1));
    }
    p.end();
}

} // namespace

TEST(PdfNames, TheProposedNameStaysInsideItsFolder)
{
    // Traces from the table: a run of two or more dots becomes one '-' while a single dot stays
    // ("a...b" to "a-b", "1.2" kept); slashes, backslashes, the characters : * " < > | ? and
    // control characters become '-'; leading dots and blanks go (" . x" to "x"); an empty result
    // falls back to the fixed default name. The "\x7f" "d" split stops the hex escape from taking
    // the 'd'.
    struct Case {
        const char* document;
        const char* name;
    } cases[] = {
        {"Bid 2024/17", "Bid 2024-17.pdf"},
        {"Bid a:b*c\"d<e>f|g?h\\i", "Bid a-b-c-d-e-f-g-h-i.pdf"},
        {"Bid ../../etc/passwd", "Bid ----etc-passwd.pdf"},
        {"Bid ..", "Bid -.pdf"},
        {"Bid a...b", "Bid a-b.pdf"},
        {"Bid 1.2", "Bid 1.2.pdf"},
        {"..", "-.pdf"},
        {"../x", "--x.pdf"},
        {".hidden", "hidden.pdf"},
        {" . x", "x.pdf"},
        {"/etc/x", "-etc-x.pdf"},
        {"C:\\x", "C--x.pdf"},
        {"Bid a\tb\nc\x7f"
         "d",
         "Bid a-b-c-d.pdf"},
        {"  Bid 7  ", "Bid 7.pdf"},
        {"", "Pricora.pdf"},
        {"   ", "Pricora.pdf"},
        {".", "Pricora.pdf"},
        {"הצעה 12/3", "הצעה 12-3.pdf"},
    };
    for (const Case& c : cases) {
        const QString name = lm_pdf_safe_name(QString::fromUtf8(c.document));
        EXPECT_EQ(name.toStdString(), c.name) << "document \"" << c.document << "\"";
        // Whatever the table says, no name may keep a separator or "..", so a wrong table entry
        // still cannot hide an escape.
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.contains(".."))
            << name.toStdString();
        // Joining the name to /base must land directly in /base, which fails for any name that
        // climbs out or reaches into a subfolder.
        EXPECT_EQ(QFileInfo(QDir("/base").filePath(name)).absolutePath(), "/base") << c.document;
    }
}

TEST(PdfNames, ALongNameIsCutToAFileNameOfAtMost255Bytes)
{
    // 300 copies of a character that takes more than one byte in UTF-8, so the limit is tested in
    // bytes, not characters, and the cut must still leave the ".pdf" ending.
    const QString name = lm_pdf_safe_name(QString(300, QChar(0x05D0)));
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(".pdf"));
}

TEST(PdfNames, TheFolderComesFromTheSettingWhenItNamesAFolder)
{
    const QString tender_folder = fresh_dir();
    const QString existing = fresh_dir();
    const QString a_file = existing + "/file.txt";
    write_all(a_file, "x");
    struct Case {
        const char* what;
        // A null QString means the value is never written, unlike an empty one.
        QString setting; // null: no value at all
        QString folder;
    } cases[] = {
        {"no value", QString(), tender_folder},
        {"an existing folder", existing, existing},
        {"blanks around it", "  " + existing + "  ", existing},
        {"a folder that does not exist", existing + "/gone", tender_folder},
        {"a file", a_file, tender_folder},
    };
    // The two macros join as adjacent string literals into one key.
    const QByteArray key = LM_PRODUCT_KEY LM_SECTION_GENERAL;
    for (const Case& c : cases) {
        // A new settings location per case, so a value written by one case is not seen by the
        // next.
        testsupport::redirect_settings(testsupport::temp_dir());
        if (!c.setting.isNull()) {
            QByteArray value = c.setting.toUtf8();
            char buffer[1024] = "";
            // snprintf copies into the fixed 1024-byte buffer and would cut a longer value.
            std::snprintf(buffer, sizeof buffer, "%s", value.constData());
            GetStrDataRegXX(key.constData(), "DevadiZi", buffer, sizeof buffer, 1, 0);
        }
        // Expected: the setting's folder after trimming blanks when it names an existing folder;
        // otherwise, including when it names a file, the tender_folder passed in.
        EXPECT_EQ(lm_pdf_folder(tender_folder), c.folder) << c.what;
        // Read only: a missing value is not created.
        char check[1024] = "";
        // The read (flag 0) may find the value only in cases that wrote one, so lm_pdf_folder must
        // not create a missing value.
        EXPECT_EQ(GetStrDataRegXX(key.constData(), "DevadiZi", check, sizeof check, 0, 0) == 0,
                  !c.setting.isNull())
            << c.what;
    }
}

TEST(PdfNames, ASaveAnswerNamingAFolderKeepsTheProposedName)
{
    const QString dir = fresh_dir();
    const QString cwd = QDir::currentPath();
    // Relative answers such as "sub" and "mine.pdf" resolve against the current directory, so the
    // test moves into dir and restores the old one at the end.
    ASSERT_TRUE(QDir::setCurrent(dir));
    QDir().mkpath(dir + "/sub");
    struct Case {
        QString answer;
        QString path;
    } cases[] = {
        {dir, dir + "/Bid 7.pdf"},       {dir + "/sub/", dir + "/sub/Bid 7.pdf"},
        {"sub", dir + "/sub/Bid 7.pdf"}, {dir + "/mine.pdf", dir + "/mine.pdf"},
        {"mine.pdf", dir + "/mine.pdf"}, {"", ""},
    };
    // An answer naming an existing folder, with or without a trailing slash, gets the proposed
    // name appended; a file answer is kept as given; an empty answer gives an empty path.
    for (const Case& c : cases)
        EXPECT_EQ(lm_pdf_answer_path(c.answer, "Bid 7.pdf"), c.path) << c.answer.toStdString();
    QDir::setCurrent(cwd);
}

TEST(PdfDriver, OurPdfEntryIsTheLastOfTheList)
{
    struct Case {
        QStringList list;
        int index;
    } cases[] = {
        {{"PDF"}, 0},
        {{"office", "PDF"}, 1},
        {{"PDF", "office", "PDF"}, 2}, // a queue named "PDF" is not ours
        {{"office"}, -1},
        {{}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLpNovaPdf::SetPdfPrinter(c.list), c.index) << c.list.join(",").toStdString();
}

TEST(PdfOutput, TheTemporaryFileBecomesThePdfOnlyWhenComplete)
{
    struct Case {
        const char* what;
        bool older;    // a file of the name exists before
        bool complete; // the report completed
    } cases[] = {
        {"new, complete", false, true},
        {"new, cancelled", false, false},
        {"replacing, complete", true, true},
        {"replacing, cancelled", true, false},
    };
    for (const Case& c : cases) {
        const QString dir = fresh_dir();
        const QString path = dir + "/Bid 1.pdf";
        if (c.older)
            write_all(path, "older PDF");
        LmPdfOutput out;
        ASSERT_EQ(lm_pdf_output_open(&out, path, "Bid 1", a4()), LM_PDF_OK) << c.what;
        EXPECT_TRUE(lm_pdf_output_is_open(&out));
        paint(&out, 2);
        // Nothing under the name while it is written.
        EXPECT_EQ(read_all(path), c.older ? QByteArray("older PDF") : QByteArray()) << c.what;
        EXPECT_EQ(lm_pdf_output_close(&out, c.complete), LM_PDF_OK) << c.what;
        EXPECT_FALSE(lm_pdf_output_is_open(&out));
        const QByteArray now = read_all(path);
        if (c.complete) {
            // A completed close puts a real PDF under the name; "/Title" shows the document name
            // was written in.
            EXPECT_TRUE(now.startsWith("%PDF")) << c.what;
            EXPECT_TRUE(now.contains("/Title")) << c.what; // the document name
        } else {
            EXPECT_EQ(now, c.older ? QByteArray("older PDF") : QByteArray()) << c.what;
        }
        // The temporary file never stays behind: the folder holds only the final name, and only if
        // the report completed or a file was there before.
        const QStringList expected =
            c.complete || c.older ? QStringList{"Bid 1.pdf"} : QStringList{};
        EXPECT_EQ(files_in(dir), expected) << c.what;
    }
}

TEST(PdfOutput, AnOutputThatCannotStartWritesNothing)
{
    const QString dir = fresh_dir();
    // A directory named folder.pdf makes the target path a folder.
    QDir().mkpath(dir + "/folder.pdf");
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"a folder that does not exist", dir + "/gone/Bid.pdf"},
        {"a folder under the name", dir + "/folder.pdf"},
        {"no name", QString()},
    };
    for (const Case& c : cases) {
        LmPdfOutput out;
        EXPECT_EQ(lm_pdf_output_open(&out, c.path, "Bid", a4()), LM_PDF_ERROR_TEMP) << c.what;
        EXPECT_FALSE(lm_pdf_output_is_open(&out)) << c.what;
        // Closing an output that never opened still returns LM_PDF_OK, so callers may close
        // unconditionally.
        EXPECT_EQ(lm_pdf_output_close(&out, true), LM_PDF_OK) << c.what;
    }
    // Although folder.pdf exists, the expected list is empty, so files_in does not count that
    // folder; the point is that no temporary file was left.
    EXPECT_TRUE(files_in(dir).isEmpty()) << files_in(dir).join(" ").toStdString();
    // A failed open must not create the missing folder.
    EXPECT_FALSE(QFileInfo::exists(dir + "/gone"));
}

TEST(PdfDriver, ReleaseDropsAnOutputStillOpen)
{
    const QString dir = fresh_dir();
    const QString path = dir + "/Bid.pdf";
    write_all(path, "older PDF");
    {
        TLpNovaPdf pdf;
        pdf.InitializeNovaPdfCom(nullptr, "Bid 4/5", dir, path);
        EXPECT_TRUE(pdf.started());
        EXPECT_EQ(pdf.proposed_folder(), dir);
        // The proposed name is built as lm_pdf_safe_name would: the '/' of "Bid 4/5" becomes '-'.
        EXPECT_EQ(pdf.proposed_name(), "Bid 4-5.pdf");
        // The script's path answers the dialog.
        QString chosen;
        // The path given to InitializeNovaPdfCom answers the save dialog, which returns 1 with
        // that path.
        ASSERT_EQ(pdf.ask_file(&chosen), 1);
        EXPECT_EQ(chosen, path);
        ASSERT_NE(pdf.open_output(chosen), nullptr);
        // Releasing with the output still open discards it: the older file stays and no temporary
        // file remains.
        pdf.ReleaseNovaPdfCom();
        EXPECT_FALSE(pdf.started());
    }
    EXPECT_EQ(read_all(path), QByteArray("older PDF"));
    EXPECT_EQ(files_in(dir), QStringList{"Bid.pdf"});
}

TEST(PdfOutput, APdfThatCannotBePutInPlaceIsReportedAndLeavesNothing)
{
    // The folder goes away while the PDF is written: the rename into place
    // fails.
    const QString dir = fresh_dir();
    const QString sub = dir + "/sub";
    QDir().mkpath(sub);
    LmPdfOutput out;
    ASSERT_EQ(lm_pdf_output_open(&out, sub + "/Bid.pdf", "Bid", a4()), LM_PDF_OK);
    paint(&out, 1);
    // rmdir fails while the folder is not empty; then the output is dropped and the test skipped,
    // as it cannot make the rename fail this way.
    if (!QDir().rmdir(sub)) {
        lm_pdf_output_close(&out, false);
        GTEST_SKIP() << "the temporary file has a name in the folder, which cannot go away";
    }
    // With the folder gone the completed PDF cannot be renamed into place, and close reports
    // LM_PDF_ERROR_SAVE instead of OK.
    EXPECT_EQ(lm_pdf_output_close(&out, true), LM_PDF_ERROR_SAVE);
    EXPECT_FALSE(lm_pdf_output_is_open(&out));
    // Both the folder and every file in it are gone.
    EXPECT_TRUE(files_in(dir).isEmpty()) << files_in(dir).join(" ").toStdString();
}
