// Code page tables and the conversions of stored texts (code page 862,
// visual order) to and from Windows-1255 / UTF-16 in logical order.
#include "shell/codepage.h"

#include <QString>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace
{

std::u16string U(const char* utf8)
{
    return QString::fromUtf8(utf8).toStdU16String();
}

// A text written here in UTF-8, as code page 862 bytes (the table itself is
// checked byte by byte below).
std::string dos(const char* utf8)
{
    return lm_cp862_encode(U(utf8));
}

std::string ansi(const char* utf8)
{
    return lm_cp1255_encode(U(utf8));
}

// Windows-1255 or code page 862 bytes back in UTF-8, for readable failures.
std::string from_ansi(const char* bytes)
{
    return QString::fromStdU16String(lm_cp1255_decode(bytes)).toStdString();
}

std::string from_dos(const std::string& bytes)
{
    return QString::fromStdU16String(lm_cp862_decode(bytes)).toStdString();
}

TEST(Codepage862, LowHalfIsItselfControlCodesIncluded)
{
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(lm_cp862_to_unicode(static_cast<unsigned char>(b)), b) << b;
    // library codecs move these three; stored texts use them as marks
    EXPECT_EQ(lm_cp862_to_unicode(0x1A), 0x1A);
    EXPECT_EQ(lm_cp862_to_unicode(0x1C), 0x1C);
    EXPECT_EQ(lm_cp862_to_unicode(0x7F), 0x7F);
}

TEST(Codepage862, HebrewLettersAndSymbols)
{
    for (int b = 0x80; b <= 0x9A; ++b)
        EXPECT_EQ(lm_cp862_to_unicode(static_cast<unsigned char>(b)), 0x05D0 + (b - 0x80));
    const std::u16string letter_like = u"αßΓπΣσµΦΘΩδ∞φε∩≡≥≤⌠⌡≈∙·√ⁿ■";
    const unsigned char bytes[] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE8, 0xE9,
                                   0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF2, 0xF3,
                                   0xF4, 0xF5, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFE};
    ASSERT_EQ(letter_like.size(), sizeof bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        EXPECT_EQ(lm_cp862_to_unicode(bytes[i]), letter_like[i]) << std::hex << int(bytes[i]);
    struct {
        unsigned char byte;
        char16_t ch;
    } others[] = {{0x9B, u'¢'}, {0x9E, u'₧'}, {0xAB, u'½'},  {0xAC, u'¼'}, {0xB3, u'│'},
                  {0xC4, u'─'}, {0xDB, u'█'}, {0xE7, u'τ'},  {0xF1, u'±'}, {0xF6, u'÷'},
                  {0xF8, u'°'}, {0xFD, u'²'}, {0xFF, 0x00A0}};
    for (const auto& o : others)
        EXPECT_EQ(lm_cp862_to_unicode(o.byte), o.ch) << std::hex << int(o.byte);
}

TEST(Codepage862, EveryByteRoundTripsAndOthersBecomeQuestionMark)
{
    std::set<char16_t> seen;
    for (int b = 0; b < 256; ++b) {
        char16_t c = lm_cp862_to_unicode(static_cast<unsigned char>(b));
        EXPECT_TRUE(seen.insert(c).second) << "byte " << b << " shares its character";
        EXPECT_EQ(lm_unicode_to_cp862(c), b);
    }
    EXPECT_EQ(lm_unicode_to_cp862(u'€'), '?');
    EXPECT_EQ(lm_unicode_to_cp862(0x05B8), '?'); // a vowel point
    EXPECT_EQ(lm_unicode_to_cp862(0x0081), '?');
    EXPECT_EQ(lm_unicode_to_cp862(u'é'), '?');
}

TEST(Codepage1255, TableAndRoundTrip)
{
    EXPECT_EQ(lm_cp1255_to_unicode(0xE0), 0x05D0);
    EXPECT_EQ(lm_cp1255_to_unicode(0xFA), 0x05EA);
    EXPECT_EQ(lm_cp1255_to_unicode(0xA4), u'₪');
    EXPECT_EQ(lm_cp1255_to_unicode(0xD7), 0x05F3); // geresh
    EXPECT_EQ(lm_cp1255_to_unicode(0xFD), 0x200E);
    EXPECT_EQ(lm_cp1255_to_unicode(0xFE), 0x200F);
    EXPECT_EQ(lm_cp1255_to_unicode(0x80), u'€');
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(lm_unicode_to_cp1255(lm_cp1255_to_unicode(static_cast<unsigned char>(b))), b)
            << b;
    EXPECT_EQ(lm_unicode_to_cp1255(u'─'), '?');
    EXPECT_EQ(lm_unicode_to_cp1255(u'α'), '?');
}

struct OemCase {
    const char* dos; // stored form, visual order, written here in UTF-8
    const char* win; // logical order
};

// DOS -> Windows for right-to-left lines: reversed, then reordered by runs.
TEST(LrmOemToWin, RightToLeftLines)
{
    const OemCase cases[] = {
        {"123 םולש", "שלום 123"},
        {"   123 םולש", "שלום 123"}, // leading blanks dropped
        {"(םלוע) םולש", "שלום (עולם)"},
        {"ר\"מ 120", "120 מ\"ר"},
        {"ק\"מ 120 30-ב ןוטב", "בטון ב-30 120 מ\"ק"},
        {"118 י\"ת יפל B30 ןוטב", "בטון B30 לפי ת\"י 118"},
        {"מ\"מ PVC 110 רוניצ", "צינור PVC 110 מ\"מ"},
        {"(מ\"מ 110) רטוק", "קוטר (110 מ\"מ)"},
        {"מ\"מ 30±2 הייטס", "סטייה 30±2 מ\"מ"},
        {"10-5 םולש", "שלום 10-5"},
        {"3D", "3D"},
        {"12\x10םולש", "שלום 12"}, // a control character becomes a blank
        // The '%' read from the right precedes the number and is no unit:
        // the logical text has it in front of the number.
        {"1,250.50 לע 12.5% החנה", "הנחה %12.5 על 1,250.50"},
        // A Latin-only line read right to left: its brackets end up swapped.
        {"(abc)", ")abc("},
        // A tail gap is left out: one blank fewer.
        {"םלוע .5 A", ".5A עולם"},
        {"", ""},
        {"    ", ""},
    };
    for (const OemCase& c : cases) {
        const std::string stored = dos(c.dos);
        char* win = nullptr;
        ASSERT_EQ(LrmOemToWin_NoBlanks(stored.c_str(), &win, 1), 0) << c.dos;
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(from_ansi(win), c.win) << "stored: " << c.dos;
        EXPECT_EQ(std::string(win), ansi(c.win)) << "stored: " << c.dos;
        std::free(win);

        char buffer[128];
        std::strcpy(buffer, stored.c_str());
        ASSERT_EQ(LrmOemToWin_ToSameString(buffer, 1), 0);
        EXPECT_EQ(from_ansi(buffer), c.win) << "stored: " << c.dos;
    }
}

TEST(LrmOemToWin, LeftToRightLineIsNotReversed)
{
    char* win = nullptr;
    ASSERT_EQ(LrmOemToWin_NoBlanks(dos("  Item םולש B").c_str(), &win, 0), 0);
    EXPECT_EQ(from_ansi(win), "Item שלום B");
    std::free(win);
}

TEST(LrmOemToWin, BadArguments)
{
    char* win = reinterpret_cast<char*>(0x1);
    EXPECT_EQ(LrmOemToWin_NoBlanks(nullptr, &win, 1), -1);
    EXPECT_EQ(win, reinterpret_cast<char*>(0x1)); // nothing stored
    EXPECT_EQ(LrmOemToWin_NoBlanks("abc", nullptr, 1), -1);
    EXPECT_EQ(LrmOemToWin_ToSameString(nullptr, 1), -1);
    EXPECT_EQ(LrmWinToOem(nullptr), -1);
    EXPECT_EQ(PrepDosString(nullptr, 1, 0, nullptr, ' '), -1);
    EXPECT_EQ(PrepWinString(nullptr, &win, 1), -1);
    EXPECT_EQ(PrepWinString("abc", nullptr, 1), -1);
}

// Windows -> DOS: reordered, then reversed into the stored form.
TEST(LrmWinToOem, RightToLeftLines)
{
    const OemCase cases[] = {
        {"123 םולש", "שלום 123"},
        {"ק\"מ 120 30-ב ןוטב", "בטון ב-30 120 מ\"ק"},
        {"1,250.50 לע 12.5% החנה", "הנחה 12.5% על 1,250.50"},
        {"מ\"מ PVC 110 רוניצ", "צינור PVC 110 מ\"מ"},
        {"(מ\"מ 110) רטוק", "קוטר (110 מ\"מ)"},
        {"ק`צ", "צ׳ק"},               // geresh -> '`'
        {"12 א", "א\xE2\x80\x8F 12"}, // right-to-left mark removed
        {"abc def", "abc\tdef"},      // control characters become blanks
        {"", ""},
    };
    for (const OemCase& c : cases) {
        char buffer[128];
        std::strcpy(buffer, ansi(c.win).c_str());
        ASSERT_EQ(LrmWinToOem(buffer), 0) << c.win;
        EXPECT_EQ(from_dos(buffer), c.dos) << "windows: " << c.win;
        EXPECT_EQ(std::string(buffer), dos(c.dos)) << "windows: " << c.win;
    }
}

const char* const stored_texts[] = {
    "123 םולש",
    "(םלוע) םולש",
    "ר\"מ 120",
    "ק\"מ 120 30-ב ןוטב",
    "1,250.50 לע 12.5% החנה",
    "118 י\"ת יפל B30 ןוטב",
    "מ\"מ PVC 110 רוניצ",
    "(מ\"מ 110) רטוק",
    "מ\"מ 30±2 הייטס",
    "10-5 םולש",
    "12/03/2026 ךיראת",
    "3D",
    "Concrete B30 (PVC)",
};

// Stored texts come back byte for byte after a trip to Windows.
TEST(LrmOemToWin, RoundTripGivesBackStoredBytes)
{
    for (const char* text : stored_texts) {
        const std::string stored = dos(text);
        char* win = nullptr;
        ASSERT_EQ(LrmOemToWin_NoBlanks(stored.c_str(), &win, 1), 0);
        char buffer[128];
        std::strcpy(buffer, win);
        std::free(win);
        const std::string windows = from_ansi(buffer);
        ASSERT_EQ(LrmWinToOem(buffer), 0);
        EXPECT_EQ(from_dos(buffer), from_dos(stored)) << "via windows: " << windows;
    }
}

// The UTF-16 forms also keep the code page's symbols, which Windows-1255 lacks.
TEST(DisplayForms, RoundTripGivesBackStoredBytes)
{
    for (const char* text : stored_texts) {
        const std::string stored = dos(text);
        QString shown = lm_dos_to_display(stored.c_str(), 1);
        EXPECT_EQ(lm_display_to_dos(shown, 1), QByteArray(stored.c_str())) << text;
    }
    const std::string symbols = dos("α 45 תיווז");
    QString shown = lm_dos_to_display(symbols.c_str(), 1);
    EXPECT_EQ(shown.toStdString(), "זווית α 45");
    EXPECT_EQ(lm_display_to_dos(shown, 1), QByteArray(symbols.c_str()));

    char* win = nullptr;
    ASSERT_EQ(LrmOemToWin_NoBlanks(symbols.c_str(), &win, 1), 0);
    EXPECT_EQ(from_ansi(win), "זווית ? 45");
    std::free(win);
}

TEST(PrepWinStringX, GivesBothFormsAndControlsAsBlanks)
{
    const std::string stored = dos("שלום\x1F"
                                   "21\x7F");
    char* a = nullptr;
    std::u16string wide;
    ASSERT_EQ(PrepWinStringX(stored.c_str(), 1, &a, &wide), 0);
    // no whole reversal here: the text is reordered as it stands
    EXPECT_EQ(QString::fromStdU16String(wide).toStdString(), "שלום 12\x7F");
    EXPECT_EQ(std::string(a), ansi("שלום 12\x7F"));
    std::free(a);

    // only the first `length` bytes, no NUL needed
    wide.clear();
    ASSERT_EQ(PrepWinStringX("abcdef", 3, 0, nullptr, &wide), 0);
    EXPECT_EQ(wide, u"abc");

    // box drawing survives in UTF-16, not in Windows-1255
    wide.clear();
    ASSERT_EQ(PrepWinStringX("\xC4\xC4", 0, &a, &wide), 0);
    EXPECT_EQ(wide, u"──");
    EXPECT_STREQ(a, "??");
    std::free(a);
}

TEST(PrepDosString, Utf16InPlaceDropAndFill)
{
    char16_t buffer[32];
    std::u16string text = U("שלום 12\r\n");
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    ASSERT_EQ(PrepDosString(buffer, 1, 1, "\r\n", '\b'), 0);
    const char* bytes = reinterpret_cast<const char*>(buffer);
    EXPECT_EQ(std::string(bytes), dos("שלום") + "\b21");

    char narrow[32];
    std::strcpy(narrow, "a b\x01\xFD"); // Windows-1255, left-to-right mark at the end
    ASSERT_EQ(PrepDosString(narrow, 0, 0, "b", '_'), 0);
    EXPECT_STREQ(narrow, "a__");

    // characters outside code page 862 become '?'
    std::u16string pointed = U("שָׁלוֹם ₪");
    std::u16string with_nul = pointed + u'\0';
    std::u16string work = with_nul;
    ASSERT_EQ(PrepDosString(work.data(), 0, 1, nullptr, ' '), 0);
    const std::string out(reinterpret_cast<const char*>(work.data()));
    EXPECT_EQ(out.size(), pointed.size());
    EXPECT_EQ(std::count(out.begin(), out.end(), '?'), 4); // three points and the shekel sign
}

TEST(DisplayForms, DosToDisplayAndBack)
{
    EXPECT_EQ(lm_dos_to_display(dos("  123 םולש").c_str(), 1).toStdString(), "שלום 123  ");
    EXPECT_EQ(lm_dos_to_display(dos("Item םולש B").c_str(), 0).toStdString(), "Item שלום B");
    const std::string stored = dos("123 םולשXYZ");
    EXPECT_EQ(lm_dos_to_display(stored.c_str(), 8, 1).toStdString(), "שלום 123");
    EXPECT_TRUE(lm_dos_to_display(nullptr, 1).isEmpty());

    EXPECT_EQ(lm_display_to_dos(QString::fromUtf8("שלום 123"), 1),
              QByteArray(dos("123 םולש").c_str()));
    EXPECT_EQ(lm_display_to_dos(QString::fromUtf8("Item שלום B"), 0),
              QByteArray(dos("Item םולש B").c_str()));
    EXPECT_EQ(lm_display_to_dos(QString::fromUtf8("צ׳ק α"), 1), QByteArray(dos("α ק`צ").c_str()));
}

TEST(Catalogue, HebrewEntryToVisualDos)
{
    char text[64] = "סה\"כ לתשלום: 1,250.50";
    lm_catalogue_to_dos_rtl(text, sizeof text);
    EXPECT_EQ(from_dos(text), "1,250.50 :םולשתל כ\"הס");
    EXPECT_EQ(std::string(text), dos("1,250.50 :םולשתל כ\"הס"));

    char with_tab[16] = "א\tב  ";
    lm_catalogue_to_dos_rtl(with_tab, sizeof with_tab);
    EXPECT_EQ(std::string(with_tab), dos("  ב א")); // blanks, never other fill

    char english[32] = "Total: 1,250.50 ₪ α";
    lm_catalogue_to_dos_ltr(english, sizeof english);
    EXPECT_EQ(std::string(english), "Total: 1,250.50 ? \xE0");
}

TEST(Catalogue, CutToCapacity)
{
    char text[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}; // no NUL inside
    lm_catalogue_to_dos_ltr(text, 5);
    EXPECT_STREQ(text, "abcd");

    char hebrew[9] = "שלום"; // 8 bytes of UTF-8 become 4
    lm_catalogue_to_dos_rtl(hebrew, sizeof hebrew);
    EXPECT_EQ(std::string(hebrew), dos("םולש"));

    char one[1] = {'x'};
    lm_catalogue_to_dos_rtl(one, 1);
    EXPECT_EQ(one[0], '\0');
    lm_catalogue_to_dos_ltr(nullptr, 10); // no crash
}

} // namespace
