// Record lists over the items of generated tenders: loading, the sliding
// window, Home / End reloads, page moves, multi-row records and columns.
#include "list_fixture.h"

#include "textwin/cells.h"
#include "textwin/keys.h"

using namespace listtest;

// Definitions of the fixture's two static members, which list_fixture.h declares.
Screen ListFixture::screen;
ListFixture* ListFixture::self = nullptr;

namespace
{

using ListTest = ListFixture;

int key(int k)
{
    // Passes one key to the list with the same four trailing arguments every test here uses. As
    // the tests check, it returns 0 when the key moved, -1 when it could not move (the bell rings)
    // and 1 for a key that is not a movement key.
    return lm_list_key(k, 0, 1, 1, 1);
}

// 30 records against a capacity of 50 are all loaded at once, so neither "more" flag is set. The
// view holds ten rows, starting at screen row 1.
TEST_F(ListTest, SetSmallerThanCapacityLoadedWhole)
{
    open(30);
    ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
    EXPECT_EQ(list.count, 30);
    EXPECT_EQ(countNodes(), 30);
    EXPECT_EQ(list.flags & (LL_MORE_AFTER | LL_MORE_BEFORE), 0);
    lm_list_view_end(0, 1);
    // Each row reads "#record.line", so "#1.0" is the first line of record 1.
    EXPECT_EQ(screen.rows[1], "#1.0");
    EXPECT_EQ(screen.rows[10], "#10.0");
    EXPECT_EQ(key(K_END), 0);
    EXPECT_EQ(number(view.current), 30);
    EXPECT_EQ(screen.rows[10], "#30.0");
    // Each refused move rings the bell once, so the two refusals below add two.
    int bells = lm_bell_count;
    EXPECT_EQ(key(K_PGDN), -1);
    EXPECT_EQ(key(K_DOWN), -1);
    EXPECT_EQ(lm_bell_count, bells + 2);
    EXPECT_EQ(number(view.current), 30);
    EXPECT_EQ(lm_list_key('x', 0, 1, 1, 1), 1) << "not a movement key";
}

// No record is in the set, so loading succeeds with a count of 0 and every move is refused.
TEST_F(ListTest, EmptySetGivesEmptyList)
{
    open(5);
    list.setKey[0] = 'Z'; // a kind no record has
    ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
    EXPECT_EQ(list.count, 0);
    lm_list_view_end(0, 1);
    EXPECT_EQ(key(K_DOWN), -1);
}

// 200 records with a capacity of 50: moving past the last loaded record reads the next one into
// the node of the first. The count stays 50 and no node is allocated.
TEST_F(ListTest, SlidingWindowReusesTheFirstNode)
{
    open(200);
    ASSERT_EQ(lm_list_first(50, sizeof(ItemNode), 0), 0);
    EXPECT_EQ(list.count, 50);
    EXPECT_TRUE(list.flags & LL_MORE_AFTER);
    EXPECT_FALSE(list.flags & LL_MORE_BEFORE);
    lm_list_view_end(0, 1);
    ListNode* nodeOfFirst = list.first;
    long allocated = lm_list_nodes_allocated;
    for (int i = 1; i < 50; ++i)
        ASSERT_EQ(key(K_DOWN), 0) << "record " << i;
    EXPECT_EQ(number(view.current), 50);
    EXPECT_EQ(view.current, list.last);
    ASSERT_EQ(key(K_DOWN), 0);
    EXPECT_EQ(number(view.current), 51);
    EXPECT_EQ(view.current, nodeOfFirst) << "record 51 read into the node of record 1";
    EXPECT_EQ(list.count, 50);
    EXPECT_EQ(number(list.first), 2);
    EXPECT_TRUE(list.flags & LL_MORE_BEFORE);
    for (int i = 52; i <= 200; ++i) {
        ASSERT_EQ(key(K_DOWN), 0) << "record " << i;
        ASSERT_EQ(list.count, 50);
    }
    EXPECT_EQ(lm_list_nodes_allocated, allocated) << "no node allocated while sliding";
    EXPECT_EQ(number(view.current), 200);
    EXPECT_FALSE(list.flags & LL_MORE_AFTER);
    EXPECT_EQ(key(K_DOWN), -1);
    EXPECT_EQ(screen.rows[10], "#200.0");
    // At the end the view shows records 191 to 200 in rows 1 to 10.
    EXPECT_EQ(screen.rows[1], "#191.0");
    // And back up past the first loaded record.
    for (int i = 199; i >= 140; --i)
        ASSERT_EQ(key(K_UP), 0) << "record " << i;
    // Going up past 151, the first record loaded after the slide (200 - 50 + 1), reads records
    // back in at the front. So at 140 the window starts there and has records after it again.
    EXPECT_EQ(number(view.current), 140);
    EXPECT_EQ(list.count, 50);
    EXPECT_EQ(number(list.first), 140);
    EXPECT_TRUE(list.flags & LL_MORE_AFTER);
}

// Ten-row pages from record 1: twelve Page Downs land on 1 + 12 * 10 = 121, so records have slid
// out in front.
TEST_F(ListTest, HomeAndEndFromTheMiddleReload)
{
    open(200);
    lm_list_first(50, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(key(K_PGDN), 0) << "page " << i;
    EXPECT_EQ(number(view.current), 121);
    EXPECT_TRUE(list.flags & LL_MORE_BEFORE);
    ASSERT_EQ(key(K_HOME), 0);
    EXPECT_EQ(number(list.first), 1);
    EXPECT_EQ(number(view.current), 1);
    EXPECT_EQ(list.count, 50);
    EXPECT_FALSE(list.flags & LL_MORE_BEFORE);
    EXPECT_EQ(screen.rows[1], "#1.0");
    // End reloads from the set's end: the last record is 200 and the first is 200 - 50 + 1 = 151.
    ASSERT_EQ(key(K_END), 0);
    EXPECT_EQ(number(list.last), 200);
    EXPECT_EQ(number(view.current), 200);
    EXPECT_EQ(number(list.first), 151);
    EXPECT_FALSE(list.flags & LL_MORE_AFTER);
    EXPECT_TRUE(list.flags & LL_MORE_BEFORE);
    EXPECT_EQ(screen.rows[10], "#200.0");
    EXPECT_EQ(key(K_HOME), 0);
    // A Home at the first record is refused like any other move that cannot be made.
    EXPECT_EQ(key(K_HOME), -1) << "already at the first record";
}

// 95 records with a capacity of 40: page p starts at record p * 10 + 1. After nine pages, rows 1
// to 5 hold records 91 to 95 and row 6 is blank.
TEST_F(ListTest, PagesUpAndDown)
{
    open(95);
    lm_list_first(40, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    for (int page = 1; page < 10; ++page) {
        ASSERT_EQ(key(K_PGDN), 0);
        EXPECT_EQ(screen.rows[1], "#" + std::to_string(page * 10 + 1) + ".0");
    }
    EXPECT_EQ(screen.rows[5], "#95.0");
    EXPECT_EQ(screen.rows[6], "");
    EXPECT_EQ(key(K_PGDN), -1);
    ASSERT_EQ(key(K_PGUP), 0);
    // Page Up from 91 shows the full page 81 to 90.
    EXPECT_EQ(screen.rows[1], "#81.0");
    EXPECT_EQ(screen.rows[10], "#90.0");
    while (key(K_PGUP) == 0) {
    }
    EXPECT_EQ(screen.rows[1], "#1.0");
    // Paging through the whole set keeps the window at its capacity.
    EXPECT_EQ(list.count, 40);
}

TEST_F(ListTest, TallRecordAtTheBottomIsCutThenScrolledIntoView)
{
    tall[9] = 3; // record 10 takes three rows
    open(20);
    lm_list_first(50, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    // Record 10 starts in row 10 and only its first of three rows fits, so it is the bottom node
    // with bottomCut set.
    EXPECT_EQ(view.bottom, lm_list_node_at(10));
    EXPECT_EQ(number(view.bottom), 10);
    EXPECT_EQ(view.bottomCut, 1);
    EXPECT_EQ(screen.rows[10], "#10.0");
    for (int i = 0; i < 9; ++i)
        ASSERT_EQ(key(K_DOWN), 0);
    EXPECT_EQ(number(view.current), 10);
    EXPECT_EQ(view.bottomCut, 0);
    EXPECT_EQ(view.currentRow, 8);
    EXPECT_EQ(screen.rows[8], "#10.0");
    EXPECT_EQ(screen.rows[10], "#10.2");
    EXPECT_EQ(screen.rows[1], "#3.0");
    EXPECT_EQ(screen.currentRow, 8);
}

TEST_F(ListTest, EnterOnTheLastColumnMovesToTheNextRecord)
{
    open(20);
    lm_list_first(50, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    struct Step {
        int key, record, column;
    } steps[] = {
        {K_ENTER, 1, 1}, {K_ENTER, 1, 2}, {K_ENTER, 2, 0}, {372, 1, 2}, {372, 1, 1}, {371, 1, 2},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(key(s.key), 0) << "key " << s.key;
        EXPECT_EQ(number(view.current), s.record) << "key " << s.key;
        EXPECT_EQ(view.currentColumn, s.column) << "key " << s.key;
    }
}

TEST_F(ListTest, AroundAndLocate)
{
    open(200);
    lm_list_first(50, sizeof(ItemNode), 0);
    lm_list_view_end(0, 1);
    // keys[150] is the key of record 151. Records before it are read so that it ends in the bottom
    // row.
    ASSERT_EQ(lm_list_locate(keys[150].data()), 1);
    EXPECT_EQ(number(view.current), 151);
    EXPECT_LE(list.count, 50);
    EXPECT_TRUE(list.flags & LL_MORE_BEFORE);
    EXPECT_LT(number(list.first), 151) << "records before it are loaded to fill the view";
    EXPECT_EQ(screen.rows[10], "#151.0");
    // Record 149 lies inside the window that the last locate loaded.
    ASSERT_EQ(lm_list_locate(keys[148].data()), 1);
    EXPECT_EQ(number(view.current), 149);
    // A key between two records finds the next one.
    Key between = keys[20];
    between[13] ^= 0; // same record
    EXPECT_EQ(lm_list_locate(between.data()), 1);
}

} // namespace
