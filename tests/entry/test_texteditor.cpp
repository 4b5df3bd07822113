// The multi-line text editor on a real text-block grid, driven by keys from
// the type-ahead queue: the encoded buffer, word wrap by pixel width, the
// runs of the other direction, the maximum length, styles, the clipboard,
// cursor keys, damaged states and text-block fields of a read.
#include "entry_fixture.h"
#include "test_support.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "entry/texteditor.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/optpanels.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QByteArray>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace
{

constexpr int ESC = 27, ACCEPT = 10, ENTER = 13, BS = 8, DEL = 339, HOME = 327, END = 335, UP = 328,
              DOWN = 336, LEFT = 331, RIGHT = 333, CTRL_PGUP = 388, CTRL_PGDN = 374, PASTE = 390;
// Hebrew letters in code page 862: shin, lamed, vav, final mem.
constexpr int SHIN = 0x99, LAMED = 0x8C, VAV = 0x85, MEM = 0x8D;

// A key in the queue that runs the next of the test's actions where it
// stands among the keys; the editor then sees no key.
constexpr int K_ACT = 0x7FE0;
// Checks run in order by act_filter, one per K_ACT reached in the queue. They inspect the editor's
// state partway through an edit.
std::vector<std::function<void()>> actions;
std::size_t actionAt = 0;
// The filter that was installed before start() replaced it. Keys other than the two test keys are
// passed on to it.
LmKbFunc chained = nullptr;

// A key in the queue that switches the keyboard layout, as the user does.
constexpr int K_LAYOUT = 0x7FE1;

// Installed as the keyboard filter. It returns 0 for K_LAYOUT and K_ACT so the editor never sees
// them. Running out of actions records a failure instead of indexing past the list.
int act_filter(int key)
{
    if (key == K_LAYOUT) {
        hebkb(!ishebkb());
        return 0;
    }
    if (key == K_ACT) {
        if (actionAt < actions.size())
            actions[actionAt++]();
        else
            ADD_FAILURE() << "no action left";
        return 0;
    }
    return chained ? chained(key) : key;
}

// Installed as vcehook5 in the cases that need it. Returning 1 keeps Enter in the text as a hard
// end, so it does not end the edit.
int keep_in_text(GetTable*)
{
    return 1;
}

// The text with its codes readable: blank "_", soft end "|", split "/",
// hard end "#".
std::string readable(const char* text, int n)
{
    // Code 17 is tested before the range 16–23, so it reads as "/" and not "|".
    std::string r;
    for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        r += c >= 8 && c <= 15    ? '_'
             : c == 17            ? '/'
             : c >= 16 && c <= 23 ? '|'
             : c >= 24 && c <= 31 ? '#'
                                  : static_cast<char>(c);
    }
    return r;
}

// The reverse of readable, for texts given to the editor.
std::string encoded(const std::string& s)
{
    std::string r;
    for (char c : s)
        r += c == '_' ? '\x08' : c == '|' ? '\x10' : c == '/' ? '\x11' : c == '#' ? '\x18' : c;
    return r + '\x7F';
}

class TextEditorTest : public ::testing::Test
{
  protected:
    // The editor is freed before the fixture closes its window and grid.
    void TearDown() override
    {
        if (ed)
            freetexteditor(ed);
        ed = nullptr;
        actions.clear();
        fx.close();
    }

    // A window with a text-block grid of 6 data rows in the edition.
    void start(int edition)
    {
        if (ed)
            freetexteditor(ed);
        ed = nullptr;
        fx.close();
        fx.open(edition);
        // setkbfunc returns the previous filter, which act_filter then chains to.
        chained = setkbfunc(act_filter);
        actions.clear();
        actionAt = 0;
        const int widths[] = {30};
        grid = new TVcBaseGrid(winfo[fx.wno].form, 0, 1.0f, -1, nullptr, 1, nullptr, widths, 1, 7,
                               1, 0, 8, fx.wno);
        vcgridshow(grid);
    }

    // An editor on rows 1.. of the grid with the given text ("_" blanks).
    TextEditor* editor(int direction, const std::string& text = "", int rows = 6, int cap = 200)
    {
        // The second argument is 0 when LmLanguage is 1 and 1 otherwise.
        ed = newtexteditor(cap, LmLanguage == 1 ? 0 : 1, direction);
        EXPECT_NE(ed, nullptr);
        // Places the editor at grid column 0 over rows 1 to rows, below the grid's first row.
        EXPECT_EQ(lm_textblock_place(ed, grid, 0, 1, rows), 0);
        if (!text.empty()) {
            EXPECT_GE(lm_textblock_set(ed, encoded(text).c_str(), nullptr), 0);
        }
        return ed;
    }

    int px(const char* s) const
    {
        // Tests set widthPixels to the measured width of a sample text. The wrap point then falls
        // exactly after that text, whatever font the grid uses.
        return vcgridtextwidth(s, static_cast<int>(std::strlen(s)), grid->gridFont, nullptr, 0);
    }

    std::string text() const
    {
        char out[512];
        const int n = lm_textblock_get(ed, out, sizeof out, nullptr);
        // A negative count from the getter shows as "<bad>" instead of being decoded.
        return n < 0 ? "<bad>" : readable(out, n);
    }

    std::vector<int> styles() const
    {
        char out[512], sty[512];
        // One style byte per character, so the vector has as many entries as the text.
        const int n = lm_textblock_get(ed, out, sizeof out, sty);
        return std::vector<int>(sty, sty + std::max(n, 0));
    }

    std::string cell(int row) const { return grid->cellText(row, 0).toStdString(); }

    void act(std::function<void()> f) { actions.push_back(std::move(f)); }

    Fixture fx;
    TVcBaseGrid* grid = nullptr;
    TextEditor* ed = nullptr;
};

// ---- typing, in both editions --------------------------------------------------

TEST_F(TextEditorTest, TypingStoresTheEncodedText)
{
    // Traces of the right-to-left runs: after Hebrew letters and a blank, the digits 2,0,2,4 are
    // stored as "4202" so they read 2024 on screen. Key 12 switches this off, and "20" is stored
    // as typed. Letters typed with the English layout are stored as a reversed run, "ab" becoming
    // "ba". The English edition keeps "2024" in order.
    const struct {
        const char* name;
        int edition;
        int direction;
        bool keepInText; // vcehook5 keeps Enter in the text
        std::vector<int> keys;
        const char* expected;
        int bells;
    } cases[] = {
        {"space is 8", 1, 1, false, {'a', ' ', 'b'}, "a_b", 0},
        {"space is 8, Hebrew edition", 0, -1, false, {SHIN, ' ', LAMED}, "\x99_\x8C", 0},
        {"Enter is 24", 1, 1, true, {'a', ENTER, 'b'}, "a#b", 0},
        {"Enter is 24 right to left", 0, -1, true, {SHIN, ENTER, VAV}, "\x99#\x85", 0},
        {"backspace at the start", 1, 1, false, {BS, 'x'}, "x", 1},
        {"backspace at the start, Hebrew", 0, -1, false, {BS, SHIN}, "\x99", 1},
        {"backspace joins lines", 1, 1, true, {'a', ENTER, 'b', LEFT, BS}, "ab", 0},
        {"delete at the end", 1, 1, false, {'a', DEL}, "a", 1},
        {"overwrite", 1, 1, false, {'a', 'b', 'c', HOME, 338, 'x', 'y'}, "xyc", 0},
        // Right to left with the Hebrew layout: digits keep their order on
        // the screen (stored from the right, shown reversed).
        {"Hebrew then 2024",
         0,
         -1,
         false,
         {SHIN, LAMED, VAV, MEM, ' ', '2', '0', '2', '4'},
         "\x99\x8C\x85\x8D_4202",
         0},
        {"2024 then Hebrew", 0, -1, false, {'2', '0', '2', '4', ' ', SHIN}, "4202_\x99", 0},
        {"a trailing blank goes past the run",
         0,
         -1,
         false,
         {SHIN, ' ', 'a', 'b', ' ', VAV},
         "\x99_ba_\x85",
         0},
        {"key 12 switches the runs off", 0, -1, false, {12, SHIN, ' ', '2', '0'}, "\x99_20", 0},
        {"English layout in a Hebrew text",
         0,
         -1,
         false,
         {SHIN, ' ', K_LAYOUT, 'a', 'b'},
         "\x99_ba",
         0},
        {"a bracket opens a run after a blank",
         0,
         -1,
         false,
         {SHIN, ' ', '(', '1', ')'},
         "\x99_)1(",
         0},
        // Hebrew typed into a left-to-right text keeps its own order.
        {"Hebrew in an English text",
         0,
         1,
         false,
         {'a', ' ', K_LAYOUT, SHIN, LAMED, ' ', K_LAYOUT, 'c'},
         "a_\x8C\x99_c",
         0},
        // The English edition has no right-to-left texts.
        {"English edition: 2024 in order",
         1,
         -1,
         false,
         {SHIN, LAMED, VAV, MEM, ' ', '2', '0', '2', '4'},
         "\x99\x8C\x85\x8D_2024",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edition);
        editor(c.direction);
        vcehook5 = c.keepInText ? keep_in_text : nullptr;
        for (int k : c.keys)
            keystuff(k);
        // ACCEPT ends edittext and is its result. Bells are measured as a difference because
        // lm_bell_count is not reset here.
        keystuff(ACCEPT);
        const int bells = lm_bell_count;
        EXPECT_EQ(edittext(ed), ACCEPT);
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(lm_bell_count - bells, c.bells);
    }
}

TEST_F(TextEditorTest, RightToLeftTextIsShownReversedInItsCells)
{
    start(0);
    editor(-1);
    fx.keys({SHIN, LAMED, ' ', '2', '0', '2', '4', ESC});
    edittext(ed);
    // Stored as shin, lamed, blank, "4202". The cell shows the whole line reversed, "2024 "
    // followed by lamed then shin, with a right-to-left direction.
    EXPECT_EQ(cell(1), "2024 \x8C\x99");
    EXPECT_EQ(grid->cellDirection(1, 0), GD_RTL);
    // The same keys in a left-to-right text of the English edition.
    start(1);
    editor(-1);
    fx.keys({'a', 'b', ' ', '2', '0', ESC});
    edittext(ed);
    EXPECT_EQ(cell(1), "ab 20");
    EXPECT_EQ(grid->cellDirection(1, 0), GD_LTR);
}

// ---- word wrap ---------------------------------------------------------------------

TEST_F(TextEditorTest, WrapFollowsThePixelWidth)
{
    // "|" marks a soft end placed where a whole word no longer fits. "/" splits a word wider than
    // the line. Trace of "delete joins": END then BS turns "bbb" into "bb". The line "aaaa bb" now
    // has room for " cc" within the width of "aaaa bb cc", so "cc" moves up and "dd" starts the
    // next line. With "ccc" it does not fit and nothing moves.
    const struct {
        const char* name;
        int edition;
        int direction;
        const char* fits; // widthPixels = the width of this text
        const char* start;
        std::vector<int> keys;
        const char* expected;
    } cases[] = {
        {"a word moves whole",
         1,
         1,
         "aaaa bbbb",
         "",
         {'a', 'a', 'a', 'a', ' ', 'b', 'b', 'b', 'b', ' ', 'c', 'c'},
         "aaaa_bbbb|cc"},
        {"a word moves whole, right to left",
         0,
         -1,
         "aaaa bbbb",
         "",
         {SHIN, SHIN, SHIN, SHIN, ' ', LAMED, LAMED, LAMED, LAMED, ' ', VAV, VAV},
         "\x99\x99\x99\x99_\x8C\x8C\x8C\x8C|\x85\x85"},
        {"a long word is split",
         1,
         1,
         "abcdefgh",
         "",
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'},
         "abcdefgh/ijk"},
        {"a long word, right to left",
         0,
         -1,
         "abcd",
         "",
         {SHIN, LAMED, VAV, MEM, SHIN, LAMED},
         "\x99\x8C\x85\x8D/\x99\x8C"},
        // Deleting the last character of a softly ended line lets it take
        // the next line's first word.
        {"delete joins the next word",
         1,
         1,
         "aaaa bb cc",
         "aaaa_bbb|cc_dd",
         {END, BS},
         "aaaa_bb_cc|dd"},
        {"delete joins, Hebrew edition",
         0,
         1,
         "aaaa bb cc",
         "aaaa_bbb|cc_dd",
         {END, BS},
         "aaaa_bb_cc|dd"},
        {"no join when it does not fit",
         1,
         1,
         "aaaa bb cc",
         "aaaa_bbb|ccc_dd",
         {END, BS},
         "aaaa_bb|ccc_dd"},
        {"a split word joins back", 1, 1, "abcdefgh", "abcdefgh/ij", {HOME, DEL}, "bcdefghi/j"},
        {"hard ends stay", 1, 1, "aaaa bb cc", "aa#bb", {HOME, DEL}, "a#bb"},
        {"a long text loaded is wrapped",
         1,
         1,
         "aaaa bbbb",
         "aaaa_bbbb_cccc_dd",
         {},
         "aaaa_bbbb|cccc_dd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edition);
        editor(c.direction, c.start);
        // The width is set after the text is loaded. The last case, with no keys, shows edittext
        // rewraps the loaded text itself.
        ed->widthPixels = px(c.fits);
        for (int k : c.keys)
            keystuff(k);
        keystuff(ESC);
        EXPECT_EQ(edittext(ed), ESC);
        EXPECT_EQ(text(), c.expected);
    }
}

TEST_F(TextEditorTest, TheLinesStandInTheGridRows)
{
    start(1);
    editor(1, "one_two|three#four");
    ed->widthPixels = px("one two");
    keystuff(ESC);
    edittext(ed);
    EXPECT_EQ(cell(1), "one two");
    EXPECT_EQ(cell(2), "three");
    EXPECT_EQ(cell(3), "four");
    // Empty rows inside the editor show a single blank.
    EXPECT_EQ(cell(4), " ");
}

// ---- cursor keys ---------------------------------------------------------------------

TEST_F(TextEditorTest, CursorKeysMoveOverTheLines)
{
    // Lines: "abcdef", "abc", "abcdefg".
    const struct {
        const char* name;
        int line, column;
        std::vector<int> keys;
        int toLine, toColumn;
    } cases[] = {
        {"up keeps the column", 2, 2, {UP}, 1, 2},
        {"down keeps the column", 0, 2, {DOWN, DOWN}, 2, 2},
        {"up to a shorter line takes its end", 2, 5, {UP}, 1, 3},
        {"up at the first line stays", 0, 4, {UP}, 0, 4},
        {"down at the last line stays", 2, 1, {DOWN}, 2, 1},
        {"home", 2, 5, {HOME}, 2, 0},
        {"end", 0, 1, {END}, 0, 6},
        {"home at a line start: start of text", 1, 0, {HOME}, 0, 0},
        {"end at a line end: end of text", 0, 6, {END}, 2, 7},
        {"ctrl+pgup", 2, 3, {CTRL_PGUP}, 0, 0},
        {"ctrl+pgdn", 0, 3, {CTRL_PGDN}, 2, 7},
        {"right past a line end", 0, 6, {RIGHT}, 1, 0},
        {"left before a line start", 1, 0, {LEFT}, 0, 6},
        {"word forward", 0, 0, {6}, 1, 0},
        {"word back", 2, 3, {1}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(1);
        editor(1, "abcdef#abc#abcdefg");
        settextpos(c.line, c.column, ed);
        for (int k : c.keys)
            keystuff(k);
        // The action captures c by reference. It runs when K_ACT is reached, before ESC ends the
        // edit and before c changes.
        act([&] {
            EXPECT_EQ(ed->line, c.toLine);
            EXPECT_EQ(ed->column, c.toColumn);
        });
        keystuff(K_ACT);
        keystuff(ESC);
        edittext(ed);
        EXPECT_EQ(text(), "abcdef#abc#abcdefg");
    }
}

TEST_F(TextEditorTest, RightToLeftSwapsTheArrows)
{
    start(0);
    editor(-1, "\x99\x8C\x85");
    settextpos(0, 1, ed);
    // In a right-to-left text, LEFT moves forward: column 1 becomes 3 after two presses, and RIGHT
    // brings it back to 2.
    fx.keys({LEFT, LEFT, K_ACT, RIGHT, K_ACT, ESC});
    act([&] { EXPECT_EQ(ed->column, 3); });
    act([&] { EXPECT_EQ(ed->column, 2); });
    edittext(ed);
}

TEST_F(TextEditorTest, TheWindowScrollsWithTheCursor)
{
    start(1);
    editor(1, "l0#l1#l2#l3#l4", 2);
    fx.keys({DOWN, DOWN, K_ACT, 337, K_ACT, CTRL_PGUP, K_ACT, 26, K_ACT, ESC});
    act([&] {
        EXPECT_EQ(ed->line, 2);
        EXPECT_EQ(cell(1), "l1");
        EXPECT_EQ(cell(2), "l2");
    });
    act([&] {
        EXPECT_EQ(ed->line, 4);
        EXPECT_EQ(cell(2), "l4");
    });
    act([&] {
        EXPECT_EQ(ed->line, 0);
        EXPECT_EQ(cell(1), "l0");
    });
    // Ctrl+Z scrolls a line; the cursor follows out of the window's top.
    act([&] {
        EXPECT_EQ(ed->line, 1);
        EXPECT_EQ(cell(1), "l1");
    });
    edittext(ed);
}

// ---- maximum length -----------------------------------------------------------------

TEST_F(TextEditorTest, TheFullTextMessageAndDeleteStillWorks)
{
    // The limit is 5, so the sixth letter brings up the full-text message. The texts are loaded
    // after the keys are queued but before edittext, so the message reads them. Home then Delete
    // leaves four letters. The English edition shows the title "ERROR"; the Hebrew edition shows
    // text 4214.
    const struct {
        int edition;
        int direction;
        int letter; // typed six times
        const char* title;
        int text;
        const char* left; // after Home and Delete
    } cases[] = {{1, 1, 'a', "ERROR", 4206, "aaaa"},
                 {0, -1, SHIN, nullptr, 4211, "\x99\x99\x99\x99"},
                 {0, 1, 'a', nullptr, 4211, "aaaa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.edition);
        editor(c.direction);
        lm_texteditor_maxlength(5);
        for (int k = 0; k < 6; ++k)
            keystuff(c.letter);
        lm_load_texts((testsupport::source_dir() +
                       (c.edition == 1 ? "/texts/pricora.txt" : "/texts/pricorah.txt"))
                          .c_str(),
                      nullptr);
        std::string title, shown;
        fx.emptyCalls = 0;
        // The message is looked for in every other open window. Its labels are read, then
        // keyset(ESC) closes it and the remaining keys are queued.
        fx.onEmpty = [&] {
            // The urgent message waits for Esc.
            for (int w = 1; w <= LM_MAXWIN; ++w) {
                if (w == fx.wno || !wisopen(w) || !winfo[w].form)
                    continue;
                title = winfo[w].title ? winfo[w].title : "";
                for (TLabelSay* l : winfo[w].form->findChildren<TLabelSay*>())
                    shown += l->Text.toStdString();
            }
            keyset(ESC);
            fx.keys({HOME, DEL, ESC});
            return true;
        };
        EXPECT_EQ(edittext(ed), ESC);
        EXPECT_EQ(title, c.title ? c.title : lm_text(4214));
        // The window's title and the message.
        EXPECT_NE(shown.find(lm_text(c.text)), std::string::npos) << shown;
        EXPECT_EQ(text(), c.left);
        fx.onEmpty = nullptr;
        // The limit and texts are cleared so the next case starts without them.
        lm_texteditor_maxlength(0);
        lm_unload_texts();
    }
}

// ---- styles ------------------------------------------------------------------------------

int asked = -1;
// Installed as lm_textmark_answer. It records which style was offered as ticked, always picks bold
// and returns 1.
int answer_bold(int ticked, int* chosen)
{
    asked = ticked;
    *chosen = GST_BOLD;
    return 1;
}

TEST_F(TextEditorTest, StylesFromTheDialogMoveWithTheText)
{
    for (int edition : {1, 0}) {
        SCOPED_TRACE(edition);
        start(edition);
        editor(1, "abcdef");
        lm_textmark_answer = answer_bold;
        asked = -1;
        // A selection of "cd" in the grid, as a mouse drag leaves it.
        grid->selCol = 0;
        grid->selStartRow = grid->selEndRow = 1;
        grid->selStartPos = 2;
        grid->selEndPos = 4;
        // Key 3 bolds the selected "cd". HOME then 'x' shifts the styles right by one. RIGHT then
        // DEL removes 'b' at position 2, so "xacdef" keeps bold on "cd".
        fx.keys({3, K_ACT, HOME, 'x', K_ACT, RIGHT, DEL, K_ACT, ESC});
        act([&] {
            // Clearing the selection makes the later DEL remove one character and not the
            // selection.
            vcgridunselect(grid); // as the next click does
            EXPECT_EQ(styles(), (std::vector<int>{0, 0, 1, 1, 0, 0}));
            EXPECT_EQ(grid->cellStyles(1, 0).toStdString(), std::string("\0\0\1\1\0\0", 6));
        });
        act([&] { EXPECT_EQ(styles(), (std::vector<int>{0, 0, 0, 1, 1, 0, 0})); });
        act([&] { EXPECT_EQ(styles(), (std::vector<int>{0, 0, 1, 1, 0, 0})); });
        edittext(ed);
        // 0 shows no style was ticked before the dialog.
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(text(), "xacdef");
    }
}

TEST_F(TextEditorTest, BoldTextIsWrappedByItsOwnWidth)
{
    start(1);
    editor(1, "aaaa_bbbb");
    ed->widthPixels = px("aaaa bbbb");
    grid->selCol = 0;
    grid->selStartRow = grid->selEndRow = 1;
    grid->selStartPos = 0;
    grid->selEndPos = 9;
    lm_textmark_answer = answer_bold;
    fx.keys({3, ESC});
    edittext(ed);
    QFont bold = grid->gridFont;
    bold.setBold(true);
    // The expected wrap depends on the font: the bold line breaks only if bold "aaaa bbbb" is
    // wider than the plain width set above.
    const bool wider = vcgridtextwidth("aaaa bbbb", 9, bold, nullptr, 0) > px("aaaa bbbb");
    EXPECT_EQ(text(), wider ? "aaaa|bbbb" : "aaaa_bbbb");
}

// ---- clipboard -----------------------------------------------------------------------

TEST_F(TextEditorTest, CopyAndPasteKeepTextAndDirection)
{
    const unsigned lmText = lm_clipboard_format("LM_TEXT");
    const struct {
        const char* name;
        int edition;
        int from, to; // directions of the copying and the pasting text
        const char* text;
        const char* pasted; // the second text after the paste
    } cases[] = {
        {"English", 1, 1, 1, "hello_world", "lo_wo"},
        {"Hebrew into Hebrew", 0, -1, -1, "\x99\x8C\x85\x8D_\x99\x8C", "\x8D_\x99\x8C"},
        {"Hebrew into a left-to-right text", 0, -1, 1, "\x99\x8C\x85\x8D_\x99\x8C",
         "\x8C\x99_\x8D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.edition);
        editor(c.from, c.text);
        // Positions 3 to 8 of the line, in the text's order.
        grid->selCol = 0;
        grid->selStartRow = grid->selEndRow = 1;
        grid->selStartPos = 3;
        // The end of the selection is clamped to the text's length. The copy is taken through the
        // grid's Ctrl+C while the editor runs.
        grid->selEndPos = std::min(8, static_cast<int>(std::strlen(c.text)));
        act([&] { EXPECT_EQ(lmgridsentkey(grid, SK_CTRL | 'C'), 1); });
        keystuff(K_ACT);
        keystuff(ESC);
        edittext(ed);
        const std::string copied = clipboard(lmText);
        EXPECT_NE(copied, "<none>");
        freetexteditor(ed);
        ed = nullptr;
        editor(c.to);
        keystuff(PASTE);
        keystuff(ESC);
        edittext(ed);
        // "hello_world" at 3..8 pastes "lo_wo". Hebrew pasted into a left-to-right text is
        // reversed: the copied last letter, blank, shin, lamed reads lamed, shin, blank, final
        // mem.
        EXPECT_EQ(text(), c.pasted);
    }
}

TEST_F(TextEditorTest, PasteStopsAtTheMaximumLength)
{
    start(1);
    editor(1, "abc");
    DataToClipboard(nullptr, "wxyz", 4, lm_clipboard_format("LM_TEXT"), 0);
    lm_texteditor_maxlength(5);
    // Pasting at the end of "abc" with limit 5 keeps only "wx" and raises the full-text message,
    // which onEmpty closes before queueing the final ESC.
    keystuff(CTRL_PGDN);
    keystuff(PASTE);
    fx.onEmpty = [&] {
        keyset(ESC); // the full-text message
        keystuff(ESC);
        return true;
    };
    edittext(ed);
    EXPECT_EQ(text(), "abcwx");
    lm_texteditor_maxlength(0);
}

TEST_F(TextEditorTest, PasteTakesPlainTextWhenTheOwnFormatIsMissing)
{
    start(1);
    editor(1);
    // Without the editor's own clipboard format, plain text is taken and its blank is stored as
    // code 8.
    DataToClipboard(nullptr, "a b", 3, LM_CF_TEXT, 0);
    keystuff(PASTE);
    keystuff(ESC);
    edittext(ed);
    EXPECT_EQ(text(), "a_b");
}

TEST_F(TextEditorTest, DeleteTakesTheSelection)
{
    start(1);
    editor(1, "abcdef");
    grid->selCol = 0;
    grid->selStartRow = grid->selEndRow = 1;
    grid->selStartPos = 1;
    grid->selEndPos = 3;
    // DEL with positions 1..3 selected removes "bc" and clears the selection, leaving selCol -1.
    keystuff(DEL);
    keystuff(ESC);
    edittext(ed);
    EXPECT_EQ(text(), "adef");
    EXPECT_EQ(grid->selCol, -1);
}

// ---- states --------------------------------------------------------------------------

TEST_F(TextEditorTest, DamagedStatesAreRefused)
{
    start(1);
    vcerrno = 0;
    // A zero capacity and a zero direction are both refused with a null editor.
    EXPECT_EQ(newtexteditor(0, 0, 1), nullptr);
    EXPECT_EQ(vcerrno, 16);
    EXPECT_EQ(newtexteditor(10, 0, 0), nullptr);
    const struct {
        const char* name;
        std::function<void(TextEditor*)> damage;
    } cases[] = {
        {"marker", [](TextEditor* e) { e->valid = 1; }},
        {"end mark", [](TextEditor* e) { e->start[e->length] = 'x'; }},
        {"length", [](TextEditor* e) { e->length = e->capacity + 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextEditor* e = newtexteditor(10, 0, 1);
        ASSERT_NE(e, nullptr);
        // Only the header is copied, not the buffer, so the later restore cannot undo the end-mark
        // case's write.
        const TextEditor good = *e;
        c.damage(e);
        vcerrno = 0;
        EXPECT_EQ(edittext(e), 0);
        EXPECT_EQ(vcerrno, 16);
        EXPECT_EQ(lm_textblock_set(e, "x\x7F", nullptr), -1);
        // Freeing is refused only when the validity marker itself is damaged.
        if (e->valid != TB_VALID) {
            vcerrno = 0;
            EXPECT_EQ(freetexteditor(e), -1);
            EXPECT_EQ(vcerrno, 16);
        }
        *e = good;
        // The empty text's end mark sits at start[0] and is written back before freeing, because
        // the end-mark case overwrote it.
        e->start[0] = 127;
        EXPECT_EQ(freetexteditor(e), 0);
    }
}

TEST_F(TextEditorTest, ANewEditorFollowsTheEdition)
{
    const struct {
        int edition, hebrew, direction;
        int gotHebrew, gotDirection, mark;
        bool layout;
    } cases[] = {
        {0, 1, -1, 1, -1, 255, true},
        {0, 0, 1, 0, 1, 127, false},
        {1, 1, -1, 0, 1, 127, false},
    };
    // In edition 0 the requested language and direction are kept, and Hebrew gives mark 255 and
    // the Hebrew layout. Edition 1 forces non-Hebrew, direction 1 and mark 127.
    for (const auto& c : cases) {
        start(c.edition);
        TextEditor* e = newtexteditor(20, c.hebrew, c.direction);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->hebrew, c.gotHebrew);
        EXPECT_EQ(e->direction, c.gotDirection);
        EXPECT_EQ(e->directionMark, c.mark);
        EXPECT_EQ(ishebkb(), c.layout);
        EXPECT_EQ(e->valid, TB_VALID);
        freetexteditor(e);
    }
}

// ---- one row, and the read loop -----------------------------------------------------

TEST_F(TextEditorTest, AOneRowEditorKeepsOneLineAndEndsOnEnter)
{
    start(1);
    editor(1, "", 1);
    lm_texteditor_maxlength(60);
    ed->widthPixels = px("abcd");
    // One row keeps "abc defg" on one line although the width fits "abcd". Enter ends the edit
    // here instead of entering the text.
    fx.keys({'a', 'b', 'c', ' ', 'd', 'e', 'f', 'g', K_ACT, ENTER});
    act([&] {
        EXPECT_EQ(cell(1), "abc defg");
        EXPECT_EQ(cell(2), "");
        EXPECT_GE(grid->caretX, grid->cellRect(1, 0).left());
        EXPECT_LE(grid->caretX, grid->cellRect(1, 0).right());
    });
    EXPECT_EQ(edittext(ed), ENTER);
    EXPECT_EQ(text(), "abc_defg");
    // Esc ends it too.
    keystuff(ESC);
    EXPECT_EQ(edittext(ed), ESC);
    lm_texteditor_maxlength(0);
}

TEST_F(TextEditorTest, ATextBlockFieldStoresItsTextUnlessAborted)
{
    const struct {
        int endKey;
        const char* var;
    } cases[] = {{10, "one_two\x7F"}, {ESC, "one\x7F"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endKey);
        start(1);
        vckey[KS_ABORT] = ESC;
        TextEditor* e = newtexteditor(40, 0, 1);
        ASSERT_NE(e, nullptr);
        char var[64] = "one\x7F";
        // The editor is passed in the picture argument, and the field takes its text from var over
        // 3 rows.
        ASSERT_EQ(addgridget(grid, fx.table, -1, 1, 0, var, reinterpret_cast<const char*>(e),
                             nullptr, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, 3, 0, nullptr,
                             nullptr, nullptr),
                  0);
        GetField* f = fx.table->last;
        EXPECT_EQ(f->type, GT_TEXTBLOCK);
        EXPECT_EQ(f->valid, textfieldentry);
        EXPECT_EQ(cell(1), "one");
        EXPECT_EQ(e->rows, 3);
        // CTRL_PGDN goes to the end before " two" is typed. The ending key 10 stores the text,
        // while ESC, the abort key, leaves var as "one".
        fx.keys({CTRL_PGDN, ' ', 't', 'w', 'o', c.endKey});
        EXPECT_EQ(readgets(fx.table), c.endKey);
        // Blanks are stored as code 8 and mapped to '_' for the comparison.
        for (char& ch : var)
            if (ch == 8)
                ch = '_';
        EXPECT_EQ(std::string(var), c.var);
        clrgets(fx.table);
        freetexteditor(e);
    }
}

TEST_F(TextEditorTest, AClickMovesTheEditorToTheLineAndPixel)
{
    start(1);
    editor(1);
    TextEditor* e = ed;
    char var[32] = "abcdef#abcdef\x7F";
    for (char& ch : var)
        if (ch == '#')
            ch = 24;
    ASSERT_EQ(addgridget(grid, fx.table, -1, 1, 0, var, reinterpret_cast<const char*>(e), nullptr,
                         nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, 3, 0, nullptr, nullptr, nullptr),
              0);
    GetField* f = fx.table->last;
    const QRect r = grid->cellRect(2, 0);
    act([&] {
        vctextblockclick(f, 1, r.left() + px("abc") + 1);
        EXPECT_EQ(e->line, 1);
        EXPECT_GE(e->column, 3);
        EXPECT_LE(e->column, 4);
    });
    keystuff(K_ACT);
    keystuff(10);
    EXPECT_EQ(readgets(fx.table), 10);
    clrgets(fx.table);
}

TEST_F(TextEditorTest, TheLanguageMenuSwitchesAnEmptyText)
{
    start(0);
    editor(-1);
    act([&] {
        EXPECT_TRUE(lm_lang_hooks.text_empty());
        EXPECT_EQ(lm_lang_hooks.current_editor(), ed);
        // While the text is empty, the language menu switches the editor to left-to-right and the
        // layout to English.
        lmsetlang(1, lm_lang_hooks.current_editor());
        EXPECT_EQ(ed->direction, 1);
        EXPECT_FALSE(ishebkb());
    });
    act([&] { EXPECT_FALSE(lm_lang_hooks.text_empty()); });
    fx.keys({K_ACT, 'a', '2', K_ACT, ESC});
    edittext(ed);
    EXPECT_EQ(text(), "a2");
    // After edittext ends, no editor is current for the language hooks.
    EXPECT_EQ(lm_lang_hooks.current_editor(), nullptr);
}

int changes = 0, others = 0;
int count_change(GetTable*)
{
    ++changes;
    return 0;
}
int take_f5(GetTable* t)
{
    // vcehook3 receives the editor through its GetTable pointer. Returning 1 takes F5; any other
    // key returns 0.
    auto* e = reinterpret_cast<TextEditor*>(t);
    if (e->key != K_F5)
        return 0;
    ++others;
    return 1;
}

TEST_F(TextEditorTest, HooksSeeChangesAndOtherKeys)
{
    start(1);
    editor(1, "abc");
    vcehook4 = count_change;
    vcehook3 = take_f5;
    changes = others = 0;
    // 'x' inserts and BS after RIGHT deletes 'a', which makes two changes, giving "xbc". RIGHT and
    // END only move, and F6 rings the bell.
    fx.keys({'x', RIGHT, BS, K_F5, END, K_F6, ESC});
    const int bells = lm_bell_count;
    edittext(ed);
    EXPECT_EQ(changes, 2);               // typing and deleting, not moving
    EXPECT_EQ(others, 1);                // F5 went to vcehook3
    EXPECT_EQ(lm_bell_count - bells, 1); // F6 is no key of the editor
    EXPECT_EQ(text(), "xbc");
}

} // namespace
