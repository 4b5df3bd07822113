// Options panel 3 of the main window holds the command list once the menu
// bar is built, offers it only while a tender is open, and the language
// menu's pick gives the current record of the active list its direction.
#include "app/app_hooks.h"
#include "app/commands.h"
#include "edition_fixture.h"
#include "records/list.h"
#include "shell/state.h"
#include "textwin/mainwdo.h"
#include "textwin/optpanel.h"
#include "textwin/optpanels.h"
#include "textwin/window.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

namespace
{

struct CommandPanel : testsupport::EnglishEdition {
    int main = 0;
    void SetUp() override
    {
        EnglishEdition::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        lm_state_create();
        main = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
        ASSERT_GT(main, 0);
        ASSERT_TRUE(lm_commands_install(main));
    }
    void TearDown() override
    {
        lm_app_tender_open = 0;
        for (auto& r : lm_command_routines)
            r = nullptr;
        EnglishEdition::TearDown();
    }
};

TEST_F(CommandPanel, ListsTheCommandsWhileATenderIsOpen)
{
    TLmOptionsPanel* p3 = lm_optpanel(main, 3);
    ASSERT_TRUE(p3 && p3->Menu);
    ASSERT_EQ(p3->itemTexts.size(), static_cast<int>(lm_command_list.size()));
    for (int i = 0; i < p3->itemTexts.size(); ++i)
        EXPECT_EQ(p3->itemTexts[i], QByteArray(lm_command_list[static_cast<std::size_t>(i)].title));
    // Before the opening screen has opened a tender there is nothing to run.
    lm_app_tender_open = 0;
    p3->ShowThePopUp();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    lm_app_tender_open = 1;
    p3->ShowThePopUp();
    ASSERT_EQ(QApplication::activePopupWidget(), p3->Menu);
    EXPECT_EQ(p3->Menu->actions().size(), 8);
    // Type-ahead goes through the command list.
    ASSERT_TRUE(p3->findRoutine);
    EXPECT_EQ(p3->findRoutine(p3, "discounts"), lm_command_list_find("discounts"));
    p3->Menu->close();
}

TEST_F(CommandPanel, APickedLanguageIsTheCurrentRecordsDirection)
{
    alignas(ListNode) unsigned char node[sizeof(ListNode) + 16] = {};
    auto* current = reinterpret_cast<ListNode*>(node);
    current->direction = 0;
    ListView view{};
    view.current = current;
    ListView* saved = lm_view;
    lm_view = &view;
    lmsetlang(1, nullptr);
    EXPECT_EQ(current->direction, 1);
    lmsetlang(0, nullptr);
    EXPECT_EQ(current->direction, 0);
    // No current record: nothing to set, and nothing breaks.
    view.current = nullptr;
    lmsetlang(1, nullptr);
    lm_view = nullptr;
    lmsetlang(1, nullptr);
    lm_view = saved;
}

} // namespace
