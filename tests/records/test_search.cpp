// Search in a list: the matching rules as a table, and the search over a
// list of generated items whose loaded window holds fewer records than the
// set, driven through the key reader as a user types.
#include "update_fixture.h"

#include "records/search.h"
#include "textwin/clipboard.h"

#include <QClipboard>
#include <QMimeData>

#include <cstring>
#include <map>
#include <string>

namespace
{

using namespace listtest;

LmSearchCell text_cell(const char* text, int length = -1)
{
    // A text cell with a length of -1 is read to its end. The integer and real fields are zero.
    return LmSearchCell{text, length, 0, 0.0};
}

// One row of the match table: the column kind, the cell text and its length, the value searched
// and the expected result.
struct MatchCase {
    const char* name;
    int kind;
    const char* cell;
    int length;
    const char* value;
    int want;
};

// A star splits the value into parts that must appear in order, each after the end of the one
// before, so "conc*conc" fails on "concrete". Letters must match as typed, and a length of 5
// limits the cell to "abcde". In a text block the line-end and stored-blank bytes each match a
// typed blank, and the end mark matches one blank and ends the text. In a plain text the line-end
// byte is an ordinary character.
const MatchCase text_cases[] = {
    {"word inside", GC_TEXT, "Reinforced concrete walls", -1, "concrete", 1},
    {"parts in order", GC_TEXT, "Reinforced concrete walls", -1, "conc*walls", 1},
    {"parts out of order", GC_TEXT, "Reinforced concrete walls", -1, "walls*conc", 0},
    {"leading star", GC_TEXT, "Reinforced concrete walls", -1, "*walls", 1},
    {"middle star", GC_TEXT, "Reinforced concrete walls", -1, "Rein*crete", 1},
    {"trailing star", GC_TEXT, "Reinforced concrete walls", -1, "Reinf*", 1},
    {"stars between every part", GC_TEXT, "Reinforced concrete walls", -1, "R*c*w*s", 1},
    {"a part used up by the one before", GC_TEXT, "concrete", -1, "conc*conc", 0},
    {"letters as typed", GC_TEXT, "Reinforced concrete walls", -1, "Concrete", 0},
    {"not there", GC_TEXT, "Reinforced concrete walls", -1, "steel", 0},
    {"empty cell", GC_TEXT, "", -1, "a", 0},
    {"no cell", GC_TEXT, nullptr, -1, "a", 0},
    {"cut at the cell's length", GC_STRING1, "abcdefgh", 5, "fg", 0},
    {"within the cell's length", GC_STRING1, "abcdefgh", 5, "cde", 1},
    {"a line end is plain in a text", GC_TEXT,
     "ab\x10"
     "cd",
     -1, "b c", 0},
    {"block: line end read as blank", GC_BLOCK_LTR,
     "Reinforced\x08"
     "concrete\x10walls\x7f",
     -1, "concrete walls", 1},
    {"block: stored blank read as blank", GC_BLOCK_LTR,
     "Reinforced\x08"
     "concrete\x7f",
     -1, "Reinforced conc", 1},
    {"block: end mark read as a blank", GC_BLOCK_LTR, "walls\x7f", -1, "walls ", 1},
    {"block: nothing after the end mark", GC_BLOCK_LTR, "abc\x7fxyz", -1, "xyz", 0},
    {"block: parts over lines", GC_BLOCK_LTR, "one\x10two\x18three\x7f", -1, "one*three", 1},
    {"block: parts out of order", GC_BLOCK_LTR, "one\x10two\x18three\x7f", -1, "three*one", 0},
};

TEST(SearchMatch, Texts)
{
    for (const MatchCase& c : text_cases) {
        SCOPED_TRACE(c.name);
        LmSearchCell cell = text_cell(c.cell, c.length);
        // lm_search_kind turns a column kind into the kind that lm_match takes.
        EXPECT_EQ(lm_match(&cell, lm_search_kind(c.kind), c.value), c.want);
    }
}

// The value is passed as the raw bytes of a double or an int in an 80-byte buffer. Reals match
// within a small tolerance: 12.500001 and 0.000001 match, 12.51 and 12.49 do not. Integers must be
// equal.
TEST(SearchMatch, Numbers)
{
    struct {
        double cell, value;
        int want;
    } reals[] = {{12.500001, 12.5, 1}, {12.51, 12.5, 0}, {12.5, 12.5, 1},
                 {12.49, 12.5, 0},     {-3.0, -3.0, 1},  {0.0, 0.000001, 1}};
    for (const auto& r : reals) {
        SCOPED_TRACE(r.cell);
        char value[80] = {};
        std::memcpy(value, &r.value, sizeof r.value);
        LmSearchCell cell{nullptr, 0, 0, r.cell};
        EXPECT_EQ(lm_match(&cell, lm_search_kind(GC_REAL), value), r.want);
    }
    struct {
        int cell, value, want;
    } ints[] = {{42, 42, 1}, {43, 42, 0}, {-1, -1, 1}, {0, 1, 0}};
    for (const auto& i : ints) {
        SCOPED_TRACE(i.cell);
        char value[80] = {};
        std::memcpy(value, &i.value, sizeof i.value);
        LmSearchCell cell{nullptr, 0, i.cell, 0.0};
        EXPECT_EQ(lm_match(&cell, lm_search_kind(GC_INTEGER), value), i.want);
    }
}

TEST(SearchMatch, BlockPositionsPerLine)
{
    LmSearchCell cell = text_cell("Reinforced\x08"
                                  "concrete\x10walls\x08"
                                  "and\x7f");
    ASSERT_EQ(lm_match(&cell, GC_BLOCK_LTR, "concrete walls*and"), 1);
    ASSERT_EQ(lm_match_count, 3);
    EXPECT_EQ(lm_match_positions[0].line, 0);
    EXPECT_EQ(lm_match_positions[0].column, 11);
    EXPECT_EQ(lm_match_positions[0].length, 8);
    EXPECT_EQ(lm_match_positions[1].line, 1);
    EXPECT_EQ(lm_match_positions[1].column, 0);
    EXPECT_EQ(lm_match_positions[1].length, 5);
    EXPECT_EQ(lm_match_positions[2].line, 1);
    EXPECT_EQ(lm_match_positions[2].column, 6);
    EXPECT_EQ(lm_match_positions[2].length, 3);
}

// The items of a generated tender in a list of at most 20 loaded records;
// the column searched holds "Item N" unless a test gives a record another
// description.
struct SearchTest : updtest::UpdateTest {
    // Keyed by the zero-based ordinal, so record N is ordinal N - 1.
    static std::map<int, std::string> descriptions; // ordinal -> description
    // The one ordinal read with direction 0; -1 means no such record.
    static int hebrewOrdinal;                       // held right to left
    // The fixture's own readRecord, kept so that the wrapper set in make can call it.
    static int (*plainRead)(ListNode*);
    ListColumn columns[3] = {{0, GC_STRING1}, {10, GC_BLOCK_LTR}, {40, GC_REAL}};
    // Static because lm_search_cells[1] keeps pointing into it after to_columns returns.
    static char block[128];

    // Fills search cell 1 with the description followed by the end mark, and cell 2 with the real
    // ordinal * 1.5. Record 9 (ordinal 8) gets 12.0.
    static void to_columns(ListNode* node)
    {
        const int ordinal = number(node) - 1;
        auto it = descriptions.find(ordinal);
        std::string text =
            it != descriptions.end() ? it->second : "Item " + std::to_string(ordinal + 1);
        // snprintf cuts descriptions longer than the buffer allows.
        std::snprintf(block, sizeof block, "%s\x7f", text.c_str());
        lm_search_cells[1] = LmSearchCell{block, -1, 0, 0.0};
        lm_search_cells[2] = LmSearchCell{nullptr, 0, 0, ordinal * 1.5};
    }

    // Resets the shared statics, opens the set and a dialog window, and wraps readRecord to set
    // each node's direction. It then points the view at the three columns with the block column
    // current, loads at most capacity records and sends keys from the typist script.
    void make(int items, int capacity = 20)
    {
        descriptions.clear();
        hebrewOrdinal = -1;
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        open(items, 10);
        // An ASSERT fails only this helper, so a fatal failure or a skip in open must stop make
        // here. Each test checks IsSkipped again.
        if (HasFatalFailure() || IsSkipped())
            return;
        wreset();
        wno = wopen(1, 1, 22, 78, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        updtest::screenWno = wno;
        plainRead = d.readRecord;
        d.readRecord = [](ListNode* n) {
            int r = plainRead(n);
            // Every record gets direction 1 except the one at hebrewOrdinal.
            n->direction = number(n) - 1 == hebrewOrdinal ? 0 : 1;
            return r;
        };
        view.columnTable = columns;
        view.columns = 3;
        view.currentColumn = 1;
        view.wno = wno;
        mode = ListMode{};
        mode.toColumns = to_columns;
        mode.msgWno = wno;
        lm_mode = &mode;
        lm_list_first(capacity, sizeof(ItemNode), 0);
        lm_list_view_end(0, 1);
        updtest::script.clear();
        updtest::scriptAt = 0;
        updtest::messages.clear();
        lm_set_key_source(updtest::typist);
    }

    // A value stored as if typed before, so that a repeat does not ask.
    void remember(const char* text)
    {
        // Zeroes the value, then copies at most 20 characters. Byte 79 holds the kind of column 1,
        // and searchColumn names it, so a repeat searches that column without asking.
        std::memset(mode.searchValue, 0, sizeof mode.searchValue);
        std::snprintf(mode.searchValue, 21, "%s", text);
        mode.searchValue[79] = static_cast<char>(lm_search_kind(columns[1].flags));
        mode.searchColumn = 1;
    }

    static std::vector<int> typed(const char* text)
    {
        std::vector<int> keys;
        for (const char* c = text; *c; ++c)
            keys.push_back(static_cast<unsigned char>(*c));
        return keys;
    }

    // Whether a window the typist answered showed this text.
    static bool shown(const std::string& text)
    {
        for (const std::string& m : updtest::messages)
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }
};
std::map<int, std::string> SearchTest::descriptions;
int SearchTest::hebrewOrdinal = -1;
int (*SearchTest::plainRead)(ListNode*) = nullptr;
char SearchTest::block[128];

TEST_F(SearchTest, MatchBeyondTheLoadedWindowRebuildsItThere)
{
    // 100 items with a window of 20; the match is record 70, past the window. The search reads on
    // from the window's end, rebuilds the window around the match and keeps no more than 20 nodes.
    make(100);
    if (IsSkipped())
        return;
    descriptions[69] = "Reinforced concrete walls";
    ASSERT_EQ(number(list.last), 20);
    updtest::script = typed("concrete");
    updtest::script.push_back(K_ENTER);
    EXPECT_EQ(lm_search(LM_SEARCH_NEW, 0), 1);
    EXPECT_EQ(number(view.current), 70);
    EXPECT_GT(number(list.first), 1) << "the window moved to the found record";
    EXPECT_LE(countNodes(), 20);
    EXPECT_GT(lm_search_reads, 0);
    EXPECT_STREQ(mode.searchValue, "concrete");
    EXPECT_EQ(mode.searchColumn, 1);
    EXPECT_FALSE(shown("Not found"));
}

TEST_F(SearchTest, MatchBeforeTheLoadedWindowIsFoundFromTheSetsStart)
{
    make(100);
    if (IsSkipped())
        return;
    descriptions[2] = "Reinforced concrete walls";
    // After End the window holds 81 to 100, so record 3 lies before it. The repeat goes on from
    // the set's start.
    ASSERT_EQ(lm_list_key(K_END, 0, 1, 1, 0), 0);
    ASSERT_GT(number(list.first), 3);
    remember("conc*walls");
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 3);
}

TEST_F(SearchTest, RepeatFindsTheNextAndWrapsToTheFirstLoaded)
{
    // 15 items fit wholly in a window of 20, so the matches are records 4 and 9. The third repeat
    // starts again from the first loaded record.
    make(15);
    if (IsSkipped())
        return;
    descriptions[3] = "wall one";
    descriptions[8] = "wall two";
    remember("wall");
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 4);
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 9);
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 4) << "past the last match the search starts again";
}

TEST_F(SearchTest, OnlyTheCurrentRecordMatchesAndIsFoundAgain)
{
    make(15);
    if (IsSkipped())
        return;
    descriptions[5] = "the only wall";
    // Five Downs reach record 6, the only match. The repeat comes back to it instead of failing.
    ASSERT_EQ(lm_list_key(K_DOWN, 0, 1, 1, 0), 0);
    for (int i = 0; i < 4; ++i)
        lm_list_key(K_DOWN, 0, 1, 1, 0);
    ASSERT_EQ(number(view.current), 6);
    remember("wall");
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 6);
}

TEST_F(SearchTest, NoMatchLeavesThePlaceAndSaysNotFound)
{
    // The window holds 1 to 20, so the 80 records 21 to 100 are read and none matches. The current
    // record and the window are left as they were.
    make(100);
    if (IsSkipped())
        return;
    ASSERT_EQ(lm_list_key(K_DOWN, 0, 1, 1, 0), 0);
    const int first = number(list.first), last = number(list.last);
    updtest::script = typed("zzz");
    updtest::script.push_back(K_ENTER);
    // The first Enter ends the question and the second closes the "Not found" message.
    updtest::script.push_back(K_ENTER); // answers the message
    EXPECT_EQ(lm_search(LM_SEARCH_NEW, 0), 0);
    EXPECT_EQ(number(view.current), 2);
    EXPECT_EQ(number(list.first), first);
    EXPECT_EQ(number(list.last), last);
    EXPECT_TRUE(shown("Not found: zzz"));
    EXPECT_EQ(lm_search_reads, 80) << "every record beyond the window was read once";
}

TEST_F(SearchTest, EscAtTheQuestionLeavesEverything)
{
    // Esc at the question drops the typed "xyz", reads nothing and keeps the stored value.
    make(100);
    if (IsSkipped())
        return;
    descriptions[69] = "wall";
    remember("wall");
    updtest::script = typed("xyz");
    updtest::script.push_back(K_ESC);
    EXPECT_EQ(lm_search(LM_SEARCH_NEW, 0), 0);
    EXPECT_EQ(number(view.current), 1);
    EXPECT_STREQ(mode.searchValue, "wall") << "the last value stays";
    EXPECT_EQ(lm_search_reads, 0);
}

TEST_F(SearchTest, EscDuringTheFileSearchLeavesTheCurrentRecord)
{
    make(100);
    if (IsSkipped())
        return;
    descriptions[69] = "wall";
    remember("wall");
    // Esc is queued ahead of the search, which stops while reading past the window, before record
    // 70. It stops with fewer than 80 reads and shows no message.
    keystuff(K_ESC);
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 0);
    EXPECT_EQ(number(view.current), 1);
    EXPECT_EQ(number(list.last), 20);
    EXPECT_EQ(updtest::messages.size(), 0u) << "stopped quietly";
    EXPECT_LT(lm_search_reads, 80);
}

TEST_F(SearchTest, ValueForAnotherColumnIsAskedAgain)
{
    make(15);
    if (IsSkipped())
        return;
    descriptions[4] = "wall";
    remember("wall");
    // The stored value now belongs to column 0 while column 1 is current, so it is asked for
    // again.
    mode.searchColumn = 0;
    updtest::script = typed("wall");
    updtest::script.push_back(K_ENTER);
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 5);
    EXPECT_FALSE(updtest::messages.empty()) << "the question was shown";
}

// The typed value, blank included, replaces "wall one", so the match is record 10 (ordinal 9) and
// not record 7.
TEST_F(SearchTest, TextBlockQuestionReplacesTheLastValueAndKeepsItsBlanks)
{
    make(15);
    if (IsSkipped())
        return;
    descriptions[6] = "wall one";
    descriptions[9] = "wall two";
    remember("wall one");
    updtest::script = typed("wall two");
    updtest::script.push_back(K_ENTER);
    EXPECT_EQ(lm_search(LM_SEARCH_NEW, 0), 1);
    EXPECT_STREQ(mode.searchValue, "wall two");
    EXPECT_EQ(number(view.current), 10);
}

TEST_F(SearchTest, RealColumnTypedAsANumber)
{
    make(15);
    if (IsSkipped())
        return;
    // Column 2 is the real column, so the typed "12" is read as a number.
    view.currentColumn = 2;
    updtest::script = typed("12");
    updtest::script.push_back(K_ENTER);
    EXPECT_EQ(lm_search(LM_SEARCH_NEW, 0), 1);
    EXPECT_EQ(number(view.current), 9) << "ordinal 8 holds 12.0";
}

TEST_F(SearchTest, RightToLeftRecordFoundByItsReadingOrder)
{
    make(100);
    if (IsSkipped())
        return;
    // The block column is now right to left. Record 31 (ordinal 30) is held left to right and
    // matches the value as typed. Record 70 is held right to left and matches in reading order.
    // Going on from record 1, 31 comes first.
    columns[1].flags = GC_BLOCK_RTL;
    hebrewOrdinal = 69;
    // Reading order alef bet gimel, blank, dalet over two lines, held from
    // the right as a right-to-left text block.
    descriptions[69] = "\x80\x81\x82\x10\x83\x84";
    // A record held left to right is compared with the value as typed.
    descriptions[30] = "\x81\x82\x08\x83";
    remember("\x81\x82 \x83");
    // The kind byte is changed so that the stored value is of the right-to-left block kind.
    mode.searchValue[79] = static_cast<char>(lm_search_kind(GC_BLOCK_RTL));
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 31);
    EXPECT_EQ(lm_search(LM_SEARCH_REPEAT, 0), 1);
    EXPECT_EQ(number(view.current), 70);
}

// The grid copies a selection over the lines of a text-block column from
// the current record's text as the mode's record-to-columns callback gives
// it, line ends included.
TEST_F(SearchTest, CopyOverTheLinesOfATextBlockColumn)
{
    make(15);
    if (IsSkipped())
        return;
    static const LmGridColumn gridColumns[] = {{0, 9, 10, GC_STRING1, 0, nullptr, nullptr},
                                               {10, 39, 30, GC_BLOCK_LTR, 0, nullptr, nullptr},
                                               {40, 49, 10, GC_REAL, 0, nullptr, nullptr}};
    // The grid is built on the dialog window's form. Column 1 is a 30-wide text block.
    TLmGrid g(winfo[wno].form, 0, 1, 1, nullptr, 0, 1, gridColumns, nullptr, 11, 3, 70, 1, wno);
    view.grid = &g;
    ListContext ctx{0, &list, &view, &d, nullptr, nullptr};
    lmsetlist(&ctx, 0);
    lm_mode = &mode;
    // Record 1's block holds three lines.
    descriptions[0] = "first line\x10second line\x10third";
    g.setCellDirection(1, 1, GD_LTR);
    g.selCol = 1;
    // The selection runs from row 1 at position 6 to row 3 at position 3 in the block column. The
    // 22 expected bytes are 5 + 1 + 11 + 1 + 3 and a closing NUL, line ends included.
    g.selStartRow = 1;
    g.selStartPos = 6;
    g.selEndRow = 3;
    g.selEndPos = 3;
    ASSERT_EQ(vcgridcopy(&g), 0);
    const QMimeData* m = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->data(lm_clipboard_mime(lm_clipboard_format("LM_TEXT"))),
              QByteArray("Eline\x10second line\x10thi\0", 22));
    // A text column is not a text block: the cell's own text is copied.
    g.setCell(2, 0, "C00002");
    g.selCol = 0;
    g.selStartRow = g.selEndRow = 2;
    g.selStartPos = 1;
    g.selEndPos = 4;
    ASSERT_EQ(vcgridcopy(&g), 0);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(
                  lm_clipboard_mime(lm_clipboard_format("LM_STRING"))),
              QByteArray("000\0", 4));
    // g is local and is destroyed when the test ends, so the view must not keep pointing at it.
    view.grid = nullptr;
}

} // namespace
