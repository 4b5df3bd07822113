// The report engine on a tiny tender with producers of a known shape: the
// printer choice, the preview's pass into the page store, the pages file,
// print passes into a PDF with a print range and copies, cancelling, the
// print-range dialog and the work pair, driven with keys as a user types.
#include "../tender/bidder_fixture.h"
#include "file_bytes.h"
#include "type_key.h"
#include "window_texts.h"

#include "entry/reset_state.h"
#include "reports/pdf_driver.h"
#include "reports/pdf_names.h"
#include "reports/report_engine.h"
#include "reports/report_labels.h"
#include "reports/report_line_hooks.h"
#include "reports/report_pagesetup.h"
#include "reports/report_pagestore.h"
#include "reports/report_paint.h"
#include "reports/report_print.h"
#include "reports/report_printer.h"
#include "reports/report_progress.h"
#include "reports/report_run.h"
#include "reports/report_script.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

using testsupport::read_all;
using testsupport::write_all;

// A flag bit set on script entries that are typed characters rather than key codes. It lies above
// every Unicode code point, so masking it off gives the character back.
constexpr int TYPED = 0x1000000;
// Keys the test gives the engine, used in order through script_at.
std::vector<int> script;
std::size_t script_at = 0;
std::vector<std::string> seen; // window texts each time the reader waited

// The key source installed in SetUp. Each time the engine waits for a key, it first records the
// window texts, then hands over the next script entry, either typed or as a key code. When the
// script runs out, or a key code cannot be typed, it sends Esc (0x1B) so the engine can unwind
// instead of waiting.
bool typist()
{
    seen.push_back(testsupport::window_texts(wcurrent));
    if (script_at >= script.size()) {
        ADD_FAILURE() << "the engine wanted more keys than the test gave";
        lm_record_key(0x1B, 0);
        return true;
    }
    const int k = script[script_at++];
    if (k & TYPED)
        lm_record_typed(static_cast<char32_t>(k & ~TYPED));
    else if (!testsupport::type_key_code(k))
        lm_record_key(0x1B, 0);
    return true;
}

// Appends key codes. Each test lays out every key the engine will wait for, and TearDown checks
// that none is left over.
void keys(std::initializer_list<int> list)
{
    script.insert(script.end(), list.begin(), list.end());
}

void type(const char* text)
{
    // The cast through unsigned char keeps a byte above 127 from becoming a negative int before
    // the flag is added.
    for (const char* c = text; *c; ++c)
        script.push_back(static_cast<unsigned char>(*c) | TYPED);
}

// Counts the waits whose window showed the text of message `number`: once per wait, however often
// the text appears in it.
int shown(int number)
{
    const std::string t = lm_text(number);
    int n = 0;
    for (const std::string& s : seen)
        n += s.find(t) != std::string::npos;
    return n;
}

// ---- producers of a known shape: a header line, `body_lines` numbered
// lines, a footer line; the summary and totals parts lay out one line each.

int body_lines = 100;
int body_done = 0;
// f_first reports that there is no item when this is 0 or less.
int items = 1;
int esc_on_print_page = 0; // Esc pressed while a print pass makes this page
// Pixels the page header takes in all; f_header adds whatever goes beyond its 20-pixel band.
int header_height = 20;
// Goes up by one per pass, counted in f_reset.
int passes = 0;

// Lays one text label as a band of 20 pixels and moves the pen down by the same 20, as every band
// here does.
void text_band(const std::string& text)
{
    lm_labels_reset();
    place_text_label(10, 300, 0, text.c_str(), 20, nullptr);
    lm_report.band_height = 20;
    lm_report.cur_y += 20;
}

int f_build()
{
    return 0;
}
void f_free() {}
int f_width()
{
    return 400;
}
// 0 means there is a first item; 1 makes the engine show message 2001 and open no preview.
int f_first()
{
    return items > 0 ? 0 : 1;
}
// Called once per pass, so passes counts the preview's pass plus one per printed copy.
void f_reset()
{
    body_done = 0;
    ++passes;
}
int f_prepass()
{
    return 0;
}
void f_header(int)
{
    // During a print pass, Esc is stuffed into the keyboard as page esc_on_print_page begins, so
    // the engine finds it while making that page.
    if (lm_report.printing && lm_report.page_counter == esc_on_print_page)
        keystuff(K_ESC);
    text_band("Page " + std::to_string(lm_report.page_number));
    // The band took 20 pixels; the rest of header_height is added here, for example 1000 - 20 =
    // 980 more.
    lm_report.cur_y += header_height - 20;
    // Clearing header_active tells the engine the header is finished after this one call.
    lm_report.header_active = 0;
}
int f_footer(int)
{
    text_band("end of page");
    // 1: the footer is done after its one band.
    return 1;
}
int f_body(int)
{
    // 1 ends the body once every numbered line has been laid out.
    if (body_done >= body_lines)
        return 1;
    // When the next 20-pixel line would pass bottom_limit, the page is closed instead. The footer
    // is asked for, starting from its first step, with a zero band height, and nothing is drawn
    // here.
    if (lm_report.cur_y + 20 > lm_report.bottom_limit) {
        lm_report.footer_active = 1;
        lm_report.footer_step = 0;
        lm_report.band_height = 0;
        return 0;
    }
    text_band("line " + std::to_string(++body_done));
    return 0;
}
// Serves both of the last producer slots and reports them done at its first call.
int f_part(int)
{
    return 1;
}

// ---- what the test answers -------------------------------------------------

int printer_kind = LM_PRINTER_ANSWER_NO_PRINTER;
QString printer_path;
int preview_runs = 0;
int preview_only_seen = -1;
// What the test's preview does: prepare everything, then print when asked.
bool preview_prints = false;
int printer_copies = 0;
std::vector<std::string> preview_pages;
int print_result = -99;

// The printer hook: gives back the path the test chose and the printer kind.
int answer(QString* name)
{
    *name = printer_path;
    return printer_kind;
}

bool preview_closes_at_once = false;
// The PDF driver while the preview runs: its proposed name, "-" when none.
QString pdf_seen;
int save_answers = 0; // the save dialog was asked

// Counts the question and returns 0 without giving a name; ACancelledSaveDialog expects that to
// cancel the save.
int cancel_save(QString*)
{
    ++save_answers;
    return 0;
}

// Stands in for the preview window. It records whether the run was preview-only and the PDF
// driver's proposed name while the window is open. It then either closes at once, or prepares
// every page, keeps each as text, takes the copies the printer's set-up gives and presses print.
void fake_preview(const LmPreviewSource& s)
{
    ++preview_runs;
    preview_only_seen = s.preview_only;
    pdf_seen =
        lm_report_pdf && lm_report_pdf->started() ? lm_report_pdf->proposed_name() : QString("-");
    if (preview_closes_at_once) {
        EXPECT_GE(s.page_count(), 1) << "page 1 is ready when the preview opens";
        EXPECT_EQ(s.close_requested(), 1);
        return;
    }
    // prepare_more returns false while pages are still to come; the loop ends once all of them are
    // prepared.
    while (!s.prepare_more())
        ;
    preview_pages.clear();
    for (int n = 1; n <= s.page_count(); ++n) {
        LmReportPage p;
        EXPECT_EQ(s.page(n, &p), 0);
        preview_pages.push_back(lm_report_page_text(p));
    }
    if (printer_copies)
        lm_report.copies = printer_copies;
    if (preview_prints) {
        // The print button: the engine answers through lm_report_print.
        s.print();
    }
}

// Pages of a PDF as its page objects count them.
int pdf_pages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray all = f.readAll();
    // [^s] rejects "/Pages", the page tree nodes, so only single pages count; a match also needs
    // one more character after "Page".
    static const QRegularExpression page("/Type\\s*/Page[^s]");
    return static_cast<int>(QString::fromLatin1(all).count(page));
}

QString pdf_text(const QString& path)
{
    QProcess p;
    // pdftotext writes the text to standard output when given "-". A run over 30 s, or a tool that
    // does not start, gives an empty string.
    p.start("pdftotext", {path, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList temp_files()
{
    // SetUp points TMPDIR at the test's own folder, so any file listed here is a temporary file
    // the engine left behind.
    return QDir(qEnvironmentVariable("TMPDIR")).entryList(QDir::Files);
}

class ReportEngine : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Global state is reset first, because the engine keeps it from one test to the next.
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        const std::string folder = testsupport::temp_dir();
        testsupport::redirect_settings(folder);
        // The old TMPDIR is kept so TearDown can put it back, or unset it if there was none.
        old_tmp = qgetenv("TMPDIR");
        tmp = QString::fromStdString(folder) + "/tmp";
        QDir().mkpath(tmp);
        qputenv("TMPDIR", tmp.toLocal8Bit());
        lmCFont.cell.height = -16;
        std::snprintf(lmCFont.cell.face, sizeof lmCFont.cell.face, "%s", "Courier New");
        lmsetnav(1);
        lm_state_create();
        ASSERT_GT(wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0), 0);
        // A tiny tender: one chapter, one sub-chapter and one item under it.
        QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
        src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1})});
        src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1)});
        path = open(src);
        // The known-shape producers replace the real ones for every test; TheBillPrintsIntoThePdf
        // puts the defaults back itself.
        lm_report_producers = {f_build,  f_free,   f_width, f_first, f_reset, f_prepass,
                               f_header, f_footer, f_body,  f_part,  f_part};
        lm_report_script.printer_answer = answer;
        lm_report_preview_runner = fake_preview;
        // The globals above outlive a test, so each is set back to its starting value here.
        script.clear();
        script_at = 0;
        seen.clear();
        body_lines = 100;
        items = 1;
        esc_on_print_page = 0;
        header_height = 20;
        passes = 0;
        preview_runs = 0;
        preview_only_seen = -1;
        preview_prints = false;
        printer_copies = 0;
        preview_closes_at_once = false;
        print_result = -99;
        printer_kind = LM_PRINTER_ANSWER_NO_PRINTER;
        printer_path.clear();
        pdf_seen.clear();
        save_answers = 0;
        // Installed last, once the script is empty, so every key the engine waits for comes from
        // this test's script.
        lm_set_key_source(typist);
    }

    void TearDown() override
    {
        // Every key the test gave must have been used; the hooks are then restored to the
        // program's own.
        EXPECT_EQ(script_at, script.size()) << "keys left over";
        lm_set_key_source(nullptr);
        lm_report_producers = lm_report_default_producers();
        lm_report_script = LmReportScriptHooks();
        lm_report_preview_runner = lm_preview_run;
        lm_report_set_pages_file(QString());
        lm_close_tender();
        lm_reset_state();
        if (old_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmp);
    }

    // The PDF goes to the folder above tmp, so it never shows among temp_files.
    void pdf_to(const char* name)
    {
        printer_kind = LM_PRINTER_ANSWER_PDF;
        printer_path = tmp + "/../" + name;
    }

    QString tmp;
    QByteArray old_tmp;
    std::string path;
};

} // namespace

TEST_F(ReportEngine, NoItemShowsItsMessageAndOpensNoPreview)
{
    items = 0;
    pdf_to("none.pdf");
    keys({K_ENTER});
    // The no-item message takes the one Enter; with no pass, no temporary file is made.
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    EXPECT_EQ(shown(2001), 1);
    EXPECT_EQ(preview_runs, 0);
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, NoPrinterSaysSoAndPreviewsOnly)
{
    keys({K_ENTER}); // the message of text 2005
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    EXPECT_EQ(shown(2005), 1);
    EXPECT_EQ(preview_runs, 1);
    // preview_only 1: without a printer, the preview cannot print.
    EXPECT_EQ(preview_only_seen, 1);
    ASSERT_GT(preview_pages.size(), 2u);
    EXPECT_EQ(preview_pages[0].rfind("--- page 1\nPage 1\nline 1\n", 0), 0u) << preview_pages[0];
    EXPECT_NE(preview_pages.back().find("end of page"), std::string::npos);
}

TEST_F(ReportEngine, ACancelledPrinterChoiceRunsNothing)
{
    printer_kind = LM_PRINTER_ANSWER_CANCEL;
    // No keys are given: a cancelled choice asks nothing more and makes no pass.
    run_report("mspt1842", LM_REPORT_KIND_SUMMARY, wcurrent, 0);
    EXPECT_EQ(preview_runs, 0);
    EXPECT_EQ(passes, 0);
}

TEST_F(ReportEngine, ThePagesFileHoldsEveryPreparedPageInOrder)
{
    const QString file = tmp + "/../pages.txt";
    lm_report_set_pages_file(file);
    keys({K_ENTER});
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::string all;
    for (const std::string& p : preview_pages)
        all += p;
    // The file holds exactly the pages the preview got, one after another.
    EXPECT_EQ(f.readAll().toStdString(), all);
    EXPECT_GT(preview_pages.size(), 2u);
}

TEST_F(ReportEngine, ThePagesFileIsCompleteWhenThePreviewClosesEarly)
{
    // 2000 lines make many pages, so the preview closes while most are still to be prepared.
    body_lines = 2000;
    const QString file = tmp + "/../early.txt";
    lm_report_set_pages_file(file);
    preview_closes_at_once = true;
    keys({K_ENTER});
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(all.startsWith("--- page 1\nPage 1\nline 1\n"));
    EXPECT_TRUE(all.contains("\nline 2000\n"));
    // The early close leaves cancel at 9, the same value the Esc test expects, yet the pages file
    // was completed first.
    EXPECT_EQ(lm_report.cancel, 9);
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, ThePdfDriverRunsOnlyForThePdfPrinterAndEndsWithTheReport)
{
    struct Case {
        const char* what;
        int answer;
        bool driver;
    } cases[] = {
        {"no printer", LM_PRINTER_ANSWER_NO_PRINTER, false},
        {"the PDF printer", LM_PRINTER_ANSWER_PDF, true},
    };
    for (const Case& c : cases) {
        printer_kind = c.answer;
        printer_path.clear();
        if (c.answer == LM_PRINTER_ANSWER_NO_PRINTER)
            keys({K_ENTER}); // the no-printer message
        run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
        if (c.driver) {
            // pdf_seen was taken inside the preview, while the driver was running.
            EXPECT_TRUE(pdf_seen.startsWith("Bid")) << c.what << ": " << pdf_seen.toStdString();
            EXPECT_TRUE(pdf_seen.endsWith(".pdf")) << c.what;
        } else {
            EXPECT_EQ(pdf_seen, "-") << c.what;
        }
        // After run_report, the driver is gone in both cases.
        EXPECT_EQ(lm_report_pdf, nullptr) << c.what;
    }
}

TEST_F(ReportEngine, ACancelledSaveDialogWritesNothingAndKeepsThePreview)
{
    printer_kind = LM_PRINTER_ANSWER_PDF; // no path: the save dialog asks
    lm_report_script.save_answer = cancel_save;
    preview_prints = true;
    keys({K_ENTER, K_ENTER, K_ENTER}); // the range dialog as proposed
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    EXPECT_EQ(save_answers, 1);
    // The cancelled save starts no print pass.
    EXPECT_EQ(passes, 1); // the preview's only
    EXPECT_NE(lm_report.cancel, 9);
    EXPECT_EQ(shown(2029), 0);
    EXPECT_TRUE(QDir(tmp + "/..").entryList({"*.pdf"}, QDir::Files).isEmpty());
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, PrintingAllPagesWritesThePdfAndSaysWhere)
{
    pdf_to("all.pdf");
    preview_prints = true;
    keys({K_ENTER, K_ENTER, K_ENTER}); // the range dialog as proposed
    keys({K_ENTER});                   // the message that says where
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    EXPECT_EQ(passes, 2); // the preview's and one copy
    // One PDF page for each previewed page.
    EXPECT_EQ(pdf_pages(printer_path), static_cast<int>(preview_pages.size()));
    EXPECT_EQ(shown(2029), 1);
    EXPECT_EQ(lm_report.printing, 0);
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, ARangeFromPageThreeWithTwoCopiesPrintsTheRangeTwice)
{
    body_lines = 300;
    pdf_to("range.pdf");
    preview_prints = true;
    // The copies as the printer's set-up gave them; the PDF printer's
    // copies field is shown but cannot be changed.
    printer_copies = 2;
    // From 3, then to 5, then Enter over the copies field that cannot change, then Enter for the
    // message that says where.
    type("3");
    keys({K_ENTER});
    type("5");
    keys({K_ENTER, K_ENTER}); // copies: view only for the PDF printer
    keys({K_ENTER});
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    ASSERT_GT(preview_pages.size(), 5u);
    // One copy per pass: the preview's pass and two print passes.
    EXPECT_EQ(passes, 3);
    // Pages 3 to 5, twice.
    EXPECT_EQ(pdf_pages(printer_path), 3 * 2);
    const QString text = pdf_text(printer_path);
    EXPECT_TRUE(text.contains("Page 3"));
    EXPECT_TRUE(text.contains("Page 5"));
    EXPECT_FALSE(text.contains("Page 2\n"));
    EXPECT_FALSE(text.contains("Page 6"));
}

TEST_F(ReportEngine, EscWhilePrintingAPdfStopsAtOnceAndClosesThePreview)
{
    body_lines = 300;
    pdf_to("cancel.pdf");
    // An older file of the same name, which a cancelled print must leave untouched.
    write_all(printer_path, "older PDF");
    preview_prints = true;
    // f_header stuffs Esc as print page 3 begins.
    esc_on_print_page = 3;
    keys({K_ENTER, K_ENTER, K_ENTER});
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    ASSERT_GT(preview_pages.size(), 4u);
    // No question for the PDF printer; pages 1 and 2 were written.
    EXPECT_EQ(shown(2090), 0);
    EXPECT_EQ(lm_report.cancel, 9);
    // A cancelled PDF is dropped whole: an older file of the name stays as
    // it was, and no temporary file is left beside it.
    EXPECT_EQ(read_all(printer_path), QByteArray("older PDF"));
    EXPECT_EQ(QDir(QFileInfo(printer_path).absolutePath()).entryList({"cancel.pdf*"}, QDir::Files),
              QStringList{"cancel.pdf"});
    EXPECT_EQ(shown(2029), 0);
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, TheCancelQuestionStopsOnEnterAndResumesOnEsc)
{
    struct Case {
        int key;
        int cancelled;
    } cases[] = {{K_ENTER, 1}, {K_ESC, 0}};
    for (const Case& c : cases) {
        lm_report = LmReportRun();
        lm_report.pdf = 0;
        // With the progress open, Esc is left waiting in the keyboard so the poll asks question
        // 2090.
        lm_progress_open(3, 5);
        keystuff(K_ESC);
        // Enter confirms the stop and closes the progress; Esc resumes and leaves it open.
        keys({c.key});
        EXPECT_EQ(lm_progress_poll(), c.cancelled) << c.key;
        EXPECT_EQ(lm_report.cancel, c.cancelled);
        EXPECT_EQ(lm_report.progress_open, c.cancelled ? 0 : 1);
        lm_progress_close();
    }
    // One question per case.
    EXPECT_EQ(shown(2090), 2);
}

TEST_F(ReportEngine, ThePrintRangeDialogKeepsItsRules)
{
    struct Case {
        const char* name;
        std::vector<int> typed; // key codes, or TYPED characters
        int pdf;
        int first, last, copies, bells, key;
    } cases[] = {
        {"as proposed", {K_ENTER, K_ENTER, K_ENTER}, 0, 1, 7, 1, 0, K_ENTER},
        {"from above the count becomes the count",
         {'9' | TYPED, K_ENTER, K_ENTER, K_ENTER},
         0,
         7,
         7,
         1,
         0,
         K_ENTER},
        {"to below from is refused",
         {'5' | TYPED, K_ENTER, '3' | TYPED, K_ENTER, '6' | TYPED, K_ENTER, K_ENTER},
         0,
         5,
         6,
         1,
         1,
         K_ENTER},
        {"from 0 is refused",
         {'0' | TYPED, K_ENTER, '2' | TYPED, K_ENTER, K_ENTER, K_ENTER},
         0,
         2,
         7,
         1,
         1,
         K_ENTER},
        {"copies 0 is refused",
         {K_ENTER, K_ENTER, '0' | TYPED, K_ENTER, '9' | TYPED, '9' | TYPED, K_ENTER},
         0,
         1,
         7,
         99,
         1,
         K_ENTER},
        {"copies cannot be typed for the PDF printer",
         {K_ENTER, K_ENTER, '4' | TYPED, K_ENTER},
         1,
         1,
         7,
         1,
         1,
         K_ENTER},
        {"Esc cancels and changes nothing", {'4' | TYPED, K_ESC}, 0, 1, 7, 1, 0, K_ESC},
    };
    // Each case replaces the script outright and starts from a fresh run record, with 7 pages, a
    // proposal of 1 to 7 and one copy.
    for (const Case& c : cases) {
        lm_report = LmReportRun();
        lm_report.pdf = c.pdf;
        script = c.typed;
        script_at = 0;
        // Bells are counted as a difference, since lm_bell_count keeps growing across cases.
        const int bells = lm_bell_count;
        int first = 1, last = 7, copies = 1;
        // Returns the closing key; first, last and copies change only as far as the typed keys
        // allow.
        const int key = lm_print_range_dialog(7, &first, &last, &copies);
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
        EXPECT_EQ(copies, c.copies) << c.name;
        EXPECT_EQ(lm_bell_count - bells, c.bells) << c.name;
        EXPECT_EQ(script_at, script.size()) << c.name;
    }
    // Cleared so TearDown's leftover-key check compares two zeros.
    script.clear();
    script_at = 0;
}

TEST_F(ReportEngine, TheWorkPairLivesInTheTemporaryFolderUntilDeleted)
{
    ASSERT_EQ(lm_work_create(), 0);
    const QString base = QString::fromLocal8Bit(lm_work_base());
    // The pair's base name starts with "UJI" and sits in TMPDIR, and its .TMP and .TMX files both
    // exist.
    EXPECT_TRUE(QFileInfo(base).fileName().startsWith("UJI")) << base.toStdString();
    EXPECT_EQ(QFileInfo(base).absolutePath(), QFileInfo(tmp).absoluteFilePath());
    EXPECT_TRUE(QFile::exists(base + ".TMP"));
    EXPECT_TRUE(QFile::exists(base + ".TMX"));
    // A record written there is read back there, not in the tender.
    lm_file_desc* tender = lm_work_select();
    QByteArray rec(60, '\0');
    LmTenderKey k{};
    k.kind = 'L';
    k.sub = 1;
    // A zeroed 60-byte record keyed with kind 'L' and sub 1.
    lm_key_put(reinterpret_cast<unsigned char*>(rec.data()), &k);
    ASSERT_EQ(lm_add_record(rec.constData(), static_cast<int>(rec.size())), 0);
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'L', 1, nullptr);
    EXPECT_EQ(lm_get_equal(key), 0);
    EXPECT_EQ(lm_work_record_length(), 60);
    lm_work_unselect(tender);
    EXPECT_EQ(lm_curr_desc, tender);
    lm_work_delete();
    EXPECT_FALSE(QFile::exists(base + ".TMP"));
    EXPECT_FALSE(QFile::exists(base + ".TMX"));
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
    lm_work_delete(); // again: nothing to do
    // Without a pair nothing reaches the tender.
    tender = lm_work_select();
    // Both calls must fail here, and after the unselect the key must still be absent from the
    // tender.
    EXPECT_NE(lm_add_record(rec.constData(), static_cast<int>(rec.size())), 0);
    EXPECT_NE(lm_get_equal(key), 0);
    lm_work_unselect(tender);
    EXPECT_NE(lm_get_equal(key), 0) << "the record went into the tender";
}

TEST_F(ReportEngine, ThePageStoreGivesBackEveryPageAndForgetsThemAtClose)
{
    ASSERT_EQ(lm_pages_open(), 0);
    // 2000 pages, each with its number as pool text and i % 5 ops whose y is i % 700, so every
    // page can be told apart.
    const int n = 2000;
    for (int i = 1; i <= n; ++i) {
        LmReportPage p;
        p.number = i;
        LmReportOp op;
        op.kind = LM_OP_TEXT;
        op.y = static_cast<short>(i % 700);
        op.len = static_cast<int>(std::to_string(i).size());
        p.pool = std::to_string(i);
        p.ops.assign(static_cast<std::size_t>(i % 5), op);
        ASSERT_EQ(lm_pages_add(p), 0);
    }
    EXPECT_EQ(lm_pages_count(), n);
    // Pages are read out of order, and page 7 twice, so a read cannot depend on the reads before
    // it.
    for (int i : {1, 2, 999, 1000, n, 7, 7}) {
        LmReportPage p;
        ASSERT_EQ(lm_pages_get(i, &p), 0) << i;
        EXPECT_EQ(p.number, i);
        EXPECT_EQ(p.pool, std::to_string(i));
        ASSERT_EQ(p.ops.size(), static_cast<std::size_t>(i % 5));
        if (!p.ops.empty()) {
            EXPECT_EQ(p.ops.back().y, i % 700);
        }
    }
    LmReportPage none;
    // Page numbers run from 1 to the count; 0 and n + 1 give -1.
    EXPECT_EQ(lm_pages_get(0, &none), -1);
    EXPECT_EQ(lm_pages_get(n + 1, &none), -1);
    lm_pages_close();
    EXPECT_EQ(lm_pages_count(), 0);
    // Closing leaves no temporary file behind.
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST(ReportPaper, MarginsFromTheEdgesAndTheTableCentred)
{
    struct Case {
        const char* name;
        LmPageEdges edges;
        int printer, table, rtl;
        int left, right, top, bottom; // pixels at 96 dpi
    } cases[] = {
        // 210 mm = 794 px; no printer: no margins, free 394, half 197.
        {"no printer, left to right", {4.2, 4.2, 4.2, 4.2}, 0, 400, 0, 0, 98, 0, 0},
        {"no printer, right to left", {4.2, 4.2, 4.2, 4.2}, 0, 400, 1, 197, 0, 0, 0},
        // 4.2 mm -> 5 mm = 19 px; free 794 - 400 - 38 = 356, half 178.
        {"edges truncated and one added", {4.2, 4.2, 4.2, 4.2}, 1, 400, 0, 19, 19 + 89, 19, 19},
        {"right to left", {4.2, 4.2, 4.2, 4.2}, 1, 400, 1, 19 + 178, 19, 19, 19},
        // A third of 297 mm is 99 mm = 374 px; of 210 mm 70 mm = 265 px.
        {"a third at most", {150, 100, 120, 90}, 1, 0, 1, 265 + 132, 265, 374, 374},
        {"a wide table makes the margins smaller", {0, 0, 0, 0}, 1, 800, 0, 4, 4 - 3, 4, 4},
    };
    for (const Case& c : cases) {
        // At 96 dpi, 210 mm is 210 / 25.4 * 96 = 793.7, about 794 px, and 297 mm is about 1123 px,
        // whatever the edges.
        LmReportPaper p = lm_report_layout_paper(210, 297, c.edges, c.printer, c.table, c.rtl);
        EXPECT_EQ(p.width, 794) << c.name;
        EXPECT_EQ(p.height, 1123) << c.name;
        EXPECT_EQ(p.left, c.left) << c.name;
        EXPECT_EQ(p.right, c.right) << c.name;
        EXPECT_EQ(p.top, c.top) << c.name;
        EXPECT_EQ(p.bottom, c.bottom) << c.name;
    }
}

TEST(ReportPdfName, TextCodeAndNoPathEscape)
{
    // Path separators and reserved file-name characters come out as '-', and ".pdf" is added.
    EXPECT_EQ(lm_pdf_safe_name("Bid 2024/17").toStdString(), "Bid 2024-17.pdf");
    // No separator is left, so the name cannot lead out of the folder it is saved in.
    EXPECT_EQ(lm_pdf_safe_name("Bid ../..\\x").toStdString(), "Bid ----x.pdf");
    EXPECT_EQ(lm_pdf_safe_name("Bid a:b*c\"d<e>f|g").toStdString(), "Bid a-b-c-d-e-f-g.pdf");
}

TEST_F(ReportEngine, TheBillPrintsIntoThePdfPageForPageAsPreviewed)
{
    // The program's own producers, so the real bill of the SetUp tender is printed.
    lm_report_producers = lm_report_default_producers();
    pdf_to("bill.pdf");
    preview_prints = true;
    keys({K_ENTER, K_ENTER, K_ENTER});
    keys({K_ENTER});
    run_report("mspt1845", LM_REPORT_KIND_FULL, wcurrent, 0);
    ASSERT_GE(preview_pages.size(), 1u);
    EXPECT_EQ(preview_pages[0].rfind("--- page 1\n", 0), 0u);
    EXPECT_EQ(pdf_pages(printer_path), static_cast<int>(preview_pages.size()));
    const QString text = pdf_text(printer_path);
    EXPECT_TRUE(text.contains("Page 1")) << text.toStdString();
    EXPECT_TRUE(temp_files().isEmpty()) << temp_files().join(" ").toStdString();
}

TEST_F(ReportEngine, AHeaderLeavingLessThan150PixelsEndsThePassWithItsMessage)
{
    struct Case {
        int header; // pixels the header takes
        int too_small;
    } cases[] = {{20, 0}, {900, 0}, {1000, 1}};
    for (const Case& c : cases) {
        header_height = c.header;
        seen.clear();
        if (c.too_small)
            keys({K_ENTER});
        keys({K_ENTER}); // text 2005
        run_report("mspt3582", LM_REPORT_KIND_FULL, wcurrent, 0);
        EXPECT_EQ(shown(2086), c.too_small) << c.header;
        EXPECT_EQ(shown(2087), c.too_small) << c.header;
        if (c.too_small) {
            // The pass ends on the first page, or before it.
            EXPECT_TRUE(preview_pages.size() <= 1u) << preview_pages.size();
        }
    }
}
