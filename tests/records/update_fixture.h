// Shared set-up of the element-update tests: the items of a generated tender
// in a grid of two columns (price, quantity), read as a line of two entry
// fields, and a typist that plays a script of keys as the key reader asks for
// them and notes the texts of every message window it is asked to answer.
#pragma once
#include "list_fixture.h"
#include "type_key.h"
#include "window_texts.h"

#include "entry/getfield.h"
#include "records/list_grid.h"
#include "records/update.h"
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace updtest
{

using namespace listtest;

inline constexpr int LM_ITEM_PRICE_AT = 24, LM_ITEM_QUANTITY_AT = 32;

struct UpdNode {
    ListNode head;
    unsigned char key[14];
    int ordinal;
    double price, quantity;
    int len;
    unsigned char rec[1400];
};

inline double get_double(const unsigned char* r, int at)
{
    double v;
    std::memcpy(&v, r + at, 8);
    return v;
}

inline const LmGridColumn columns[] = {
    {0, 9, 12, GC_REAL, 0, nullptr, nullptr},
    {10, 19, 12, GC_REAL, 0, nullptr, nullptr},
};

inline double price = 0, quantity = 0;
inline unsigned char out[1400];
inline std::vector<int> script;
inline std::size_t scriptAt = 0;
// Script entries from ACT on run actions[entry - ACT] instead of a key.
inline constexpr int ACT = 100000;
inline std::vector<std::function<void()>> actions;
// The texts of each message window the typist answered, one string each.
inline std::vector<std::string> messages;
inline int screenWno = 0;

using testsupport::window_texts;

// Plays the script one key at a time as the key reader records key-downs
// (the update loop drains the type-ahead queue when it starts); then Esc.
inline bool typist()
{
    if (wcurrent > 0 && wcurrent != screenWno)
        messages.push_back(window_texts(wcurrent));
    int k = scriptAt < script.size() ? script[scriptAt++] : K_ESC;
    while (k >= ACT) {
        actions[static_cast<std::size_t>(k - ACT)]();
        k = scriptAt < script.size() ? script[scriptAt++] : K_ESC;
    }
    if (k < 0) {
        // A click on grid row -k, column 1.
        TLmBaseGrid* g = lm_view->grid;
        QPoint at = g->cellRect(-k, 1).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, g->viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &press);
        return true;
    }
    if (k == K_ESC || k == K_ENTER) {
        lm_record_key(k, 0);
    } else if (k >= 256) {
        testsupport::type_key_code(k);
    } else {
        lm_record_typed(static_cast<char32_t>(k));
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
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        open(items, 10);
        if (HasFatalFailure() || IsSkipped())
            return;
        wreset();
        wno = wopen(1, 1, 22, 78, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        screenWno = wno;
        parent = winfo[wno].form;
        grid = std::make_unique<TLmGrid>(parent, 0, 1, 1, nullptr, 0, 1, columns, nullptr, 11, 2,
                                         70, 1, wno);
        vcgridshow(grid.get());
        view.grid = grid.get();
        view.firstRow = 1;
        view.columns = 2;
        d.readRecord = read_item;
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
        actions.clear();
        messages.clear();
        lm_set_key_source(typist);
    }

    static int read_item(ListNode* n)
    {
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
    }

    // The item's price as the file holds it now.
    double filePrice(int ordinal)
    {
        lm_curr_desc = &desc;
        EXPECT_EQ(lm_get_equal(keys[static_cast<std::size_t>(ordinal)].data()), 0);
        return get_double(reinterpret_cast<unsigned char*>(record), LM_ITEM_PRICE_AT);
    }

    // The whole stored record of an item.
    std::string fileRecord(int ordinal)
    {
        lm_curr_desc = &desc;
        EXPECT_EQ(lm_get_equal(keys[static_cast<std::size_t>(ordinal)].data()), 0);
        return std::string(record, static_cast<std::size_t>(desc.var_len));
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

    // What the grid shows in a column of the current record's line.
    std::string shownInLine(int column)
    {
        int row = view.firstRow + lm_list_node_row(view.current) - 1;
        return grid->cellText(row, column).trimmed().toStdString();
    }

    // Puts everything back for one more build in the same test.
    void rebuild()
    {
        TearDown();
        keys.clear();
        ordinal.clear();
        list = RecordList{};
        view = ListView{};
        mode = ListMode{};
        table = nullptr;
    }

    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_keyqueue_clear();
        if (table) {
            clrgets(table);
            vcfree(table);
        }
        table = nullptr;
        grid.reset();
        lm_mode = nullptr;
        ListFixture::TearDown();
        wreset();
    }
};

// A new element follows the last one of its section: the next item number
// under the same path, no values, `ordinal` as given.
inline void follow_last_item(ListNode* n, int ordinal)
{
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
    u->ordinal = ordinal;
}

inline const int endKeys[] = {K_DOWN, K_UP, K_PGDN, K_PGUP, K_ESC, K_F4, 0};

// The text of catalogue entry n as a message shows it.
inline std::string text_of(int n)
{
    return QByteArray(lm_text(n)).trimmed().toStdString();
}

} // namespace updtest
