// The catalogues as the editions store them: loaded through the code page
// converters, every text keeps its width, loses no character, and the Hebrew
// texts, their filled-in values included, read back in the order they were
// written.
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/text_catalogue.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "test_support.h"

#include <QString>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace
{

std::map<int, std::string> entries(const std::string& file)
{
    std::map<int, std::string> out;
    std::ifstream in(testsupport::source_dir() + "/texts/" + file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        int number = 0;
        std::string text;
        if (lm_catalogue_parse_line(line, &number, &text) == LM_LINE_ENTRY)
            out.emplace(number, text);
    }
    return out;
}

std::map<int, int> limits()
{
    std::map<int, int> out;
    std::ifstream in(testsupport::source_dir() + "/texts/limits.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int number = 0, limit = 0;
        if (fields >> number >> limit)
            out[number] = limit;
    }
    return out;
}

// A text with its placeholders filled in by the program's formatter, value
// k being k written twice ("11", "22" ...).
std::string filled(const std::string& text)
{
    char out[LM_TEXT_MAX * 4 + 1];
    lm_format_text(out, sizeof out, text.c_str(), {11, 22, 33, 44});
    return out;
}

struct Edition {
    const char* file;
    LmTextConvert convert;
    int direction;
};

void PrintTo(const Edition& e, std::ostream* os)
{
    *os << e.file;
}

class StoredCatalogue : public ::testing::TestWithParam<Edition>
{
  protected:
    void TearDown() override { lm_unload_texts(); }
};

TEST_P(StoredCatalogue, KeepsWidthsAndReadsBackAsWritten)
{
    const Edition& e = GetParam();
    const auto written = entries(e.file);
    const auto widths = limits();
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(lm_load_texts((testsupport::source_dir() + "/texts/" + e.file).c_str(), e.convert),
              0);
    for (const auto& [number, text] : written) {
        const char* stored = lm_text_by_name(("mspt" + std::to_string(number)).c_str());
        const auto width = widths.find(number);
        ASSERT_NE(width, widths.end()) << number;
        EXPECT_LE(static_cast<int>(std::strlen(stored)), width->second) << e.file << " " << number;
        // A character the code page lacks would be stored as '?'.
        const QString original = QString::fromUtf8(text.c_str());
        EXPECT_EQ(QString::fromLatin1(stored).count('?'), original.count('?'))
            << e.file << " " << number;
        // Texts with placeholders are compared as the program shows them:
        // the stored text filled in must read as the written one filled in,
        // each value where the sentence puts it.
        EXPECT_EQ(lm_dos_to_display(filled(stored).c_str(), e.direction),
                  QString::fromUtf8(filled(text).c_str()))
            << e.file << " " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, StoredCatalogue,
    ::testing::Values(Edition{"pricora.txt", lm_catalogue_to_dos_ltr, LM_DIR_LTR},
                      Edition{"pricorah.txt", lm_catalogue_to_dos_rtl, LM_DIR_RTL}),
    [](const ::testing::TestParamInfo<Edition>& info) {
        return std::string(info.param.direction == LM_DIR_RTL ? "Hebrew" : "English");
    });

} // namespace
