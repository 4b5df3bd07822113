// PDF output end to end in script mode, in both editions: the PDF printer
// chosen without a path leads to the save dialog, which proposes the folder
// of the settings and a safe name made from the display code; the script
// answers it with "save" or "cancel". A cancelled or failed PDF leaves no
// file behind and an older PDF of the name as it was.
#include "file_bytes.h"
#include "script_process.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSettings>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <unistd.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using testsupport::files_in;
using testsupport::read_all;
using testsupport::write_all;

// One edition's texts that the scripts click and the tests look for in snapshots, each in the
// language of that edition; every TEST_P below gets one of them through GetParam.
struct Edition {
    // Passed to apptest::run as the edition to start, and used to skip the exact-path check that
    // only the left-to-right edition can meet.
    bool hebrew;
    const char* reports; // menu title and the full report entry
    const char* full;
    const char* pricing; // the first menu and its exit entry
    const char* exit;
    const char* proposed;    // the proposed file name for the display code below
    const char* saved;       // text 2029
    const char* error_temp;  // text 2036
    const char* error_title; // text 2038
};

// "/", ":" and ".." in the display code must not lead anywhere.
const char* const display_code = "A/1:..x";

// Both proposed names are the same display code with no "/", ":" or ".." left in it, so a name
// that leads out of the folder fails the name checks.
const Edition editions[] = {
    {false, "Reports", "Full bid report", "Pricing", "Exit", "Bid A-1--x.pdf",
     "The report was written as PDF to:", "Error saving temporary file on printer server",
     "PDF output"},
    {true, "דוחות", "דוח הצעה מלא", "תמחור", "יציאה", "הצעה A-1--x.pdf",
     "הדוח נשמר כקובץ PDF בשם:", "שגיאה בשמירת הקובץ הזמני בשרת ההדפסה", "פלט PDF"},
};

// gtest calls this to print the parameter in test names and failure messages, instead of dumping
// the struct's bytes.
void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

// The editions' literals are UTF-8, and fromUtf8 keeps the Hebrew texts intact whatever the
// process locale is.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Each test gets its own folder with the tender, a private TMPDIR, and the settings' PDF folder
// pointing at out.
class PdfEndToEnd : public ::testing::TestWithParam<Edition>
{
  protected:
    void SetUp() override
    {
        // A new folder per test keeps one test's files from satisfying another's checks.
        dir = apptest::new_dir();
        tmp = dir + "/tmp";
        out = dir + "/out";
        QDir().mkpath(tmp);
        QDir().mkpath(out);
        // In Qt's permission flags 0x7777 gives read, write and execute to owner, user, group and
        // others, so an unprivileged run can still make work files here.
        QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777));
        // Saved so that TearDown can put back the environment for later tests in the same process.
        old_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        QJsonObject src = apptest::two_item_source("Pdf", 21);
        // Replacing the source's display code makes every proposed name depend on how the program
        // turns the code into a file name.
        src.insert("display_code", display_code);
        tender = apptest::make_tender(dir, src, "tiny");
        // The default for all tests; a test that wants another folder calls set_folder again
        // before it runs the program.
        set_folder(out);
    }
    void TearDown() override
    {
        // qgetenv gives an empty value for an unset variable, so an empty one is restored as
        // unset.
        if (old_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmp);
    }

    // The settings value of the PDF folder, in the program's settings file
    // under the run's XDG_CONFIG_HOME.
    void set_folder(const QString& folder) const
    {
        QSettings s(dir + "/config/PRICORA/PRICORAPRO.conf", QSettings::IniFormat);
        s.setValue(QString::fromUtf8("כללי/DevadiZi"), folder);
        // Writing the settings now, before the program starts, ensures that the program reads the
        // new value.
        s.sync();
        // An ASSERT in a void helper only returns from the helper, so the calling test goes on
        // after a failure here.
        ASSERT_EQ(s.status(), QSettings::NoError);
    }

    // The report up to the save dialog: the PDF printer without a path, the
    // print button, the print range as proposed.
    QString to_save_dialog() const
    {
        const Edition& e = GetParam();
        // The script stops with the save dialog open, so each caller must add "save" or "cancel"
        // or the run ends with code 3, as the last test checks.
        return "open " + tender + "\nclick " + utf8(e.reports) + "\nclick " + utf8(e.full) +
               "\nprinter pdf\npreview print\nkeys Enter Enter Enter\n";
    }
    QString leave() const
    {
        const Edition& e = GetParam();
        // The final Enter answers the closing prompt, so a correct run ends with code 0.
        return "preview close\nclick " + utf8(e.pricing) + "\nclick " + utf8(e.exit) +
               "\nkeys Enter\n";
    }
    // The tender's files with their hashes.
    QStringList tender_state() const
    {
        // Each tiny.* file's name and SHA-1, sorted by name, so comparing two lists catches a
        // changed, added or removed file.
        QStringList state;
        for (const QString& f : QDir(dir).entryList({"tiny.*"}, QDir::Files, QDir::Name))
            state << f + " " +
                         QCryptographicHash::hash(read_all(dir + "/" + f), QCryptographicHash::Sha1)
                             .toHex();
        return state;
    }
    QStringList work_files() const
    {
        // Anything in the private TMPDIR plus temp-named files in the tender's folder, in either
        // case; an empty list means nothing was left behind.
        QStringList left = QDir(tmp).entryList(QDir::Files);
        left << QDir(dir).entryList({"*.TMP", "*.TMX", "*.tmp", "*.tmx"}, QDir::Files);
        return left;
    }
    QString proposed() const { return utf8(GetParam().proposed); }

    // dir holds the tender and the settings, tmp is the program's TMPDIR, out is the settings' PDF
    // folder.
    QString dir, tmp, out, tender;
    QByteArray old_tmp;
};

} // namespace

TEST_P(PdfEndToEnd, TheProposalIsTheSettingsFolderAndASafeName)
{
    const Edition& e = GetParam();
    apptest::Outcome r = apptest::run(
        e.hebrew, dir, to_save_dialog() + "save\nsnapshot saved.txt\nkeys Enter\n" + leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Exactly one file with the proposed name, so no other or temporary file reached out.
    EXPECT_EQ(files_in(out), QStringList{proposed()});
    // Every PDF starts with the "%PDF" header, so this is a written PDF and not an empty file.
    EXPECT_TRUE(read_all(out + "/" + proposed()).startsWith("%PDF"));
    const QString saved = r.file("saved.txt");
    EXPECT_TRUE(saved.contains(utf8(e.saved))) << saved.toStdString();
    // The path reads left to right: the Hebrew word of the name then comes
    // in visual order.
    if (!e.hebrew) {
        // Only the English path shows on a line of its own; in Hebrew the folder and the name are
        // checked separately below.
        EXPECT_TRUE(saved.contains("\n" + out + "/" + proposed() + "\n")) << saved.toStdString();
    }
    EXPECT_TRUE(saved.contains(out + "/")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("A-1--x.pdf")) << saved.toStdString();
    EXPECT_TRUE(work_files().isEmpty()) << work_files().join(" ").toStdString();
}

TEST_P(PdfEndToEnd, AFolderAnswerKeepsTheProposedName)
{
    const Edition& e = GetParam();
    // "save other" answers with a folder and no name, so the proposed name lands in other and out
    // stays empty.
    QDir().mkpath(dir + "/other");
    apptest::Outcome r =
        apptest::run(e.hebrew, dir, to_save_dialog() + "save other\nkeys Enter\n" + leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(files_in(dir + "/other"), QStringList{proposed()});
    EXPECT_TRUE(files_in(out).isEmpty());
}

TEST_P(PdfEndToEnd, WithoutAUsableSettingTheTendersFolderIsProposed)
{
    const Edition& e = GetParam();
    // An empty setting and a folder that does not exist both fall back to the tender's folder,
    // dir.
    for (const QString& setting : {QString(), dir + "/missing"}) {
        set_folder(setting);
        apptest::Outcome r =
            apptest::run(e.hebrew, dir, to_save_dialog() + "save\nkeys Enter\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(QFile::exists(dir + "/" + proposed())) << setting.toStdString();
        // The program must not create the missing folder to write into it.
        EXPECT_FALSE(QFileInfo::exists(dir + "/missing"));
        // Removing the PDF keeps the second round from passing on the first round's file.
        QFile::remove(dir + "/" + proposed());
    }
}

TEST_P(PdfEndToEnd, CancellingTheSaveDialogWritesNothingAndKeepsAnOlderPdf)
{
    const Edition& e = GetParam();
    // The first round runs without an older PDF, the second with one under the proposed name.
    for (bool older : {false, true}) {
        if (older)
            write_all(out + "/" + proposed(), "an older PDF");
        // Taken before the run, so the comparison after it shows that a cancel changed no tender
        // file.
        const QStringList before = tender_state();
        // Back in the preview after the cancel: it can still be printed.
        apptest::Outcome r =
            apptest::run(e.hebrew, dir, to_save_dialog() + "cancel\nsnapshot back.txt\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_FALSE(r.file("back.txt").contains(utf8(e.saved)));
        EXPECT_EQ(files_in(out), older ? QStringList{proposed()} : QStringList{});
        if (older) {
            EXPECT_EQ(read_all(out + "/" + proposed()), QByteArray("an older PDF"));
        }
        EXPECT_EQ(tender_state(), before);
        EXPECT_TRUE(work_files().isEmpty()) << work_files().join(" ").toStdString();
    }
}

TEST_P(PdfEndToEnd, AfterACancelledSaveDialogThePreviewPrintsAgain)
{
    const Edition& e = GetParam();
    // Cancel, then print again from the same preview and save, all in one run.
    apptest::Outcome r = apptest::run(e.hebrew, dir,
                                      to_save_dialog() +
                                          "cancel\npreview print\nkeys Enter Enter Enter\n"
                                          "save\nkeys Enter\n" +
                                          leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(files_in(out), QStringList{proposed()});
    EXPECT_TRUE(read_all(out + "/" + proposed()).startsWith("%PDF"));
}

TEST_P(PdfEndToEnd, AFolderThatCannotBeWrittenIsReportedAndTheOlderPdfKept)
{
    const Edition& e = GetParam();
    const QString locked = dir + "/locked";
    QDir().mkpath(locked);
    write_all(locked + "/" + proposed(), "an older PDF");
    // Read and enter only: the older PDF stays readable, but no file can be created or replaced in
    // the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Root writes anywhere: the program runs as an unprivileged user then,
    // on a tender it may write.
    const bool as_nobody = geteuid() == 0;
    if (as_nobody) {
        for (const QString& f : QDir(dir).entryList({"tiny.*"}, QDir::Files))
            ASSERT_EQ(chown(QFile::encodeName(dir + "/" + f).constData(), 65534, 65534), 0);
    }
    set_folder(locked);
    apptest::Outcome r = apptest::run(
        e.hebrew, dir, to_save_dialog() + "save\nsnapshot error.txt\nkeys Enter\n" + leave(),
        as_nobody);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString error = r.file("error.txt");
    // Both the error message and its title must show, and the saved message must not.
    EXPECT_TRUE(error.contains(utf8(e.error_temp))) << error.toStdString();
    EXPECT_TRUE(error.contains(utf8(e.error_title))) << error.toStdString();
    EXPECT_FALSE(error.contains(utf8(e.saved))) << error.toStdString();
    EXPECT_EQ(files_in(locked), QStringList{proposed()});
    // The older content is unchanged, so no partial write replaced it.
    EXPECT_EQ(read_all(locked + "/" + proposed()), QByteArray("an older PDF"));
}

TEST_P(PdfEndToEnd, ThePrinterPathStillAnswersTheSaveDialog)
{
    const Edition& e = GetParam();
    // With a path given to the printer, no "save" line is needed: given.pdf lands in dir and the
    // settings folder stays empty.
    apptest::Outcome r =
        apptest::run(e.hebrew, dir,
                     "open " + tender + "\nclick " + utf8(e.reports) + "\nclick " + utf8(e.full) +
                         "\nprinter pdf given.pdf\npreview print\n"
                         "keys Enter Enter Enter\nkeys Enter\n" +
                         leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(read_all(dir + "/given.pdf").startsWith("%PDF"));
    EXPECT_TRUE(files_in(out).isEmpty());
}

TEST_P(PdfEndToEnd, ASaveAnswerNoDialogWaitsForEndsTheScript)
{
    const Edition& e = GetParam();
    // Each script must end the run with code 3, name the reason in stderr, and write no PDF.
    struct Case {
        QString script;
        const char* says;
    } cases[] = {
        {"open " + tender + "\nsave x.pdf\n", "no save dialog waits for \"save\""},
        {to_save_dialog() + "keys Enter\n", "the save dialog waits for"},
        {to_save_dialog(), "the script ran out while the save dialog waits"},
    };
    for (const Case& c : cases) {
        apptest::Outcome r = apptest::run(e.hebrew, dir, c.script);
        EXPECT_EQ(r.code, 3) << c.says;
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_TRUE(files_in(out).isEmpty());
    }
}

// ValuesIn runs every test once per edition, and the lambda names the instances "English" and
// "Hebrew" instead of by index.
INSTANTIATE_TEST_SUITE_P(Editions, PdfEndToEnd, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.hebrew ? "Hebrew" : "English");
                         });

#endif
