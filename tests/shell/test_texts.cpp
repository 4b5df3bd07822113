// Lookups of numbered texts: rings, failure texts, name form, prefixing, and
// the catalogue line format.
#include "shell/state.h"
#include "shell/text_catalogue.h"
#include "shell/texts.h"
#include "test_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Writes body in binary mode, so the "\r\n" in the fixture reaches the parser unchanged, to one
// fixed name in the test folder, overwriting any earlier catalogue. The temporary stream is closed
// at the end of its statement, before the path is returned for lm_load_texts.
std::string write_catalogue(const std::string& body)
{
    const std::string path = testsupport::temp_dir() + "/texts.txt";
    std::ofstream(path, std::ios::binary) << body;
    return path;
}

class Texts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The catalogue mixes a comment, a blank line, padded and escaped entries, an empty entry
        // (1709), a CRLF ending and a line with no tab. The load must still return 0, so one
        // malformed line does not fail the whole file.
        const std::string body = "# test catalogue\n"
                                 "\n"
                                 "1705\tPricora\n"
                                 "1706\t  Bid pricing  \n"
                                 "1707\t\\sleading and trailing\\s\n"
                                 "1708\tsee mspt1705 here\n"
                                 "1709\t\n"
                                 "1710\tback\\\\slash\\ttab\r\n"
                                 "bad line without tab\n"
                                 "4010\tExit\n";
        ASSERT_EQ(lm_load_texts(write_catalogue(body).c_str(), nullptr), 0);
    }
    void TearDown() override
    {
        // Unloading and putting the edition back to 1 keep one test's catalogue or edition from
        // reaching the next test.
        lm_unload_texts();
        lm_set_edition(1);
    }
};

TEST_F(Texts, LooksUpEntriesAsWritten)
{
    // Blanks around an entry are trimmed (1706), "\s" keeps a blank through that trim (1707), "\\"
    // and "\t" are decoded, and the trailing "\r" of 1710 is dropped.
    EXPECT_STREQ(lm_text(1705), "Pricora");
    EXPECT_STREQ(lm_text(1706), "Bid pricing");
    EXPECT_STREQ(lm_text(1707), " leading and trailing ");
    EXPECT_STREQ(lm_text(1710), "back\\slash\ttab");
    EXPECT_STREQ(lm_text(4010), "Exit");
}

TEST_F(Texts, MissingOrEmptyEntryReadsNoText)
{
    // An empty entry, an absent number, zero, a negative number and an out-of-range number all
    // give the same "NO TEXT".
    EXPECT_STREQ(lm_text(1709), "NO TEXT"); // empty entry
    EXPECT_STREQ(lm_text(1704), "NO TEXT");
    EXPECT_STREQ(lm_text(0), "NO TEXT");
    EXPECT_STREQ(lm_text(-3), "NO TEXT");
    EXPECT_STREQ(lm_text(70000), "NO TEXT");
}

TEST_F(Texts, EntryHoldingTableNameIsProblemByNumberOnly)
{
    // The text of 1708 contains a name of the "mspt" form. Looked up by number it reads "PROBLEM",
    // while the name lookup returns it as stored.
    EXPECT_STREQ(lm_text(1708), "PROBLEM");
    EXPECT_STREQ(lm_text_by_name("mspt1708"), "see mspt1705 here");
}

// Going by the table, "mspt" followed by digits looks up that number and ignores anything after
// the digits. No digits, a non-digit right after the prefix, a number that is too large, or an
// empty entry all read "NO TEXT". Any other name, including the upper-case prefix, comes back
// unchanged.
TEST_F(Texts, NameForm)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"mspt1705", "Pricora"},    {"mspt1705abc", "Pricora"},
        {"mspt", "NO TEXT"},        {"msptx1705", "NO TEXT"},
        {"mspt9999999", "NO TEXT"}, {"mspt1709", "NO TEXT"},
        {"Main", "Main"},           {"", ""},
        {"MSPT1705", "MSPT1705"},   {"msp", "msp"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(lm_text_by_name(c.name), c.expected) << c.name;
    const char* literal = "Main";
    // For a name that is not of the "mspt" form, the pointer returned is the argument itself, so
    // the result lives exactly as long as the caller's string.
    EXPECT_EQ(lm_text_by_name(literal), literal); // the caller's text itself
}

TEST_F(Texts, NumberRingReusesItsFirstBufferAfter200Lookups)
{
    // The number lookups share a ring of 200 buffers. The first call takes slot 0, the 199 calls
    // in the loop fill slots 1 to 199, and the 201st call lands on slot 0 again, overwriting
    // "Pricora" with "Exit". A caller must copy a result before 200 more lookups.
    const char* first = lm_text(1705);
    for (int i = 0; i < 199; ++i)
        EXPECT_NE(lm_text(1706), first) << i;
    const char* again = lm_text(4010);
    EXPECT_EQ(again, first);
    EXPECT_STREQ(first, "Exit"); // the text of 200 lookups ago is overwritten
}

TEST_F(Texts, FailedLookupsStillAdvanceTheRing)
{
    // A miss still takes a slot: 1 hit plus 199 misses is 200 lookups, so the next lookup returns
    // the first buffer.
    const char* first = lm_text(1705);
    for (int i = 0; i < 199; ++i)
        lm_text(1234); // missing
    EXPECT_EQ(lm_text(1706), first);
}

TEST_F(Texts, NameRingIsSeparateFromNumberRing)
{
    // Name lookups have a ring of their own. Here 199 number lookups leave by_name intact, while
    // the 200th name lookup after it reuses its buffer.
    const char* by_name = lm_text_by_name("mspt1705");
    for (int i = 0; i < 199; ++i) {
        lm_text(1706);
        EXPECT_STREQ(by_name, "Pricora");
    }
    for (int i = 0; i < 199; ++i)
        EXPECT_NE(lm_text_by_name("mspt4010"), by_name);
    EXPECT_EQ(lm_text_by_name("mspt4010"), by_name);
    EXPECT_STREQ(by_name, "Exit");
}

TEST_F(Texts, UnloadedCatalogueReadsNoText)
{
    // After an unload, both lookup forms read "NO TEXT" rather than the texts loaded earlier.
    lm_unload_texts();
    EXPECT_STREQ(lm_text(1705), "NO TEXT");
    EXPECT_STREQ(lm_text_by_name("mspt1705"), "NO TEXT");
}

TEST(TextsLoad, MissingFileFailsAndLeavesNoTexts)
{
    // A failed load discards the catalogue already loaded instead of keeping it, so 1705 reads "NO
    // TEXT" afterwards. A null path also returns -1.
    ASSERT_EQ(lm_load_texts(write_catalogue("1705\tPricora\n").c_str(), nullptr), 0);
    EXPECT_EQ(lm_load_texts((testsupport::temp_dir() + "/none.txt").c_str(), nullptr), -1);
    EXPECT_STREQ(lm_text(1705), "NO TEXT"); // the program title then reads NO TEXT
    EXPECT_EQ(lm_load_texts(nullptr, nullptr), -1);
}

// Test converter that changes the text in place within the capacity it is given, stopping at the
// terminating zero.
void upper_case(char* text, int capacity)
{
    for (int i = 0; i < capacity && text[i]; ++i)
        if (text[i] >= 'a' && text[i] <= 'z')
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
}

TEST(TextsLoad, EveryEntryPassesThroughTheConverter)
{
    // The converter runs on each entry at load time, before the name check. "mspt3" is stored as
    // "MSPT3", which is not of the name form, so it does not read "PROBLEM".
    ASSERT_EQ(lm_load_texts(write_catalogue("1\tabc\n2\tmspt3\n").c_str(), upper_case), 0);
    EXPECT_STREQ(lm_text(1), "ABC");
    EXPECT_STREQ(lm_text(2), "MSPT3"); // the check looks at the stored form
    lm_unload_texts();
}

// With 254 as the limit the test expects, the stored text is at most 254 characters whatever room
// the converter fills.
void fill_capacity(char* text, int capacity)
{
    // A converter may use all the room it is given; the stored text is cut.
    std::memset(text, 'x', static_cast<std::size_t>(capacity - 1));
    text[capacity - 1] = '\0';
}

TEST(TextsLoad, StoredTextsAreCutTo254Characters)
{
    // 300 characters from the file are stored as 254. The second load shows that "short", grown by
    // the converter to fill its room, also ends up at 254.
    const std::string long_text(300, 'a');
    ASSERT_EQ(lm_load_texts(write_catalogue("1\t" + long_text + "\n").c_str(), nullptr), 0);
    EXPECT_EQ(std::strlen(lm_text(1)), 254u);
    ASSERT_EQ(lm_load_texts(write_catalogue("1\tshort\n").c_str(), fill_capacity), 0);
    EXPECT_EQ(std::strlen(lm_text(1)), 254u);
    lm_unload_texts();
}

// Stands in for the visual-order converter: reverses the order of the words
// and keeps each word as it is.
void reverse_words(char* text, int capacity)
{
    // Walks backwards from the end, taking one blank-separated word at a time. For "name %s page
    // %d" it takes "%d", then "page", "%s" and "name", joined by single blanks.
    std::string in(text), out;
    std::size_t end = in.size();
    while (end > 0) {
        std::size_t start = in.rfind(' ', end - 1);
        start = start == std::string::npos ? 0 : start + 1;
        if (!out.empty())
            out += ' ';
        out += in.substr(start, end - start);
        // Stepping to start - 1 skips the blank before the word just taken, and a word that starts
        // at 0 ends the loop.
        end = start == 0 ? 0 : start - 1;
    }
    // snprintf cuts the result to capacity - 1 characters and always terminates it.
    std::snprintf(text, static_cast<std::size_t>(capacity), "%s", out.c_str());
}

TEST(TextsLoad, PlaceholdersComeThroughTheConverterWhole)
{
    // Each placeholder, including a lone "%", "%%", a width or precision, and positional forms up
    // to "%10$d", is one blank-free word. The reversed results show that the loader hands every
    // text whole to the converter and stores whatever it returns.
    ASSERT_EQ(lm_load_texts(write_catalogue("1\tname %s page %d\n"
                                            "2\t%5.2f and 100% and %%\n"
                                            "3\tplain\n"
                                            "4\tpage %1$d of %2$-3d\n"
                                            "5\t%9$s %10$d %0$d\n")
                                .c_str(),
                            reverse_words),
              0);
    EXPECT_STREQ(lm_text(1), "%d page %s name");
    EXPECT_STREQ(lm_text(2), "%% and 100% and %5.2f");
    EXPECT_STREQ(lm_text(3), "plain");
    EXPECT_STREQ(lm_text(4), "%2$-3d of %1$d page"); // the value numbers travel along
    EXPECT_STREQ(lm_text(5), "%0$d %10$d %9$s");
    lm_unload_texts();
}

TEST(TextsPrefix, PutsTheTextFirstInReadingOrder)
{
    // In edition 1 the text goes before the buffer's content. In edition 0 it is appended after
    // it: " 12" with "qrp" becomes " 12qrp". An empty buffer gives just the text in both editions,
    // the buffer itself is returned, and a null buffer returns null.
    char buffer[64];
    lm_set_edition(1);
    std::strcpy(buffer, " 12");
    EXPECT_EQ(lm_text_prefix(buffer, "Chapter"), buffer);
    EXPECT_STREQ(buffer, "Chapter 12");

    lm_set_edition(0); // right to left: visual order, read from the right
    std::strcpy(buffer, " 12");
    lm_text_prefix(buffer, "qrp");
    EXPECT_STREQ(buffer, " 12qrp");

    std::strcpy(buffer, "");
    EXPECT_STREQ(lm_text_prefix(buffer, "abc"), "abc");
    lm_set_edition(1);
    std::strcpy(buffer, "");
    EXPECT_STREQ(lm_text_prefix(buffer, "abc"), "abc");
    EXPECT_EQ(lm_text_prefix(nullptr, "abc"), nullptr);
}

TEST(CatalogueLine, Forms)
{
    // A line starting with digits, 1 to 65535, followed directly by a tab is an entry. Text after
    // that first tab is kept, later tabs included, and a trailing "\r" is dropped. Trimming comes
    // before unescaping: " \s \s" trims to "\s \s", which decodes to three blanks. An unknown
    // escape or a lone trailing backslash makes the line malformed.
    struct Case {
        const char* line;
        int result;
        int number;
        const char* text;
    } cases[] = {
        {"", LM_LINE_SKIP, 0, ""},
        {"   ", LM_LINE_SKIP, 0, ""},
        {"# comment\twith tab", LM_LINE_SKIP, 0, ""},
        {"  # indented comment", LM_LINE_SKIP, 0, ""},
        {"1\tone", LM_LINE_ENTRY, 1, "one"},
        {"65535\tlast", LM_LINE_ENTRY, 65535, "last"},
        {"12\t", LM_LINE_ENTRY, 12, ""},
        {"12\t \\s \\s", LM_LINE_ENTRY, 12, "   "},
        {"12\ta\\\\b", LM_LINE_ENTRY, 12, "a\\b"},
        {"12\tinner  blanks kept\r", LM_LINE_ENTRY, 12, "inner  blanks kept"},
        {"12\ta\tb", LM_LINE_ENTRY, 12, "a\tb"},
        {"0\tzero", LM_LINE_MALFORMED, 0, ""},
        {"65536\ttoo big", LM_LINE_MALFORMED, 0, ""},
        {"123456\tsix digits", LM_LINE_MALFORMED, 0, ""},
        {"12 text", LM_LINE_MALFORMED, 0, ""},
        {"12a\ttext", LM_LINE_MALFORMED, 0, ""},
        {" 12\ttext", LM_LINE_MALFORMED, 0, ""},
        {"\ttext", LM_LINE_MALFORMED, 0, ""},
        {"12\tbad \\q escape", LM_LINE_MALFORMED, 0, ""},
        {"12\tdangling \\", LM_LINE_MALFORMED, 0, ""},
    };
    for (const Case& c : cases) {
        // Number and text are compared only for entries; for skipped or malformed lines their
        // values are not checked.
        int number = 0;
        std::string text;
        EXPECT_EQ(lm_catalogue_parse_line(c.line, &number, &text), c.result) << c.line;
        if (c.result == LM_LINE_ENTRY) {
            EXPECT_EQ(number, c.number) << c.line;
            EXPECT_EQ(text, c.text) << c.line;
        }
    }
}

} // namespace
