// The report fonts made for one test and destroyed after it, and small
// helpers over code page 862 texts.
#pragma once
#include "reports/report_fonts.h"
#include "shell/codepage.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace fonts_test
{

class ReportFonts : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(lm_report_fonts_create(), 0); }
    void TearDown() override { lm_report_fonts_destroy(); }
};

// The stored form (code page 862, visual order) of a logical UTF-8 text.
inline std::string stored(const char* utf8, int direction = LM_DIR_RTL)
{
    QByteArray dos = lm_display_to_dos(QString::fromUtf8(utf8), direction);
    return std::string(dos.constData(), static_cast<std::size_t>(dos.size()));
}

inline int width(const std::string& text, int font = 0, int aware = 0)
{
    return report_text_width(text.c_str(), static_cast<int>(text.size()), font, aware);
}

} // namespace fonts_test
