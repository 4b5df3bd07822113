// Filling in numbered texts: placeholders in turn and by number, values of
// the wrong kind or missing, cutting, and both editions' page line.
#include "shell/codepage.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "test_support.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(TextFormat, FillsPlaceholders)
{
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"Printing page %d of %d", "Printing page 3 of 12"},
        {"page %2$d, total %1$d", "page 12, total 3"},
        {"%1$d %1$d %2$d", "3 3 12"},
        {"%2$d then in turn %d %d", "12 then in turn 3 12"}, // numbered ones leave the count
        {"[%5d] [%-5d] [%05d] [%+d]", "[    3] [12   ] [00007] [+2]"},
        {"%ld and %u", "3 and 12"},
        {"no placeholder", "no placeholder"},
        {"", ""},
        {"100% off, %% kept as one, end %", "100% off, % kept as one, end %"},
        {"%0$d and %10$d stay", "%0$d and %10$d stay"}, // not placeholders
        {"%999d stays", "%999d stays"},                 // width above the limit
        {"%q%", "%q%"},
    };
    for (const Case& c : cases) {
        char out[128];
        const int n = lm_format_text(out, sizeof out, c.format, {3, 12, 7, 2});
        EXPECT_STREQ(out, c.expected) << c.format;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.format;
    }
}

TEST(TextFormat, FillsTextsAndRealsByKind)
{
    char out[128];
    EXPECT_EQ(lm_format_text(out, sizeof out, "%2$s: %1$6.2f%%", {12.5, "Discount"}), 17);
    EXPECT_STREQ(out, "Discount:  12.50%");
    lm_format_text(out, sizeof out, "%.1f|%s|%-4s|%3s",
                   {7, "a", "bc", static_cast<const char*>(nullptr)});
    EXPECT_STREQ(out, "7.0|a|bc  |   "); // an integer serves f; a null text reads empty
    lm_format_text(out, sizeof out, "[%#d] [%05s] [%#.0f]", {5, "ab", 3.0});
    EXPECT_STREQ(out, "[5] [   ab] [3.]"); // flags printf leaves undefined are dropped
    const std::size_t count = 40;
    const long long big = 5000000000LL;
    lm_format_text(out, sizeof out, "%u %d %.2f", {count, big, 2.5F});
    EXPECT_STREQ(out, "40 5000000000 2.50");
}

// A text that asks for a value not given, or of another kind, shows the
// placeholder itself and reports -1; the values that fit are still filled.
TEST(TextFormat, WrongOrMissingValuesShowThePlaceholder)
{
    struct Case {
        const char* format;
        const char* expected;
        int result;
    } cases[] = {
        {"%d of %2$s of %d", "3 of text of %d", -1}, // the third in turn is value 2, a text
        {"%3$d", "%3$d", -1},
        {"%s", "%s", -1},     // value 1 is an integer
        {"%2$f", "%2$f", -1}, // value 2 is a text
        {"%2$d", "%2$d", -1},
        {"%2$s|%1$u", "text|3", 6},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(lm_format_text(out, sizeof out, c.format, {3, "text"}), c.result) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    char out[8];
    EXPECT_EQ(lm_format_text(out, sizeof out, "%d", {}), -1);
    EXPECT_STREQ(out, "%d");
}

TEST(TextFormat, CutsToTheBufferAndReportsTheWholeLength)
{
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{1, ""}, {2, "p"}, {7, "page 1"}, {8, "page 12"}, {9, "page 12"}};
    for (const Case& c : cases) {
        char out[16];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(lm_format_text(out, c.size, "page %d", {12}), 7) << c.size;
        EXPECT_STREQ(out, c.expected) << c.size;
        EXPECT_EQ(out[c.size], 'x') << c.size; // nothing written beyond the room
    }
    char untouched = 'x';
    EXPECT_EQ(lm_format_text(&untouched, 0, "page %d", {12}), 7);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(lm_format_text(nullptr, 0, nullptr, {12}), 0);

    const std::string wide(300, 'w');
    char out[255];
    EXPECT_EQ(lm_format_text(out, sizeof out, "<%s>", {wide.c_str()}), 302);
    EXPECT_EQ(std::strlen(out), 254u);
}

TEST(TextFormat, ParsesPlaceholders)
{
    struct Case {
        const char* text;
        int length, argument;
        const char* flags;
        int width, precision;
        char type;
    } cases[] = {
        {"%d", 2, 0, "", -1, -1, 'd'},
        {"%2$d tail", 4, 2, "", -1, -1, 'd'},
        {"%9$s", 4, 9, "", -1, -1, 's'},
        {"%-05.2f", 7, 0, "-0", 5, 2, 'f'},
        {"%1$+ 12.3lf", 11, 1, "+ ", 12, 3, 'f'},
        {"%.f", 3, 0, "", -1, 0, 'f'},
        {"%lu", 3, 0, "", -1, -1, 'u'},
        {"%254d", 5, 0, "", 254, -1, 'd'},
    };
    for (const Case& c : cases) {
        LmPlaceholder p;
        ASSERT_EQ(lm_parse_placeholder(c.text, &p), c.length) << c.text;
        EXPECT_EQ(p.length, c.length) << c.text;
        EXPECT_EQ(p.argument, c.argument) << c.text;
        EXPECT_STREQ(p.flags, c.flags) << c.text;
        EXPECT_EQ(p.width, c.width) << c.text;
        EXPECT_EQ(p.precision, c.precision) << c.text;
        EXPECT_EQ(p.type, c.type) << c.text;
    }
    const char* refused[] = {
        "%%",       "% ", "%", "%0$d", "%10$d", "%255d", "%.255f", "%$d", "%1$", "%x", "%lld", "d",
        "%-+ 0#-d", // more flags than a placeholder needs
    };
    for (const char* text : refused)
        EXPECT_EQ(lm_parse_placeholder(text, nullptr), 0) << text;
    EXPECT_EQ(lm_parse_placeholder(nullptr, nullptr), 0);
}

// Text 2089 of both editions, loaded as each edition loads it, filled with
// page 3 of 12: the user reads "page 3 of 12" in either language.
TEST(TextFormat, PageLineOfBothEditionsReadsPageThreeOfTwelve)
{
    struct Case {
        const char* file;
        LmTextConvert convert;
        int direction;
        const char* expected; // reading order, UTF-8
    } cases[] = {
        {"pricora.txt", lm_catalogue_to_dos_ltr, LM_DIR_LTR, "Printing page 3 of 12"},
        {"pricorah.txt", lm_catalogue_to_dos_rtl, LM_DIR_RTL,
         "\xD7\x9E\xD7\x93\xD7\xA4\xD7\x99\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\x93 3 "
         "\xD7\x9E\xD7\xAA\xD7\x95\xD7\x9A 12"}, // "מדפיס עמוד 3 מתוך 12"
    };
    for (const Case& c : cases) {
        const std::string path = testsupport::source_dir() + "/texts/" + c.file;
        ASSERT_EQ(lm_load_texts(path.c_str(), c.convert), 0) << c.file;
        char line[255];
        const int page = 3, pages = 12;
        ASSERT_GT(lm_format_text(line, sizeof line, lm_text(2089), {page, pages}), 0) << c.file;
        EXPECT_EQ(lm_dos_to_display(line, c.direction), QString::fromUtf8(c.expected)) << c.file;
    }
    lm_unload_texts();
}

} // namespace
