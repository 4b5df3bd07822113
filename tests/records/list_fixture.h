// Shared set-up of the record-list tests: a tender made by tender-tool, its
// items as a list with a screen of text rows that the callbacks draw on.
#pragma once
#include "records/list.h"
#include "store/record_store.h"
#include "test_support.h"

#include <QProcess>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace listtest
{

using Key = std::vector<unsigned char>;

// Data of one node: the record's key (record form) and its place in the set.
struct ItemNode {
    ListNode head;
    unsigned char key[14];
    int ordinal;
};

// Makes a tender of `items` items with tender-tool; its path without extension.
inline std::string generate(int items, const char* name = "list")
{
#ifdef TENDER_TOOL
    std::string path = testsupport::temp_dir() + "/" + name;
    QProcess p;
    p.start(TENDER_TOOL, {"generate", "--items", QString::number(items), "--levels", "2", "--force",
                          QString::fromStdString(path)});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return path;
#else
    (void)items;
    (void)name;
    return {};
#endif
}

struct Screen {
    std::vector<std::string> rows; // view rows 1..n as drawn (index 0 unused)
    int currentRow = 0;
    int redraws = 0;
};

// The list of the tender's items ("S", sub-code 0).
struct ListFixture : ::testing::Test {
    lm_file_desc desc{};
    char fixed[1300]{};
    char* record = nullptr;
    RecordList list{};
    ListView view{};
    ListDescriptor d{};
    std::vector<Key> keys;      // every item key in set order (index form)
    std::map<Key, int> ordinal; // index-form key -> place in the set
    std::map<int, int> tall;    // ordinal -> rows
    static Screen screen;
    static ListFixture* self;

    void open(int items, int viewRows = 10)
    {
#ifndef TENDER_TOOL
        GTEST_SKIP() << "tender-tool not built";
#endif
        std::string path = generate(items);
        lm_store_init();
        desc = {-1, -1, fixed, &record, LM_DESC_VARIABLE, 0, ".lrm", ".lmx"};
        lm_curr_desc = &desc;
        ASSERT_EQ(lm_open_file(LM_DEF_TENDER, path.c_str()), 0);
        Key k = setKey();
        for (int r = lm_first_in_set(k.data(), 2); r == 0; r = lm_next_in_set()) {
            Key rk(fixed, fixed + 14);
            lm_key_transform(desc.key_no, rk.data());
            ordinal[rk] = static_cast<int>(keys.size());
            keys.push_back(rk);
        }
        ASSERT_EQ(static_cast<int>(keys.size()), items);
        self = this;
        screen = Screen();
        screen.rows.assign(viewRows + 1, "");
        std::memcpy(list.setKey, k.data(), 14);
        list.setLength = 2;
        view.rows = viewRows;
        view.firstRow = 1;
        view.columns = 3;
        d.readRecord = [](ListNode* n) {
            auto* item = reinterpret_cast<ItemNode*>(n);
            std::memcpy(item->key, self->fixed, 14);
            n->key = item->key;
            Key rk(self->fixed, self->fixed + 14);
            lm_key_transform(self->desc.key_no, rk.data());
            item->ordinal = self->ordinal.count(rk) ? self->ordinal[rk] : -1;
            auto t = self->tall.find(item->ordinal);
            n->rows = t == self->tall.end() ? 1 : t->second;
            return 0;
        };
        d.compare = [](ListNode* n, int mode, const void* other) {
            unsigned char a[14], b[14];
            lm_list_node_key(n, a);
            if (mode == 2)
                lm_list_node_key(static_cast<const ListNode*>(other), b);
            else
                std::memcpy(b, other, 14);
            return std::memcmp(a, b, 14);
        };
        d.drawNode = [](ListNode* n, int from, int first, int last) {
            auto* item = reinterpret_cast<ItemNode*>(n);
            for (int i = 0; i < n->rows; ++i)
                if (from + i >= first && from + i <= last)
                    screen.rows[from + i] =
                        "#" + std::to_string(item->ordinal + 1) + "." + std::to_string(i);
        };
        d.clearRows = [](int from, int to) {
            for (int r = from; r <= to; ++r)
                screen.rows[r].clear();
            ++screen.redraws;
        };
        d.showCurrent = [](int flags, int row, ListNode*) {
            if (flags & LS_CURRENT)
                screen.currentRow = row;
        };
        lm_list = &list;
        lm_view = &view;
        lm_desc = &d;
    }

    static Key setKey()
    {
        Key k(14, 0);
        k[0] = 'S';
        lm_key_transform(-1, k.data());
        return k;
    }

    // Place in the set (1-based) of a node's record.
    static int number(const ListNode* n)
    {
        return n ? reinterpret_cast<const ItemNode*>(n)->ordinal + 1 : 0;
    }

    int countNodes() const
    {
        int c = 0;
        for (ListNode* n = list.first; n; n = n->next)
            ++c;
        return c;
    }

    void TearDown() override
    {
        lm_list_free(&list, &view);
        lm_close_file(LM_DEF_TENDER);
        std::free(record);
        record = nullptr;
        lm_list = nullptr;
        lm_view = nullptr;
        lm_desc = nullptr;
    }
};

} // namespace listtest
