// A text block among the fields of an update line: the record's editor
// placed on its rows, typing and styles marking the line changed, and an
// unchanged text writing nothing.
#include "update_fixture.h"

#include "entry/texteditor.h"

#include <map>

namespace
{

using namespace updtest;

char blockVar[64];
std::map<const ListNode*, std::string> texts;

int bold(int, int* chosen)
{
    *chosen = GST_BOLD;
    return 1;
}

struct UpdateBlockTest : UpdateTest {
    TextEditor* ed = nullptr;
    void* blockVars[2] = {&price, blockVar};

    // The update line of build() with a text block in the second column.
    void buildWithBlock()
    {
        build(20, UM_UPDATE);
        if (IsSkipped() || HasFatalFailure())
            return;
        texts.clear();
        clrgets(table);
        vcfree(table);
        ed = newtexteditor(40, 0, 1);
        ASSERT_NE(ed, nullptr);
        table =
            lmaget(nullptr, wno, 0, 0, &price, "#######.##", nullptr, nullptr, nullptr, VC_DEFAULT,
                   VC_DEFAULT, VC_DEFAULT, GF_REAL, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(table);
        ASSERT_TRUE(lmaget(table, wno, 0, 1, blockVar, nullptr, textfieldentry, nullptr, nullptr,
                           VC_DEFAULT, VC_DEFAULT, VC_DEFAULT, GF_TEXTBLOCK, nullptr, nullptr,
                           nullptr, ed));
        mode.table = table;
        mode.vars = blockVars;
        mode.loadLine = [](ListNode* n, void*) {
            price = reinterpret_cast<UpdNode*>(n)->price;
            const std::string& t = texts.count(n) ? texts[n] : texts[n] = "ab";
            std::snprintf(blockVar, sizeof blockVar, "%s\x7F", t.c_str());
        };
        mode.buildRecord = [](ListNode* n, void*) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            u->price = price;
            std::string t = blockVar;
            texts[n] = t.substr(0, t.find('\x7F'));
            std::memcpy(out, u->rec, static_cast<std::size_t>(u->len));
            return u->len;
        };
    }

    void TearDown() override
    {
        UpdateTest::TearDown();
        if (ed)
            freetexteditor(ed);
        ed = nullptr;
    }
};

TEST_F(UpdateBlockTest, TypingInTheTextBlockWritesTheLine)
{
    buildWithBlock();
    if (IsSkipped())
        return;
    const ListNode* first = list.first;
    script = {K_ENTER, 'x', K_DOWN};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(texts[first], "xab");
    // The editor stood on the record's row of the text-block column.
    EXPECT_EQ(ed->gridCol, 1);
    EXPECT_EQ(ed->widthPixels, grid->columnWidth(1) - 2);
}

TEST_F(UpdateBlockTest, AnUnchangedTextBlockWritesNothing)
{
    buildWithBlock();
    if (IsSkipped())
        return;
    script = {K_ENTER, K_RIGHT, K_LEFT, K_DOWN};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 0);
}

TEST_F(UpdateBlockTest, AStyleChangeAloneIsAChange)
{
    buildWithBlock();
    if (IsSkipped())
        return;
    lm_textmark_answer = bold;
    actions = {[&] {
        // "ab" selected in the text-block cell, as a mouse drag leaves it.
        grid->selCol = 1;
        grid->selStartRow = grid->selEndRow = ed->firstRow;
        grid->selStartPos = 0;
        grid->selEndPos = 2;
    }};
    GetField* block = table->first->next;
    int changedBefore = -1, changedAfter = -1;
    actions.push_back([&] { changedBefore = lm_field_changed(block); });
    actions.push_back([&] { changedAfter = lm_field_changed(block); });
    script = {K_ENTER, ACT, ACT + 1, 3, ACT + 2, K_DOWN};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(changedBefore, 0);
    EXPECT_EQ(changedAfter, 1);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(texts[list.first], "ab");
}

} // namespace
