// Clipboard keys, deleting a mouse selection and mouse clicks in a field's
// control, and the control's drawing order, in both editions.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "shell/codepage.h"
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <QApplication>
#include <QMouseEvent>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace
{

// Fixture run once per edition: GetParam() is 1 or 0, named English and Hebrew by the
// instantiation at the end. It owns the variables that declared fields point at.
class FieldClip : public ::testing::TestWithParam<int>
{
  protected:
    // Opens the fixture's table and window for the edition. Row-driven tests close and reopen it
    // themselves so that every row starts from an empty table.
    void SetUp() override { fx.open(GetParam()); }
    void TearDown() override { fx.close(); }

    // One field over text (GF_TEXT) or number (GF_INTEGER / GF_REAL).
    GetField* declare(int kind, const char* picture, const char* text, double number, int flags = 0)
    {
        textvar = b(text ? text : "");
        // Both numeric variables take the value, so whichever kind is declared finds it in its own
        // variable. The cast truncates toward zero, for example 12.34 becomes 12.
        integer = static_cast<std::int32_t>(number);
        real = number;
        // Chooses the address handed to addget by kind: the text buffer, the int32 or the double.
        // They are members so they stay alive for the whole read that follows.
        void* var = kind == GF_TEXT      ? static_cast<void*>(textvar.data())
                    : kind == GF_INTEGER ? static_cast<void*>(&integer)
                                         : static_cast<void*>(&real);
        // The field goes at row 2, column 2 with no explicit width (-1). The extra flags are ORed
        // into the kind; the paste test passes an access level this way.
        EXPECT_EQ(addget(fx.table, -1, 2, 2, var, picture, nullptr, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, -1, kind | flags, nullptr, nullptr, nullptr),
                  0);
        // addget appends, so the table's last field is the one just declared.
        return fx.table->last;
    }

    Fixture fx;
    std::string textvar;
    std::int32_t integer = 0;
    double real = 0;
};

// Each row declares one field, seeds the clipboard, then presses copy and reads the clipboard back
// in the row's format. For example, an integer 42 under "#####" fills the buffer as ___42, and the
// copy drops the leading blanks to give "42". A real 1.5 under "#####.##" gives "1.50". A text
// field copies every character, trailing blank included.
TEST_P(FieldClip, CopyTakesTheTrimmedNumberOrTheWholeText)
{
    // Text fields copy under this named format and numeric fields under LM_CF_TEXT, as the rows'
    // format column records.
    const unsigned lm_string = lm_clipboard_format("LM_STRING");
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        unsigned format;
        const char* copied;
    } rows[] = {
        {"integer ___42 copies 42", GF_INTEGER, "#####", nullptr, 42, LM_CF_TEXT, "42"},
        {"real copies its buffer without blanks", GF_REAL, "#####.##", nullptr, 1.5, LM_CF_TEXT,
         "1.50"},
        {"text copies the whole buffer", GF_TEXT, "xxxxx", "ab_c_", 0, lm_string, "ab c "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.close();
        fx.open(GetParam());
        declare(r.kind, r.picture, r.text, r.number);
        // The clipboard is seeded with "old" so that a copy which stored nothing fails the
        // comparison below instead of passing on leftover text.
        DataToClipboard(nullptr, "old", -1, LM_CF_TEXT, LM_DIR_LTR);
        fx.keys({K_COPY, K_LOOK});
        EXPECT_EQ(readgets(fx.table), 10);
        EXPECT_EQ(clipboard(r.format), r.copied);
    }
}

// Pasting goes through the field's kind. A left-to-right template fills from the left, for example
// "abc" into 8 places gives abc_____. An "h" picture puts the pasted bytes at the right end. Text
// that is too long is trimmed of blanks and then cut: "  abcdefgh  " into 4 places gives abcd.
// Numbers are parsed to a value and redrawn, so "1,234.5" under "#####.##" becomes _1234.50.
TEST_P(FieldClip, PasteStoresByTheFieldsKind)
{
    const unsigned lm_string = lm_clipboard_format("LM_STRING");
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        const char* put;
        unsigned format;
        int level;
        const char* buf;
    } rows[] = {
        {"template: left-aligned", GF_TEXT, "xxxxxxxx", "________", "abc", lm_string, 0,
         "abc_____"},
        {"right to left: right-aligned", GF_TEXT, "hhhhhh", "______", "\x80\x81", lm_string, 0,
         "____\x80\x81"},
        {"too long: trimmed, then cut", GF_TEXT, "xxxx", "____", "  abcdefgh  ", lm_string, 0,
         "abcd"},
        {"real: through its value", GF_REAL, "#####.##", nullptr, "1,234.5", LM_CF_TEXT, 0,
         "_1234.50"},
        {"integer: through its value", GF_INTEGER, "#####", nullptr, " 17 ", LM_CF_TEXT, 0,
         "___17"},
        {"a field the user may not edit keeps its text", GF_TEXT, "xxxx", "wxyz", "abcd", lm_string,
         50, "wxyz"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.close();
        fx.open(GetParam());
        // r.level goes in as the flags, so the last row's field carries access level 50 while the
        // others have level 0.
        declare(r.kind, r.picture, r.text, 0, r.level);
        userlevel = 5; // may see everything, edit only level 0 fields
        // The clipboard write must succeed, otherwise the paste would test nothing.
        ASSERT_TRUE(DataToClipboard(nullptr, r.put, -1, r.format, LM_DIR_LTR));
        fx.keys({K_PASTE, K_LOOK});
        EXPECT_EQ(readgets(fx.table), 10);
        EXPECT_EQ(u(fx.look.buf), r.buf);
    }
}

// A selection set on the memo before the read is removed before the first key acts. In a template,
// "abcde" with "bc" selected and backspace (key 8) gives a__de: the places are blanked and nothing
// moves. In a right-to-left field the remainder closes up from the right, giving __ade. A numeric
// field re-forms its number: deleting "12" from 12345.00 leaves 345, and typing 9 then appends to
// give 3459.00.
TEST_P(FieldClip, MouseSelectionIsDeletedFirst)
{
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        int selStart, selLength;
        std::vector<int> keys;
        const char* buf;
        int curPos;
    } rows[] = {
        {"template: backspace blanks the selection",
         GF_TEXT,
         "xxxxx",
         "abcde",
         0,
         1,
         2,
         {8, K_LOOK},
         "a__de",
         1},
        {"template: a typed character replaces it",
         GF_TEXT,
         "xxxxx",
         "abcde",
         0,
         1,
         2,
         {'z', K_LOOK},
         "az_de",
         2},
        {"right to left: the rest closes up from the right",
         GF_TEXT,
         "hhhhh",
         "abcde",
         0,
         1,
         2,
         {8, K_LOOK},
         "__ade",
         2},
        {"numeric: the rest is the number",
         GF_REAL,
         "#####.##",
         nullptr,
         12345,
         0,
         2,
         {8, K_LOOK},
         "__345.00",
         4},
        {"numeric: a digit after the deletion",
         GF_REAL,
         "#####.##",
         nullptr,
         12345,
         0,
         2,
         {'9', K_LOOK},
         "_3459.00",
         4},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.close();
        fx.open(GetParam());
        GetField* f = declare(r.kind, r.picture, r.text, r.number);
        Fixture::memo(f)->setSelection(r.selStart, r.selLength);
        // keystuff queues each key and must accept it (0) before the read starts.
        for (int k : r.keys)
            ASSERT_EQ(keystuff(k), 0);
        EXPECT_EQ(readgets(fx.table), 10);
        EXPECT_EQ(u(fx.look.buf), r.buf);
        EXPECT_EQ(fx.look.curPos, r.curPos);
        // The selection must be gone after the read, or it would be deleted again by the next key.
        EXPECT_EQ(Fixture::memo(f)->SelLength, 0);
    }
}

// x inside character i of the memo's text.
int x_of(TVcMemo* m, int i)
{
    // Scans the viewport's pixel columns from left to right. It returns the column after the first
    // one that charAt maps to character i. If no column maps to i, it returns -1, which callers
    // assert against.
    for (int x = 0; x < m->viewport()->width(); ++x)
        if (m->charAt(x) == i)
            return x + 1;
    return -1;
}

// Sends a left-button press and then a release straight to the viewport, at column x and half the
// viewport's height. QApplication::sendEvent delivers them synchronously, so clickPos is already
// set when the function returns. The release carries Qt::NoButton because no button remains held.
void click(TVcMemo* m, int x)
{
    const QPointF p(x, m->viewport()->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, p, m->viewport()->mapToGlobal(p), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, m->viewport()->mapToGlobal(p),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m->viewport(), &release);
}

// A click records clickPos as the character index plus one, and the next key acts at that place.
// For example, clicking character 3 of "abcde" and typing z gives abcze with the cursor at 4.
// Clicking the "/" of 12/34 moves to the next editable place, so typing 7 replaces the 3. In
// "###.##" holding _12.34, clicking character 4 and typing 7 gives _12.74.
TEST_P(FieldClip, AClickPlacesTheCursor)
{
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        int clicked; // character of the shown text
        int key;
        const char* buf;
        int curPos;
    } rows[] = {
        {"template: typing goes where the click was", GF_TEXT, "xxxxx", "abcde", 0, 3, 'z', "abcze",
         4},
        {"template: a click on a literal takes the next position", GF_TEXT, "99/99", "12/34", 0, 2,
         '7', "12/74", 4},
        {"right to left: typing goes in at the click", GF_TEXT, "hhhhh", "\x80\x81\x82__", 0, 3,
         K_DEL, "_\x80\x81\x82_", 3},
        {"numeric: a click in the decimals types there", GF_REAL, "###.##", nullptr, 12.34, 4, '7',
         "_12.74", 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.close();
        fx.open(GetParam());
        GetField* f = declare(r.kind, r.picture, r.text, r.number);
        TVcMemo* m = Fixture::memo(f);
        const int x = x_of(m, r.clicked);
        // A character that no pixel column maps to would make the click land at -1, so the row
        // stops here.
        ASSERT_GE(x, 0);
        click(m, x);
        EXPECT_EQ(m->clickPos, r.clicked + 1);
        fx.keys({r.key, K_LOOK});
        EXPECT_EQ(readgets(fx.table), 10);
        EXPECT_EQ(u(fx.look.buf), r.buf);
        EXPECT_EQ(fx.look.curPos, r.curPos);
        // The read consumes the click and resets clickPos, so a later key does not jump back to
        // it.
        EXPECT_EQ(m->clickPos, 0) << "consumed";
    }
}

// With right alignment turned off, the character stored first must be drawn to the left of the
// character stored third, even though the picture is right to left.
TEST_P(FieldClip, HebrewIsDrawnInItsStoredOrderFromTheLeft)
{
    GetField* f = declare(GF_TEXT, "hhhhh", "\x80\x81\x82__", 0);
    TVcMemo* m = Fixture::memo(f);
    m->RightAligned = false;
    const int first = x_of(m, 0);
    const int third = x_of(m, 2);
    ASSERT_GE(first, 0);
    ASSERT_GE(third, 0);
    EXPECT_LT(first, third) << "alef, stored first, is the leftmost character";
}

// Runs every test in both editions: 1 is named English and 0 Hebrew.
INSTANTIATE_TEST_SUITE_P(BothEditions, FieldClip, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "English" : "Hebrew"; });

} // namespace
