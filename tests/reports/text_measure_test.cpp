// The report fonts, their faces and metrics, the glyph choice and the width
// measures.
#include "fonts_support.h"
#include "reports/report_glyphs.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <cmath>

using fonts_test::ReportFonts;
using fonts_test::stored;
using fonts_test::width;

// Each report font holds four faces, indexed 0 to 3, and each must resolve through QFontInfo to a
// family that starts with the name listed for its index. The check is a prefix match, so a
// resolved family name with extra words after the expected one still passes.
TEST_F(ReportFonts, FacesAreTheFamiliesFontconfigHas)
{
    const char* families[4] = {"Liberation Sans", "Liberation Sans", "Liberation Serif",
                               "Standard Symbols PS"};
    for (int i = 0; i < LM_REPORT_FONTS; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(QFontInfo(lm_report_fonts[i].face[k]).family().startsWith(families[k]))
                << "font " << i << " face " << k << ": "
                << QFontInfo(lm_report_fonts[i].face[k]).family().toStdString();
}

TEST_F(ReportFonts, SizesStylesAndMetricsFollowTheTable)
{
    // Holds one expected row per font. The flags are stored as 0 or 1, and the loop compares them
    // with the bool face properties through != 0.
    struct Row {
        int font, pixels, bold, italic, widened;
    };
    // Pixels: points x 96 / 72, truncated; widened where the true point
    // size prints wider than those pixels measure.
    const Row rows[] = {{0, 12, 0, 0, 0}, {1, 13, 1, 0, 1}, {2, 12, 0, 0, 0}, {3, 12, 0, 1, 0},
                        {4, 12, 0, 0, 0}, {5, 12, 0, 0, 0}, {6, 10, 1, 0, 1}, {7, 12, 0, 0, 0},
                        {8, 9, 1, 0, 1},  {9, 6, 1, 0, 1}};
    for (const Row& r : rows) {
        const LmReportFont& f = lm_report_font(r.font);
        SCOPED_TRACE(r.font);
        // A created flag of 1 is checked for every row before any face or metric, so a font that
        // failed to build is reported here first.
        EXPECT_EQ(f.created, 1);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.face[k].pixelSize(), r.pixels);
            EXPECT_EQ(f.face[k].bold(), r.bold != 0);
            EXPECT_EQ(f.face[k].italic(), r.italic != 0);
        }
        EXPECT_GE(f.line_height, r.pixels);
        // The ascent must be more than half the pixel size. For font 9, with 6 pixels, this means
        // more than 3 pixels.
        EXPECT_GT(f.ascent[0], r.pixels / 2);
        EXPECT_GE(f.max_char_width, width("W", r.font));
        EXPECT_EQ(lm_report_widths(r.font).widen, r.widened);
        // Font 0's ratio is pinned at 1.0 below, so a widened font is exactly one whose printer
        // ratio is above 1.0.
        EXPECT_EQ(f.printer_ratio > lm_report_font(0).printer_ratio, r.widened != 0);
    }
    EXPECT_DOUBLE_EQ(lm_report_font(0).printer_ratio, 1.0);
}

TEST_F(ReportFonts, WidthsAreWhatQtMeasuresForTheWholeText)
{
    const std::string texts[] = {"Concrete works C30", "1,234,567.89", stored("בטון מזוין"),
                                 stored("קורות 12 מ\"א"), "(a+b)/2"};
    for (const std::string& t : texts) {
        // The Hebrew face of font 0 measures the whole converted right-to-left string in one call.
        // The one-pixel tolerance leaves room for the measure's integer result.
        QFontMetricsF m(lm_report_font(0).face[LM_FACE_HEBREW]);
        double qt = m.horizontalAdvance(lm_dos_to_display(t.c_str(), LM_DIR_RTL));
        EXPECT_NEAR(width(t), qt, 1.0) << t;
    }
}

TEST_F(ReportFonts, OneTwentiethWiderOnlyForFontsThatPrintWider)
{
    const std::string t = "Reinforced concrete 1234";
    // Font 2 is font 0's size and style: the same width, never widened.
    EXPECT_EQ(width(t, 2), width(t, 0));
    for (int font : {1, 6, 8, 9}) {
        double raw = QFontMetricsF(lm_report_font(font).face[LM_FACE_LATIN])
                         .horizontalAdvance(QString::fromLatin1(t.c_str()));
        // lround rounds halves away from zero. For example, a raw width of 150.5 becomes 151, then
        // 151 / 20 adds 7 in integer division, which gives 158.
        int plain = static_cast<int>(std::lround(raw));
        EXPECT_NEAR(width(t, font), plain + plain / 20, 1) << font;
    }
}

TEST_F(ReportFonts, FirstCharactersOnlyAndFallbackFont)
{
    // The second argument counts characters, so 3 measures "abc" out of "abcdef". A negative count
    // takes the text up to its end.
    EXPECT_EQ(report_text_width("abcdef", 3, 0, 0), width("abc"));
    EXPECT_EQ(report_text_width("abc", -1, 0, 0), width("abc"));
    EXPECT_EQ(report_text_width("", 0, 0, 0), 0);
    EXPECT_EQ(report_text_width(nullptr, 5, 0, 0), 0);
    // A font number below 0 or past the created fonts measures with font 0, not as zero width.
    for (int font : {-1, 10, 200})
        EXPECT_EQ(report_text_width("abc", 3, font, 0), width("abc", 0)) << font;
}

TEST_F(ReportFonts, ScriptAwareWidthAddsThePrintedGlyphs)
{
    // Alef, then alpha (0xE0): the alpha prints from the symbol face with its
    // black-box width.
    const std::string t = "\x80\xE0";
    QFontMetricsF sym(lm_report_font(0).face[LM_FACE_SYMBOL]);
    // The bounding box, not the advance, is the width the script-aware sum adds. The ASSERT
    // guarding it keeps a zero-width alpha from making the sum check meaningless.
    double alpha = sym.boundingRect(QChar('a')).width();
    ASSERT_GT(alpha, 0);
    EXPECT_NEAR(width(t, 0, 1), width("\x80") + alpha, 1.0);
    // Without script awareness the face 0 character is measured.
    QFontMetricsF m0(lm_report_font(0).face[LM_FACE_HEBREW]);
    EXPECT_NEAR(width(t, 0, 0), m0.horizontalAdvance(lm_dos_to_display(t.c_str(), 0)), 1.0);
    // A text of class 0 or 1 is the same either way.
    EXPECT_EQ(width("abc 12", 0, 1), width("abc 12", 0, 0));
}

TEST_F(ReportFonts, ColumnWidths)
{
    const int zero = width("0");
    // Per-character cases pay the wider of 'a' and '0' plus one pixel. For example, 5 Hebrew
    // characters cost 5 × (widest + 1).
    const int widest = std::max(width("a"), zero);
    struct Case {
        int kind, n, expected;
    };
    const Case cases[] = {
        {LM_TEXT_HEBREW, 0, 0},
        {LM_TEXT_HEBREW, -3, 0},
        {2, 0, 0},
        {LM_TEXT_HEBREW, 5, 5 * (widest + 1)},
        {LM_TEXT_LATIN, 1, widest + 1},
        {LM_TEXT_NUMERIC, 4, 4 * (widest + 1)}, // 8 is not one of the numeric bits
        {2, 5, width("00000") + 2},
        {4, 7, width("0000000") + 2},
        {0x4000 | LM_TEXT_HEBREW, 3, width("000") + 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report_column_width(c.kind, c.n, 0), c.expected) << c.kind << " " << c.n;
}

TEST(ReportScript, ClassOfText)
{
    struct Case {
        const char* text;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"", -1, 0},       {"12,345.00", -1, 0},    {"- ( ) +", -1, 0},
        {"abc 12", -1, 1}, {"\x80\x81 ab", -1, -1}, {"ab\x80", 2, 1},
        {"ab\x80", 3, -1}, {"\x7f", -1, -1},        {"~", -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lm_script_class(c.text, c.n), c.expected) << c.text;
    EXPECT_EQ(lm_script_class(nullptr), 0);
}

TEST(ReportGlyphs, SymbolTableAndFaceChoice)
{
    struct Case {
        unsigned char dos;
        int kind;           // lm_symbol_lookup, -1 not in the table
        unsigned char repl; // its replacement byte
        int face;           // lm_glyph_choice
        char16_t ch;        // the character drawn
    };
    const Case cases[] = {
        {0xE0, 2, 'a', LM_FACE_SYMBOL, u'a'},       // alpha
        {0xE2, 2, 'G', LM_FACE_SYMBOL, u'G'},       // capital gamma
        {0xEC, 2, 0xA5, LM_FACE_SYMBOL, 0xA5},      // infinity
        {0xF8, 2, 0xB0, LM_FACE_SYMBOL, 0xB0},      // degree
        {0xFE, 2, 0xB7, LM_FACE_SYMBOL, 0xB7},      // bullet
        {0xFD, 1, 0xB2, LM_FACE_GREEK, 0xB2},       // superscript two
        {0xAB, 0, 0xBD, LM_FACE_HEBREW, u'\u00BD'}, // one half
        {0xAC, 0, 0xBC, LM_FACE_HEBREW, u'\u00BC'}, // one quarter
        {0xFC, 0, 0, LM_FACE_HEBREW, u'\u207F'},    // superscript n, its own character
        {0xE7, -1, 0, LM_FACE_HEBREW, u'\u03C4'},   // tau: not in the table
        {0x9B, -1, 0, LM_FACE_HEBREW, u'\u00A2'},   // 155, not in the table
        {0x80, -1, 0, LM_FACE_HEBREW, u'\u05D0'},   // alef
        {'A', -1, 0, LM_FACE_HEBREW, u'A'},
    };
    for (const Case& c : cases) {
        // The value 99 marks the byte as unwritten. The expected 0 for bytes outside the table
        // shows that lookup clears the replacement even when it finds nothing.
        unsigned char r = 99;
        EXPECT_EQ(lm_symbol_lookup(c.dos, &r), c.kind) << int(c.dos);
        EXPECT_EQ(r, c.repl) << int(c.dos);
        LmGlyph g = lm_glyph_choice(c.dos);
        EXPECT_EQ(g.face, c.face) << int(c.dos);
        EXPECT_EQ(g.ch, c.ch) << int(c.dos);
        // Faces from LM_FACE_GREEK upward are marked as replaced. Since the symbol rows expect 1,
        // the symbol face sorts at or after the Greek face.
        EXPECT_EQ(g.replaced, c.face >= LM_FACE_GREEK ? 1 : 0) << int(c.dos);
    }
    // Below 155 the table is not consulted, even for bytes it lists.
    for (int b = 0; b < 155; ++b)
        EXPECT_EQ(lm_glyph_choice(static_cast<unsigned char>(b)).face, LM_FACE_HEBREW) << b;
}

TEST_F(ReportFonts, DestroyedFontsFallBackAndCanBeMadeAgain)
{
    const int w = width("abc");
    lm_report_fonts_destroy();
    // After destroy, a font reports created as 0. Creating again must return 0 and give back the
    // same measured width as before.
    EXPECT_EQ(lm_report_font(3).created, 0);
    ASSERT_EQ(lm_report_fonts_create(), 0);
    EXPECT_EQ(width("abc"), w);
}
