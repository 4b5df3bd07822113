// The two edition catalogues: well formed, the same numbers in both, every
// text within the width of what shows it, and every number the program asks
// for present.
#include "shell/text_catalogue.h"
#include "shell/texts.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Catalogue = std::map<int, std::string>;

// Holds one catalogue's entries keyed by text number, together with every problem met while
// reading it. Problems are collected rather than failed on the spot, so ParseCleanly can report
// all of them, while the other tests still see every entry that did parse.
struct Parsed {
    Catalogue entries;
    std::vector<std::string> problems;
};

std::string texts_dir()
{
    return testsupport::source_dir() + "/texts/";
}

// Reads in binary mode so the stored bytes reach lm_catalogue_parse_line unchanged. Line numbers
// count from 1 and appear in every problem. Result codes other than LM_LINE_MALFORMED and
// LM_LINE_ENTRY add nothing.
Parsed parse_catalogue(const std::string& path)
{
    Parsed out;
    std::ifstream in(path, std::ios::binary);
    // An unreadable file yields a single problem and no entries, so the tests that compare
    // catalogues then see an empty one.
    if (!in) {
        out.problems.push_back("cannot read " + path);
        return out;
    }
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        int number = 0;
        std::string text;
        const int r = lm_catalogue_parse_line(line, &number, &text);
        const std::string where = path + ":" + std::to_string(line_no);
        // The emplace sits inside the condition, so the order matters. A duplicate number keeps
        // the first text and is reported. An empty text was already inserted by that emplace, so
        // it stays in entries and is reported as well.
        if (r == LM_LINE_MALFORMED)
            out.problems.push_back(where + ": malformed: " + line);
        else if (r == LM_LINE_ENTRY && !out.entries.emplace(number, text).second)
            out.problems.push_back(where + ": duplicate number " + std::to_string(number));
        else if (r == LM_LINE_ENTRY && text.empty())
            out.problems.push_back(where + ": empty text");
    }
    return out;
}

// Width limits: "number<TAB>limit" lines.
std::map<int, int> read_limits(std::vector<std::string>* problems)
{
    std::map<int, int> limits;
    // The file is opened without a check. If it is missing, the map stays empty and no problem is
    // recorded, so EveryTextHasAWidthAndKeepsIt then reports every entry as having no width.
    std::ifstream in(texts_dir() + "limits.tsv");
    std::string line;
    while (std::getline(in, line)) {
        // Only a '#' in the first column marks a comment.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int number = 0, limit = 0;
        // A line is rejected when it lacks two integers, when its limit falls outside
        // 1..LM_TEXT_MAX, or when its number repeats; a repeat keeps the first limit. Fields after
        // the two integers are ignored, so "1705<TAB>40" gives 1705 -> 40.
        if (!(fields >> number >> limit) || limit < 1 || limit > LM_TEXT_MAX ||
            !limits.emplace(number, limit).second)
            problems->push_back("limits.tsv: bad line: " + line);
    }
    return limits;
}

// Code points of a UTF-8 text (each becomes one byte of code page 862), or
// -1 when the text is not valid UTF-8.
int code_points(const std::string& s, std::vector<char32_t>* out)
{
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Counts continuation bytes from the lead byte: 110xxxxx gives 1, 1110xxxx gives 2, and
        // 11110xxx gives 3. A stray continuation byte, or any byte from 0xF8 up, gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // For a multi-byte sequence this requires i + extra < size, meaning every continuation
        // byte lies inside the string. For a single byte the added 1 makes the test always pass.
        if (extra < 0 || i + extra >= s.size() + (extra ? 0 : 1))
            return -1;
        // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07. For example, "א" is
        // D7 90: 0xD7 & 0x1F = 0x17, then (0x17 << 6) | 0x10 = 0x5D0.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out->push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    // n is bumped by the loop header once per decoded character. The out vector is appended to,
    // never cleared.
    return n;
}

bool printable_ascii(char32_t c)
{
    return c >= 0x20 && c <= 0x7E;
}
// The 27 code points that code page 862 bytes 0x80 to 0x9A map to.
bool hebrew_letter(char32_t c)
{
    return c >= 0x05D0 && c <= 0x05EA;
}

// Placeholders a text holds, in order ("%%" is not one).
std::vector<std::string> conversions(const std::string& text)
{
    // Compiled once because it is static. It matches an optional "n$", then flags, width, an
    // optional precision, an optional 'l', and one of d, s, u or f.
    static const std::regex conv("%([0-9]+\\$)?[-+ 0#]*[0-9]*(\\.[0-9]+)?(l?[dsuf])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conv);
         it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// What a text shows of each value: value number -> its placeholder without
// the number ("%2$5d" -> 2: "%5d"); placeholders without a number count in
// turn. "mixed" when a text has both kinds.
std::map<int, std::string> values_shown(const std::string& text, bool* mixed)
{
    // In-turn placeholders are numbered 1, 2, … by their position among the unnumbered ones. A
    // repeated value number keeps the last placeholder seen. For example, "page %d of %d" and
    // "%2$d … %1$d" both give {1: "%d", 2: "%d"}, so they compare equal.
    std::map<int, std::string> out;
    int next = 0;
    bool numbered = false, in_turn = false;
    for (const std::string& c : conversions(text)) {
        const std::size_t dollar = c.find('$');
        if (dollar == std::string::npos) {
            in_turn = true;
            out[++next] = c;
        } else {
            numbered = true;
            // For "%2$5d", dollar is 2, so substr(1, 1) yields "2" and the rest becomes "%5d".
            out[std::stoi(c.substr(1, dollar - 1))] = "%" + c.substr(dollar + 1);
        }
    }
    *mixed = numbered && in_turn;
    return out;
}

// The catalogues and limits are read once for the whole suite. Every test shares them and only
// reads them.
class Catalogues : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        english = parse_catalogue(texts_dir() + "pricora.txt");
        hebrew = parse_catalogue(texts_dir() + "pricorah.txt");
        limits = read_limits(&limit_problems);
    }
    static Parsed english;
    static Parsed hebrew;
    static std::map<int, int> limits;
    static std::vector<std::string> limit_problems;
};
Parsed Catalogues::english;
Parsed Catalogues::hebrew;
std::map<int, int> Catalogues::limits;
std::vector<std::string> Catalogues::limit_problems;

TEST_F(Catalogues, ParseCleanly)
{
    for (const std::string& p : english.problems)
        ADD_FAILURE() << p;
    for (const std::string& p : hebrew.problems)
        ADD_FAILURE() << p;
    for (const std::string& p : limit_problems)
        ADD_FAILURE() << p;
    // Every other test loops over the entries, so a nearly empty catalogue would otherwise pass
    // them vacuously.
    EXPECT_GT(english.entries.size(), 500u);
}

TEST_F(Catalogues, HoldTheSameNumbers)
{
    for (const auto& [number, text] : english.entries)
        EXPECT_TRUE(hebrew.entries.count(number)) << "missing in pricorah.txt: " << number;
    for (const auto& [number, text] : hebrew.entries)
        EXPECT_TRUE(english.entries.count(number)) << "missing in pricora.txt: " << number;
}

TEST_F(Catalogues, EveryTextHasAWidthAndKeepsIt)
{
    // The check runs both ways: every limit needs an entry in each edition, and every entry needs
    // a limit.
    for (const auto& [number, limit] : limits) {
        EXPECT_TRUE(english.entries.count(number)) << "pricora.txt lacks " << number;
        EXPECT_TRUE(hebrew.entries.count(number)) << "pricorah.txt lacks " << number;
    }
    for (const Parsed* cat : {&english, &hebrew}) {
        const char* name = cat == &english ? "pricora.txt" : "pricorah.txt";
        for (const auto& [number, text] : cat->entries) {
            const auto lim = limits.find(number);
            if (lim == limits.end()) {
                ADD_FAILURE() << name << ": " << number << " has no width in limits.tsv";
                continue;
            }
            std::vector<char32_t> cps;
            const int length = code_points(text, &cps);
            // This is an ASSERT because a -1 length would pass both width checks that follow.
            ASSERT_GE(length, 0) << name << ": " << number << " is not valid UTF-8";
            EXPECT_LE(length, lim->second) << name << ": " << number << " \"" << text << "\"";
            EXPECT_LE(length, LM_TEXT_MAX) << name << ": " << number;
        }
    }
}

TEST_F(Catalogues, UseOnlyCharactersOfTheirCodePage)
{
    for (const auto& [number, text] : english.entries) {
        std::vector<char32_t> cps;
        // The length is not checked here. Invalid UTF-8 stops decoding part way, and the width
        // test reports such texts.
        code_points(text, &cps);
        for (char32_t c : cps)
            EXPECT_TRUE(printable_ascii(c))
                << "pricora.txt: " << number << " U+" << std::hex << static_cast<unsigned>(c);
    }
    for (const auto& [number, text] : hebrew.entries) {
        std::vector<char32_t> cps;
        code_points(text, &cps);
        for (char32_t c : cps)
            EXPECT_TRUE(printable_ascii(c) || hebrew_letter(c))
                << "pricorah.txt: " << number << " U+" << std::hex << static_cast<unsigned>(c);
    }
}

// "mspt" is the prefix lm_text_by_name looks texts up by.
TEST_F(Catalogues, WordingNeverHoldsATableName)
{
    for (const Parsed* cat : {&english, &hebrew})
        for (const auto& [number, text] : cat->entries)
            EXPECT_EQ(text.find("mspt"), std::string::npos) << number;
}

// Both editions show the same values the same way, whatever the order of
// their sentences.
TEST_F(Catalogues, FormatPlaceholdersAgreeBetweenEditions)
{
    for (const auto& [number, text] : english.entries) {
        const auto he = hebrew.entries.find(number);
        if (he == hebrew.entries.end())
            continue;
        bool mixed_en = false, mixed_he = false;
        const std::map<int, std::string> shown = values_shown(text, &mixed_en);
        // The whole maps are compared, so both editions must use the same value numbers with the
        // same flags, width, precision and kind.
        EXPECT_EQ(shown, values_shown(he->second, &mixed_he)) << number;
        EXPECT_FALSE(mixed_en) << "pricora.txt " << number << ": numbered and unnumbered";
        EXPECT_FALSE(mixed_he) << "pricorah.txt " << number << ": numbered and unnumbered";
        // Texts that have no placeholder may hold a literal '%'.
        if (shown.empty())
            continue;
        // A text used as a format holds no other "%".
        for (const std::string* t : {&text, static_cast<const std::string*>(&he->second)}) {
            // Every '%' byte must open a placeholder, so even "%%" fails here: it adds two
            // percents and no conversion.
            std::size_t percents = 0;
            for (char c : *t)
                percents += c == '%';
            EXPECT_EQ(percents, conversions(*t).size()) << number << ": " << *t;
        }
    }
}

// The Hebrew edition stores its texts in visual order, which turns the order
// of the placeholders around: with more than one, each must name its value.
TEST_F(Catalogues, HebrewTextsNumberTheirPlaceholders)
{
    for (const auto& [number, text] : hebrew.entries) {
        const std::vector<std::string> conv = conversions(text);
        // A single placeholder cannot be reordered, so it may stay unnumbered.
        if (conv.size() < 2)
            continue;
        for (const std::string& c : conv)
            EXPECT_NE(c.find('$'), std::string::npos) << number << ": " << text;
    }
}

// at() throws when a number is absent; gtest catches the exception and fails this test.
TEST_F(Catalogues, ExitEntriesHoldTheExitWord)
{
    // The menu gives key digit 0 to an entry whose label holds text 4010.
    for (const Parsed* cat : {&english, &hebrew})
        for (int label : {1811, 1847})
            EXPECT_NE(cat->entries.at(label).find(cat->entries.at(4010)), std::string::npos)
                << label;
}

// The file dialog takes 1739 as its filter as it stands: "Description
// (*.lrm)", naming the pattern once.
TEST_F(Catalogues, FileFilterNamesThePatternOnce)
{
    for (const Parsed* cat : {&english, &hebrew}) {
        const std::string& filter = cat->entries.at(1739);
        const std::string tail = " (*.lrm)";
        // This is asserted first so that the subtraction in compare cannot wrap around.
        ASSERT_GT(filter.size(), tail.size()) << filter;
        EXPECT_EQ(filter.compare(filter.size() - tail.size(), tail.size(), tail), 0) << filter;
        // The tail check guarantees the pattern is present, so equal first and last positions mean
        // it appears exactly once.
        EXPECT_EQ(filter.find("*.lrm"), filter.rfind("*.lrm")) << filter;
        EXPECT_EQ(filter.find('|'), std::string::npos) << filter;
    }
}

TEST_F(Catalogues, HoldEveryNumberTheSourcesAskFor)
{
    // Both forms are counted: literal lm_text(N) calls and names of the form msptN, including any
    // that appear in comments.
    static const std::regex by_number("lm_text\\s*\\(\\s*([0-9]+)\\s*\\)");
    static const std::regex by_name("mspt([0-9]+)");
    std::set<int> asked;
    namespace fs = std::filesystem;
    for (const auto& f : fs::recursive_directory_iterator(testsupport::source_dir() + "/src")) {
        const std::string ext = f.path().extension().string();
        // Only regular .cpp and .h files are read; other files under src are skipped.
        if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::stringstream ss;
        // Pulls the whole file into one string so a match may span line breaks.
        ss << in.rdbuf();
        const std::string source = ss.str();
        for (const std::regex* re : {&by_number, &by_name})
            for (auto it = std::sregex_iterator(source.begin(), source.end(), *re);
                 it != std::sregex_iterator(); ++it)
                asked.insert(std::stoi((*it)[1].str()));
    }
    for (int number : asked) {
        EXPECT_TRUE(english.entries.count(number)) << "pricora.txt lacks " << number;
        EXPECT_TRUE(hebrew.entries.count(number)) << "pricorah.txt lacks " << number;
    }
}

TEST(InstalledCatalogues, LoadBesideTheExecutables)
{
    const std::string dir = testsupport::binary_dir() + "/bin/texts/";
    // Given a null converter, the texts stay as stored UTF-8, which is why the Hebrew name below
    // is compared as UTF-8 bytes.
    ASSERT_EQ(lm_load_texts((dir + "pricora.txt").c_str(), nullptr), 0);
    EXPECT_STREQ(lm_text(1705), "Pricora");
    EXPECT_STREQ(lm_text_by_name("mspt4010"), "Exit");
    EXPECT_STREQ(lm_text(1755), "Submitted - number/check code: "); // \s kept
    ASSERT_EQ(lm_load_texts((dir + "pricorah.txt").c_str(), nullptr), 0);
    EXPECT_STREQ(lm_text(1705), "\xD7\xA4\xD7\xA8\xD7\x99\xD7\xA7\xD7\x95\xD7\xA8\xD7\x94");
    // Leaves no catalogue loaded for the tests that follow.
    lm_unload_texts();
}

} // namespace
