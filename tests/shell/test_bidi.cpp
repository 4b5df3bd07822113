// Run splitting, tail gaps and the run-based reordering of one line.
// Every expected line was worked out by hand from the rules, run by run;
// where the rules give something a reader might not guess, the comment says why.
#include "shell/bidi.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

std::u16string U(const char* utf8)
{
    return QString::fromUtf8(utf8).toStdU16String();
}

std::string utf8(const std::u16string& text)
{
    return QString::fromStdU16String(text).toStdString();
}

struct SplitCase {
    const char* text;
    std::vector<int> types;
    std::vector<int> starts;
};

TEST(SplitRuns, RunTypesAndStarts)
{
    const SplitCase cases[] = {
        {"", {}, {}},
        {"3D", {3, 2}, {0, 1}},     // a digit always begins a number
        {"A4", {2}, {0}},           // digits inside a word belong to it
        {"1,250.50", {3}, {0}},     // separators between digits stay inside
        {"1,250.", {3, 7}, {0, 5}}, // a separator after the last digit: operator
        {"12.5%", {3, 6}, {0, 4}},  // unit right after a number
        {"%12", {9, 3}, {0, 1}},    // '%' not after a number is "other"
        {"5+-", {3, 5}, {0, 1}},    // signs right after a number
        {"30±2", {3, 5, 3}, {0, 2, 3}},
        {"- 5", {7, 4, 3}, {0, 1, 2}},          // '-' after a blank is an operator
        {"\\-=\\x", {8, 2}, {0, 4}},            // backslash takes operator characters
        {"a.b c.", {2, 4, 2, 7}, {0, 3, 4, 5}}, // separator followed by a letter stays in the word
        {"שלום  (x)", {1, 4, 9, 2, 9}, {0, 4, 6, 7, 8}},
        {"απ2", {2}, {0}}, // letter-like symbols are letters
        {"τ", {9}, {0}},   // tau is not among them
        {"מ\"ר", {1, 7, 1}, {0, 1, 2}},
    };
    for (const SplitCase& c : cases) {
        std::u16string text = U(c.text);
        const int n = static_cast<int>(text.size());
        std::vector<int> types(n + 1, -1), starts(n + 1, -1);
        const int count = SplitRuns(text.data(), n, types.data(), starts.data());
        ASSERT_EQ(count, static_cast<int>(c.types.size())) << c.text;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(types[i], c.types[i]) << c.text << " run " << i;
            EXPECT_EQ(starts[i], c.starts[i]) << c.text << " run " << i;
        }
        EXPECT_EQ(types[count], LM_RUN_END) << c.text;
        EXPECT_EQ(starts[count], n) << c.text;
    }
}

TEST(HasHebrewRun, OnlyHebrewRunsCount)
{
    const int with[] = {2, 4, 1, 0};
    const int without[] = {2, 4, 3, 9, 0};
    EXPECT_TRUE(HasHebrewRun(with, 3));
    EXPECT_FALSE(HasHebrewRun(without, 4));
    EXPECT_FALSE(HasHebrewRun(with, 2)); // the Hebrew run lies past the count
}

TEST(FindTailGap, BlanksBetweenWordAndTrailingNumber)
{
    struct Case {
        const char* text;
        bool found;
        int start, end;
    } cases[] = {
        {"ABC 12", true, 3, 3},   // the blank between word and number
        {"ABC   12", true, 3, 5}, // every blank of the run
        {"A 5.", true, 1, 1},     // the scan passes the trailing '.'
        {"AB(7", true, 2, 1},     // a mark but no blanks: an empty gap
        {"ABC", false, 0, 0},     // a letter at the right end stops the scan
        {"12 AB", false, 0, 0},   // the word is right of the number
        {"12 34", false, 0, 0},   // no word at all
        {"A 1B", false, 0, 0},    // a letter right of the digit
        {"A12", false, 0, 0},     // digit preceded by a digit, then the letter stops
        {"α 9", true, 1, 1},      // α is a letter
    };
    for (const auto& c : cases) {
        std::u16string text = U(c.text);
        int start = -7, end = -7;
        bool found = FindTailGap(text.data(), 0, static_cast<int>(text.size()) - 1, &start, &end);
        EXPECT_EQ(found, c.found) << c.text;
        if (found && c.found) {
            EXPECT_EQ(start, c.start) << c.text;
            EXPECT_EQ(end, c.end) << c.text;
        }
    }
    // Only lo..hi is looked at: the word left of lo does not count.
    std::u16string text = U("AB 12");
    int start = 0, end = 0;
    EXPECT_FALSE(FindTailGap(text.data(), 2, 4, &start, &end));
}

struct ReorderCase {
    const char* text;
    int direction;
    const char* expected;
};

TEST(ReorderRuns, RightToLeftLines)
{
    const ReorderCase cases[] = {
        {"", 1, ""},
        {"   ", 1, "   "},
        {"שלום 123", 1, "שלום 321"},
        {"123 שלום", 1, "321 שלום"},
        // "3D" is the number 3 and the word D; a word follows the number
        // before any Hebrew, so the number joins the Latin segment.
        {"3D", 1, "D3"},
        // neutral brackets turn in a line with Hebrew
        {"שלום (עולם)", 1, "שלום )עולם("},
        // no Hebrew: brackets stay, the Latin word is reversed
        {"(abc)", 1, "(cba)"},
        {"120 מ\"ר", 1, "021 מ\"ר"},
        {"בטון ב-30 120 מ\"ק", 1, "בטון ב-03 021 מ\"ק"},
        {"הנחה 12.5% על 1,250.50", 1, "הנחה %5.21 על 05.052,1"},
        {"בטון B30 לפי ת\"י 118", 1, "בטון 03B לפי ת\"י 811"},
        // number, blank, word: one Latin segment up to the Hebrew
        {"צינור PVC 110 מ\"מ", 1, "צינור 011 CVP מ\"מ"},
        {"12 abc def שלום", 1, "fed cba 21 שלום"},
        {"קוטר (110 מ\"מ)", 1, "קוטר )011 מ\"מ("},
        {"סטייה 30±2 מ\"מ", 1, "סטייה 2±03 מ\"מ"},
        {"שלום 10-5", 1, "שלום 5-01"},
        {"תאריך 12/03/2026", 1, "תאריך 6202/30/21"},
        // an operator ending a Hebrew line stays with it
        {"שלום.", 1, "שלום."},
        {"יתרה -5", 1, "יתרה -5"},
        // operator followed by a number: the numbers stay apart
        {"1 - 2", 1, "1 - 2"},
        // with Hebrew before, the operator before the next Hebrew is left out
        {"שלום A 5. עולם", 1, "שלום 5 A. עולם"},
        // without Hebrew before, the tail gap between the word and the number
        // part is dropped: the line gets shorter
        {"A 5. עולם", 1, ".5A עולם"},
        {"ABC 12 שלום", 1, "21CBA שלום"},
        // a letter-like symbol reads as a Latin letter
        {"זווית α 45", 1, "זווית 54 α"},
    };
    for (const ReorderCase& c : cases) {
        std::u16string text = U(c.text);
        ReorderRuns(text, c.direction);
        EXPECT_EQ(utf8(text), c.expected) << "input: " << c.text;
    }
}

TEST(ReorderRuns, LeftToRightLines)
{
    const ReorderCase cases[] = {
        {"Concrete B30 (PVC) 1,250.50", 0, "Concrete B30 (PVC) 1,250.50"},
        {"Item שלום B", 0, "Item םולש B"},
        {"abc 12 שלום", 0, "abc 12 םולש"},
        // a number after Hebrew belongs to the Hebrew segment up to the next word
        {"Total שלום 5", 0, "Total 5 םולש"},
        // mirroring follows the Hebrew in the line, whatever its direction
        {"(שלום)", 0, ")םולש("},
        {"(abc)", 0, "(abc)"},
    };
    for (const ReorderCase& c : cases) {
        std::u16string text = U(c.text);
        ReorderRuns(text, c.direction);
        EXPECT_EQ(utf8(text), c.expected) << "input: " << c.text;
    }
}

TEST(ReorderRuns, AnyNonZeroDirectionIsRightToLeft)
{
    std::u16string a = U("שלום 123"), b = a;
    ReorderRuns(a, 1);
    ReorderRuns(b, 5);
    EXPECT_EQ(a, b);
}

TEST(ReorderRuns, BufferFormReturnsLengthAndTerminates)
{
    std::u16string text = U("ABC 12 שלום");
    const int n = static_cast<int>(text.size());
    EXPECT_EQ(ReorderRuns(text.data(), n, 1), n - 1);
    EXPECT_EQ(text[n - 1], u'\0');
    EXPECT_EQ(ReorderRuns(text.data(), 0, 1), 0);
}

// Reordering twice gives back the line for the mixed lines of a tender,
// which is what lets stored texts survive a trip to the display and back.
TEST(ReorderRuns, TwiceGivesBackTenderLines)
{
    const char* lines[] = {
        "שלום 123",        "בטון ב-30 120 מ\"ק", "בטון B30 לפי ת\"י 118", "צינור PVC 110 מ\"מ",
        "קוטר (110 מ\"מ)", "סטייה 30±2 מ\"מ",    "תאריך 12/03/2026",
    };
    for (const char* line : lines) {
        std::u16string text = U(line);
        ReorderRuns(text, 1);
        ReorderRuns(text, 1);
        EXPECT_EQ(utf8(text), line);
    }
}

TEST(MirrorBracket, Partners)
{
    const std::u16string from = u"(){}[]<>x";
    const std::u16string to = u")(}{][><x";
    for (std::size_t i = 0; i < from.size(); ++i)
        EXPECT_EQ(lm_mirror_bracket(from[i]), to[i]);
}

} // namespace
