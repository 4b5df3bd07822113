// Today's date, repeated replacement and path compaction.
#include "platform/utilities.h"

#include <QDate>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The date that fixed_date hands to TodayDate; each table case stores its date here before the
// call.
LmDate g_fixed;
LmDate fixed_date()
{
    return g_fixed;
}

TEST(TodayDate, Table)
{
    struct Case {
        LmDate date;
        const char* text;
    };
    const Case cases[] = {
        {{2026, 12, 13}, "13/12/2026"},  {{2069, 1, 5}, "05/01/2069"}, // two-digit year 69: 2069
        {{1970, 1, 1}, "01/01/1970"},                                  // two-digit year 70: 1970
        {{2070, 2, 28}, "28/02/2070"},                                 // the full year, not 1970
        {{1999, 12, 31}, "31/12/1999"},  {{2000, 2, 29}, "29/02/2000"},
        {{12345, 13, 45}, "45/13/9999"}, // a broken source still gives 10 characters
    };
    // lm_set_date_source returns the source it replaces; it is put back at the end, and that call
    // must return fixed_date, which checks that the setter hands back whatever was installed.
    const LmDateSource before = lm_set_date_source(fixed_date);
    for (const auto& c : cases) {
        g_fixed = c.date;
        char out[16];
        // Filling the buffer with 'x' makes a stray write visible: a 10-character date plus its
        // terminator uses indexes 0 to 10, so index 11 must still hold 'x'.
        std::memset(out, 'x', sizeof out);
        // TodayDate returns the buffer it was given.
        EXPECT_EQ(TodayDate(out), out);
        EXPECT_STREQ(out, c.text) << c.date.year << "-" << c.date.month << "-" << c.date.day;
        EXPECT_EQ(out[11], 'x') << "wrote past 11 bytes";
    }
    EXPECT_EQ(lm_set_date_source(before), fixed_date);
}

TEST(TodayDate, SystemClock)
{
    // With no source installed, the result is expected to match the system date that QDate
    // reports.
    const LmDateSource before = lm_set_date_source(nullptr);
    // Eleven bytes is exactly "dd/MM/yyyy" plus its terminator.
    char out[11];
    // Read the clock on both sides: the day may change in between (midnight).
    const std::string before_text = QDate::currentDate().toString("dd/MM/yyyy").toStdString();
    const std::string got = TodayDate(out);
    const std::string after_text = QDate::currentDate().toString("dd/MM/yyyy").toStdString();
    // Either reading is accepted, so a run that crosses midnight still passes.
    EXPECT_TRUE(got == before_text || got == after_text) << got;
    lm_set_date_source(before);
}

TEST(ReplaceStingByString, Table)
{
    struct Case {
        const char* text;
        int size;
        const char* from;
        const char* to;
        const char* after;
        bool replaced;
    };
    // size is the buffer capacity passed to the call, and replaced is the expected return. For
    // example, "a/b" with "/" -> "---" gives "a---b", which is 5 characters plus a terminator, so
    // it fits in 6 but fails in 5 and leaves the text as it was.
    const Case cases[] = {
        {"a/b/c", 16, "/", "-", "a-b-c", true},
        {"abc", 16, "x", "-", "abc", false},
        {"aab", 16, "ab", "b", "b", true}, // searched again from the start
        {"xAAx", 16, "A", "", "xx", true},
        {"///", 16, "/", "", "", true},
        {"a.b", 16, ".", "..", "a..b", true}, // would never end when searched again
        {"abc", 16, "", "x", "abc", false},
        {"a/b", 6, "/", "---", "a---b", true}, // exactly fills the buffer
        {"a/b", 5, "/", "---", "a/b", false},  // would not fit: unchanged
        {"a:b:c", 6, ":", "::", "a:b:c", false},
    };
    for (const auto& c : cases) {
        // The real buffer is always 32 bytes, whatever size the case claims, so the string check
        // catches an overrun without corrupting the stack.
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(ReplaceStingByString(text, c.size, c.from, c.to), c.replaced)
            << "'" << c.text << "' '" << c.from << "' -> '" << c.to << "' in " << c.size;
        EXPECT_STREQ(text, c.after)
            << "'" << c.text << "' '" << c.from << "' -> '" << c.to << "' in " << c.size;
    }
    // A null text or a null search string returns false, while a null replacement acts as an empty
    // one and deletes the match.
    EXPECT_FALSE(ReplaceStingByString(nullptr, 8, "a", "b"));
    char text[8] = "abc";
    EXPECT_FALSE(ReplaceStingByString(text, 8, nullptr, "b"));
    EXPECT_TRUE(ReplaceStingByString(text, 8, "b", nullptr));
    EXPECT_STREQ(text, "ac");
}

TEST(CompactPath, Table)
{
    struct Case {
        const char* path;
        int limit;
        const char* folder;
        const char* file;
    };
    // Slash and backslash both count as separators, and the last one wins. A bare drive colon also
    // splits, and a name with no separator gives an empty folder. Cut names end in '~' at exactly
    // the limit: "a-very-long-tender-" is 19 characters, plus '~' makes 20.
    const Case cases[] = {
        {"report.pdf", 40, "", "report.pdf"},
        {"C:report.pdf", 40, "C:", "report.pdf"},
        {"C:\\tenders\\x.lrm", 40, "C:\\tenders", "x.lrm"},
        {"/home/dana/x.lrm", 40, "/home/dana", "x.lrm"},
        {"C:\\a/b\\c/file.lrm", 40, "C:\\a/b\\c", "file.lrm"},
        // 12 or less: split only
        {"C:\\Program Files\\Very Long Folder Name\\file.lrm", 12,
         "C:\\Program Files\\Very Long Folder Name", "file.lrm"},
        {"C:\\Users\\moshe\\Documents\\Tenders 2026\\Ministry of Defence\\bid.lrm", 30,
         "C:\\Users\\...\\Ministry of Defence", "bid.lrm"},
        {"C:\\Users\\moshe\\Documents\\Tenders 2026\\Ministry of Defence\\bid.lrm", 20,
         "C:\\Users\\...\\Ministry ~", "bid.lrm"},
        {"/home/u/a-very-long-tender-file-name-for-the-ministry.lrm", 20, "/home/u",
         "a-very-long-tender-~"},
        {"C:\\An extremely long first level folder name\\x\\y\\f", 20, "C:\\An ext~...\\y", "f"},
        {"/srv/tenders/2026/north/school/file-with-a-long-name.lrm", 16, "/srv/.../school",
         "file-with-a-lon~"},
    };
    for (const auto& c : cases) {
        char path[128], file[128];
        std::strcpy(path, c.path);
        // Pre-filling with 'x' makes a missing terminator fail the string check.
        std::memset(file, 'x', sizeof file);
        // 0 means the split succeeded; path keeps the folder and file receives the last component.
        ASSERT_EQ(compact_path(path, sizeof path, file, sizeof file, c.limit), 0);
        EXPECT_STREQ(path, c.folder) << c.path << " in " << c.limit;
        EXPECT_STREQ(file, c.file) << c.path << " in " << c.limit;
    }
}

TEST(CompactPath, SmallBuffersAndMissingOnes)
{
    char path[12] = "C:\\ab\\cdef";
    char file[3];
    // The 3-byte file buffer holds two characters plus the terminator, so "cdef" comes back as
    // "cd".
    EXPECT_EQ(compact_path(path, sizeof path, file, sizeof file, 40), 0);
    EXPECT_STREQ(path, "C:\\ab");
    EXPECT_STREQ(file, "cd"); // cut to its buffer
    char keep[8] = "a\\b";
    // A null file buffer fails with -1 and leaves path untouched; a zero file size also fails.
    EXPECT_EQ(compact_path(keep, sizeof keep, nullptr, 4, 40), -1);
    EXPECT_STREQ(keep, "a\\b");
    EXPECT_EQ(compact_path(keep, sizeof keep, file, 0, 40), -1);
}

} // namespace
