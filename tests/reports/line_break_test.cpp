// The line breaker: break codes, break characters per kind, the digit rule,
// reversed lines with their attributes, and words longer than the column.
#include "fonts_support.h"

#include <cstring>
#include <vector>

using fonts_test::ReportFonts;
using fonts_test::width;

namespace
{
struct Line {
    std::string text;
    std::string attrs; // empty when the line has none
};

// Every line cut_wrapped_line gives, until the text is used up.
std::vector<Line> cut_all(int kind, const std::string& text, int w,
                          const std::string& attrs = std::string(), int font = 0)
{
    std::vector<Line> lines;
    const char* t = text.c_str();
    const unsigned char* cursor =
        attrs.empty() ? nullptr : reinterpret_cast<const unsigned char*>(attrs.c_str());
    while (t && lines.size() < 100) {
        char out[200];
        unsigned char a[200];
        Line l;
        int got =
            cut_wrapped_line(kind, &t, w, out, sizeof out, font, a, cursor ? &cursor : nullptr);
        l.text = out;
        if (got)
            l.attrs.assign(reinterpret_cast<const char*>(a), l.text.size());
        lines.push_back(l);
    }
    return lines;
}

std::vector<std::string> texts(const std::vector<Line>& lines)
{
    std::vector<std::string> out;
    for (const Line& l : lines)
        out.push_back(l.text);
    return out;
}

// A column as wide as `prefix`, with less than a character to spare.
int fits(const std::string& prefix)
{
    return width(prefix) + 1;
}
} // namespace

TEST_F(ReportFonts, LineBreakingRules)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        int kind;
        std::string text;
        int width;
        V lines;
    };
    const Case cases[] = {
        {"break code ends a line that would fit", LM_TEXT_LATIN,
         "abc\x10"
         "def",
         1000, V{"abc", "def"}},
        {"0x18 too, blanks before it dropped", LM_TEXT_LATIN,
         "abc   \x18"
         "def",
         1000, V{"abc", "def"}},
        {"the earlier of the two codes", LM_TEXT_LATIN,
         "ab\x18"
         "cd\x10"
         "ef",
         1000, V{"ab", "cd", "ef"}},
        {"a trailing break code leaves nothing", LM_TEXT_LATIN, "abc\x10", 1000, V{"abc"}},
        {"fits whole", LM_TEXT_LATIN, "hello world", fits("hello world"), V{"hello world"}},
        {"blank break, blank dropped", LM_TEXT_LATIN, "hello world", fits("hello wor"),
         V{"hello", "world"}},
        {"blank right after the last fitting character", LM_TEXT_LATIN, "hello hello",
         fits("hello"), V{"hello", "hello"}},
        {"no break at a comma between digits", LM_TEXT_LATIN, "1,234,567", fits("1,234,5"),
         V{"1,234,5", "67"}},
        {"no break at a point between digits", LM_TEXT_LATIN, "1234.56", fits("1234."),
         V{"1234.", "56"}},
        {"comma after a letter breaks and stays", LM_TEXT_LATIN, "abc,defgh", fits("abc,de"),
         V{"abc,", "defgh"}},
        {"point before a letter breaks", LM_TEXT_LATIN, "12.ab", fits("12.a"), V{"12.", "ab"}},
        {"plus breaks Latin text", LM_TEXT_LATIN, "aaa+bbbb", fits("aaa+bb"), V{"aaa+", "bbbb"}},
        {"plus breaks numeric cells", LM_TEXT_NUMERIC, "aaa+bbbb", fits("aaa+bb"),
         V{"aaa+", "bbbb"}},
        {"plus does not break reversed kinds", 0x10, "aaa+bbbb", fits("aaa+bb"), V{"bb+aaa", "bb"}},
        {"reversed kinds break at blanks", LM_TEXT_HEBREW, "abc def", fits("abc de"),
         V{"cba", "fed"}},
        {"a word longer than the column", LM_TEXT_LATIN, "abcdabcdabcd", fits("abcd"),
         V{"abcd", "abcd", "abcd"}},
        {"leading blanks are not a break", LM_TEXT_LATIN, "   abcdefgh", fits("   abc"),
         V{"   abc", "defgh"}},
        {"at least one character", LM_TEXT_LATIN, "WWW", 1, V{"W", "W", "W"}},
        {"blanks only", LM_TEXT_LATIN, "   ", 1000, V{""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(texts(cut_all(c.kind, c.text, c.width)), c.lines);
        EXPECT_EQ(wrap_line_count(c.kind, c.text.c_str(), c.width, 0),
                  static_cast<int>(c.lines.size()));
    }
}

TEST_F(ReportFonts, WrapLineCountEdges)
{
    EXPECT_EQ(wrap_line_count(LM_TEXT_LATIN, "", 100, 0), 1);
    EXPECT_EQ(wrap_line_count(LM_TEXT_LATIN, nullptr, 100, 0), 1);
    EXPECT_EQ(wrap_line_count(LM_TEXT_LATIN, "abc def ghi", 0, 0), 1);
    EXPECT_EQ(wrap_line_count(LM_TEXT_LATIN, "abc def ghi", -5, 0), 1);
}

TEST_F(ReportFonts, ReversedLinesCarryTheirAttributes)
{
    // Bold a, italic g: each line and its attribute bytes reversed.
    const std::string text = "abcdef ghi";
    const std::string attrs("\x01\0\0\0\0\0\0\x02\0\0", 10);
    std::vector<Line> lines = cut_all(LM_TEXT_HEBREW, text, fits("abcdef g"), attrs);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "fedcba");
    EXPECT_EQ(lines[0].attrs, std::string("\0\0\0\0\0\x01", 6));
    EXPECT_EQ(lines[1].text, "ihg");
    EXPECT_EQ(lines[1].attrs, std::string("\0\0\x02", 3));
    // Not reversed for Latin kinds; a line without marks gets none.
    const std::string marks("\0\0\0\0\0\0\0\x04\0\0", 10);
    lines = cut_all(LM_TEXT_LATIN, text, fits("abcdef g"), marks);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "abcdef");
    EXPECT_EQ(lines[0].attrs, "");
    EXPECT_EQ(lines[1].attrs, std::string("\x04\0\0", 3));
}

TEST_F(ReportFonts, CutLineBounds)
{
    // A small out buffer gets what it can hold; the text still advances.
    const char* t = "abcdefgh ijk";
    char out[4];
    cut_wrapped_line(LM_TEXT_LATIN, &t, 1000, out, sizeof out, 0, nullptr, nullptr);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(t, nullptr);
    // No text left: an empty line and a null text.
    const char* none = nullptr;
    char o2[8] = "x";
    EXPECT_EQ(cut_wrapped_line(LM_TEXT_LATIN, &none, 100, o2, sizeof o2, 0, nullptr, nullptr), 0);
    EXPECT_STREQ(o2, "");
    EXPECT_EQ(none, nullptr);
}

TEST_F(ReportFonts, WiderFontsBreakEarlier)
{
    // Font 1 is widened by 1/20: a column that just holds a text in the
    // unwidened glyph sum breaks it.
    const std::string t = "mmmm mmmm mmmm mmmm";
    const int raw = width(t, 1) - width(t, 1) / 21;
    EXPECT_GT(wrap_line_count(LM_TEXT_LATIN, t.c_str(), raw, 1), 1);
    EXPECT_EQ(wrap_line_count(LM_TEXT_LATIN, t.c_str(), width(t, 1), 1), 1);
}
