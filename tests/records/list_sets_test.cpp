// Lists over a set whose screen reads records of other kinds while a record
// is read in; what freeing a list clears; the key of the last positioning.
#include "list_fixture.h"

#include "textwin/keys.h"

using namespace listtest;

namespace
{

using ListSets = ListFixture;

int key(int k)
{
    return lm_list_key(k, 0, 1, 1, 1);
}

// What the screen's readRecord reads after taking the item.
enum class Aside { Nothing, Below, Above, Both };

Aside aside = Aside::Nothing;
Key below_key, above_key; // a record below / above the item set
int (*plain_read)(ListNode*) = nullptr;

int read_and_look_aside(ListNode* n)
{
    int r = plain_read(n);
    if (aside == Aside::Below || aside == Aside::Both)
        lm_get_equal(below_key.data());
    if (aside == Aside::Above || aside == Aside::Both)
        lm_get_equal(above_key.data());
    return r;
}

// Ordinals (1-based) of the loaded nodes, first to last.
std::vector<int> loaded(const RecordList& l)
{
    std::vector<int> v;
    for (ListNode* n = l.first; n; n = n->next)
        v.push_back(ListFixture::number(n));
    return v;
}

std::vector<int> run(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        v.push_back(i);
    return v;
}

Key node_key(const ListNode* n)
{
    Key k(LM_LIST_KEY_MAX, 0);
    lm_list_node_key(n, k.data());
    return k;
}

Key padded(const unsigned char* k14)
{
    Key k(LM_LIST_KEY_MAX, 0);
    std::memcpy(k.data(), k14, 14);
    return k;
}

} // namespace

// The records found beside the item set: the file's first record lies below
// it, the first key after the last item (when there is one) above it.
class ListSetsAside : public ListSets
{
  protected:
    void openWithNeighbours(int items)
    {
        open(items);
        if (IsSkipped())
            return;
        below_key.assign(14, 0);
        ASSERT_EQ(lm_get_ge(below_key.data()), 0);
        ASSERT_NE(fixed[0], 'S');
        below_key.assign(fixed, fixed + 14);
        lm_key_transform(desc.key_no, below_key.data());
        above_key = keys.back();
        Key next(14, 0);
        if (lm_key_after(desc.key_no, above_key.data(), next.data()) == 0)
            above_key = next;
        else
            above_key[0] = 'T'; // none: a read that finds nothing
        ASSERT_NE(above_key[0], 'S');
        plain_read = d.readRecord;
        d.readRecord = read_and_look_aside;
    }
    void TearDown() override
    {
        aside = Aside::Nothing;
        ListSets::TearDown();
    }
};

TEST_F(ListSetsAside, ReadsOfOtherKindsWhileFillingAndSlidingKeepTheListInItsSet)
{
    const Aside asides[] = {Aside::Nothing, Aside::Below, Aside::Above, Aside::Both};
    const char* names[] = {"nothing", "below", "above", "below and above"};
    openWithNeighbours(120);
    if (IsSkipped())
        return;
    for (Aside a : asides) {
        SCOPED_TRACE(names[static_cast<int>(a)]);
        aside = a;
        ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
        EXPECT_EQ(loaded(list), run(1, 50));
        EXPECT_TRUE(list.flags & LL_MORE_AFTER);
        lm_list_view_end(0, 1);
        for (int i = 2; i <= 120; ++i)
            ASSERT_EQ(key(K_DOWN), 0) << "record " << i;
        EXPECT_EQ(number(view.current), 120);
        EXPECT_EQ(loaded(list), run(71, 120));
        EXPECT_EQ(key(K_DOWN), -1) << "the set ends at its last item";
        EXPECT_FALSE(list.flags & LL_MORE_AFTER);
        for (int i = 119; i >= 60; --i)
            ASSERT_EQ(key(K_UP), 0) << "record " << i;
        EXPECT_EQ(number(view.current), 60);
        EXPECT_EQ(loaded(list), run(60, 109));
        ASSERT_EQ(key(K_HOME), 0);
        EXPECT_EQ(loaded(list), run(1, 50));
        ASSERT_EQ(key(K_END), 0);
        EXPECT_EQ(loaded(list), run(71, 120));
        ASSERT_EQ(lm_list_last(50, sizeof(ItemNode), 0), 0);
        EXPECT_EQ(loaded(list), run(71, 120));
        ListNode* at = lm_list_around(nullptr, keys[89].data(), 2);
        EXPECT_EQ(number(at), 90);
        std::vector<int> around = loaded(list);
        ASSERT_FALSE(around.empty());
        EXPECT_EQ(around, run(around.front(), around.back()));
        EXPECT_LE(around.front(), 90);
        EXPECT_GE(around.back(), 90);
    }
}

TEST_F(ListSets, FreeClearsEveryFlagAndTheView)
{
    open(30);
    if (IsSkipped())
        return;
    const int cases[] = {0,
                         LL_MORE_AFTER,
                         LL_MORE_BEFORE,
                         LL_ENTRY_ORDER,
                         LL_MAY_ADD,
                         LL_MORE_AFTER | LL_MORE_BEFORE | LL_ENTRY_ORDER | LL_MAY_ADD,
                         0x7FFFFFFF};
    for (int flags : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
        ASSERT_EQ(lm_list_first(10, sizeof(ItemNode), 0), 0);
        lm_list_view_end(0, 1);
        list.flags = flags;
        lm_list_free(&list, &view);
        EXPECT_EQ(list.first, nullptr);
        EXPECT_EQ(list.last, nullptr);
        EXPECT_EQ(list.count, 0);
        EXPECT_EQ(list.flags, 0);
        EXPECT_EQ(view.top, nullptr);
        EXPECT_EQ(view.bottom, nullptr);
        EXPECT_EQ(view.current, nullptr);
        EXPECT_EQ(view.usedRows, 0);
        EXPECT_EQ(view.currentRow, 0);
        // what the list is over stays
        EXPECT_EQ(list.setLength, 2);
        EXPECT_EQ(list.capacity, 10);
    }
}

// A flag the screen set for one build of the list ("may add", entry order)
// does not outlive a rebuild: a later failed rewrite must not become an add.
TEST_F(ListSets, RebuildsDropTheScreensFlags)
{
    open(200);
    if (IsSkipped())
        return;
    struct Case {
        const char* name;
        void (*rebuild)(ListSets*);
    };
    const Case cases[] = {
        {"first", [](ListSets*) { lm_list_first(50, sizeof(ItemNode), 0); }},
        {"last", [](ListSets*) { lm_list_last(50, sizeof(ItemNode), 0); }},
        {"around", [](ListSets* t) { lm_list_around(nullptr, t->keys[120].data(), 2); }},
        {"home from the end",
         [](ListSets*) {
             lm_list_last(50, sizeof(ItemNode), 0);
             lm_list_view_end(0, 2);
             lm_list->flags |= LL_MAY_ADD | LL_ENTRY_ORDER;
             key(K_HOME);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
        list.flags |= LL_MAY_ADD | LL_ENTRY_ORDER;
        c.rebuild(this);
        EXPECT_EQ(list.flags & (LL_MAY_ADD | LL_ENTRY_ORDER), 0);
        EXPECT_GT(list.count, 0);
    }
}

TEST_F(ListSets, KeyBufferHoldsTheKeyOfTheLastPositioning)
{
    open(200);
    if (IsSkipped())
        return;
    const Key set = padded(list.setKey);

    std::memset(list.keyBuffer, 0x5A, sizeof list.keyBuffer);
    ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
    EXPECT_EQ(padded(list.keyBuffer), set) << "first: the set's key";

    std::memset(list.keyBuffer, 0x5A, sizeof list.keyBuffer);
    ASSERT_EQ(lm_list_last(50, sizeof(ItemNode), 0), 0);
    EXPECT_EQ(Key(list.keyBuffer, list.keyBuffer + LM_LIST_KEY_MAX), set) << "last";

    // around a record, around a key between records, around one past the set
    Key between = keys[99];
    between[13] ^= 0x01;
    Key past = keys.back();
    past[2] = 0xFF; // N0 past every item's
    for (const Key& k : {keys[99], between, past}) {
        std::memset(list.keyBuffer, 0x5A, sizeof list.keyBuffer);
        lm_list_around(nullptr, k.data(), 2);
        EXPECT_EQ(Key(list.keyBuffer, list.keyBuffer + LM_LIST_KEY_MAX), padded(k.data()))
            << "around";
    }

    // the key passed may be keyBuffer itself
    std::memcpy(list.keyBuffer, keys[150].data(), 14);
    ListNode* at = lm_list_around(nullptr, list.keyBuffer, 2);
    EXPECT_EQ(number(at), 151);
    EXPECT_EQ(padded(list.keyBuffer), padded(keys[150].data()));

    // sliding positions on the loaded edge: the old last (first) node
    ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
    lm_list_view_end(0, 1);
    for (int i = 2; i <= 50; ++i)
        ASSERT_EQ(key(K_DOWN), 0);
    Key edge = node_key(list.last);
    ASSERT_EQ(key(K_DOWN), 0);
    EXPECT_EQ(number(view.current), 51);
    EXPECT_EQ(Key(list.keyBuffer, list.keyBuffer + LM_LIST_KEY_MAX), edge) << "slide down";
    for (int i = 50; i >= 2; --i)
        ASSERT_EQ(key(K_UP), 0);
    edge = node_key(list.first);
    ASSERT_EQ(key(K_UP), 0);
    EXPECT_EQ(number(view.current), 1);
    EXPECT_EQ(Key(list.keyBuffer, list.keyBuffer + LM_LIST_KEY_MAX), edge) << "slide up";

    // freeing the list keeps it
    lm_list_free(&list, &view);
    EXPECT_EQ(Key(list.keyBuffer, list.keyBuffer + LM_LIST_KEY_MAX), edge);
}
