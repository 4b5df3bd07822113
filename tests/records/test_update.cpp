// Element update over the items of a generated tender, driven through the
// key reader's type-ahead queue: write-back on leaving a changed line only,
// Enter past the last column, append mode's new line dropped by Esc.
#include "update_fixture.h"

namespace
{

using namespace updtest;

TEST_F(UpdateTest, ChangedCellWrittenOnDownAndUnchangedLineNot)
{
    build(20, UM_UPDATE);
    if (IsSkipped())
        return;
    // The first three file prices are read before the run so each record can be checked for
    // whether lm_update rewrote it.
    const double before1 = filePrice(0), before2 = filePrice(1), before3 = filePrice(2);
    script = {'7', K_DOWN, K_DOWN};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 1) << "only the changed line is written";
    EXPECT_EQ(number(view.current), 3);
    const double after1 = filePrice(0);
    EXPECT_NE(after1, before1);
    // The written price must equal the first node's price, so the list holds what the file now
    // holds.
    EXPECT_DOUBLE_EQ(after1, reinterpret_cast<UpdNode*>(list.first)->price);
    EXPECT_DOUBLE_EQ(filePrice(1), before2);
    EXPECT_DOUBLE_EQ(filePrice(2), before3);
}

TEST_F(UpdateTest, EnterOnTheLastColumnMovesToTheNextRecord)
{
    build(20, UM_UPDATE);
    if (IsSkipped())
        return;
    // From column 0 the first Enter reaches the line's last column, and the second, pressed there,
    // goes on to column 0 of record 2; nothing was typed, so nothing is written.
    script = {K_ENTER, K_ENTER};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(number(view.current), 2);
    EXPECT_EQ(view.currentColumn, 0);
    EXPECT_EQ(lm_update_writes, 0);
}

TEST_F(UpdateTest, AppendModeNewLineDroppedByEsc)
{
    build(5, UM_APPEND);
    if (IsSkipped())
        return;
    // Four Downs reach record 5 and the fifth goes past it onto the new empty element that append
    // mode opens there; nothing is typed into it, so the run must drop it, leaving five elements
    // in the list and in the file.
    script = {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 0);
    EXPECT_EQ(list.count, 5) << "the empty element is gone";
    EXPECT_EQ(number(list.last), 5);
    EXPECT_EQ(itemsInFile(), 5);
}

} // namespace

namespace
{

// The old record's key is changed on the copy, so the rewrite finds nothing.
void copy_with_missing_key(ListNode* from, ListNode* to)
{
    std::memcpy(to, from, sizeof(UpdNode));
    auto* u = reinterpret_cast<UpdNode*>(to);
    // memcpy copied the source's key pointer, so it is pointed at the copy's own key buffer; the
    // byte changed next then alters only the copy, and the rewrite looks for a key the file does
    // not hold.
    to->key = u->key;
    u->key[12] = 0x7F; // N5, which no generated item uses
    to->prev = to->next = nullptr;
}

TEST_F(UpdateTest, RewriteOfAMissingRecordAddsItOnlyWhenAllowed)
{
    // Each case gives whether LL_MAY_ADD is set, the writes expected and the items the file then
    // holds: with the flag the missing record is added (10 items become 11), and without it
    // nothing is written and the bell counter rises for the error.
    struct Case {
        bool mayAdd;
        int writes, items;
    } cases[] = {{true, 1, 11}, {false, 0, 10}};
    for (const Case& c : cases) {
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        mode.copyNode = copy_with_missing_key;
        // plain is static so the captureless lambda below, which must convert to a plain function
        // pointer, can call the buildRecord it replaces.
        static int (*plain)(ListNode*, void*) = nullptr;
        plain = mode.buildRecord;
        // The record that is written keeps the key the file lacks.
        mode.buildRecord = [](ListNode* n, void* f) {
            int len = plain(n, f);
            out[12] = 0x7F;
            return len;
        };
        if (c.mayAdd)
            list.flags |= LL_MAY_ADD;
        int bells = lm_bell_count;
        // '7' changes the first line and Down leaves it, which is when the rewrite under the
        // altered key is tried.
        script = {'7', K_DOWN, K_ESC, K_ESC};
        lm_update(nullptr, endKeys);
        EXPECT_EQ(lm_update_writes, c.writes) << "may add " << c.mayAdd;
        EXPECT_EQ(itemsInFile(), c.items) << "may add " << c.mayAdd;
        if (!c.mayAdd) {
            EXPECT_GT(lm_bell_count, bells) << "the write error is shown";
        }
        // Whether or not the case set LL_MAY_ADD, the flag is expected to be clear once lm_update
        // returns.
        EXPECT_FALSE(list.flags & LL_MAY_ADD);
        // Both cases run in one test, so the fixture is torn down and its keys, ordinals, list,
        // view and table are reset by hand before the next build.
        TearDown();
        keys.clear();
        ordinal.clear();
        list = RecordList{};
        view = ListView{};
        table = nullptr;
    }
}

} // namespace

namespace
{

TEST_F(UpdateTest, EscOnAChangedLineWritesNothing)
{
    build(10, UM_UPDATE);
    if (IsSkipped())
        return;
    const double before = filePrice(0);
    // Esc on a line with '7' and '1' typed in must discard them: nothing is written, and both the
    // file and the first node keep the old price.
    script = {'7', '1', K_ESC};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 0);
    EXPECT_DOUBLE_EQ(filePrice(0), before);
    EXPECT_DOUBLE_EQ(reinterpret_cast<UpdNode*>(list.first)->price, before);
}

TEST_F(UpdateTest, KeyChangeMovesTheRecordToItsPlace)
{
    build(30, UM_UPDATE);
    if (IsSkipped())
        return;
    static int (*plain)(ListNode*, void*) = nullptr;
    plain = mode.buildRecord;
    // The line's change gives the record the item number 300 in its section.
    mode.buildRecord = [](ListNode* n, void* f) {
        int len = plain(n, f);
        auto* u = reinterpret_cast<UpdNode*>(n);
        // 300 is stored low byte first, 0x2C in byte 10 and 0x01 in byte 11; the key is then
        // copied into out and into the node's record, so the written record carries it.
        u->key[10] = 300 & 0xFF;
        u->key[11] = 300 >> 8;
        std::memcpy(out, u->key, 14);
        std::memcpy(u->rec, u->key, 14);
        return len;
    };
    // The node and its old key are kept before the run, since the node is expected to move and its
    // old key to vanish from the file.
    ListNode* moved = list.first;
    Key oldKey = keys[0];
    script = {'7', K_DOWN};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_NE(list.first, moved) << "no longer the first record";
    // The list is in key order again and still holds every record.
    int n = 0;
    unsigned char a[14], b[14];
    // Requiring each key to be strictly below the next also catches a duplicate left by the move;
    // n counts every node, which must still be 30.
    for (ListNode* x = list.first; x; x = x->next, ++n)
        if (x->next) {
            lm_list_node_key(x, a);
            lm_list_node_key(x->next, b);
            EXPECT_LT(std::memcmp(a, b, 14), 0) << "at " << n;
        }
    EXPECT_EQ(n, 30);
    // The direct file lookups below go through lm_curr_desc, so it is pointed at the fixture's
    // descriptor first.
    lm_curr_desc = &desc;
    EXPECT_EQ(lm_get_equal(oldKey.data()), LM_ERR_NOT_FOUND) << "the old key is gone from the file";
    unsigned char newKey[14];
    // moved still points at the same node, which now carries the new key, so its key is the one
    // looked up.
    lm_list_node_key(moved, newKey);
    EXPECT_EQ(lm_get_equal(newKey), 0);
    EXPECT_EQ(itemsInFile(), 30);
}

} // namespace

namespace
{

TEST_F(UpdateTest, ClickOnAnotherRecordWhileALineIsReadMovesThere)
{
    build(20, UM_UPDATE);
    if (IsSkipped())
        return;
    const double before = filePrice(0);
    // The negative entry is the click the test names; after it record 4 is current at column 1,
    // and the changed first line was written when the click left it.
    script = {'7', -4};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(number(view.current), 4);
    EXPECT_EQ(view.currentColumn, 1);
    EXPECT_EQ(lm_update_writes, 1) << "the changed line is kept when the click leaves it";
    EXPECT_NE(filePrice(0), before);
}

} // namespace

namespace
{

TEST_F(UpdateTest, AppendModeAddsATypedLineAndDropsTheNextEmptyOne)
{
    build(5, UM_APPEND);
    if (IsSkipped())
        return;
    // A new element follows the last one of its section.
    mode.initNode = [](ListNode* n) { follow_last_item(n, 5); };
    // Five Downs reach the new element after record 5, '9' fills it, Down writes it and opens
    // another empty element, and Esc drops that one: one write, six items in the file and six
    // elements, the last with a nonzero price.
    script = {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, '9', K_DOWN, K_ESC};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(itemsInFile(), 6);
    EXPECT_EQ(list.count, 6) << "the added element stays, the empty one after it is gone";
    EXPECT_NE(reinterpret_cast<UpdNode*>(list.last)->price, 0.0);
}

} // namespace
