// Element update over the items of a generated tender, driven through the
// key reader's type-ahead queue: write-back on leaving a changed line only,
// Enter past the last column, append mode's new line dropped by Esc.
#include "list_fixture.h"

#include "entry/getfield.h"
#include "records/list_grid.h"
#include "records/update.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstring>
#include <memory>
#include <vector>

using namespace listtest;

namespace
{

const int LM_ITEM_PRICE_AT = 24, LM_ITEM_QUANTITY_AT = 32;

struct UpdNode {
    ListNode head;
    unsigned char key[14];
    int ordinal;
    double price, quantity;
    int len;
    unsigned char rec[1400];
};

double get_double(const unsigned char* r, int at)
{
    double v;
    std::memcpy(&v, r + at, 8);
    return v;
}

const LmGridColumn columns[] = {
    {0, 9, 12, GC_REAL, 0, nullptr, nullptr},
    {10, 19, 12, GC_REAL, 0, nullptr, nullptr},
};

double price = 0, quantity = 0;
unsigned char out[1400];
std::vector<int> script;
std::size_t scriptAt = 0;

// Plays the script one key at a time as the key reader records key-downs
// (the update loop drains the type-ahead queue when it starts); then Esc.
bool typist()
{
    int k = scriptAt < script.size() ? script[scriptAt++] : K_ESC;
    if (k < 0) {
        // A click on grid row -k, column 1.
        TLmBaseGrid* g = lm_view->grid;
        QPoint at = g->cellRect(-k, 1).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &press);
        return true;
    }
    switch (k) {
    case K_DOWN:
        lm_record_key(40, 0);
        break;
    case K_UP:
        lm_record_key(38, 0);
        break;
    case K_ENTER:
        lm_record_key(13, 0);
        break;
    case K_ESC:
        lm_record_key(27, 0);
        break;
    default:
        lm_record_typed(static_cast<char32_t>(k));
        break;
    }
    return true;
}

struct UpdateTest : ListFixture {
    QWidget* parent = nullptr;
    std::unique_ptr<TLmGrid> grid;
    ListMode mode{};
    GetTable* table = nullptr;
    void* vars[2] = {&price, &quantity};
    int wno = 0;

    void build(int items, int updMode)
    {
        open(items, 10);
        if (HasFatalFailure() || IsSkipped())
            return;
        wreset();
        wno = wopen(1, 1, 22, 78, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        parent = winfo[wno].form;
        grid = std::make_unique<TLmGrid>(parent, 0, 1, 1, nullptr, 0, 1, columns, nullptr, 11, 2,
                                         70, 1, wno);
        vcgridshow(grid.get());
        view.grid = grid.get();
        view.firstRow = 1;
        view.columns = 2;
        d.readRecord = [](ListNode* n) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            std::memcpy(u->key, self->fixed, 14);
            n->key = u->key;
            u->len = self->desc.var_len;
            std::memcpy(u->rec, *self->desc.var_holder,
                        static_cast<std::size_t>(std::min(u->len, 1400)));
            u->price = get_double(u->rec, LM_ITEM_PRICE_AT);
            u->quantity = get_double(u->rec, LM_ITEM_QUANTITY_AT);
            Key rk(self->fixed, self->fixed + 14);
            lm_key_transform(self->desc.key_no, rk.data());
            u->ordinal = self->ordinal.count(rk) ? self->ordinal[rk] : -1;
            return 0;
        };
        d.clearRows = lm_grid_clear_rows;
        d.showCurrent = lm_grid_show_current;
        d.drawNode = [](ListNode* n, int from, int first, int last) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            if (from >= first && from <= last) {
                vcgridnumber(lm_view->grid, lm_view->firstRow + from - 1, 0, u->price, "#######.##",
                             0);
                vcgridnumber(lm_view->grid, lm_view->firstRow + from - 1, 1, u->quantity,
                             "#######.##", 0);
            }
        };
        ListContext ctx{0, &list, &view, &d, nullptr, nullptr};
        lmsetlist(&ctx, 0);
        lm_list_first(50, sizeof(UpdNode), 0);
        lm_list_view_end(0, 1);

        userlevel = 99;
        table =
            lmaget(nullptr, wno, 0, 0, &price, "#######.##", nullptr, nullptr, nullptr, VC_DEFAULT,
                   VC_DEFAULT, VC_DEFAULT, GF_REAL, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(table);
        ASSERT_TRUE(lmaget(table, wno, 0, 1, &quantity, "#######.##", nullptr, nullptr, nullptr,
                           VC_DEFAULT, VC_DEFAULT, VC_DEFAULT, GF_REAL, nullptr, nullptr, nullptr,
                           nullptr));
        mode.mode = updMode;
        mode.wno = wno;
        mode.msgWno = wno;
        mode.vars = vars;
        mode.table = table;
        mode.record = out;
        mode.loadLine = [](ListNode* n, void*) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            price = u->price;
            quantity = u->quantity;
        };
        mode.buildRecord = [](ListNode* n, void*) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            u->price = price;
            u->quantity = quantity;
            std::memcpy(u->rec + LM_ITEM_PRICE_AT, &price, 8);
            std::memcpy(u->rec + LM_ITEM_QUANTITY_AT, &quantity, 8);
            std::memcpy(out, u->rec, static_cast<std::size_t>(u->len));
            return u->len;
        };
        lm_mode = &mode;
        lm_update_writes = 0;
        scriptAt = 0;
        lm_set_key_source(typist);
    }

    // The item's price as the file holds it now.
    double filePrice(int ordinal)
    {
        lm_curr_desc = &desc;
        EXPECT_EQ(lm_get_equal(keys[static_cast<std::size_t>(ordinal)].data()), 0);
        return get_double(reinterpret_cast<unsigned char*>(record), LM_ITEM_PRICE_AT);
    }

    int itemsInFile()
    {
        lm_curr_desc = &desc;
        Key k = setKey();
        int n = 0;
        for (int r = lm_first_in_set(k.data(), 2); r == 0; r = lm_next_in_set())
            ++n;
        return n;
    }

    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_keyqueue_clear();
        if (table) {
            clrgets(table);
            vcfree(table);
        }
        grid.reset();
        lm_mode = nullptr;
        ListFixture::TearDown();
        wreset();
    }
};

const int endKeys[] = {K_DOWN, K_UP, K_PGDN, K_PGUP, K_ESC, K_F4, 0};

TEST_F(UpdateTest, ChangedCellWrittenOnDownAndUnchangedLineNot)
{
    build(20, UM_UPDATE);
    if (IsSkipped())
        return;
    const double before1 = filePrice(0), before2 = filePrice(1), before3 = filePrice(2);
    script = {'7', K_DOWN, K_DOWN};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 1) << "only the changed line is written";
    EXPECT_EQ(number(view.current), 3);
    const double after1 = filePrice(0);
    EXPECT_NE(after1, before1);
    EXPECT_DOUBLE_EQ(after1, reinterpret_cast<UpdNode*>(list.first)->price);
    EXPECT_DOUBLE_EQ(filePrice(1), before2);
    EXPECT_DOUBLE_EQ(filePrice(2), before3);
}

TEST_F(UpdateTest, EnterOnTheLastColumnMovesToTheNextRecord)
{
    build(20, UM_UPDATE);
    if (IsSkipped())
        return;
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
    to->key = u->key;
    u->key[12] = 0x7F; // N5, which no generated item uses
    to->prev = to->next = nullptr;
}

TEST_F(UpdateTest, RewriteOfAMissingRecordAddsItOnlyWhenAllowed)
{
    struct Case {
        bool mayAdd;
        int writes, items;
    } cases[] = {{true, 1, 11}, {false, 0, 10}};
    for (const Case& c : cases) {
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        mode.copyNode = copy_with_missing_key;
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
        script = {'7', K_DOWN, K_ESC, K_ESC};
        lm_update(nullptr, endKeys);
        EXPECT_EQ(lm_update_writes, c.writes) << "may add " << c.mayAdd;
        EXPECT_EQ(itemsInFile(), c.items) << "may add " << c.mayAdd;
        if (!c.mayAdd) {
            EXPECT_GT(lm_bell_count, bells) << "the write error is shown";
        }
        EXPECT_FALSE(list.flags & LL_MAY_ADD);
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
        u->key[10] = 300 & 0xFF;
        u->key[11] = 300 >> 8;
        std::memcpy(out, u->key, 14);
        std::memcpy(u->rec, u->key, 14);
        return len;
    };
    ListNode* moved = list.first;
    Key oldKey = keys[0];
    script = {'7', K_DOWN};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_NE(list.first, moved) << "no longer the first record";
    // The list is in key order again and still holds every record.
    int n = 0;
    unsigned char a[14], b[14];
    for (ListNode* x = list.first; x; x = x->next, ++n)
        if (x->next) {
            lm_list_node_key(x, a);
            lm_list_node_key(x->next, b);
            EXPECT_LT(std::memcmp(a, b, 14), 0) << "at " << n;
        }
    EXPECT_EQ(n, 30);
    lm_curr_desc = &desc;
    EXPECT_EQ(lm_get_equal(oldKey.data()), LM_ERR_NOT_FOUND) << "the old key is gone from the file";
    unsigned char newKey[14];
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
    mode.initNode = [](ListNode* n) {
        auto* u = reinterpret_cast<UpdNode*>(n);
        const auto* last = reinterpret_cast<const UpdNode*>(lm_list->last);
        std::memcpy(u->rec, last->rec, sizeof u->rec);
        u->len = last->len;
        std::memcpy(u->key, last->key, 14);
        int item = u->key[10] | u->key[11] << 8;
        u->key[10] = static_cast<unsigned char>((item + 1) & 0xFF);
        u->key[11] = static_cast<unsigned char>((item + 1) >> 8);
        std::memcpy(u->rec, u->key, 14);
        n->key = u->key;
        u->price = u->quantity = 0;
        u->ordinal = 5;
    };
    script = {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, '9', K_DOWN, K_ESC};
    EXPECT_EQ(lm_update(nullptr, endKeys), K_ESC);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(itemsInFile(), 6);
    EXPECT_EQ(list.count, 6) << "the added element stays, the empty one after it is gone";
    EXPECT_NE(reinterpret_cast<UpdNode*>(list.last)->price, 0.0);
}

} // namespace
