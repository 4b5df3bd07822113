// Element update where it used to break: an empty list in append mode, a key
// change that takes the record out of the list or out of the loaded window,
// writes that fail, validation when a line is left, and the view's anchor.
// Each case is typed through the key reader and checked against the file.
#include "update_fixture.h"

#include "../store/fault_vfs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

using namespace updtest;

namespace
{

// True when any shown message contains the text as a substring.
bool shown(const std::string& text)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

// Record-form key bytes of a node.
const unsigned char* key_of(const ListNode* n)
{
    // Points into the node's own key buffer, not at a copy.
    return reinterpret_cast<const UpdNode*>(n)->key;
}

// True when each key is strictly below the next in lm_list_node_key form; an empty or one-node
// list counts as ordered.
bool in_key_order(const RecordList& l)
{
    unsigned char a[14], b[14];
    for (ListNode* x = l.first; x && x->next; x = x->next) {
        lm_list_node_key(x, a);
        lm_list_node_key(x->next, b);
        if (std::memcmp(a, b, 14) >= 0)
            return false;
    }
    return true;
}

// ---- an empty list in append mode ------------------------------------------

unsigned char itemTemplate[1400];
// An item's record bytes and length from the case's first build, kept in globals so the
// captureless initNode can build new elements from them.
int itemLen = 0;

TEST_F(UpdateTest, EmptyListInAppendModeLeavesTheNewLineSafely)
{
    // Each case gives the keys typed and how many elements end up in the file and the list: keys
    // alone leave nothing, while a typed price followed by Down or Up writes one.
    struct Case {
        const char* name;
        std::vector<int> keys;
        int written; // elements in the file and in the list afterwards
    } cases[] = {
        {"Esc", {K_ESC}, 0},
        {"Down then Esc", {K_DOWN, K_ESC}, 0},
        {"Up, PgDn then Esc", {K_UP, K_PGDN, K_ESC}, 0},
        {"F2", {K_F2}, 0},
        {"a price, Down, then Esc on the next", {'5', K_DOWN, K_ESC}, 1},
        {"a price, Up", {'5', K_UP, K_ESC}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(3, UM_APPEND);
        if (IsSkipped())
            return;
        // The list of another record kind, which the tender does not hold.
        itemLen = reinterpret_cast<UpdNode*>(list.first)->len;
        std::memcpy(itemTemplate, reinterpret_cast<UpdNode*>(list.first)->rec, 1400);
        // Setting the list's set key to 'Q' and reloading gives an empty list, since no record of
        // that kind is in the file.
        list.setKey[0] = 'Q';
        lm_list_first(50, sizeof(UpdNode), 0);
        lm_list_view_end(0, 1);
        ASSERT_EQ(list.count, 0);
        // Nodes allocated so far; the difference afterwards must equal the elements kept, so a
        // dropped new line leaves no node behind.
        const long nodesBefore = lm_list_nodes_allocated;
        mode.initNode = [](ListNode* n) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            std::memcpy(u->rec, itemTemplate, sizeof u->rec);
            u->len = itemLen;
            u->rec[0] = 'Q';
            // The new element's number is the list count plus one, in bytes 2 and 3 of the record.
            u->rec[2] = static_cast<unsigned char>(lm_list->count + 1);
            u->rec[3] = 0;
            std::memcpy(u->key, u->rec, 14);
            n->key = u->key;
            u->price = u->quantity = 0;
            u->ordinal = -1;
        };
        script = c.keys;
        // F2 is an end key here so the "F2" case can end the screen, and 0 ends the list.
        const int endWithF2[] = {K_DOWN, K_UP, K_PGDN, K_PGUP, K_ESC, K_F4, K_F2, 0};
        lm_update(nullptr, endWithF2);
        EXPECT_EQ(lm_update_writes, c.written);
        EXPECT_EQ(list.count, c.written);
        EXPECT_EQ(lm_list_nodes_allocated - nodesBefore, c.written) << "no node is left behind";
        // The file is searched with a 'Q' key transformed like the list's keys, counting every
        // record that lm_first_in_set and lm_next_in_set return.
        Key q(14, 0);
        q[0] = 'Q';
        lm_key_transform(-1, q.data());
        int inFile = 0;
        lm_curr_desc = &desc;
        for (int r = lm_first_in_set(q.data(), 2); r == 0; r = lm_next_in_set())
            ++inFile;
        EXPECT_EQ(inFile, c.written);
        // With one element written, that element is current; with none, the current record is
        // null.
        if (c.written) {
            EXPECT_EQ(view.current, list.last);
        } else {
            EXPECT_EQ(view.current, nullptr);
        }
        rebuild();
    }
}

// ---- a key change that moves the record ------------------------------------

enum Move { OUT_OF_SET, PAST_THE_WINDOW };
// Which move moved_key makes and whether readRecord refuses the moved record; these are globals
// because the callbacks are captureless.
Move moveTo = OUT_OF_SET;
bool refuseMoved = false;
int (*plainBuild)(ListNode*, void*) = nullptr;

void moved_key(unsigned char* k)
{
    // OUT_OF_SET changes the record kind in byte 0 so the record leaves the set; the other move
    // puts 10000 into bytes 2 and 3, low byte first.
    if (moveTo == OUT_OF_SET) {
        k[0] = 'Q';
    } else {
        k[2] = 10000 & 0xFF; // N0 past every item
        k[3] = 10000 >> 8;
    }
}

TEST_F(UpdateTest, KeyChangeThatMovesTheRecordAwayKeepsTheListSound)
{
    // Each case gives the item count, the move, whether the moved record is refused when read back
    // and whether it stays in the list; 80 items leave records after the window, while 10 are
    // loaded whole.
    struct Case {
        const char* name;
        int items;
        Move to;
        bool refuse; // readRecord refuses the moved record
        bool stays;  // the record is in the list afterwards
    } cases[] = {
        {"out of the set, more records after the window", 80, OUT_OF_SET, false, false},
        {"out of the set, whole set loaded", 10, OUT_OF_SET, false, false},
        {"past the loaded window", 80, PAST_THE_WINDOW, false, true},
        {"past the window, refused when read back", 80, PAST_THE_WINDOW, true, false},
        {"to the end of a whole loaded set", 10, PAST_THE_WINDOW, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.items, UM_UPDATE);
        if (IsSkipped())
            return;
        moveTo = c.to;
        refuseMoved = c.refuse;
        d.readRecord = [](ListNode* n) {
            int r = read_item(n);
            const auto* u = reinterpret_cast<UpdNode*>(n);
            // Only the record carrying the moved number in bytes 2 and 3 is refused, and only in
            // the refusing case.
            return refuseMoved && u->key[2] == (10000 & 0xFF) && u->key[3] == (10000 >> 8) ? 1 : r;
        };
        plainBuild = mode.buildRecord;
        // Both the written record and the node's record get the moved key, so the file stores the
        // record under its new key.
        mode.buildRecord = [](ListNode* n, void* f) {
            int len = plainBuild(n, f);
            auto* u = reinterpret_cast<UpdNode*>(n);
            moved_key(u->key);
            std::memcpy(out, u->key, 14);
            std::memcpy(u->rec, u->key, 14);
            return len;
        };
        // The expected new key is built the same way from the first node's key and then
        // transformed, so it compares with what lm_list_node_key yields and what lm_get_equal
        // takes.
        unsigned char newKey[14];
        std::memcpy(newKey, key_of(list.first), 14);
        moved_key(newKey);
        lm_key_transform(-1, newKey);
        // '7' changes the first line and Down writes it under its new key; the second Down and Esc
        // then run on the rearranged list.
        script = {'7', K_DOWN, K_DOWN, K_ESC};
        // The list's own nodes are left out of the baseline, so afterwards the difference must
        // equal the nodes the list then holds.
        const long nodesBefore = lm_list_nodes_allocated - list.count;
        lm_update(nullptr, endKeys);
        EXPECT_EQ(lm_update_writes, 1);
        lm_curr_desc = &desc;
        EXPECT_EQ(lm_get_equal(keys[0].data()), LM_ERR_NOT_FOUND) << "the old key is gone";
        EXPECT_EQ(lm_get_equal(newKey), 0) << "the record is stored under its new key";
        bool found = false;
        unsigned char k[14];
        for (ListNode* n = list.first; n; n = n->next) {
            lm_list_node_key(n, k);
            found = found || std::memcmp(k, newKey, 14) == 0;
        }
        EXPECT_EQ(found, c.stays);
        EXPECT_TRUE(in_key_order(list));
        EXPECT_EQ(countNodes(), list.count);
        EXPECT_EQ(lm_list_nodes_allocated - nodesBefore, list.count) << "no node is lost";
        ASSERT_NE(view.current, nullptr);
        bool current = false;
        for (ListNode* n = list.first; n; n = n->next)
            current = current || n == view.current;
        EXPECT_TRUE(current) << "the current record is a loaded one";
        // The list must hold at least one record and no more than 50.
        EXPECT_GT(list.count, 0);
        EXPECT_LE(list.count, 50);
        rebuild();
    }
}

// ---- writes that fail --------------------------------------------------------

int (*failingBuild)(ListNode*, void*) = nullptr;

// The first writes build the record under the key of the list's second
// line, which the file already holds.
void give_the_next_lines_key(UpdateTest& t)
{
    failingBuild = t.mode.buildRecord;
    t.mode.buildRecord = [](ListNode* n, void* f) {
        int len = failingBuild(n, f);
        // The condition on scriptAt limits the borrowed key to the first attempt; the later Down
        // in the test's script builds the record as before.
        if (scriptAt < 4)
            std::memcpy(out, reinterpret_cast<UpdNode*>(lm_list->first->next)->key, 14);
        return len;
    };
}
// Counts the calls to the screen's duplicateText.
int duplicateCalls = 0;

TEST_F(UpdateTest, FailedWriteShowsItsMessageAndTheStoredValue)
{
    storetest::fault_vfs_install();
    // Each case sets how the first write fails: setUp changes the mode before lm_update, arm and
    // disarm act around the failing Down, and message is the text expected, with 0 standing for
    // the duplicate text the screen supplies.
    struct Case {
        const char* name;
        std::function<void(UpdateTest&)> setUp; // before lm_update
        std::function<void()> arm;              // just before the line is left
        std::function<void()> disarm;
        int message; // text shown; 0: the duplicate text of the screen
    } cases[] = {
        {"the store's write fails", nullptr, [] { storetest::fault_vfs_arm(0, -1); },
         [] { storetest::fault_vfs_arm(-1, -1); }, 4004},
        {"buildRecord refuses (negative)",
         [](UpdateTest& t) {
             failingBuild = t.mode.buildRecord;
             t.mode.buildRecord = [](ListNode* n, void* f) {
                 int len = failingBuild(n, f);
                 // A negative length from buildRecord refuses the write.
                 return scriptAt < 4 ? -1 : len;
             };
         },
         nullptr, nullptr, 4004},
        {"saveOnly refuses (negative)",
         [](UpdateTest& t) {
             // In entry order the line goes through saveOnly, which refuses with -1 on the first
             // attempt and stores the price on the second.
             t.list.flags |= LL_ENTRY_ORDER;
             t.mode.saveOnly = [](ListNode* n) {
                 reinterpret_cast<UpdNode*>(n)->price = price;
                 return scriptAt < 4 ? -1 : 0;
             };
         },
         nullptr, nullptr, 4004},
        {"duplicate key", [](UpdateTest& t) { give_the_next_lines_key(t); }, nullptr, nullptr,
         4003},
        {"duplicate key, the screen's text",
         [](UpdateTest& t) {
             give_the_next_lines_key(t);
             t.mode.duplicateText = [](ListNode*, void*, char* text) {
                 ++duplicateCalls;
                 std::strcpy(text, "Item number taken");
                 return 0;
             };
         },
         nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        if (c.setUp)
            c.setUp(*this);
        duplicateCalls = 0;
        // The file price and the line's shown text are taken before the run, to compare with what
        // the line shows after the failure.
        const double before = filePrice(0);
        const std::string beforeShown = shownInLine(0);
        std::string shownAfter;
        double varAfter = -1;
        // The first action arms the fault before Down, the second disarms it after the failure,
        // and the third records the line's text and the price variable once the message has been
        // answered.
        actions = {[&] {
                       if (c.arm)
                           c.arm();
                   },
                   [&] {
                       if (c.disarm)
                           c.disarm();
                   },
                   [&] {
                       shownAfter = shownInLine(0);
                       varAfter = price;
                   }};
        // Type, leave (the write fails, the message is answered), look at the
        // line, then type again: this time the write goes through.
        script = {'7', ACT + 0, K_DOWN, ACT + 1, K_ENTER, ACT + 2, '8', K_DOWN, K_ESC};
        lm_update(nullptr, endKeys);
        const std::string expected = c.message ? text_of(c.message) : "Item number taken";
        EXPECT_TRUE(shown(expected)) << "message " << expected;
        // Only the failed write shows a message; the second, successful write shows none.
        EXPECT_EQ(messages.size(), 1u);
        if (!c.message) {
            EXPECT_EQ(duplicateCalls, 1);
        }
        EXPECT_EQ(shownAfter, beforeShown) << "the line shows what the file holds";
        EXPECT_DOUBLE_EQ(varAfter, before);
        EXPECT_EQ(lm_update_writes, 1) << "the second try is written";
        const auto* first = reinterpret_cast<UpdNode*>(list.first);
        // An entry-order list does not write through the store, so the file price is checked only
        // in the other cases.
        if (!(list.flags & LL_ENTRY_ORDER)) {
            EXPECT_NE(filePrice(0), before);
            EXPECT_DOUBLE_EQ(filePrice(0), first->price) << "the list holds what the file holds";
        }
        EXPECT_EQ(number(view.current), 2) << "the written line was left downward";
        rebuild();
    }
    storetest::fault_vfs_arm(-1, -1);
}

// ---- validation when a line is left -----------------------------------------

int refuse_always(char*, GetTable*)
{
    // A field check that returns 1 for any value, refusing it.
    return 1;
}

TEST_F(UpdateTest, LeavingALineValidatesFromTheCurrentFieldOnlyWhenChanged)
{
    // Each case gives the column the run starts on, which fields refuse, the keys, whether text
    // 4002 is shown, the writes, the record current at the end and whether the first record's
    // price stays.
    struct Case {
        const char* name;
        int startColumn;
        bool refusePrice, refuseQuantity;
        std::vector<int> keys;
        bool asked;     // text 4002
        int writes;     // records written
        int current;    // the record current at the end
        bool priceKept; // the first record's price as before
    } cases[] = {
        {"unchanged line, a refused stored value",
         0,
         false,
         true,
         {K_DOWN, K_ESC},
         false,
         0,
         2,
         true},
        {"unchanged line, both refused", 1, true, true, {K_DOWN, K_UP, K_ESC}, false, 0, 1, true},
        {"changed, a later field refuses, Esc undoes the line",
         0,
         false,
         true,
         {'7', K_DOWN, K_ESC, K_ESC},
         true,
         0,
         1,
         true},
        {"changed, a later field refuses, Enter goes back to it",
         0,
         false,
         true,
         {'7', K_DOWN, K_ENTER, K_ESC},
         true,
         0,
         1,
         true},
        {"changed on the second field, the first refuses",
         1,
         true,
         false,
         {'5', K_DOWN, K_ESC},
         false,
         1,
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        // The table's first field is the price and the second the quantity, as the case names use
        // them.
        table->first->valid = c.refusePrice ? refuse_always : nullptr;
        table->first->next->valid = c.refuseQuantity ? refuse_always : nullptr;
        view.currentColumn = c.startColumn;
        const double before = filePrice(0);
        const std::string beforeRecord = fileRecord(0);
        // On an unchanged line Down moves on without checking any field, even stored values that
        // would be refused. After '7' in column 0, leaving the line checks from column 0 on and
        // the quantity refuses, so text 4002 shows; Esc then undoes the line, while Enter goes
        // back to the field, and nothing is written either way. When '5' is typed in column 1,
        // checking starts there, so the refusing price is never checked and the line is written.
        script = c.keys;
        lm_update(nullptr, endKeys);
        EXPECT_EQ(shown(text_of(4002)), c.asked);
        EXPECT_EQ(lm_update_writes, c.writes);
        EXPECT_EQ(number(view.current), c.current);
        if (c.priceKept) {
            EXPECT_DOUBLE_EQ(filePrice(0), before);
        }
        if (c.writes == 0) {
            EXPECT_EQ(fileRecord(0), beforeRecord);
        }
        rebuild();
    }
}

// ---- the view's anchor -------------------------------------------------------

int anchorTo = 0;
int anchor_key(int)
{
    ListNode* n = lm_list->first;
    for (int i = 1; i < anchorTo && n; ++i)
        n = n->next;
    lm_view->anchor = n;
    lm_view->anchorRow = 3;
    lm_view->anchorColumn = 1;
    lm_view->anchorSubLine = 0;
    return K_DOWN; // spent on the anchor, not on a move
}

TEST_F(UpdateTest, PendingAnchorIsAppliedBeforeTheNextMove)
{
    // atStart sets the anchor before lm_update, otherwise F6 runs anchor_key as a command; record
    // is the anchored record, counted from 1.
    struct Case {
        const char* name;
        bool atStart; // set before the loop (else by F6's command)
        int record;
    } cases[] = {{"pending when the loop starts", true, 7}, {"set by a command", false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(30, UM_UPDATE);
        if (IsSkipped())
            return;
        anchorTo = c.record;
        if (c.atStart)
            anchor_key(0);
        const std::string other = fileRecord(0);
        const std::string before = fileRecord(c.record - 1);
        int rowWhenEdited = 0, columnWhenEdited = -1;
        // The action runs before '5' is typed and records the current record's row and column,
        // which must be the anchor's row 3 and column 1.
        actions = {[&] {
            rowWhenEdited = lm_list_node_row(view.current);
            columnWhenEdited = view.currentColumn;
        }};
        const LmKeyAction keysOfScreen[] = {{K_F6, anchor_key}, {0, nullptr}};
        script = c.atStart ? std::vector<int>{ACT, '5', K_DOWN, K_ESC}
                           : std::vector<int>{K_F6, ACT, '5', K_DOWN, K_ESC};
        lm_update(keysOfScreen, endKeys);
        EXPECT_EQ(rowWhenEdited, 3);
        EXPECT_EQ(columnWhenEdited, 1);
        EXPECT_EQ(view.anchor, nullptr) << "applied once";
        EXPECT_EQ(lm_update_writes, 1);
        // Record 0 is unchanged, the anchored record's quantity has changed, and after Down the
        // record following the anchored one is current.
        EXPECT_EQ(fileRecord(0), other);
        const std::string after = fileRecord(c.record - 1);
        EXPECT_NE(
            get_double(reinterpret_cast<const unsigned char*>(after.data()), LM_ITEM_QUANTITY_AT),
            get_double(reinterpret_cast<const unsigned char*>(before.data()), LM_ITEM_QUANTITY_AT))
            << "the anchored record's quantity was written";
        EXPECT_EQ(number(view.current), c.record + 1);
        rebuild();
    }
}

TEST_F(UpdateTest, AppendingToAFullWindowKeepsTheFirstRecordReachable)
{
    build(50, UM_APPEND);
    if (IsSkipped())
        return;
    // All 50 items fill the window, with no records before or after it.
    ASSERT_EQ(list.count, 50);
    ASSERT_FALSE(list.flags & (LL_MORE_AFTER | LL_MORE_BEFORE));
    mode.initNode = [](ListNode* n) { follow_last_item(n, -1); };
    // To the end, a new element written, the next one left empty, then Home.
    script = {K_END, K_DOWN, '9', K_DOWN, K_UP, K_HOME, K_ESC};
    // End goes to record 50, Down opens a new element, '9' fills it, Down writes it and opens an
    // empty one, Up drops that one, and Home must still reach record 1 even though the window
    // holds at most 50.
    const int ends[] = {K_DOWN, K_UP, K_HOME, K_END, K_ESC, 0};
    lm_update(nullptr, ends);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(itemsInFile(), 51);
    EXPECT_LE(list.count, 50);
    EXPECT_EQ(number(view.current), 1) << "Home reaches the record the new element displaced";
}

} // namespace
