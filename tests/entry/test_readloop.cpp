// The read loop over a table of four fields: navigation, its end conditions,
// validation, hooks, disabled controls, window groups and mouse jumps, in
// both editions.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include "textwin/controls.h"
#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QStringList>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace entrytest;

namespace
{

// Key codes fed through the type-ahead queue. The cases expect readgets to return ENTER's value,
// 13, both when Enter leaves the last field and when NEXT does.
constexpr int BACK = 271, NEXT = 9, ENTER = 13, ACCEPT = 10, ABORT = 368, ESC = 27;
// This is the number of fields declare() creates. declare() also clears the counters at index i+N,
// so both halves of validated and refusals start at zero.
constexpr int N = 4;

// Installed as vcghook3. On its first call after a reset it moves the current field back to the
// first field and returns 1. The Hook3 test shows this continues the read instead of ending it.
// Later calls return 0, so the read can end.
int hook3_once(GetTable* t)
{
    // The flag outlives each call and each test. Passing nullptr resets it before the hook is
    // installed again.
    static bool again = true;
    if (t == nullptr) { // reset
        again = true;
        return 0;
    }
    if (!again)
        return 0;
    again = false;
    // current is set before returning 1 because it decides where the continued read resumes.
    t->current = t->first;
    return 1;
}

// One scenario of the end-condition table. All cases run against the same four fields, each case
// on a freshly opened fixture.
struct LoopCase {
    const char* name;
    std::vector<int> keys;
    int result;
    // Expected visits after the read, as 1-based field numbers in order of entry. For example,
    // "11234" means field 1 was entered twice before fields 2 to 4.
    const char* visits;
    std::vector<int> validated; // per field
    bool stored;                // the variables hold the edits
    int startField;             // 0: none, else 1-based
    int abortKey;               // vckey[KS_ABORT] for the read
    // Copied into refusals[] before the read. With {1,0,0,0} and keys 'a', ACCEPT, ACCEPT, the
    // first accept is refused and the user stays in field 1. The second accept passes, giving
    // visits "1" and two validations.
    std::vector<int> refuse;    // refusals per field
    // Expected rise of lm_bell_count, which is zeroed just before readgets.
    int bells;
};

// The expected counts show which keys validate. Enter, NEXT and BACK validate the field being
// left: "back returns to the field before" gives {2,2,1,1}. ACCEPT validates only the current
// field. The abort key validates nothing, even with five refusals queued. PgDn or PgUp with one
// window beeps once and re-enters field 1, validating it on the way.
const LoopCase cases[] = {
    {"Enter through all fields ends with 13",
     {'a', ENTER, ENTER, ENTER, ENTER},
     13,
     "1234",
     {1, 1, 1, 1},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"next on the last field also returns 13",
     {NEXT, NEXT, NEXT, 'a', NEXT},
     13,
     "1234",
     {1, 1, 1, 1},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"back on the first field reads it again",
     {BACK, 'a', ENTER, ENTER, ENTER, ENTER},
     13,
     "11234",
     {2, 1, 1, 1},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"back returns to the field before",
     {ENTER, BACK, 'a', ENTER, ENTER, ENTER, ENTER},
     13,
     "121234",
     {2, 2, 1, 1},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"abort ends at once, unvalidated, nothing stored",
     {ENTER, 'a', ABORT},
     ABORT,
     "12",
     {1, 0, 0, 0},
     false,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"Esc as the abort key for one read",
     {'a', ENTER, ESC},
     ESC,
     "12",
     {1, 0, 0, 0},
     false,
     0,
     ESC,
     {0, 0, 0, 0},
     0},
    {"accept validates only the current field and stores all",
     {'a', ENTER, ACCEPT},
     ACCEPT,
     "12",
     {1, 1, 0, 0},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"a refused value keeps the user in the field",
     {'a', ACCEPT, ACCEPT},
     ACCEPT,
     "1",
     {2, 0, 0, 0},
     true,
     0,
     ABORT,
     {1, 0, 0, 0},
     0},
    {"abort is not validated even when refusing",
     {'a', ABORT},
     ABORT,
     "1",
     {0, 0, 0, 0},
     false,
     0,
     ABORT,
     {5, 0, 0, 0},
     0},
    {"start on the last field, back goes to the one before",
     {BACK, 'a', ENTER, ENTER},
     13,
     "434",
     {0, 0, 1, 2},
     true,
     4,
     ABORT,
     {0, 0, 0, 0},
     0},
    {"next window group with one window beeps and stays",
     {K_PGDN, 'a', ACCEPT},
     ACCEPT,
     "11",
     {2, 0, 0, 0},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     1},
    {"previous window group with one window beeps and stays",
     {K_PGUP, 'a', ACCEPT},
     ACCEPT,
     "11",
     {2, 0, 0, 0},
     true,
     0,
     ABORT,
     {0, 0, 0, 0},
     1},
};

// Parameterised by edition, 1 or 0. The instantiation at the end names them English and Hebrew,
// and SetUp opens the fixture in that edition.
class ReadLoop : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override { fx.open(GetParam()); }
    void TearDown() override { fx.close(); }

    // Four text fields "___" over vars[i], each with the hooks above.
    void declare()
    {
        // declare() points the_table at fx.table. It must run after every fx.open, which is why
        // the case loop calls it after reopening.
        the_table = fx.table;
        visits.clear();
        for (int i = 0; i < N; ++i) {
            // Three blanks plus the terminator fill each four-byte variable.
            std::strcpy(vars[i], "   ");
            validated[i] = refusals[i] = 0;
            validated[i + N] = refusals[i + N] = 0;
            // Each field edits vars[i] with picture "xxx" and the valid and pre hooks, so every
            // field feeds the validated counters.
            ASSERT_EQ(addget(fx.table, -1, 2 + i, 2, vars[i], "xxx", valid, nullptr, nullptr,
                             VC_DEFAULT, VC_DEFAULT, -1, GF_TEXT, nullptr, pre, nullptr),
                      0);
        }
    }
    // Walks the next chain from the first field with a 0-based index. There is no bounds check, so
    // i must be below the number of declared fields.
    GetField* field(int i)
    {
        GetField* f = fx.table->first;
        while (i-- > 0)
            f = f->next;
        return f;
    }

    Fixture fx;
    char vars[N][4];
};

TEST_P(ReadLoop, EndConditionsAndNavigation)
{
    // Each case closes and reopens the fixture, so no table, key or counter state carries over
    // from the case before.
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        fx.close();
        fx.open(GetParam());
        declare();
        for (int i = 0; i < N; ++i)
            refusals[i] = c.refuse[i];
        // startField is 1-based, and field() takes a 0-based index.
        if (c.startField)
            fx.table->start = field(c.startField - 1);
        // The abort key belongs to the read, so the Esc case changes it to ESC for that read
        // alone.
        vckey[KS_ABORT] = c.abortKey;
        for (int k : c.keys)
            ASSERT_EQ(keystuff(k), 0);
        lm_bell_count = 0;
        EXPECT_EQ(readgets(fx.table), c.result);
        // An empty queue afterwards shows the read consumed every key, and none were left over
        // from an early end.
        EXPECT_EQ(lm_keyqueue_count(), 0);
        EXPECT_EQ(visits, c.visits);
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(validated[i], c.validated[i]) << "field " << i + 1;
        // One field was typed into; its variable holds "A  " only when stored.
        bool any_a = false;
        // buf_a is checked in every case, including aborts: the field buffers keep the typed 'a'
        // even when the variables are left unchanged.
        bool buf_a = false;
        for (int i = 0; i < N; ++i) {
            any_a = any_a || vars[i][0] == 'a';
            buf_a = buf_a || field(i)->buf[0] == 'a';
        }
        EXPECT_EQ(any_a, c.stored);
        EXPECT_TRUE(buf_a) << "buffers keep the edits";
        EXPECT_EQ(lm_bell_count, c.bells);
        // readCount grows by one per readgets call; the reopen puts it back to 0 for each case.
        EXPECT_EQ(fx.table->readCount, 1);
        EXPECT_EQ(wreadtable(fx.wno), nullptr) << "the window's read table is restored";
    }
}

// With every control disabled, no field is read. readgets returns the table's lastKey, which is 0
// on the first read, and still copies the buffers ('z') into the variables. After lastKey is set
// to ACCEPT, the second read returns it and readCount reaches 2.
TEST_P(ReadLoop, AllControlsDisabledEndsAtOnceWithThePreviousKeyAndStores)
{
    declare();
    for (int i = 0; i < N; ++i) {
        field(i)->control->setEnabled(false);
        field(i)->buf[0] = 'z';
    }
    EXPECT_EQ(readgets(fx.table), 0); // never read before
    EXPECT_EQ(visits, "");
    EXPECT_EQ(vars[3][0], 'z');
    fx.table->lastKey = ACCEPT;
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(fx.table->readCount, 2);
}

// With field 2 disabled: Enter goes 1→3, Enter goes 3→4, BACK goes 4→3, and BACK from 3 passes
// over 2 to reach 1, giving "13431".
TEST_P(ReadLoop, DisabledFieldIsNeverEntered)
{
    declare();
    field(1)->control->setEnabled(false);
    fx.keys({ENTER, ENTER, BACK, BACK, ACCEPT});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "13431");
}

TEST_P(ReadLoop, Hook3ContinuesTheReadFromTheFirstField)
{
    declare();
    hook3_once(nullptr);
    vcghook3 = hook3_once;
    // The first four Enters reach the end, hook3 resumes at field 1, and 'a' plus four more Enters
    // end the read, giving "12341234".
    fx.keys({ENTER, ENTER, ENTER, ENTER, 'a', ENTER, ENTER, ENTER, ENTER});
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(visits, "12341234");
    EXPECT_EQ(vars[0][0], 'a');
}

TEST_P(ReadLoop, Hook1SkipsAndHook2SuppressesNavigation)
{
    declare();
    // Hook 1 sends every read of field 2 on to field 3.
    vcghook1 = [](GetTable* t) {
        if (t->current == t->first->next) {
            t->current = t->current->next;
            return 1;
        }
        return 0;
    };
    // Hook 2 turns a back key on field 3 into a stay.
    vcghook2 = [](GetTable* t) -> int {
        return t->lastKey == BACK && t->current == t->first->next->next;
    };
    fx.keys({ENTER, BACK, ENTER, ENTER});
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(visits, "1334");
}

TEST_P(ReadLoop, PassesOverFieldsTheUserMayNotSeeOrEdit)
{
    declare();
    GetField* f = field(1);
    // With userlevel 0, these flag bits make the loop pass over field 2. The visits match the
    // disabled-field test.
    f->flags |= 53; // level 53
    userlevel = 0;
    fx.keys({ENTER, ENTER, BACK, BACK, ACCEPT});
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "13431");
}

// A mouse focus-in on field 4's memo while field 1 is read sets the target with state 1, meaning
// forward. The loop then validates fields 1, 2 and 3 in turn. Field 3 refuses once, so the jump
// stops there and the target is cleared. The second empty-queue step accepts, which validates
// field 3 a second time.
TEST_P(ReadLoop, MouseJumpValidatesTheFieldsBetweenAndStopsAtARefusal)
{
    declare();
    refusals[2] = 1; // the third field refuses once
    int step = 0;
    GetField* f4 = field(3);
    fx.onEmpty = [&]() {
        ++step;
        if (step == 1) {
            // A click on the fourth field while the first is read.
            TVcMemo* m = Fixture::memo(f4);
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(m, &in);
            EXPECT_EQ(fx.table->target, f4);
            EXPECT_EQ(fx.table->targetState, 1);
            return true;
        }
        EXPECT_EQ(fx.table->current, field(2)) << "stopped on the refusing field";
        EXPECT_EQ(fx.table->target, nullptr) << "the jump is cancelled";
        keyset(vckey[KS_ACCEPT]);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(step, 2);
    EXPECT_EQ(visits, "123");
    EXPECT_EQ(validated[0], 1);
    EXPECT_EQ(validated[1], 1);
    EXPECT_EQ(validated[2], 2); // the refusal on the way, then the accept
    EXPECT_EQ(validated[3], 0);
}

// Starting on field 4, a click on field 1 sets targetState -1. The loop steps back through fields
// 3 and 2 to reach field 1, giving visits "4321".
TEST_P(ReadLoop, MouseJumpBackwardUsesTheBackKey)
{
    declare();
    fx.table->start = field(3);
    int step = 0;
    fx.onEmpty = [&]() {
        if (++step == 1) {
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(Fixture::memo(field(0)), &in);
            EXPECT_EQ(fx.table->targetState, -1);
            return true;
        }
        EXPECT_EQ(fx.table->current, field(0));
        keyset(vckey[KS_ACCEPT]);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "4321");
}

TEST_P(ReadLoop, BadTablesAndDamagedFields)
{
    // Checks in order: a null table gives VCE_BADTABLE, and a table with no fields gives
    // VCE_NOFIELDS.
    EXPECT_EQ(readgets(nullptr), -1);
    EXPECT_EQ(vcerrno, VCE_BADTABLE);
    EXPECT_EQ(readgets(fx.table), -1);
    EXPECT_EQ(vcerrno, VCE_NOFIELDS);
    declare();
    // A damaged marker on field 2 fails the whole read with VCE_BADFIELD. The 'q' typed into field
    // 1 is never stored.
    field(1)->magic = 0;
    char before[4];
    std::strcpy(before, vars[0]);
    fx.keys({'q', ENTER});
    EXPECT_EQ(readgets(fx.table), -1);
    EXPECT_EQ(vcerrno, VCE_BADFIELD);
    EXPECT_STREQ(vars[0], before) << "nothing stored";
    // The marker is restored before TearDown closes the fixture with this table.
    field(1)->magic = GETFIELD_MAGIC;
}

TEST_P(ReadLoop, ReadDefaultReadsAndClearsTheDefaultTable)
{
    char text[4] = "abc";
    // atget adds its field to the default table vcdgt, not to fx.table.
    ASSERT_EQ(atget(3, 3, text, "XXX", nullptr, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, -1,
                    GF_TEXT, nullptr),
              0);
    ASSERT_NE(vcdgt, nullptr);
    fx.keys({'z', ENTER});
    EXPECT_EQ(readdefault(), 13);
    // readdefault stored the typed 'z' as 'Z' and then emptied the default table, so clrgets on it
    // reports VCE_NOFIELDS.
    EXPECT_STREQ(text, "Zbc");
    EXPECT_EQ(vcdgt->first, nullptr);
    EXPECT_EQ(clrgets(vcdgt), -1);
    EXPECT_EQ(vcerrno, VCE_NOFIELDS);
}

TEST_P(ReadLoop, TwoWindowsFormTwoGroups)
{
    declare();
    const int second = wopen(12, 1, 20, 60, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
    ASSERT_GT(second, 0);
    // static, so the two variables stay valid for as long as the fields of the second window refer
    // to them.
    static char more[2][4] = {"   ", "   "};
    for (auto& m : more)
        ASSERT_EQ(addget(fx.table, second, 2, 2, m, "xxx", valid, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, -1, GF_TEXT, nullptr, pre, nullptr),
                  0);
    the_table = fx.table;
    // PgDn from field 2 goes to field 5 (first of the second window);
    // PgUp from field 6 returns to field 1; PgDn in the last group beeps.
    fx.keys({ENTER, K_PGDN, ENTER, K_PGUP, K_PGDN, K_PGDN, ACCEPT});
    lm_bell_count = 0;
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    EXPECT_EQ(visits, "1256155");
    EXPECT_EQ(lm_bell_count, 1);
    EXPECT_EQ(wcurrent, second) << "the window current at the start is current again";
}

TEST_P(ReadLoop, EnterNavigationModeTakesTabAsBack)
{
    // After lmsetnav(0), key 9 moves back and 371 moves next. The keys 371, 9 go 1→2→1, and four
    // Enters finish, giving "121234".
    lmsetnav(0); // back Tab (9), next 371
    declare();
    fx.keys({371, 9, ENTER, ENTER, ENTER, ENTER});
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(visits, "121234");
}

TEST_P(ReadLoop, PromptAndHelpTopicWhileTheFieldIsRead)
{
    char text[4] = "   ";
    ASSERT_EQ(addget(fx.table, -1, 2, 2, text, "xxx", nullptr, "type a code", "topic", VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    hlptxt = "outer";
    // Collects the visible memos of the form that are not field editors (TVcMemo). Only the prompt
    // should show while the field is read.
    auto prompts = [&]() {
        QStringList shown;
        for (TLmMemo* m : winfo[fx.wno].form->findChildren<TLmMemo*>())
            if (!qobject_cast<TVcMemo*>(m) && m->isVisible())
                shown << QString::fromLatin1(m->storedText());
        return shown;
    };
    fx.onEmpty = [&]() {
        EXPECT_EQ(prompts(), QStringList{"type a code"});
        EXPECT_STREQ(hlptxt, "topic");
        keyset(vckey[KS_ACCEPT]);
        return true;
    };
    EXPECT_EQ(readgets(fx.table), ACCEPT);
    // Events are processed first so the prompt's hiding has taken effect before its visibility is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_STREQ(hlptxt, "outer");
    // hlptxt is cleared so later tests do not start with a pointer into this test.
    hlptxt = nullptr;
}

// These are globals because the hooks are captureless lambdas converted to function pointers, so
// they cannot capture locals.
int hooks_pre_calls = 0, hooks_post_calls = 0, restart_calls = 0;
std::vector<int> cursor_seen;

TEST_P(ReadLoop, FieldHooksStartPositionAndTheRestartOfARefusal)
{
    char text[6] = "     ";
    hooks_pre_calls = hooks_post_calls = restart_calls = 0;
    cursor_seen.clear();
    GetHook pre3 = [](GetTable*) -> int {
        ++hooks_pre_calls;
        return 3;
    };
    GetHook post = [](GetTable*) -> int { return ++hooks_post_calls; };
    // Refuses the first check and asks to go on at position 5.
    GetValid restart = [](char*, GetTable*) -> int { return restart_calls++ == 0 ? 5 : 0; };
    ASSERT_EQ(addget(fx.table, -1, 2, 2, text, "xxxxx", restart, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT | GF_STARTPOS, nullptr, pre3, post),
              0);
    // Each look notes where the cursor waits, then acts as Enter.
    setkbfunc([](int key) {
        if (key != K_LOOK)
            return key;
        cursor_seen.push_back(current()->table->first->curPos);
        return ENTER;
    });
    fx.keys({K_LOOK, K_LOOK});
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(cursor_seen, (std::vector<int>{2, 4}))
        << "start 3 from the hook, then 5 from the refusal";
    // The refusal's restart did not run the pre hook again. Pre ran once, post ran once, and
    // validation ran twice.
    EXPECT_EQ(hooks_pre_calls, 1);
    EXPECT_EQ(hooks_post_calls, 1);
    EXPECT_EQ(restart_calls, 2);
}

// Edition 1 is named English and edition 0 Hebrew in the test names.
INSTANTIATE_TEST_SUITE_P(BothEditions, ReadLoop, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "English" : "Hebrew"; });

} // namespace
