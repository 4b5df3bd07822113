// Entry fields in grid cells: clicks that walk to another field or place the
// cursor in the field being read, the caret in the cell, deleting and copying
// the grid's in-cell selection, and the choice list at the cell; in both
// editions, with keys from the type-ahead queue and synthesized mouse events.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "shell/codepage.h"
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/controls.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace
{

// Key codes the tests queue; each read below is expected to end with readgets returning ACCEPT.
constexpr int ENTER = 13, ACCEPT = 10, DEL = 339, BS = 8;

// Three twelve-position columns starting at 0, 12 and 24; the middle one is GC_REAL, the outer two
// GC_STRING1.
const LmGridColumn columns[] = {
    {0, 11, 12, GC_STRING1, 0, nullptr, nullptr},
    {12, 23, 12, GC_REAL, 0, nullptr, nullptr},
    {24, 35, 12, GC_STRING1, 0, nullptr, nullptr},
};

// Stands in for the text editor of a text block: keys until one ends it.
int read_block(char*, GetTable*)
{
    // The loop has no other way out, so a test that reads this block must later queue a key for
    // which isexitkey holds.
    for (;;)
        if (const int k = getone(); isexitkey(k))
            return k;
}

// -2 marks that cancel_jump has not run; SetUp puts it back before each test.
int checked_target = -2;
// Records the index it is given and returns 1; with it set as jumpCheck, the test expects the
// table's target to stay null and the read to stay on the first field.
int cancel_jump(TLmBaseGrid*, void*, int target)
{
    checked_target = target;
    return 1;
}

// A key in the queue that runs the next of the test's actions (a click, a
// check) where it stands among the keys, and is then dropped.
constexpr int K_ACT = 0x7FE0;
// Run in order, one per K_ACT taken from the queue; actionAt is the index of the next, and open()
// empties both so each table row starts afresh.
std::vector<std::function<void()>> actions;
std::size_t actionAt = 0;
// The filter setkbfunc handed back when act_filter was installed; every key but K_ACT goes on to
// it.
LmKbFunc chained = nullptr;

// Returning 0 drops K_ACT, so the read never sees it; a K_ACT with no action left is a test
// failure rather than a crash.
int act_filter(int key)
{
    if (key == K_ACT) {
        if (actionAt < actions.size())
            actions[actionAt++]();
        else
            ADD_FAILURE() << "no action left";
        return 0;
    }
    return chained ? chained(key) : key;
}

// Parameterised on the edition passed to fx.open: 1 runs as English, 0 as Hebrew.
class GridFields : public ::testing::TestWithParam<int>
{
  protected:
    // open() sets up window, table and key filter; the rest clears the visit and validation
    // tallies compared after reads, and the jump-check record.
    void SetUp() override
    {
        open();
        form = winfo[fx.wno].form;
        the_table = fx.table;
        visits.clear();
        std::memset(validated, 0, sizeof validated);
        std::memset(refusals, 0, sizeof refusals);
        checked_target = -2;
    }
    // Actions capture the test body's locals by reference; clearing them here means none outlives
    // that body.
    void TearDown() override
    {
        actions.clear();
        fx.close();
    }

    // A fresh window and table, with the action key working.
    void open()
    {
        // Closing first lets the table-driven tests call open() once per row and get a fresh
        // window and table.
        fx.close();
        fx.open(GetParam());
        form = winfo[fx.wno].form;
        the_table = fx.table;
        // Each open installs act_filter again, keeping what setkbfunc returns as the filter to
        // chain to.
        chained = setkbfunc(act_filter);
        actions.clear();
        actionAt = 0;
    }

    // A list grid of a heading row and four data rows, three columns.
    TLmGrid* makeGrid(QWidget* parent = nullptr)
    {
        // Placed on the given parent, else on the form, and shown at once so cellRect and the
        // synthesized mouse events below have real geometry.
        auto* g = new TLmGrid(parent ? parent : form, 0, 1, 1, nullptr, 0, 1, columns, nullptr, 5,
                              3, 60, 3, fx.wno);
        vcgridshow(g);
        return g;
    }

    // A field over a text ("_" for blanks) or a number in cell (row, col).
    GetField* cell(TVcCustomGrid* g, int row, int col, int kind, const char* picture,
                   const char* text, double number = 0, int dir = GD_LTR, int flags = 0,
                   ChoiceList* choices = nullptr, bool hooks = false)
    {
        // Set before the field is added; charPoint reads it back to tell left-aligned (GD_LTR)
        // from right-aligned cells.
        g->setCellDirection(row, col, static_cast<std::uint8_t>(dir));
        void* var = nullptr;
        // Text goes through b() so "_" in the tables becomes a blank; numbers are held as doubles
        // in reals.
        if (kind == GF_TEXT) {
            texts.push_back(b(text));
            var = texts.back().data();
        } else {
            reals.push_back(number);
            var = &reals.back();
        }
        // With hooks the field gets valid and pre, which keep the tallies the walking tests
        // compare; a nonzero return fails the test but the field is still returned.
        EXPECT_EQ(addgridget(g, fx.table, -1, row, col, var, picture, hooks ? valid : nullptr,
                             nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, -1, kind | flags, choices,
                             hooks ? pre : nullptr, nullptr),
                  0);
        // The table's last field is the one this call just added.
        return fx.table->last;
    }

    // Zero-based walk of the table's next links; the test tables number fields from 1, hence
    // field(n - 1). Past the end it gives null.
    GetField* field(int i)
    {
        GetField* f = fx.table->first;
        while (f && i-- > 0)
            f = f->next;
        return f;
    }

    // The middle of character k of a cell's text, as the grid draws it.
    static QPoint charPoint(TVcCustomGrid* g, int row, int col, int k)
    {
        const QRect r = g->cellRect(row, col);
        const QByteArray& t = g->cellText(row, col);
        const int n = static_cast<int>(t.size());
        const int all = vcgridtextwidth(t.constData(), n, g->gridFont, nullptr, 0);
        const int room = r.width() - 2;
        // Left-aligned text starts 2 pixels in; right-aligned text ends at the cell's width less
        // 2. E.g. a 100-pixel cell with 30 pixels of text: room 98, offset 68.
        const int off = g->cellDirection(row, col) == GD_LTR ? 2 : room - all;
        const int before = vcgridtextwidth(t.constData(), k, g->gridFont, nullptr, 0);
        // Past the last character (k == n) a width of 4 is assumed, so the point lands just after
        // the text.
        const int own = k < n ? vcgridtextwidth(t.constData() + k, 1, g->gridFont, nullptr, 0) : 4;
        return {r.left() + off + before + own / 2, r.center().y()};
    }

    static void mouse(TVcCustomGrid* g, QEvent::Type type, QPoint at)
    {
        // Press and move keep the left button held, so moves between them drag; the release
        // reports the left button with none held.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent e(type, at, g->viewport()->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        // Sent to the viewport, where the grid takes its mouse events, with the global position
        // mapped from it.
        QApplication::sendEvent(g->viewport(), &e);
    }

    // A click on character k of a cell (-1: the middle of the cell).
    static void click(TVcCustomGrid* g, int row, int col, int k = -1)
    {
        // k < 0 clicks the cell's centre.
        const QPoint at = k < 0 ? g->cellRect(row, col).center() : charPoint(g, row, col, k);
        mouse(g, QEvent::MouseButtonPress, at);
        mouse(g, QEvent::MouseButtonRelease, at);
    }

    // Sets the grid's in-cell selection directly on one row, as a drag leaves it; from may exceed
    // to.
    static void select(TVcCustomGrid* g, int row, int col, int from, int to)
    {
        g->selCol = col;
        g->selStartRow = g->selEndRow = row;
        g->selStartPos = from;
        g->selEndPos = to;
    }

    Fixture fx;
    TWdoForm* form = nullptr;
    // Deques, because push_back keeps the addresses of earlier elements, which the fields hold as
    // their variables.
    std::deque<std::string> texts;
    std::deque<double> reals;
};

// ---- clicks on other fields -----------------------------------------------------

TEST_P(GridFields, AClickOnAnotherFieldWalksThereCheckingTheFieldsBetween)
{
    // Field 1 is a window field; fields 2 to 4 are the grid's row-2 cells in columns 0 to 2.
    // visits lists each field the read entered; state is 1 for a forward walk and -1 for a
    // backward one. E.g. row four: from 2 to 4 with field 3 refusing, the walk visits 2 and 3 and
    // stops on 3, which is validated twice, once on the way and once by the accept.
    const struct {
        const char* name;
        int start;   // 1-based start field
        int clicked; // 1-based field clicked (its cell)
        std::vector<int> refuse;
        const char* visits;
        int state;                  // target state right after the click
        int stopsOn;                // 1-based field the read is on after the walk
        std::vector<int> validated; // per field, the accept's own included
    } rows[] = {
        {"forward from the window field over the grid",
         1,
         4,
         {0, 0, 0, 0},
         "1234",
         1,
         4,
         {1, 1, 1, 1}},
        {"forward within the grid", 2, 4, {0, 0, 0, 0}, "234", 1, 4, {0, 1, 1, 1}},
        {"backward to the first grid field", 4, 2, {0, 0, 0, 0}, "432", -1, 2, {0, 1, 1, 1}},
        {"a refusal on the way ends the walk there", 2, 4, {0, 0, 1, 0}, "23", 1, 3, {0, 1, 2, 0}},
        {"backward from the grid to the window field",
         3,
         1,
         {0, 0, 0, 0},
         "321",
         -1,
         1,
         {1, 1, 1, 0}},
    };
    // Each row reopens the window so the table and its fields start again.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        open();
        visits.clear();
        std::memset(validated, 0, sizeof validated);
        for (std::size_t i = 0; i < r.refuse.size(); ++i)
            refusals[i] = r.refuse[i];
        TLmGrid* g = makeGrid();
        texts.push_back(b("____"));
        // The window field is added first, so it is field 1 though the grid was made before it.
        ASSERT_EQ(addget(fx.table, -1, 1, 2, texts.back().data(), "xxxx", valid, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, GF_TEXT, nullptr, pre, nullptr),
                  0);
        for (int c = 0; c < 3; ++c)
            cell(g, 2, c, GF_TEXT, "xxxx", "ab__", 0, GD_LTR, 0, nullptr, true);
        // The read starts on the row's start field rather than the first.
        fx.table->start = field(r.start - 1);
        GetField* clicked = field(r.clicked - 1);
        int step = 0;
        // Called when the queue runs dry. The first call makes the click; the second, after the
        // walk has stopped, checks where and queues ACCEPT, so step ends at 2.
        fx.onEmpty = [&]() {
            if (++step == 1) {
                // A field with a memo is reached by giving the memo focus with a mouse reason;
                // otherwise its cell is clicked.
                if (TVcMemo* m = Fixture::memo(clicked)) {
                    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
                    QApplication::sendEvent(m, &in);
                } else {
                    click(g, clicked->row, clicked->col);
                }
                // The click only sets the target and direction; the walk happens after the handler
                // returns.
                EXPECT_EQ(fx.table->target, clicked);
                EXPECT_EQ(fx.table->targetState, r.state);
                return true;
            }
            EXPECT_EQ(fx.table->current, field(r.stopsOn - 1));
            keyset(ACCEPT);
            return true;
        };
        EXPECT_EQ(readgets(fx.table), ACCEPT);
        EXPECT_EQ(step, 2);
        EXPECT_EQ(visits, r.visits);
        // Reaching the target clears it.
        EXPECT_EQ(fx.table->target, nullptr);
        for (std::size_t i = 0; i < r.validated.size(); ++i)
            EXPECT_EQ(validated[i], r.validated[i]) << "field " << i + 1;
    }
}

// Only grid fields here, so index 2 is the field of the clicked cell, in column 2.
TEST_P(GridFields, TheListGridsJumpCheckCanCancelTheWalk)
{
    TLmGrid* g = makeGrid();
    g->jumpCheck = cancel_jump;
    for (int c = 0; c < 3; ++c)
        cell(g, 2, c, GF_TEXT, "xxxx", "ab__", 0, GD_LTR, 0, nullptr, true);
    int step = 0;
    fx.onEmpty = [&]() {
        if (++step == 1) {
            click(g, 2, 2);
            EXPECT_EQ(checked_target, 2) << "the check is given the clicked field's index";
            EXPECT_EQ(fx.table->target, nullptr);
            EXPECT_EQ(fx.table->targetState, 0);
            return true;
        }
        EXPECT_EQ(fx.table->current, field(0)) << "no key was sent";
        keyset(ACCEPT);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    // Only the first field was entered: the cancelled walk never left it.
    EXPECT_EQ(visits, "1");
}

TEST_P(GridFields, InTheActiveListOnlyTheCurrentRecordsFieldsAreJumpedTo)
{
    // Statics, so the captureless lambdas given to lm_grid_list_hooks can reach them.
    static TLmBaseGrid* active = nullptr;
    static std::vector<int> rowClicks;
    rowClicks.clear();
    TLmGrid* g = makeGrid();
    active = g;
    // The current record stands on rows 2 and 3; the other rows are others.
    lm_grid_list_hooks.activeGrid = []() { return active; };
    // Rows 2 and 3 form the current record; rows 1 and 4 belong to other records.
    lm_grid_list_hooks.inCurrent = [](TLmBaseGrid*, int row) { return row == 2 || row == 3; };
    lm_grid_list_hooks.rowClick = [](TLmBaseGrid*, int row, int, bool) {
        rowClicks.push_back(row);
    };
    for (int c = 0; c < 3; ++c)
        cell(g, 2, c, GF_TEXT, "xxxx", "ab__", 0, GD_LTR, 0, nullptr, true);
    g->setCell(3, 2, "cd");
    g->setCell(4, 2, "ef");
    int step = 0;
    fx.onEmpty = [&]() {
        ++step;
        if (step == 1) {
            click(g, 4, 2); // another record
            EXPECT_EQ(fx.table->target, nullptr);
            EXPECT_EQ(rowClicks, std::vector<int>({4})) << "the list takes it";
            keyset(ACCEPT);
            return true;
        }
        return false;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "1");

    // The second row of the current record, in the third field's column.
    visits.clear();
    step = 0;
    fx.onEmpty = [&]() {
        if (++step == 1) {
            // Row 3 has no field of its own, yet as part of the current record its click targets
            // the field of column 2, the third field.
            click(g, 3, 2);
            EXPECT_EQ(fx.table->target, field(2));
            return true;
        }
        EXPECT_EQ(fx.table->current, field(2));
        keyset(ACCEPT);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "123");
    // The jump did not go through the list's row click: it still holds only the first click.
    EXPECT_EQ(rowClicks.size(), 1u);
}

TEST_P(GridFields, TextBlockGridClicksJumpOrMoveTheTextEditor)
{
    // Static for the captureless lambda given to vctextblockclick.
    static std::vector<int> lines;
    lines.clear();
    vctextblockclick = [](GetField*, int line, int) { lines.push_back(line); };
    // The block's state below is a stand-in, not a text editor's.
    vctextblockload = nullptr;
    const int widths[] = {20};
    // A one-column grid, width 20, for the text block.
    auto* g =
        new TVcBaseGrid(form, 0, 1.0f, -1, nullptr, 1, nullptr, widths, 1, 5, 1, 0, 8, fx.wno);
    vcgridshow(g);
    texts.push_back(b("____"));
    // The window field is field 1 and the block field 2.
    ASSERT_EQ(addget(fx.table, -1, 1, 2, texts.back().data(), "xxxx", valid, nullptr, nullptr,
                     VC_DEFAULT, VC_DEFAULT, -1, GF_TEXT, nullptr, pre, nullptr),
              0);
    // A text block over rows 1 to 4 whose editor (in its valid slot) reads
    // keys until one ends it.
    static char state[4];
    char block[16] = "one\x10two\x7F";
    ASSERT_EQ(addgridget(g, fx.table, -1, 1, 0, block, state, read_block, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, 0, nullptr, pre, nullptr),
              0);
    // Rows 1 and 2 show the block's first lines.
    g->setCell(1, 0, "one");
    g->setCell(2, 0, "two");
    int step = 0;
    fx.onEmpty = [&]() {
        ++step;
        if (step == 1) {
            click(g, 2, 0); // from the window field: a jump
            EXPECT_EQ(fx.table->target, field(1));
            return true;
        }
        if (step == 2) {
            EXPECT_EQ(fx.table->current, field(1));
            click(g, 2, 0); // in the block being read: the editor moves
            EXPECT_EQ(lines, std::vector<int>({1}));
        }
        // ACCEPT ends the block's key loop and then the read.
        keyset(ACCEPT);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "12");
    // Cleared so the hook does not fire in later tests.
    vctextblockclick = nullptr;
}

// ---- clicks in the field being read ------------------------------------------------

TEST_P(GridFields, AClickInTheFieldBeingReadPlacesItsCursor)
{
    // clickAt indexes the cell's shown text; keys are typed after the click and buf is the buffer
    // at the end. E.g. "99/99" over "12/34": character 2 is the literal "/", so the cursor goes to
    // the next input position and 7 replaces 3.
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        int dir;
        int clickAt; // character of the cell text
        std::vector<int> keys;
        const char* buf;
    } rows[] = {
        {"template, left-aligned cell", GF_TEXT, "xxxxxx", "abcdef", 0, GD_LTR, 3, {'X'}, "abcXef"},
        {"template, right-aligned cell",
         GF_TEXT,
         "xxxxxx",
         "abcdef",
         0,
         GD_RTL,
         3,
         {'X'},
         "abcXef"},
        {"template: a click on a literal takes the next input",
         GF_TEXT,
         "99/99",
         "12/34",
         0,
         GD_LTR,
         2,
         {'7'},
         "12/74"},
        {"right to left: inserted at the clicked character",
         GF_TEXT,
         "hhhhhh",
         "__cdef",
         0,
         GD_RTL,
         3,
         {0x80},
         "_cd\x80"
         "ef"},
        {"number: a click in the decimals types there",
         GF_REAL,
         "#####.##",
         nullptr,
         123.45,
         GD_RTL,
         6,
         {'9'},
         "__123.95"},
        {"number: delete takes the clicked digit",
         GF_REAL,
         "#####.##",
         nullptr,
         123.45,
         GD_LTR,
         3,
         {DEL},
         "___13.45"},
    };
    // In the delete row, DEL takes the 2 of 123.45 and the digits before it close up: __123.45
    // becomes ___13.45.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        open();
        TLmGrid* g = makeGrid();
        GetField* f = cell(g, 2, 1, r.kind, r.picture, r.text, r.number, r.dir);
        // The click comes while the field is being read: no jump target, and clickCol records the
        // cell's column.
        actions = {[&]() {
            click(g, 2, 1, r.clickAt);
            EXPECT_EQ(fx.table->target, nullptr);
            EXPECT_EQ(g->clickCol, 1);
        }};
        // K_ACT goes first so the click precedes the typed keys; after K_LOOK, fx.look.buf holds
        // the buffer compared below.
        keystuff(K_ACT);
        for (int k : r.keys)
            keystuff(k);
        keystuff(K_LOOK);
        EXPECT_EQ(readgets(fx.table), ACCEPT);
        EXPECT_EQ(u(fx.look.buf), u(b(r.buf)));
        EXPECT_EQ(f->curPos, 0) << "cleared when the editor ends";
    }
}

TEST_P(GridFields, AClickOnTheBlankCellOfTheFieldBeingReadPlacesNothing)
{
    TLmGrid* g = makeGrid();
    cell(g, 2, 1, GF_TEXT, "xxxx", "____");
    // Another cell of row 2 is filled so only the field's own cell is blank.
    g->setCell(2, 0, "x"); // a row that is not all blank
    actions = {[&]() {
        click(g, 2, 1);
        // -1 marks that the click placed no cursor position.
        EXPECT_EQ(g->clickCol, -1);
    }};
    fx.keys({K_ACT, 'a', K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(u(fx.look.buf), "a___") << "typing starts at the first position";
}

TEST_P(GridFields, TheCaretStandsInTheCellAtTheCursor)
{
    TLmGrid* g = makeGrid();
    cell(g, 2, 0, GF_TEXT, "xxxxxx", "______", 0, GD_LTR);
    cell(g, 2, 2, GF_TEXT, "hhhhhh", "______", 0, GD_RTL);
    // The caret is a child of the viewport named lm_field_caret; after the edit it is hidden, not
    // removed.
    auto caret = [&]() { return g->viewport()->findChild<QWidget*>("lm_field_caret"); };
    actions = {
        [&]() {
            // Overwrite mode, after "abc": one pixel wide after the third
            // character of the left-aligned cell.
            const QRect r = g->cellRect(2, 0);
            if (!caret()) {
                ADD_FAILURE() << "no caret";
                return;
            }
            EXPECT_TRUE(caret()->isVisible());
            EXPECT_EQ(caret()->width(), 1);
            // The same 2-pixel inset charPoint assumes for left-aligned text.
            EXPECT_EQ(g->caretX, r.left() + 2 + vcgridtextwidth("abc", 3, g->gridFont, nullptr, 0));
            EXPECT_EQ(g->caretY, r.top());
            EXPECT_EQ(caret()->x(), g->caretX);
        },
        [&]() {
            // Insert mode in the right-to-left field: two pixels, in its cell.
            const QRect r = g->cellRect(2, 2);
            EXPECT_EQ(caret()->width(), 2);
            EXPECT_TRUE(r.contains(g->caretX, g->caretY + 1));
        },
    };
    fx.type("abc");
    // fx.type queues abc before these; ENTER moves from the first field to the second between the
    // two checks.
    fx.keys({K_ACT, ENTER, K_ACT, K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(actionAt, 2u);
    ASSERT_NE(caret(), nullptr);
    EXPECT_FALSE(caret()->isVisible()) << "gone with the edit";
}

// ---- the in-cell selection -----------------------------------------------------------

TEST_P(GridFields, TheGridsSelectionIsDeletedFromTheField)
{
    // from and to count shown characters, from the left in a left-aligned cell and from the right
    // in a right-aligned one, in either order. E.g. the right-aligned row: positions 1 to 3 from
    // the right of abcdefgh cover f and g, which blank. In the number rows the shown text has
    // separators: 1,234.50 from 2 to 4 is 23, leaving 14.50.
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        int dir;
        int from, to; // selection positions as the grid keeps them
        int key;
        const char* buf;
        const char* shown;
    } rows[] = {
        {"template: the selected positions blank", GF_TEXT, "xxxxxxxx", "abcdefgh", 0, GD_LTR, 2, 5,
         DEL, "ab___fgh", "ab___fgh"},
        {"template, right-aligned cell: counted from the right", GF_TEXT, "xxxxxxxx", "abcdefgh", 0,
         GD_RTL, 1, 3, BS, "abcde__h", "abcde__h"},
        {"template: a typed character replaces the selection", GF_TEXT, "xxxxxxxx", "abcdefgh", 0,
         GD_LTR, 5, 2, 'X', "abX__fgh", "abX__fgh"},
        {"right to left: the text closes up to the right", GF_TEXT, "hhhhhhhh", "__abcdef", 0,
         GD_LTR, 3, 5, DEL, "____adef", "____adef"},
        {"right to left with literals: input positions blank", GF_TEXT, "hhh/hhhh", "abc/defg", 0,
         GD_LTR, 2, 5, DEL, "ab_/_efg", "ab_/_efg"},
        {"number: separators go", GF_REAL, "#,###.##", nullptr, 1234.5, GD_LTR, 2, 4, DEL,
         "___14.50", "___14.50"},
        {"number: a selected point stays", GF_REAL, "#,###.##", nullptr, 1234.5, GD_LTR, 4, 7, BS,
         "__123.00", "__123.00"},
        {"number, right-aligned cell: counted from the right", GF_REAL, "#,###.##", nullptr, 1234.5,
         GD_RTL, 3, 5, DEL, "___12.50", "___12.50"},
        {"an empty selection deletes nothing", GF_TEXT, "xxxxxxxx", "abcdefgh", 0, GD_LTR, 3, 3,
         DEL, "abcdefgh", "abcdefgh"},
        {"a blank field deletes nothing", GF_TEXT, "xxxx", "____", 0, GD_LTR, 0, 1, DEL, "____",
         "_"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        open();
        TLmGrid* g = makeGrid();
        GetField* f = cell(g, 2, 1, r.kind, r.picture, r.text, r.number, r.dir);
        // The selection is made once the read is on the field; the key then acts on it and the
        // second action checks buffer, cell text and selection.
        actions = {[&]() { select(g, 2, 1, r.from, r.to); },
                   [&]() {
                       EXPECT_EQ(u(f->buf), u(b(r.buf)));
                       EXPECT_EQ(u(g->cellText(2, 1).toStdString()), u(b(r.shown)));
                       EXPECT_EQ(g->selCol, -1) << "the selection is cleared";
                   }};
        fx.keys({K_ACT, r.key, K_ACT, K_LOOK});
        EXPECT_EQ(readgets(fx.table), ACCEPT);
        EXPECT_EQ(actionAt, 2u);
    }
}

TEST_P(GridFields, ASelectionOutsideTheFieldsCellIsNotItsOwn)
{
    TLmGrid* g = makeGrid();
    GetField* f = cell(g, 2, 1, GF_TEXT, "xxxx", "abcd");
    g->setCell(2, 2, "wxyz");
    g->setCell(3, 1, "wxyz");
    actions = {
        [&]() {
            // In another column: typing is refused, delete works as without.
            select(g, 2, 2, 0, 2);
            // Zeroed so the refused Q shows as exactly one bell.
            lm_bell_count = 0;
        },
        [&]() {
            EXPECT_EQ(lm_bell_count, 1);
            // DEL acted as with no selection, blanking a, and the other column's selection is left
            // as it was.
            EXPECT_EQ(u(f->buf), "_bcd");
            EXPECT_EQ(g->selCol, 2);
            // Another row of the field's column: cleared, nothing deleted.
            select(g, 3, 1, 0, 2);
        },
        [&]() {
            EXPECT_EQ(u(f->buf), "_bcd");
            EXPECT_EQ(g->selCol, -1);
        },
    };
    fx.keys({K_ACT, 'Q', DEL, K_ACT, DEL, K_ACT, K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(actionAt, 3u);
}

TEST_P(GridFields, AFieldTheUserMayNotEditKeepsItsTextUnderASelection)
{
    // With user level 5 and this field's flags value, neither DEL on the selection nor the typed Q
    // changes the buffer.
    userlevel = 5;
    TLmGrid* g = makeGrid();
    cell(g, 2, 1, GF_TEXT, "xxxx", "abcd", 0, GD_LTR, 50);
    actions = {[&]() { select(g, 2, 1, 1, 3); }};
    fx.keys({K_ACT, DEL, 'Q', K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(u(fx.look.buf), "abcd");
}

TEST_P(GridFields, ASelectionDraggedWithTheMouseIsDeleted)
{
    TLmGrid* g = makeGrid();
    cell(g, 2, 1, GF_TEXT, "xxxxxxxx", "abcdefgh", 0, GD_LTR);
    actions = {[&]() {
        // Press and a move at character 2, then a move and release at 5: the selection covers
        // characters 2 to 4, which DEL blanks before X is typed at position 2.
        mouse(g, QEvent::MouseButtonPress, charPoint(g, 2, 1, 2));
        mouse(g, QEvent::MouseMove, charPoint(g, 2, 1, 2));
        mouse(g, QEvent::MouseMove, charPoint(g, 2, 1, 5));
        mouse(g, QEvent::MouseButtonRelease, charPoint(g, 2, 1, 5));
        EXPECT_EQ(g->selCol, 1);
        EXPECT_EQ(g->selStartPos, 2);
        EXPECT_EQ(g->selEndPos, 5);
    }};
    fx.keys({K_ACT, DEL, 'X', K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(u(fx.look.buf), "abX__fgh");
}

TEST_P(GridFields, ShiftWithArrowsSelectsFromTheCaretOfTheFieldBeingRead)
{
    TLmGrid* g = makeGrid();
    cell(g, 2, 1, GF_TEXT, "xxxxxxxx", "abcdefgh", 0, GD_LTR);
    auto shiftLeft = [&]() {
        // Sent to the grid itself, not its viewport.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
        QApplication::sendEvent(g, &press);
    };
    actions = {[&]() {
        // The caret stands after the fifth character.
        shiftLeft();
        shiftLeft();
        EXPECT_EQ(g->selCol, 1);
        EXPECT_EQ(g->selStartRow, 2);
        EXPECT_EQ(std::min(g->selStartPos, g->selEndPos), 3);
        EXPECT_EQ(std::max(g->selStartPos, g->selEndPos), 5);
    }};
    // Home and five rights put the cursor after the fifth character; two shift-lefts then select d
    // and e, which DEL blanks.
    fx.keys({K_HOME, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_RIGHT, K_ACT, DEL, K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(u(fx.look.buf), "abc__fgh");
}

TEST_P(GridFields, APromptStandsBelowTheFieldsCell)
{
    // The grid sits on a panel 40 pixels down, so expected positions are mapped from the viewport
    // to the panel.
    auto* panel = new QWidget(form);
    panel->setGeometry(0, 40, form->width(), form->height() - 40);
    panel->show();
    TLmGrid* g = makeGrid(panel);
    g->setCellDirection(2, 1, GD_LTR);
    texts.push_back("abcd");
    // "a code" is the prompt text the action then finds on the panel.
    ASSERT_EQ(addgridget(g, fx.table, -1, 2, 1, texts.back().data(), "xxxx", nullptr, "a code",
                         nullptr, VC_DEFAULT, VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    actions = {[&]() {
        TLmMemo* prompt = nullptr;
        for (TLmMemo* m : panel->findChildren<TLmMemo*>())
            if (m->isVisible())
                prompt = m;
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->storedText(), QByteArray("a code"));
        const QRect cell = g->cellRect(2, 1);
        const QPoint at = g->viewport()->mapTo(panel, cell.topLeft());
        // The prompt starts at the cell's left edge but is pulled left so it does not pass the
        // panel's right edge.
        EXPECT_EQ(prompt->x(), std::min(at.x(), panel->width() - prompt->width()));
        // Its top is one character height plus 3 pixels below the cell's top.
        EXPECT_EQ(prompt->y(), at.y() + static_cast<int>(form->CharHeight) + 3);
        EXPECT_EQ(prompt->width(), static_cast<int>(6 * form->CharWidth));
    }};
    fx.keys({K_ACT, K_LOOK});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(actionAt, 1u);
}

TEST_P(GridFields, ClipboardKeysWorkOnTheGridsSelection)
{
    // Text fields copy and paste in the format registered under this name; the number rows use
    // LM_CF_TEXT.
    const unsigned lm_string = lm_clipboard_format("LM_STRING");
    // from and to count the shown text as in the deletion test; 1234.5 shows as _1234.50, so 1 to
    // 3 copies 12 and, right-aligned, 0 to 2 from the right copies 50. Pasting 9 over 23 gives
    // __194.50; on text, X over bc of abcdef closes up to aXdef_, and XYZ gives aXYZdef, cut to
    // six.
    const struct {
        const char* name;
        int kind;
        const char* picture;
        const char* text;
        double number;
        int dir;
        int from, to; // -1: no selection
        int key;
        const char* put; // pasted text (format of the field)
        unsigned format;
        const char* clip; // clipboard after a copy
        const char* buf;  // buffer after a paste
    } rows[] = {
        {"number: copies the selected part", GF_REAL, "#####.##", nullptr, 1234.5, GD_LTR, 1, 3,
         K_COPY, nullptr, LM_CF_TEXT, "12", nullptr},
        {"number, right-aligned cell: counted from the right", GF_REAL, "#####.##", nullptr, 1234.5,
         GD_RTL, 0, 2, K_COPY, nullptr, LM_CF_TEXT, "50", nullptr},
        {"number without a selection: the trimmed buffer", GF_REAL, "#####.##", nullptr, 1234.5,
         GD_LTR, -1, -1, K_COPY, nullptr, LM_CF_TEXT, "1234.50", nullptr},
        {"text: the whole buffer all the same", GF_TEXT, "xxxxxx", "abcdef", 0, GD_LTR, 1, 3,
         K_COPY, nullptr, 0, "abcdef", nullptr},
        {"number: the paste takes the selection's place", GF_REAL, "#####.##", nullptr, 1234.5,
         GD_LTR, 2, 4, K_PASTE, "9", LM_CF_TEXT, nullptr, "__194.50"},
        {"text: the paste takes the selection's place", GF_TEXT, "xxxxxx", "abcdef", 0, GD_LTR, 1,
         3, K_PASTE, "X", 0, nullptr, "aXdef_"},
        {"text: a longer paste is cut at the end", GF_TEXT, "xxxxxx", "abcdef", 0, GD_LTR, 1, 3,
         K_PASTE, "XYZ", 0, nullptr, "aXYZde"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        open();
        TLmGrid* g = makeGrid();
        GetField* f = cell(g, 2, 1, r.kind, r.picture, r.text, r.number, r.dir);
        const unsigned format = r.format ? r.format : lm_string;
        // A pasting row puts its text on the clipboard; the others put "old" there first, so a
        // copy that writes nothing fails the check.
        if (r.put)
            ASSERT_TRUE(DataToClipboard(nullptr, r.put, -1, format, LM_DIR_LTR));
        else
            DataToClipboard(nullptr, "old", -1, format, LM_DIR_LTR);
        actions = {[&]() {
                       // from < 0 leaves no selection.
                       if (r.from >= 0)
                           select(g, 2, 1, r.from, r.to);
                   },
                   [&]() {
                       if (r.clip) {
                           EXPECT_EQ(clipboard(format), r.clip);
                       }
                       if (r.buf) {
                           EXPECT_EQ(u(f->buf), r.buf);
                           EXPECT_EQ(g->selCol, -1);
                       }
                   }};
        fx.keys({K_ACT, r.key, K_ACT, K_LOOK});
        EXPECT_EQ(readgets(fx.table), ACCEPT);
        EXPECT_EQ(actionAt, 2u);
    }
}

// ---- choice lists --------------------------------------------------------------------

TEST_P(GridFields, AChoiceListStandsAtTheFieldsCell)
{
    // Statics, each item linked to the next through its first member, forming a three-item list.
    static ChoiceItem items[] = {
        {&items[1], "one", "1"}, {&items[2], "two", "2"}, {nullptr, "three", "3"}};
    static ChoiceList list{items, "0 0 3 0 "};
    for (int kind : {0, 3}) {
        SCOPED_TRACE(kind == 3 ? "combo box" : "list box");
        open();
        // Set to 3 for a combo box and 0 for a list box; put back to 0 at the end of each pass.
        LmWantEditCtrl = kind;
        // The grid on a panel of the form.
        auto* panel = new QWidget(form);
        panel->setGeometry(0, 60, form->width(), form->height() - 60);
        panel->show();
        TLmGrid* g = makeGrid(panel);
        GetField* f = cell(g, 3, 1, GF_TEXT, "x", "2", 0, GD_LTR, 0, &list);
        ASSERT_NE(f->listControl, nullptr);
        int step = 0;
        // Called once, with the list shown: the grid stays visible and its caret is turned off.
        fx.onEmpty = [&]() {
            ++step;
            const QRect c = g->cellRect(3, 1);
            const QPoint at = g->viewport()->mapTo(form, c.topLeft());
            QWidget* l = f->listControl;
            EXPECT_TRUE(l->isVisible());
            EXPECT_TRUE(g->isVisible()) << "the grid stays";
            EXPECT_EQ(g->showCaret, 0);
            if (kind == 3) {
                // A combo box lines up with the cell's right edge and top; a list box starts at
                // the cell's left, raised 1.5 character heights but not above the form's top.
                EXPECT_EQ(l->geometry().right(), at.x() + c.width() - 1);
                EXPECT_EQ(l->y(), at.y());
            } else {
                EXPECT_EQ(l->x(), at.x());
                EXPECT_EQ(l->y(), std::max(0, at.y() - static_cast<int>(1.5f * form->CharHeight)));
            }
            keyset(ACCEPT);
            return true;
        };
        EXPECT_EQ(readgets(fx.table), ACCEPT);
        EXPECT_EQ(step, 1);
        EXPECT_EQ(g->showCaret, 1) << "restored";
        EXPECT_FALSE(f->listControl->isVisible());
        LmWantEditCtrl = 0;
    }
}

// Every test runs twice, named by edition: parameter 1 as English, 0 as Hebrew.
INSTANTIATE_TEST_SUITE_P(BothEditions, GridFields, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "English" : "Hebrew"; });

} // namespace
