// The three field editors key by key: cases typed through the key reader's
// queue into a real field of a real window, in both editions.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace {

// Backspace is sent as the plain code 8 rather than a named key.
constexpr int BS = 8, DEL = K_DEL, LEFT = K_LEFT, RIGHT = K_RIGHT, HOME = K_HOME, END = K_END;
// Byte codes typed as letters in the right-to-left rows; buffers show them as \x80 to \x83.
constexpr int ALEF = 0x80, BET = 0x81, GIMEL = 0x82, DALET = 0x83;

// One read of one field. The rows that end with K_LOOK are checked at the look, and the others
// after the read. The rows ending in K_LOOK expect 10, while the rows left by flag 0x100 expect
// 13.
struct EditCase {
    const char* name;
    const char* picture; // null: none
    int kind;            // GF_TEXT, GF_INTEGER or GF_REAL
    const char* text;    // text variable ("_" blank)
    double number;       // numeric variable
    int flags;
    std::vector<int> keys;
    int result;          // the read's result
    const char* buf;     // at the look (or at the end without one)
    const char* shown;   // control text at the look, null: not checked
    // The field's cursor, the cursor the buffer rows track, as against the caret index in the
    // control.
    int curPos;          // -1: not checked
    int caret;           // -1: not checked
    int bells;
    int hebrew;          // layout while editing: 1, 0, or -1 not checked
};

// For example, "12" in "99/99/9999" fills both day positions and the cursor jumps the slash to 3.
// The buffer is "12/__/____", and the control shows the blanks as spaces.
const EditCase cases[] = {
    // ---- template
    {"date: two digits jump the slash", "99/99/9999", GF_TEXT, "__________", 0, 0,
     {'1', '2', K_LOOK}, 10, "12/__/____", "12/  /    ", 3, 3, 0, 0},
    {"date: backspace after the slash blanks the second digit", "99/99/9999", GF_TEXT,
     "__________", 0, 0, {'1', '2', BS, K_LOOK}, 10, "1_/__/____", nullptr, 1, 1, 0, -1},
    {"date: blank shows a single blank", "99/99/9999", GF_TEXT, "__________", 0, 0,
     {K_LOOK}, 10, "__/__/____", " ", 0, 0, 0, -1},
    {"9 refuses a letter", "999", GF_TEXT, "___", 0, 0, {'a', K_LOOK}, 10, "___", nullptr, 0,
     -1, 1, -1},
    {"A stores upper case", "AAA", GF_TEXT, "___", 0, 0, {'b', K_LOOK}, 10, "B__", "B  ", 1, 1,
     0, -1},
    {"a keeps the case and refuses a digit", "aa", GF_TEXT, "__", 0, 0, {'b', '1', K_LOOK}, 10,
     "b_", nullptr, 1, -1, 1, -1},
    {"flag 0x80: the first digit blanks 1234", "9999", GF_TEXT, "1234", 0, GF_CLEARFIRST,
     {'5', K_LOOK}, 10, "5___", nullptr, 1, -1, 0, -1},
    {"flag 0x80: a move first keeps the text", "9999", GF_TEXT, "1234", 0, GF_CLEARFIRST,
     {RIGHT, '5', K_LOOK}, 10, "1534", nullptr, 2, -1, 0, -1},
    {"flag 0x100: XX filled leaves with Enter", "XX", GF_TEXT, "__", 0, GF_AUTOEXIT,
     {'a', 'b'}, 13, "AB", nullptr, -1, -1, 0, -1},
    {"without 0x100 a third character is refused", "XX", GF_TEXT, "__", 0, 0,
     {'a', 'b', 'c', K_LOOK}, 10, "AB", nullptr, 1, -1, 1, -1},
    {"no picture: three x, the cursor stops on the third", nullptr, GF_TEXT, "abc", 0, 0,
     {RIGHT, RIGHT, RIGHT, K_LOOK}, 10, "abc", "abc", 2, 2, 1, 0},
    {"delete blanks and moves on", "xxxxx", GF_TEXT, "abcde", 0, 0, {RIGHT, DEL, K_LOOK}, 10,
     "a_cde", nullptr, 2, -1, 0, -1},
    {"left on the first position beeps", "xxx", GF_TEXT, "abc", 0, 0, {LEFT, K_LOOK}, 10, "abc",
     nullptr, 0, -1, 1, -1},
    {"H picture switches to the Hebrew layout", "HHH", GF_TEXT, "___", 0, 0, {ALEF, K_LOOK}, 10,
     "\x80__", nullptr, 1, -1, 0, 1},
    {"a character outside 32..154 beeps", "xxx", GF_TEXT, "___", 0, 0, {200, K_LOOK}, 10, "___",
     nullptr, 0, -1, 1, -1},
    {"home and end beep: a template has no use for them", "xxxxx", GF_TEXT, "abcde", 0, 0,
     {RIGHT, RIGHT, HOME, END, 'z', K_LOOK}, 10, "abzde", nullptr, 3, -1, 2, -1},
    // ---- right to left
    {"rtl: three letters fill from the right", "hhhhhhhhhh", GF_TEXT, "__________", 0, 0,
     {ALEF, BET, GIMEL, K_LOOK}, 10, "_______\x82\x81\x80", "       \x82\x81\x80", 6, 7, 0, 1},
    {"rtl: digits after them read left to right", "hhhhhhhhhh", GF_TEXT, "__________", 0, 0,
     {ALEF, BET, GIMEL, '1', '2', '3', K_LOOK}, 10, "____123\x82\x81\x80", nullptr, 6, -1, 0, 1},
    {"rtl: a letter after the number goes left of it", "hhhhhhhhhh", GF_TEXT, "__________", 0,
     0, {ALEF, BET, GIMEL, '1', '2', '3', DALET, K_LOOK}, 10, "___\x83" "123\x82\x81\x80", nullptr,
     -1, -1, 0, 1},
    {"rtl: a point closing a number moves to its left end", "hhhhhhhhhh", GF_TEXT, "__________",
     0, 0, {'1', '2', '.', DALET, K_LOOK}, 10, "______\x83.12", nullptr, 5, -1, 0, 1},
    {"rtl: backspace takes the last letter back", "hhhhhhhhhh", GF_TEXT, "__________", 0, 0,
     {ALEF, BET, BS, K_LOOK}, 10, "_________\x80", nullptr, 8, -1, 0, -1},
    {"rtl: home and end", "hhhhh", GF_TEXT, "__\x81\x80_", 0, 0, {END, K_LOOK}, 10,
     "__\x81\x80_", nullptr, 2, -1, 0, -1},
    {"rtl: flag 0x100 leaves when the leftmost is filled", "hh", GF_TEXT, "__", 0, GF_AUTOEXIT,
     {ALEF, BET}, 13, "\x81\x80", nullptr, -1, -1, 0, -1},
    {"rtl: no room left beeps", "hh", GF_TEXT, "__", 0, 0, {ALEF, BET, GIMEL, K_LOOK}, 10,
     "\x81\x80", nullptr, -1, -1, 1, -1},
    // ---- numeric
    {"123 enters from the right", "#####.##", GF_REAL, nullptr, 0, 0, {'1', '2', '3', K_LOOK},
     10, "__123.00", "  123.00", 4, 5, 0, 0},
    {"a point, then 4 in the decimals", "#####.##", GF_REAL, nullptr, 0, 0,
     {'1', '2', '3', '.', '4', K_LOOK}, 10, "__123.40", "  123.40", 7, 7, 0, -1},
    {"backspace in the decimals", "#####.##", GF_REAL, nullptr, 0, 0,
     {'1', '2', '3', '.', '4', BS, K_LOOK}, 10, "__123.00", nullptr, 6, -1, 0, -1},
    {"backspace back into the integer part", "#####.##", GF_REAL, nullptr, 0, 0,
     {'1', '2', '3', '.', '4', BS, BS, BS, K_LOOK}, 10, "___12.00", "   12.00", 4, -1, 0, -1},
    {"minus without a sign position beeps", "#####.##", GF_REAL, nullptr, 0, 0, {'-', K_LOOK},
     10, "____0.00", nullptr, -1, -1, 1, -1},
    {"minus with a sign position", "-####.##", GF_REAL, nullptr, 0, 0, {'5', '-', K_LOOK}, 10,
     "___-5.00", "   -5.00", -1, -1, 0, -1},
    {"flag 0x80 clears 1234 on the first digit", "#####.##", GF_REAL, nullptr, 1234, GF_CLEARFIRST,
     {'5', K_LOOK}, 10, "____5.00", nullptr, -1, -1, 0, -1},
    {"flag 0x100 leaves when the integer picture is full", "###", GF_INTEGER, nullptr, 0,
     GF_AUTOEXIT, {'1', '2', '3'}, 13, "123", nullptr, -1, -1, 0, -1},
    {"separators only in the shown text", "##,###", GF_INTEGER, nullptr, 0, 0,
     {'1', '2', '3', '4', K_LOOK}, 10, "__1234", " 1,234", -1, -1, 0, -1},
    {"a point without decimals beeps", "#####", GF_INTEGER, nullptr, 0, 0, {'.', K_LOOK}, 10,
     "____0", nullptr, -1, -1, 1, -1},
    {"a full integer part refuses a digit", "###", GF_INTEGER, nullptr, 123, 0, {'4', K_LOOK},
     10, "123", nullptr, -1, -1, 1, -1},
    {"last decimal takes one digit", "###.#", GF_REAL, nullptr, 0, 0,
     {'1', '.', '5', '6', K_LOOK}, 10, "__1.5", nullptr, -1, -1, 1, -1},
    {"a digit over an overflow mark starts from blank", "###.##", GF_REAL, nullptr, 1234567, 0,
     {'5', K_LOOK}, 10, "__5.00", nullptr, -1, -1, 0, -1},
    {"a move keeps the overflow mark", "###.##", GF_REAL, nullptr, 1234567, 0, {LEFT, K_LOOK}, 10,
     "******", nullptr, -1, -1, 0, -1},
    {"a read-only field keeps its overflow mark", "###.##", GF_REAL, nullptr, 1234567, 10,
     {'5', '.', K_LOOK}, 10, "******", nullptr, -1, -1, 2, -1},
};

// The parameter is the edition: 1 English, 0 Hebrew.
class Editors : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { fx.open(GetParam()); }
    void TearDown() override { fx.close(); }
    Fixture fx;
};

TEST_P(Editors, KeyByKey)
{
    // Every case gets a fresh fixture, so no queue, layout or field state carries over.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        fx.close();
        fx.open(GetParam());
        std::string text;
        // Both numeric variables come from number, and var points at the one the kind asks for.
        std::int32_t integer = static_cast<std::int32_t>(c.number);
        double real = c.number;
        void* var = nullptr;
        // A writable copy of the text with its terminator, since the field writes its result into
        // the variable. b turns "_" into blanks first.
        std::vector<char> textvar;
        if (c.kind == GF_TEXT) {
            text = b(c.text);
            textvar.assign(text.begin(), text.end());
            textvar.push_back('\0');
            var = textvar.data();
        } else {
            var = c.kind == GF_INTEGER ? static_cast<void*>(&integer) : static_cast<void*>(&real);
        }
        // The field has no pre or validation hook, so only the editor itself is tested.
        ASSERT_EQ(addget(fx.table, -1, 2, 2, var, c.picture, nullptr, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, -1, c.kind | c.flags, nullptr, nullptr, nullptr),
                  0);
        GetField* f = fx.table->first;
        for (int k : c.keys)
            ASSERT_EQ(keystuff(k), 0);
        lm_bell_count = 0;
        // When the last key is K_LOOK, the snapshot taken during editing is checked. Otherwise the
        // read ended by itself, as with flag 0x100, and the buffer is checked afterwards.
        const bool looked = !c.keys.empty() && c.keys.back() == K_LOOK;
        EXPECT_EQ(readgets(fx.table), c.result);
        EXPECT_EQ(lm_keyqueue_count(), 0);
        if (looked) {
            ASSERT_TRUE(fx.look.taken);
            EXPECT_EQ(u(fx.look.buf), c.buf);
            if (c.shown) {
                EXPECT_EQ(fx.look.shown, std::string(c.shown));
            }
            if (c.curPos >= 0) {
                EXPECT_EQ(fx.look.curPos, c.curPos);
            }
            if (c.caret >= 0) {
                EXPECT_EQ(fx.look.caret, c.caret);
            }
            EXPECT_EQ(fx.look.bells, c.bells);
            if (c.hebrew >= 0) {
                EXPECT_EQ(fx.look.hebrewLayout, c.hebrew == 1);
            }
        } else {
            // Without a look the buffer and beeps are read after the read. For example, "XX" with
            // flag 0x100 turns 'a', 'b' into "AB" and returns 13.
            EXPECT_EQ(u(f->buf), c.buf);
            EXPECT_EQ(lm_bell_count, c.bells);
        }
        // Even the "H" rows, which switch to the Hebrew layout while editing, must leave the
        // layout as it was at the start.
        EXPECT_FALSE(ishebkb()) << "the layout of the start is restored";
        // Every case expects the field's cursor back at 0 once the read has ended.
        EXPECT_EQ(f->curPos, 0);
    }
}

// English runs first, then Hebrew, under those names.
INSTANTIATE_TEST_SUITE_P(BothEditions, Editors, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "English" : "Hebrew"; });

} // namespace
