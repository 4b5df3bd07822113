// The main commands: the menu bar and button panels built from the program's
// tables, the command list, and the command loop driven through the key
// reader (switching, accelerators, the default command, typed-ahead keys).
#include "app/commands.h"
#include "edition_fixture.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/snapshot.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QMenu>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace
{

struct Commands : testsupport::EnglishEdition {
    TLmMenu* menu = nullptr;
    int main = 0;
    void SetUp() override
    {
        EnglishEdition::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        lm_state_create();
        main = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
        ASSERT_GT(main, 0);
        menu = lm_commands_install(main);
        ASSERT_TRUE(menu);
        menu->EndProgram = false; // the test goes on after the loop
    }
    void TearDown() override
    {
        for (auto& r : lm_command_routines)
            r = nullptr;
        EnglishEdition::TearDown();
    }
    TLmBtnMenu* button(int panel, int accel)
    {
        for (TLmBtnMenu* b : menu->Panels[panel]->Buttons)
            if (b->Entry->accel == accel)
                return b;
        return nullptr;
    }
};

TEST_F(Commands, PanelsAndButtonsFromTheTables)
{
    ASSERT_TRUE(menu->Panels[1]);
    ASSERT_TRUE(menu->Panels[2]);
    EXPECT_EQ(menu->Panels[1]->Buttons.size(), 6u);
    EXPECT_EQ(menu->Panels[2]->Buttons.size(), 5u);
    EXPECT_FALSE(menu->Panels[3]);
    // English: position 6 is the leftmost button.
    auto& b = menu->Panels[1]->Buttons;
    auto leftmost =
        *std::min_element(b.begin(), b.end(), [](auto* x, auto* y) { return x->x() < y->x(); });
    EXPECT_EQ(leftmost->Entry->position, 6);
    EXPECT_EQ(leftmost->Entry->command, 1);
    EXPECT_TRUE(menu->Panels[1]->isVisibleTo(winfo[main].form));
    EXPECT_FALSE(menu->Panels[2]->isVisibleTo(winfo[main].form));
    // Top-level items of group 1 show; the untitled table of group 2 does not.
    int visible = 0;
    for (QMenu* m : menu->TopMenus)
        visible += m->menuAction()->isVisible();
    EXPECT_EQ(visible, 4);
    // The title with its mnemonic: the first letter of its text.
    EXPECT_EQ(menu->TopMenus[0]->title(), QString("&Pricing"));
    // The snapshot names the menu bar and the buttons.
    // Shown as wshow would, without entering its loop.
    winfo[main].flags |= W_SHOWN;
    wdisplay[++wno_active] = main;
    winfo[main].form->show();
    QString snap = lm_snapshot_text();
    EXPECT_TRUE(snap.contains("=== menu: Pricing | Submission")) << snap.toStdString();
    EXPECT_TRUE(snap.contains("[Prices]")) << snap.toStdString();
}

TEST_F(Commands, AcceleratorsPickTheirCommands)
{
    struct {
        int accel, command;
    } cases[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {5, 7}, {6, 8}, {9, 0}};
    for (auto& c : cases) {
        const LmMenuEntry* e = menu->entryByAccel(c.accel);
        ASSERT_TRUE(e) << c.accel;
        EXPECT_EQ(e->command, c.command) << "accelerator " << c.accel;
    }
    EXPECT_EQ(menu->entryByAccel(7), nullptr);
}

TEST_F(Commands, CommandListHasEachCommandOnce)
{
    ASSERT_EQ(lm_fill_command_list(), 8);
    std::set<int> commands;
    for (auto& c : lm_command_list) {
        commands.insert(c.command);
        EXPECT_STREQ(c.title, lm_text_by_name(lm_commands[c.command].title));
    }
    EXPECT_EQ(commands, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_STREQ(lm_command_list[static_cast<std::size_t>(lm_command_list_find("discounts"))].title,
                 lm_text(3560));
    EXPECT_EQ(lm_command_list_find("no such command"), -1);
}

TEST_F(Commands, MenuRecordDigitsEndWithZeroForExit)
{
    LmMenuRecord* r = lmtblmenu(0, 0, 0, 1);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->count, 5); // four entries and the separator
    EXPECT_TRUE(std::string(r->first->text)
                    .find("\xAE"
                          "1") != std::string::npos)
        << r->first->text;
    EXPECT_TRUE(std::string(r->first->next->next->next->text)
                    .find("\xAE"
                          "0") != std::string::npos);
    EXPECT_EQ(lmtblmenu(0, 0, 0, 1), r) << "built once";
}

// The command loop, driven like a user.
std::vector<int> ran;
std::vector<std::vector<int>> keysRead;
std::vector<int> shifts;
std::vector<std::function<void()>> actions;
std::size_t nextAction = 0;

int waiting_command(const LmMenuEntry* e)
{
    ran.push_back(e->command);
    keysRead.emplace_back();
    for (;;) {
        int k = getone();
        keysRead.back().push_back(k);
        shifts.push_back(Shift_st_curr);
        if (k == K_ESC)
            return CMD_DONE;
    }
}

bool user()
{
    if (nextAction >= actions.size()) {
        lm_record_key(27, 0);
        return true;
    }
    actions[nextAction++]();
    return true;
}

TEST_F(Commands, SwitchingCommandsAndReturningToTheDefault)
{
    ran.clear();
    keysRead.clear();
    shifts.clear();
    nextAction = 0;
    for (int c : {1, 2, 3})
        lm_command_routines[c] = waiting_command;
    TLmBtnMenu* accel2 = button(1, 2);
    ASSERT_TRUE(accel2);
    actions = {
        // Command 1 waits: choose the button of accelerator 2, then type ahead.
        [&] {
            button(1, 2)->click();
            keystuff('q');
            keystuff('r');
        },
        // Command 3 waits: Esc ends it; the default command comes back.
        [] { lm_record_key(27, 0); },
        // Command 1 again: accelerator 3 from the menu bar this time.
        [&] {
            for (QAction* a : menu->TopMenus[0]->actions())
                if (a->text().section('\t', 0, 0) == lm_cell_reading_text(lm_text(1808)))
                    a->trigger();
        },
        [] { lm_record_key(27, 0); }, // command 2 ends
        [] { lm_record_key(27, 0); }, // command 1, the default, ends: the loop ends
    };
    lm_set_key_source(user);
    menu->start();
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 1, 2, 1}));
    ASSERT_EQ(keysRead.size(), 5u);
    EXPECT_EQ(keysRead[0], std::vector<int>{K_ESC});
    EXPECT_EQ(shifts[0], 3) << "the running command reads Escape with Shift";
    EXPECT_EQ(keysRead[1], std::vector<int>{K_ESC}) << "keys typed ahead are discarded";
    EXPECT_EQ(lm_keyqueue_count(), 0);
    EXPECT_FALSE(menu->Running);
    EXPECT_EQ(menu->PendingEntry, nullptr);
    EXPECT_TRUE(menu->Panels[1]->isVisibleTo(winfo[main].form)) << "the bar is restored";
    for (TLmBtnMenu* b : menu->Panels[1]->Buttons)
        EXPECT_FALSE(b->isChecked());
}

TEST_F(Commands, CommandWithoutItsScreenSaysSo)
{
    QString seen;
    static QString* out = &seen;
    lm_set_key_source([] {
        *out = lm_snapshot_text();
        lm_record_key(13, 0);
        return true;
    });
    const LmMenuEntry* e = menu->entryByAccel(5); // command 7
    // Every command has its screen now: command 7 is made one without.
    const LmMenuRoutine saved = lm_command_routines[7];
    lm_command_routines[7] = nullptr;
    EXPECT_EQ(lm_command_dispatch(e), CMD_DONE);
    lm_command_routines[7] = saved;
    EXPECT_TRUE(seen.contains("This command is not available in this build."))
        << seen.toStdString();
    EXPECT_TRUE(seen.contains(lm_cell_reading_text(lm_text(3580)))) << seen.toStdString();
}

} // namespace

namespace
{

int returns_at_once(const LmMenuEntry* e)
{
    ran.push_back(e->command);
    return CMD_DONE;
}

TEST_F(Commands, DefaultCommandReturningEndsTheProgram)
{
    lm_command_routines[1] = returns_at_once;
    menu->EndProgram = true;
    EXPECT_EXIT(menu->start(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Commands, EntryThatRunsAtOnceLeavesTheRunningCommandAlone)
{
    static LmMenuEntry atOnce = {
        "mspt1802", "", returns_at_once, 5, ME_AT_ONCE, 0, nullptr, nullptr, 0, 0, 0, 0};
    ran.clear();
    menu->Running = true; // as if a command waited for a key
    menu->chooseEntry(&atOnce, 0);
    EXPECT_EQ(ran, std::vector<int>{5});
    EXPECT_EQ(menu->PendingEntry, nullptr);
    EXPECT_FALSE(menu->Switching);
    menu->Running = false;
}

} // namespace

namespace
{

TEST_F(Commands, TitleBarCloseDuringACommandEndsAfterItWithoutTheDefault)
{
    ran.clear();
    keysRead.clear();
    shifts.clear();
    nextAction = 0;
    lm_command_routines[1] = waiting_command;
    lm_command_routines[3] = waiting_command;
    TLmBtnMenu* accel2 = button(1, 2);
    ASSERT_TRUE(accel2);
    menu->DefaultEntry = button(1, 1)->Entry;
    menu->DefaultTag = button(1, 1)->Tag;
    ASSERT_TRUE(menu->ReturnToDefault);
    // Another window's close leaves the menu bar alone.
    int other = wopen(5, 5, 10, 40, nullptr, W_DIALOG | W_MODAL, 0, 0, 0, 0, 0);
    ASSERT_GT(other, 0);
    winfo[other].form->close();
    EXPECT_TRUE(menu->ReturnToDefault);
    EXPECT_FALSE(menu->EndProgram);
    lm_keyhit_out = 0;
    wclose(other);

    actions = {[&] { winfo[main].form->close(); }};
    lm_set_key_source(user);
    menu->chooseEntry(accel2->Entry, accel2->Tag);
    EXPECT_EQ(ran, std::vector<int>{3}) << "the default command does not start again";
    ASSERT_EQ(keysRead.size(), 1u);
    EXPECT_EQ(keysRead[0], std::vector<int>{K_ESC});
    EXPECT_EQ(shifts[0], 3) << "the close reads as Shift+Escape";
    EXPECT_TRUE(menu->EndProgram);
    EXPECT_FALSE(menu->ReturnToDefault);
    EXPECT_TRUE(wisopen(main)) << "the program closes the window itself";
}

TEST_F(Commands, TitleBarCloseDuringCommandThreeEndsTheProgramWithZero)
{
    auto run = [this] {
        nextAction = 0;
        lm_command_routines[1] = waiting_command;
        lm_command_routines[3] = waiting_command;
        actions = {
            [this] { button(1, 2)->click(); },     // command 1 waits: choose command 3
            [this] { winfo[main].form->close(); }, // command 3 waits: the title-bar close
            [] { std::_Exit(3); },                 // a command waits again: wrong
        };
        lm_set_key_source(user);
        menu->start();
        std::_Exit(4); // the loop must end the program itself
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

} // namespace
