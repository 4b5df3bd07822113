// Clipboard transfer on the offscreen QClipboard: the program's own formats,
// the plain text other programs see, and the fallback from plain text.
#include "textwin/clipboard.h"

#include "shell/codepage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

std::string dos(const char* utf8)
{
    return lm_cp862_encode(QString::fromUtf8(utf8).toStdU16String());
}

std::string from_dos(const std::string& bytes)
{
    return QString::fromStdU16String(lm_cp862_decode(bytes)).toStdString();
}

class Clipboard : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        cb = QGuiApplication::clipboard();
        ASSERT_NE(cb, nullptr);
        cb->clear();
        lm_text = lm_clipboard_format("LM_TEXT");
        lm_string = lm_clipboard_format("LM_STRING");
    }
    void TearDown() override
    {
        std::free(result);
        cb->clear();
    }

    // Takes the clipboard text; the test frees it.
    std::string take(unsigned format, int direction)
    {
        std::free(result);
        result = nullptr;
        size = -1;
        EXPECT_TRUE(FromClipboard(nullptr, &result, &size, format, direction));
        return result ? std::string(result) : std::string("<null>");
    }

    QClipboard* cb = nullptr;
    unsigned lm_text = 0, lm_string = 0;
    char* result = nullptr;
    int size = 0;
};

TEST_F(Clipboard, FormatNumbersAndTypes)
{
    EXPECT_EQ(lm_clipboard_format("LM_TEXT"), lm_text);
    EXPECT_NE(lm_text, lm_string);
    EXPECT_EQ(lm_clipboard_format(""), 0u);
    EXPECT_EQ(lm_clipboard_format(nullptr), 0u);
    EXPECT_STREQ(lm_clipboard_mime(lm_text), "application/x-lm-text");
    EXPECT_STREQ(lm_clipboard_mime(lm_string), "application/x-lm-string");
    EXPECT_STREQ(lm_clipboard_mime(LM_CF_TEXT), "text/plain");
    EXPECT_EQ(lm_clipboard_mime(0), nullptr);
    EXPECT_EQ(lm_clipboard_mime(0xC0FF), nullptr);
}

TEST_F(Clipboard, LmTextBlockAndPlainTextForOthers)
{
    // A right-to-left text block holds its line from the right edge.
    const std::string block = dos("שלום\b21");
    ASSERT_TRUE(DataToClipboard(nullptr, block.c_str(), -1, lm_text, 1));
    const QMimeData* data = cb->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("application/x-lm-text"),
              QByteArray("H", 1) + QByteArray(block.c_str()) + QByteArray(1, '\0'));
    // others get Unicode text in logical order, byte 8 read as a blank
    EXPECT_EQ(data->text().toStdString(), "שלום 12");
}

TEST_F(Clipboard, LmTextPutRightToLeftReadLeftToRightIsReversed)
{
    const std::string text = dos("abc\bםולש");
    ASSERT_TRUE(DataToClipboard(nullptr, text.c_str(), static_cast<int>(text.size()), lm_text, 1));
    EXPECT_EQ(from_dos(take(lm_text, 0)), "שלום\bcba");
    EXPECT_EQ(size, static_cast<int>(text.size()) + 2); // prefix, text, NUL
    EXPECT_EQ(from_dos(take(lm_text, 1)), "abc\bםולש");

    ASSERT_TRUE(DataToClipboard(nullptr, text.c_str(), -1, lm_text, 0));
    EXPECT_EQ(cb->mimeData()->data("application/x-lm-text").at(0), 'E');
    EXPECT_EQ(from_dos(take(lm_text, 0)), "abc\bםולש");
    EXPECT_EQ(from_dos(take(lm_text, 1)), "שלום\bcba");
}

TEST_F(Clipboard, OnlyTheGivenLengthIsPut)
{
    ASSERT_TRUE(DataToClipboard(nullptr, "abcdef", 3, lm_string, 0));
    EXPECT_EQ(take(lm_string, 0), "abc");
    EXPECT_EQ(size, 4);
    EXPECT_EQ(cb->text().toStdString(), "abc");
}

TEST_F(Clipboard, TailGapShortensOnlyThePlainText)
{
    // "A 5." before Hebrew loses the blank in the plain text; the program's
    // own block keeps every byte.
    const std::string text = dos("A 5. עולם");
    ASSERT_TRUE(DataToClipboard(nullptr, text.c_str(), -1, lm_text, 1));
    EXPECT_EQ(cb->text().toStdString(), ".5A עולם");
    EXPECT_EQ(take(lm_text, 1), text);
}

TEST_F(Clipboard, FallbackToPlainTextOfAnotherProgram)
{
    cb->setText(QString::fromUtf8("שלום 12\r\nעולם"));
    // LM_TEXT asked: converted to the stored form, line ends dropped,
    // blanks as byte 8
    EXPECT_EQ(from_dos(take(lm_text, 1)), "שלום\b21עולם");
    EXPECT_EQ(size, (13 + 1) * 2); // the Unicode block
    // another named format: blanks stay blanks
    EXPECT_EQ(from_dos(take(lm_string, 1)), "שלום 21עולם");
}

TEST_F(Clipboard, FallbackWritesGereshAsBackquote)
{
    cb->setText(QString::fromUtf8("צ׳ק"));
    EXPECT_EQ(take(lm_text, 1), dos("צ`ק"));
}

TEST_F(Clipboard, PlainFormatBothWays)
{
    QWidget owner;
    ASSERT_TRUE(DataToClipboard(&owner, "42", -1, LM_CF_TEXT, 0));
    EXPECT_EQ(cb->text().toStdString(), "42");
    EXPECT_FALSE(cb->mimeData()->hasFormat("application/x-lm-text"));
    EXPECT_EQ(take(LM_CF_TEXT, 0), "42");
    EXPECT_EQ(size, 3);

    // plain text is Windows-1255 on our side
    cb->setText(QString::fromUtf8("שלום ₪"));
    EXPECT_EQ(take(LM_CF_TEXT, 1), lm_cp1255_encode(u"שלום ₪"));
}

TEST_F(Clipboard, EmptyClipboardGivesNullText)
{
    EXPECT_EQ(take(lm_text, 1), "<null>");
    EXPECT_EQ(size, 0);
    EXPECT_EQ(take(LM_CF_TEXT, 0), "<null>");
    EXPECT_EQ(size, 0);
}

TEST_F(Clipboard, RefusedPutLeavesClipboardUnchanged)
{
    cb->setText("before");
    EXPECT_FALSE(DataToClipboard(nullptr, nullptr, 3, lm_text, 1));
    EXPECT_FALSE(DataToClipboard(nullptr, "abc", 3, 0xC0FF, 1)); // never registered
    char text[] = "a b";
    EXPECT_FALSE(DataToClipboard_ToPricoraOnly(nullptr, text, 3, 0xC0FF, 1));
    EXPECT_EQ(cb->text().toStdString(), "before");
}

TEST_F(Clipboard, PricoraOnlyAddsWithoutEmptying)
{
    QWidget owner;
    ASSERT_TRUE(DataToClipboard(&owner, "42", -1, LM_CF_TEXT, 0));
    char text[] = "a b c";
    ASSERT_TRUE(DataToClipboard_ToPricoraOnly(nullptr, text, -1, lm_text, 0));
    EXPECT_STREQ(text, "a\bb\bc"); // the caller's buffer is changed too
    EXPECT_EQ(cb->text().toStdString(), "42");
    EXPECT_EQ(cb->mimeData()->data("application/x-lm-text"), QByteArray("Ea\bb\bc", 7));
    EXPECT_FALSE(IsClipboardEmpty("QWidget")); // the owner stays

    // other formats keep their blanks
    char other[] = "x y";
    ASSERT_TRUE(DataToClipboard_ToPricoraOnly(nullptr, other, -1, lm_string, 0));
    EXPECT_STREQ(other, "x y");
    EXPECT_EQ(take(lm_string, 0), "x y");
    EXPECT_EQ(take(lm_text, 0), "a\bb\bc");
}

TEST_F(Clipboard, EmptyUnlessOwnedByTheClass)
{
    EXPECT_TRUE(IsClipboardEmpty("QWidget"));
    QWidget widget;
    QLabel label;
    ASSERT_TRUE(DataToClipboard(&widget, "x", -1, lm_string, 0));
    EXPECT_FALSE(IsClipboardEmpty("QWidget"));
    EXPECT_TRUE(IsClipboardEmpty("QLabel"));
    ASSERT_TRUE(DataToClipboard(&label, "x", -1, lm_string, 0));
    EXPECT_FALSE(IsClipboardEmpty("QLabel"));
    ASSERT_TRUE(DataToClipboard(nullptr, "x", -1, lm_string, 0));
    EXPECT_TRUE(IsClipboardEmpty("QLabel")); // put without an owner
    cb->setText("from another program");
    EXPECT_TRUE(IsClipboardEmpty("QWidget"));
    EXPECT_TRUE(IsClipboardEmpty(nullptr));
}

} // namespace
