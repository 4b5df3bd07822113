// The numeric editor over the tender's own price and quantity pictures, key
// by key, once in a window field and once in a grid cell (where prices are
// typed): every row checks the value stored in the variable.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "shell/codepage.h"
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QMouseEvent>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace
{

// Keys of a row as a string: digits, ".", "/", "+", "-" stand for
// themselves; B backspace, D delete, < left, > right, ^ up, v down,
// P paste, E Enter, T Tab (next field), A accept, H home, I insert.
std::vector<int> keys_of(const char* s)
{
    // The letters that stand for named keys. Any other character is sent as its own code, so
    // "12.5vE" becomes '1', '2', '.', '5', K_DOWN, K_ENTER.
    static const struct {
        char c;
        int key;
    } named[] = {{'B', K_BS},  {'D', K_DEL},        {'<', K_LEFT},  {'>', K_RIGHT},
                 {'^', K_UP},  {'v', K_DOWN},       {'P', K_PASTE}, {'E', K_ENTER},
                 {'T', K_TAB}, {'A', K_CTRL_ENTER}, {'H', K_HOME},  {'I', K_INS}};
    std::vector<int> keys;
    for (; *s; ++s) {
        int key = static_cast<unsigned char>(*s);
        for (const auto& n : named)
            if (n.c == *s)
                key = n.key;
        keys.push_back(key);
    }
    return keys;
}

// One read of one field, from the variable's start value through a full key string to the stored
// value, beeps, shown text and number of field entries.
struct Row {
    const char* name;
    double start;     // the variable before the read
    int flags;        // GF_CLEARFIRST, GF_AUTOEXIT
    const char* clip; // on the clipboard before the read, null: untouched
    const char* keys; // the whole read, its last key included
    double stored;    // the variable after the read
    // Beeps the whole read should cause, counted through lm_bell_count.
    int bells;
    const char* shown; // the field's text after the read, null: not checked
    int reads;         // times the field was read (an exit key from the decimals
                       // ends the editor, the read loop reads the field again)
};

// The quantity picture: four digit positions and a separator; a sixth digit
// gives up a decimal.
const Row quantity[] = {
    {"four digits", 0, 0, nullptr, "1234E", 1234, 0, "1,234.00", 1},
    {"the separator becomes a digit", 0, 0, nullptr, "12345E", 12345, 0, "12345.00", 1},
    {"a sixth digit gives up a decimal", 0, 0, nullptr, "123456E", 123456, 0, "123456.0", 1},
    {"backspace after widening narrows back", 0, 0, nullptr, "123456BBBE", 123, 0, "  123.00", 1},
    {"delete after widening narrows back", 0, 0, nullptr, "123456DDDE", 123, 0, nullptr, 1},
    {"both decimals given up", 0, 0, nullptr, "12345678E", 12345678, 0, "12345678", 1},
    {"a ninth digit does not fit", 0, 0, nullptr, "123456789E", 12345678, 1, nullptr, 1},
    {"backspace after giving up both decimals", 0, 0, nullptr, "12345678BBBE", 12345, 0, "12345.00",
     1},
    {"backspace in the decimals after widening", 0, 0, nullptr, "123456.7BBBE", 12345, 0, nullptr,
     1},
    {"a decimal after widening", 0, 0, nullptr, "123456.7E", 123456.7, 0, "123456.7", 1},
    {"sign first", 0, 0, nullptr, "-1234.56E", -1234.56, 0, "-1234.56", 1},
    {"sign last", 0, 0, nullptr, "1234-E", -1234, 0, nullptr, 1},
    {"a signed number widens", 0, 0, nullptr, "-12345E", -12345, 0, "-12345.0", 1},
    {"the sign changes", 0, 0, nullptr, "-5+E", 5, 0, nullptr, 1},
    {"a sign in the decimals goes to the number", 0, 0, nullptr, "12.5-E", -12.5, 0, nullptr, 1},
    {"no room for a sign", 0, 0, nullptr, "123456-E", 123456, 1, nullptr, 1},
    {"the slash enters the decimals", 0, 0, nullptr, "1/5E", 1.5, 0, nullptr, 1},
    {"right enters the decimals", 0, 0, nullptr, "1>5E", 1.5, 0, nullptr, 1},
    {"the slash leaves the decimals, right goes back", 0, 0, nullptr, "1.2/3>4E", 13.24, 0, nullptr,
     1},
    {"left returns to the integer part", 0, 0, nullptr, "12.5<3E", 123.5, 0, nullptr, 1},
    {"the last decimal takes one digit", 0, 0, nullptr, "12.567E", 12.56, 1, nullptr, 1},
    {"up in the decimals ends the field", 0, 0, nullptr, "12.5^E", 12.5, 0, nullptr, 2},
    {"down in the decimals ends the field", 0, 0, nullptr, "12.5vE", 12.5, 0, nullptr, 2},
    {"up in the integer part beeps", 0, 0, nullptr, "12^E", 12, 1, nullptr, 1},
    {"tab from the decimals", 0, 0, nullptr, "12.5T", 12.5, 0, nullptr, 1},
    {"accept from the decimals", 0, 0, nullptr, "12.5A", 12.5, 0, nullptr, 1},
    {"home beeps", 0, 0, nullptr, "12H3E", 123, 1, nullptr, 1},
    {"paste with a separator", 0, 0, "1,250.50", "PE", 1250.5, 0, "1,250.50", 1},
    {"paste, then a digit at the units", 0, 0, "1,250.50", "P5E", 12505.5, 0, nullptr, 1},
    {"paste a negative fraction", 0, 0, "-0.5", "PE", -0.5, 0, nullptr, 1},
    {"after a pasted -0.5 a digit replaces the 0", 0, 0, "-0.5", "P3E", -3.5, 0, nullptr, 1},
    {"paste cuts a third decimal", 0, 0, "12.345", "PE", 12.34, 0, nullptr, 1},
    {"paste, then backspace", 0, 0, "12.345", "PBE", 1.34, 0, nullptr, 1},
    {"an existing value loses its last digits", 123456.5, 0, nullptr, "BBBE", 123.5, 0, nullptr, 1},
};

// The price picture: five digit positions and a separator; a seventh digit
// gives up a decimal.
const Row price[] = {
    {"seven digits, three backspaces, new decimals", 0, 0, nullptr, "1234567BBB.25E", 1234.25, 0,
     " 1,234.25", 1},
    {"an existing 1234567.5 loses three digits", 1234567.5, 0, nullptr, "BBBE", 1234.5, 0,
     " 1,234.50", 1},
    {"eight digits, one backspace", 0, 0, nullptr, "12345678BE", 1234567, 0, "1234567.0", 1},
    {"eight digits, four backspaces", 0, 0, nullptr, "12345678BBBBE", 1234, 0, nullptr, 1},
    {"nine digits fill the picture", 0, 0, nullptr, "123456789E", 123456789, 0, "123456789", 1},
    {"a tenth digit does not fit", 0, 0, nullptr, "1234567890E", 123456789, 1, nullptr, 1},
    {"a signed six digits", 0, 0, nullptr, "-123456E", -123456, 0, "-123456.0", 1},
    {"delete in the decimals", 0, 0, nullptr, "12.34DE", 12.3, 0, nullptr, 1},
    {"backspace out of the decimals", 0, 0, nullptr, "12.34BBBBE", 1, 0, nullptr, 1},
    {"backspace on zero beeps", 0, 0, nullptr, "BE", 0, 1, nullptr, 1},
    {"backspace goes on in the decimals of 0.5", 0.5, 0, nullptr, "BE", 0, 0, nullptr, 1},
    {"flag 0x80: a digit starts a new number", 1234.5, GF_CLEARFIRST, nullptr, "5E", 5, 0, nullptr,
     1},
    {"flag 0x80: a point starts a new number", 1234.5, GF_CLEARFIRST, nullptr, ".75E", 0.75, 0,
     "     0.75", 1},
    {"flag 0x80: a sign starts a new number", 1234.5, GF_CLEARFIRST, nullptr, "-7E", -7, 0, nullptr,
     1},
    {"flag 0x80: right keeps the value", 1234.5, GF_CLEARFIRST, nullptr, ">5E", 1234.55, 0, nullptr,
     1},
    {"flag 0x100: the last decimal leaves", 0, GF_AUTOEXIT, nullptr, "1.25", 1.25, 0, nullptr, 1},
    {"paste with a separator", 0, 0, "1,250.50", "PE", 1250.5, 0, " 1,250.50", 1},
    {"paste a negative fraction", 0, 0, "-0.5", "PE", -0.5, 0, "    -0.50", 1},
    {"paste cuts a third decimal", 0, 0, "12.345", "PE", 12.34, 0, nullptr, 1},
    {"up in the decimals ends the field", 0, 0, nullptr, "1.5^E", 1.5, 0, nullptr, 2},
};

// The wide price picture.
const Row wide[] = {
    {"seven digits take the separator", 0, 0, nullptr, "1234567E", 1234567, 0, "1234567.00", 1},
    {"eight digits give up a decimal", 0, 0, nullptr, "12345678E", 12345678, 0, "12345678.0", 1},
    {"eight digits, four backspaces, a decimal", 0, 0, nullptr, "12345678BBBB.5E", 1234.5, 0,
     "  1,234.50", 1},
    {"a signed six digits", 0, 0, nullptr, "-123456E", -123456, 0, "-123456.00", 1},
    {"a signed seven digits", 0, 0, nullptr, "-1234567E", -1234567, 0, "-1234567.0", 1},
    {"no room for a sign", 0, 0, nullptr, "1234567-E", 1234567, 1, nullptr, 1},
    {"sign, digits, backspaces", 0, 0, nullptr, "-1234BBB5E", -15, 0, nullptr, 1},
    {"paste with a separator", 0, 0, "1,250.50", "PE", 1250.5, 0, "  1,250.50", 1},
    {"paste a negative fraction", 0, 0, "-0.5", "PE", -0.5, 0, nullptr, 1},
    {"paste cuts a third decimal", 0, 0, "12.345", "PE", 12.34, 0, nullptr, 1},
    {"down in the decimals ends the field", 0, 0, nullptr, "9.9vE", 9.9, 0, nullptr, 2},
};

// The unit price picture: "$" marks the point, no separators.
const Row unit[] = {
    {"sign, digit, backspace, digit", 0, 0, nullptr, "-3B4E", -4, 0, "  -4.00", 1},
    {"sign, digit, backspace, digits, decimal", 0, 0, nullptr, "-5B12.5E", -12.5, 0, " -12.50", 1},
    {"a digit after the sign replaces the 0", 0, 0, nullptr, "-123E", -123, 0, "-123.00", 1},
    {"the sign after the digits", 0, 0, nullptr, "123-E", -123, 0, "-123.00", 1},
    {"a signed number is full at three digits", 0, 0, nullptr, "-1234E", -123, 1, "-123.00", 1},
    {"the sign goes with its zero", 0, 0, nullptr, "-5BBE", 0, 0, "   0.00", 1},
    {"after the sign has gone the number is positive", 0, 0, nullptr, "-5BB7E", 7, 0, nullptr, 1},
    {"four digits", 0, 0, nullptr, "1234E", 1234, 0, "1234.00", 1},
    {"without a point in the picture nothing widens", 0, 0, nullptr, "12345E", 1234, 1, "1234.00",
     1},
    {"backspace on a full number", 0, 0, nullptr, "1234BE", 123, 0, " 123.00", 1},
    {"backspace through the decimals", 0, 0, nullptr, "12.34BBBBE", 1, 0, "   1.00", 1},
    {"backspace in a signed number", 0, 0, nullptr, "-123BE", -12, 0, " -12.00", 1},
    {"paste with a separator", 0, 0, "1,250.50", "PE", 1250.5, 0, "1250.50", 1},
    {"paste a negative fraction", 0, 0, "-0.5", "PE", -0.5, 0, "  -0.50", 1},
    {"paste cuts a third decimal", 0, 0, "12.345", "PE", 12.34, 0, "  12.34", 1},
    {"up in the decimals ends the field", 0, 0, nullptr, "1.5^E", 1.5, 0, nullptr, 2},
};

// Two grid columns, a 12-wide string and a 12-wide real. declare puts the field in cell (1, 1).
const LmGridColumn columns[] = {
    {0, 11, 12, GC_STRING1, 0, nullptr, nullptr},
    {12, 23, 12, GC_REAL, 0, nullptr, nullptr},
};

// 0: a field of its own in the window, 1: a cell of a grid.
class EditorPictures : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override { fx.open(1); }
    void TearDown() override { fx.close(); }

    // Declares a real field with the row's flags. With parameter 0 it is a window field at (2, 2);
    // with parameter 1 it is a grid cell (1, 1) made right to left. Both use the pre hook so
    // entries are counted, and the field just added is returned as the table's last.
    GetField* declare(const char* picture, double* var, int flags)
    {
        the_table = fx.table;
        if (GetParam() == 0) {
            EXPECT_EQ(addget(fx.table, -1, 2, 2, var, picture, nullptr, nullptr, nullptr,
                             VC_DEFAULT, VC_DEFAULT, -1, GF_REAL | flags, nullptr, pre, nullptr),
                      0);
        } else {
            auto* g = new TLmGrid(winfo[fx.wno].form, 0, 1, 1, nullptr, 0, 1, columns, nullptr, 3,
                                  2, 30, 2, fx.wno);
            vcgridshow(g);
            // The price cell is right to left, yet every row expects the same stored value and
            // shown text as in a window field.
            g->setCellDirection(1, 1, GD_RTL);
            EXPECT_EQ(addgridget(g, fx.table, -1, 1, 1, var, picture, nullptr, nullptr, nullptr,
                                 VC_DEFAULT, VC_DEFAULT, -1, GF_REAL | flags, nullptr, pre,
                                 nullptr),
                      0);
        }
        return fx.table->last;
    }

    // Each row runs on a fresh fixture so the clipboard, queue and editor state of one row cannot
    // reach the next. All keys are queued before readgets, so the row's last key must end the read
    // with the queue empty.
    void run(const char* picture, const Row* rows, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) {
            const Row& r = rows[i];
            SCOPED_TRACE(std::string(picture) + ": " + r.name + " (" + r.keys + ")");
            // SetUp has already opened the fixture, so it is closed before each reopen.
            fx.close();
            fx.open(1);
            // A row with clip puts that text on the clipboard for the P key to paste.
            if (r.clip) {
                ASSERT_TRUE(DataToClipboard(nullptr, r.clip, static_cast<int>(std::strlen(r.clip)),
                                            LM_CF_TEXT, LM_DIR_LTR));
            }
            double var = r.start;
            GetField* f = declare(picture, &var, r.flags);
            ASSERT_NE(f, nullptr);
            for (int k : keys_of(r.keys))
                ASSERT_EQ(keystuff(k), 0);
            // Cleared after the keys are queued and just before the read, so visits holds only
            // this read's entries into the field.
            visits.clear();
            lm_bell_count = 0;
            const int end = readgets(fx.table);
            // empty_queue answers a dry queue with the abort key, so an abort result means the row
            // had too few keys.
            EXPECT_NE(end, vckey[KS_ABORT]) << "the read ran out of keys";
            EXPECT_EQ(lm_keyqueue_count(), 0);
            EXPECT_DOUBLE_EQ(var, r.stored);
            EXPECT_EQ(lm_bell_count, r.bells);
            if (r.shown) {
                // Both sides go through u, so blanks are compared and shown as "_".
                EXPECT_EQ(u(f->dispBuf), u(r.shown));
            }
            // In "12.5^E" the up key in the decimals ends the editor and the read loop enters the
            // field again, so pre runs twice and reads is 2.
            EXPECT_EQ(static_cast<int>(visits.size()), r.reads);
        }
    }

    Fixture fx;
};

// With "-,###.##" (eight characters): "1234E" shows "1,234.00"; "12345E" puts a digit where the
// separator was, "12345.00"; "123456E" gives up a decimal, "123456.0"; and eight digits fill all
// eight characters.
TEST_P(EditorPictures, Quantity)
{
    run("-,###.##", quantity, std::size(quantity));
}
TEST_P(EditorPictures, Price)
{
    // "-#,###.##" is nine characters, so "123456789" fills it and a tenth digit beeps.
    run("-#,###.##", price, std::size(price));
}
TEST_P(EditorPictures, WidePrice)
{
    // "-##,###.##" is ten characters: seven digits take the separator, "1234567.00", and eight
    // give up a decimal, "12345678.0".
    run("-##,###.##", wide, std::size(wide));
}
TEST_P(EditorPictures, UnitPrice)
{
    // Without a separator the number cannot widen: "1234.00" fills the seven characters, so
    // "12345E" keeps 1234 and beeps once.
    run("-###$##", unit, std::size(unit));
}

// A click right of the point types at the clicked decimal (the click gives
// the cursor); one on the integer part moves the digit the deletion keys take.
TEST(EditorPictureClicks, AClickPlacesTheCursorInThePrice)
{
    // clicked is an index into " 1,234.56". For example, 7 is the 5, and a 9 typed there stores
    // 1234.96. Index 3 is the 2, and delete there leaves 134.56.
    const struct {
        const char* name;
        int clicked; // character of " 1,234.56"
        const char* keys;
        double stored;
        int bells;
    } rows[] = {
        {"on a decimal: typed there", 7, "9E", 1234.96, 0},
        {"on the last decimal, which holds a digit: refused", 8, "9E", 1234.56, 1},
        {"on the point: the integer part", 6, "9E", 12349.56, 0},
        {"on a digit: delete takes it", 3, "DE", 134.56, 0},
        {"on a digit: backspace takes the one right of it", 3, "BE", 124.56, 0},
        {"on a digit: typing enters at the units", 3, "9E", 12349.56, 0},
    };
    Fixture fx;
    // Each row opens its own fixture and closes it at the end, because this test has no SetUp.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.open(1);
        the_table = fx.table;
        double var = 1234.56;
        ASSERT_EQ(addget(fx.table, -1, 2, 2, &var, "-#,###.##", nullptr, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, GF_REAL, nullptr, nullptr, nullptr),
                  0);
        TVcMemo* m = Fixture::memo(fx.table->first);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(Fixture::shown(fx.table->first), " 1,234.56");
        int x = -1;
        // Scans the viewport from the left for the first pixel column inside the wanted character.
        // The extra pixel puts the click just inside it rather than on its edge.
        for (int px = 0; px < m->viewport()->width() && x < 0; ++px)
            if (m->charAt(px) == r.clicked)
                x = px + 1;
        ASSERT_GE(x, 0);
        // The click lands at half the viewport's height, on the single text line.
        const QPointF p(x, m->viewport()->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, p, m->viewport()->mapToGlobal(p),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, m->viewport()->mapToGlobal(p),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m->viewport(), &release);
        // The memo records the clicked character one above its index, so index 7 gives clickPos 8.
        ASSERT_EQ(m->clickPos, r.clicked + 1);
        for (int k : keys_of(r.keys))
            ASSERT_EQ(keystuff(k), 0);
        lm_bell_count = 0;
        // The result is not checked; only the stored value and the beeps are.
        readgets(fx.table);
        EXPECT_DOUBLE_EQ(var, r.stored);
        EXPECT_EQ(lm_bell_count, r.bells);
        fx.close();
    }
}

// 0 runs every picture in a window field and 1 in a grid cell, with the names the suite shows.
INSTANTIATE_TEST_SUITE_P(Places, EditorPictures, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Window" : "GridCell"; });

} // namespace
