// A hand-made page painted to PDF and read back with pdftotext: Hebrew in
// logical order with its number, price and Latin word the right way round,
// right alignment, the glyph runs of symbols and attributes, and the pages
// text.
#include "fonts_support.h"
#include "reports/report_page.h"
#include "reports/report_paint.h"
#include "shell/state.h"
#include "test_support.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

using fonts_test::stored;

namespace
{
class PaintPdf : public fonts_test::ReportFonts
{
  protected:
    void SetUp() override
    {
        fonts_test::ReportFonts::SetUp();
        saved_ = LmBiDiMode;
        LmBiDiMode = 1;
    }
    void TearDown() override
    {
        LmBiDiMode = saved_;
        fonts_test::ReportFonts::TearDown();
    }

    // Adds a text op holding `text` (stored form) with optional attributes.
    void add_text(int x, int y, int w, int font, int align, const std::string& text,
                  const std::string& attrs = std::string())
    {
        LmReportOp op;
        op.kind = LM_OP_TEXT;
        op.font = static_cast<unsigned char>(font);
        op.align = static_cast<unsigned char>(align);
        op.script = static_cast<signed char>(lm_script_class(text.c_str(), int(text.size())));
        op.x = static_cast<short>(x);
        op.y = static_cast<short>(y);
        op.w = static_cast<short>(w);
        op.h = static_cast<short>(lm_report_font(font).line_height);
        op.text = static_cast<int>(page_.pool.size());
        op.len = static_cast<int>(text.size());
        page_.pool += text;
        if (!attrs.empty()) {
            op.attrs = static_cast<int>(page_.pool.size());
            page_.pool += attrs;
        }
        page_.ops.push_back(op);
    }
    void add_rule(unsigned char kind, int x, int y, int w, int h)
    {
        LmReportOp op;
        op.kind = kind;
        op.x = static_cast<short>(x);
        op.y = static_cast<short>(y);
        op.w = static_cast<short>(w);
        op.h = static_cast<short>(h);
        page_.ops.push_back(op);
    }

    std::string paint_pdf()
    {
        // In the build folder, to be looked at (pdftoppm) after a run.
        const std::string path = testsupport::binary_dir() + "/reports-paint-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".pdf";
        QPdfWriter writer(QString::fromStdString(path));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        lm_report_paint_page(&painter, page_, writer.resolution() / double(LM_REPORT_DPI));
        painter.end();
        return path;
    }

    // pdftotext's output, or an empty string when it cannot run.
    static QString pdftotext(const std::string& path, bool layout)
    {
        QStringList args;
        if (layout)
            args << "-layout";
        args << QString::fromStdString(path) << "-";
        QProcess p;
        p.start("pdftotext", args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    static QString line_with(const QString& text, const QString& word)
    {
        for (const QString& line : text.split('\n'))
            if (without_marks(line).contains(word))
                return without_marks(line);
        return QString();
    }

    // pdftotext wraps runs of the other direction in embedding marks.
    static QString without_marks(QString text)
    {
        for (char16_t mark :
             {u'\u200E', u'\u200F', u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E'})
            text.remove(QChar(mark));
        return text;
    }

    // pdftotext places the blanks around a run of the other direction on
    // the wrong side of it: words are compared without blanks.
    static QString without_blanks(QString text)
    {
        text.remove(QChar(' '));
        return text;
    }

    LmReportPage page_;
    std::uint8_t saved_ = 0;
};

const char* const hebrew_line = "בטון Concrete 12 מ\"ק במחיר 1,234.56 ש\"ח";
const char* const short_line = "סה\"כ 99.50";
} // namespace

TEST_F(PaintPdf, HebrewComesBackInLogicalOrderAndRightAligned)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    page_.number = 1;
    add_text(0, 20, 80, 1, LM_ALIGN_LEFT, "Total");
    add_text(100, 20, 600, 0, LM_ALIGN_RIGHT, stored(hebrew_line));
    add_text(100, 40, 600, 0, LM_ALIGN_RIGHT, stored(short_line));
    add_rule(LM_OP_VRULE, 90, 20, 0, 40);
    add_rule(LM_OP_HRULE, 0, 60, 700, 0);
    const std::string pdf = paint_pdf();

    const QString plain = without_blanks(without_marks(pdftotext(pdf, false)));
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_TRUE(plain.contains(without_blanks(QString::fromUtf8(hebrew_line))))
        << plain.toStdString();
    EXPECT_TRUE(plain.contains(without_blanks(QString::fromUtf8(short_line))))
        << plain.toStdString();
    EXPECT_TRUE(plain.contains("Total")) << plain.toStdString();

    // With -layout both Hebrew lines end at the same column, the right edge,
    // far from the left one.
    const QString layout = pdftotext(pdf, true);
    const QString first = line_with(layout, "Concrete");
    const QString second = line_with(layout, "99.50");
    ASSERT_FALSE(first.isEmpty()) << layout.toStdString();
    ASSERT_FALSE(second.isEmpty()) << layout.toStdString();
    EXPECT_TRUE(first.startsWith("Total")) << first.toStdString();
    EXPECT_NEAR(double(first.trimmed().size() + first.indexOf(first.trimmed())),
                double(second.trimmed().size() + second.indexOf(second.trimmed())), 2.0)
        << layout.toStdString();
    EXPECT_GT(second.indexOf(second.trimmed()), 20) << layout.toStdString();
}

TEST_F(PaintPdf, SymbolsAndAttributesDrawInRunsKeepingTheReadingOrder)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    page_.number = 1;
    // "beam alpha 3 m" with the first word bold and the 3 underlined; the
    // alpha (0xE0) prints from the symbol face.
    const std::string text = stored("קורה α 3.5 מטר");
    ASSERT_NE(text.find('\xE0'), std::string::npos);
    std::string attrs(text.size(), '\0');
    const std::string beam = stored("קורה");
    const std::size_t at = text.find(beam);
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < beam.size(); ++i)
        attrs[at + i] = 1;
    attrs[text.find('3')] = 4;
    add_text(100, 20, 600, 0, LM_ALIGN_RIGHT, text, attrs);
    const QString line = line_with(pdftotext(paint_pdf(), false), QString::fromUtf8("קורה"));
    ASSERT_FALSE(line.isEmpty());
    // Reading order: beam, the symbol, the number, metre.
    const int beam_at = line.indexOf(QString::fromUtf8("קורה"));
    const int number_at = line.indexOf("3.5");
    const int metre_at = line.indexOf(QString::fromUtf8("מטר"));
    EXPECT_GE(number_at, 0) << line.toStdString();
    EXPECT_LT(beam_at, number_at) << line.toStdString();
    EXPECT_LT(number_at, metre_at) << line.toStdString();
}

TEST_F(PaintPdf, PagesTextHasOneLinePerReportLineInReadingOrder)
{
    page_.number = 3;
    add_text(0, 20, 80, 1, LM_ALIGN_LEFT, "Total");
    add_text(100, 20, 600, 0, LM_ALIGN_RIGHT, stored(hebrew_line));
    add_text(100, 40, 600, 0, LM_ALIGN_RIGHT, stored(short_line));
    add_rule(LM_OP_VRULE, 90, 20, 0, 40);
    const std::string expected =
        std::string("--- page 3\n") + hebrew_line + " | Total\n" + short_line + "\n";
    EXPECT_EQ(lm_report_page_text(page_), expected);
}
