// The entry test fixture: window, table, key queue and snapshots.
#include "entry_fixture.h"

#include "entry/reset_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/clipboard.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace entrytest
{

namespace
{

// The fixture between open and close. The key reader's callbacks take no context and reach it only
// through here; while it is null, both callbacks let keys pass.
Fixture* running = nullptr;

// Installed with setkbfunc, so it sees each key the reader takes. K_LOOK is replaced by the accept
// key after the current field's buffer, control text, cursor, caret, layout and bell count are
// recorded, and the read goes on as if accept had been pressed. The look is reset first, so only
// the last K_LOOK counts.
int snapshot_filter(int key)
{
    if (key != K_LOOK || !running)
        return key;
    Fixture& fx = *running;
    GetField* f = fx.table ? fx.table->current : nullptr;
    fx.look = Look{};
    fx.look.taken = true;
    if (f) {
        fx.look.buf = f->buf ? f->buf : "";
        fx.look.shown = Fixture::shown(f);
        fx.look.curPos = f->curPos;
        if (TVcMemo* m = Fixture::memo(f)) {
            fx.look.caret = m->caretIndex();
            fx.look.caretInsert = m->caretInsert();
        }
    }
    fx.look.hebrewLayout = ishebkb();
    fx.look.bells = lm_bell_count;
    return vckey[KS_ACCEPT];
}

// Called when the queue is empty. onEmpty may refill it on the first 19 calls. Otherwise the test
// fails and an abort key is queued so the read ends. Past 40 calls the process aborts rather than
// read forever.
bool empty_queue()
{
    if (!running)
        return false;
    ++running->emptyCalls;
    if (running->onEmpty && running->emptyCalls < 20 && running->onEmpty())
        return true;
    if (running->emptyCalls > 40)
        std::abort(); // a read that never ends
    ADD_FAILURE() << "the read wanted more keys than were queued";
    // Uses Escape when the edition's abort key is 27, and Alt+F9 otherwise.
    if (vckey[KS_ABORT] == 27)
        lm_record_key(0x1B, 0);
    else
        lm_record_key(0x78, SS_ALT); // Alt+F9, the default abort key
    return true;
}

} // namespace

GetTable* the_table = nullptr;
std::string visits;
int validated[8];
int refusals[8];

int index_of(const GetField* f)
{
    int i = 0;
    for (GetField* g = the_table->first; g; g = g->next, ++i)
        if (g == f)
            return i;
    return -1;
}

// Appends '1' plus the field's position, so entering the first field twice leaves "11" and its
// size counts the reads.
int pre(GetTable* t)
{
    visits += static_cast<char>('1' + index_of(t->current));
    return 0;
}

// Counts each validation and returns 1 (refused) while the field still has refusals, using one up
// each time.
int valid(char*, GetTable* t)
{
    const int i = index_of(t->current);
    ++validated[i];
    if (refusals[i] > 0) {
        --refusals[i];
        return 1;
    }
    return 0;
}

std::string clipboard(unsigned format)
{
    char* data = nullptr;
    int size = 0;
    if (!FromClipboard(nullptr, &data, &size, format, LM_DIR_LTR) || !data)
        return "<none>";
    std::string s = data;
    std::free(data);
    return s;
}

std::string b(const char* s)
{
    std::string r = s;
    for (char& c : r)
        if (c == '_')
            c = ' ';
    return r;
}

// The inverse of b: blanks back to "_", so expected tables and failure output show blanks visibly.
std::string u(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c == ' ')
            c = '_';
    return r;
}

Fixture* current()
{
    return running;
}

// State is reset before the fixture is made the running one. The key source and filter are in
// place before the window and table exist, so no read can run without them.
void Fixture::open(int edition)
{
    lm_reset_state();
    running = this;
    lm_set_edition(edition);
    lmCFont.cell.height = -16;
    std::snprintf(lmCFont.cell.face, sizeof lmCFont.cell.face, "%s", "Courier New");
    lmsetnav(1); // back Shift+Tab (271), next Tab (9)
    lm_set_key_source(empty_queue);
    setkbfunc(snapshot_filter);
    wno = wopen(1, 1, 20, 70, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
    ASSERT_GT(wno, 0);
    table = tblalloc("test");
    ASSERT_NE(table, nullptr);
}

// The fields are cleared before the table is freed. running is cleared last, so any key read after
// close passes through the callbacks untouched.
void Fixture::close()
{
    if (table) {
        if (table->first)
            clrgets(table);
        vcfree(table);
        table = nullptr;
    }
    lm_reset_state();
    running = nullptr;
}

void Fixture::keys(std::initializer_list<int> list)
{
    for (int k : list)
        ASSERT_EQ(keystuff(k), 0);
}

void Fixture::type(const std::string& text)
{
    for (unsigned char c : text)
        ASSERT_EQ(keystuff(c), 0);
}

TVcMemo* Fixture::memo(const GetField* f)
{
    return qobject_cast<TVcMemo*>(f->control);
}

std::string Fixture::shown(const GetField* f)
{
    TVcMemo* m = memo(f);
    return m ? m->fieldText().toStdString() : std::string();
}

} // namespace entrytest
