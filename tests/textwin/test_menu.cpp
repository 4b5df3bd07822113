// Menus: styles, menu records, the fitting of panel fonts and the tags.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <gtest/gtest.h>

namespace
{

TEST(MenuStyles, DefineFindAndRefuseTwice)
{
    // The DEFAULT style already exists before any define, and its values are read from the record
    // found.
    ASSERT_NE(vcmfindstyle("DEFAULT"), nullptr);
    EXPECT_EQ(vcmfindstyle("DEFAULT")->values[3], 113);
    EXPECT_EQ(vcmdefstyle("Probe", 34, -1, 0, 0, 0, 0, 0), 0);
    // A second define of the same name fails with vcerrno 19, and the values of the first define
    // are kept, as the next check shows.
    EXPECT_EQ(vcmdefstyle("Probe", 1, 2, 3, 4, 5, 6, 7), -1);
    EXPECT_EQ(vcerrno, 19);
    EXPECT_EQ(vcmfindstyle("Probe")->values[0], 34);
    // An unknown name gives nullptr and sets vcerrno to 13.
    EXPECT_EQ(vcmfindstyle("Missing"), nullptr);
    EXPECT_EQ(vcerrno, 13);
}

TEST(MenuRecords, ItemsAndWrongMarker)
{
    LmMenuRecord* m = vcmopen(2, 10, "Title", 0, "DEFAULT");
    ASSERT_TRUE(m);
    // The record just opened becomes the head of vcmchain.
    EXPECT_EQ(vcmchain, m);
    ASSERT_TRUE(vcmitem(m, "one", "", '1', nullptr, nullptr, nullptr, 1, 0));
    ASSERT_TRUE(vcmitem(m, "three", "x", '2', nullptr, nullptr, nullptr, 2, 0));
    EXPECT_EQ(m->count, 2);
    // longest is the length of the longest item text: "three" has 5 characters.
    EXPECT_EQ(m->longest, 5);
    // With two items the list runs first to last with nothing between.
    EXPECT_EQ(m->first->next, m->last);
    // A value-initialised record was never opened by vcmopen, so vcmitem refuses it and sets
    // vcerrno to 9.
    LmMenuRecord bad{};
    EXPECT_EQ(vcmitem(&bad, "x", "", 0, nullptr, nullptr, nullptr, 1, 0), nullptr);
    EXPECT_EQ(vcerrno, 9);
}

int noop(const LmMenuEntry*)
{
    return 0;
}

const LmMenuEntry shortEntries[] = {
    {"Short", "", noop, 1, 0, 1, "Go", nullptr, 1, 1, 1, 1},
    {"Other", "", noop, 2, 0, 2, "Stop", nullptr, 1, 2, 1, 1},
};
// The caption is far wider than a button, which forces the second panel's font down to the floor
// of 6.
const LmMenuEntry longEntries[] = {
    {"Long", "", noop, 3, 0, 3, "An extremely long caption that no button can hold", nullptr, 2, 1,
     2, 2},
};
LmMenuTable shortTable = {nullptr, "DEFAULT", "First", "", 1, shortEntries, 2};
LmMenuTable longTable = {nullptr, "DEFAULT", "Second", "", 2, longEntries, 1};
LmMenuTable* const tables[] = {&shortTable, &longTable};

TEST(MenuBar, PanelFontsShrinkButNotBelowSix)
{
    lm_reset_state();
    lm_state_create();
    int main = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
    ASSERT_GT(main, 0);
    // The globals must be set before TLmMenu is built, since idx selects tables from them.
    lm_menu_tables = tables;
    lm_menu_table_count = 2;
    const int idx[] = {0, 1};
    // Panels are indexed from 1, one per table chosen by idx.
    auto* bar = new TLmMenu(main, nullptr, nullptr, 0, MO_NARROW_FIRST, 1, idx, 2);
    ASSERT_TRUE(bar->Panels[1] && bar->Panels[2]);
    EXPECT_GT(bar->Panels[1]->FontSize, 6);
    EXPECT_EQ(bar->Panels[2]->FontSize, 6);
    EXPECT_EQ(bar->Panels[1]->Buttons.size(), 2u);
    // Tags: panel | group << 8 | run panel << 16 | run group << 24.
    EXPECT_EQ(bar->Panels[1]->Buttons[0]->Tag, 1 | 1 << 8 | 1 << 16 | 1 << 24);
    EXPECT_EQ(bar->Panels[2]->Buttons[0]->Tag, 2 | 2 << 8 | 2 << 16 | 2 << 24);
    // English: position 2 is left of position 1.
    EXPECT_LT(bar->Panels[1]->Buttons[1]->x(), bar->Panels[1]->Buttons[0]->x());
    // Building the bar stores it in the main form's MenuSlot.
    EXPECT_EQ(winfo[main].form->MenuSlot, bar);
    // Reset again because lm_menu_tables still points at this file's tables.
    lm_reset_state();
}

} // namespace
