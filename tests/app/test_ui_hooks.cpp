// The record store's windows as the user sees them: the damaged-index
// message and the locked-file wait (the store itself ends the program).
#include "app/ui_hooks.h"
#include "edition_fixture.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/store_ui.h"
#include "test_support.h"
#include "textwin/keys.h"
#include "textwin/snapshot.h"
#include "textwin/window.h"

#include <gtest/gtest.h>

namespace
{

// Collects the screen text that each store window shows while it waits for a key, so the tests can
// search it for the whole message.
QString seen;
int answers = 0;
// The key source installed in SetUp: each time a window waits for a key, this appends the screen,
// counts the wait and queues Enter (0x0D). Each window is therefore answered exactly once, and
// answers tells how many waits there were.
bool look_and_answer()
{
    seen += lm_snapshot_text();
    ++answers;
    lm_record_key(0x0D, 0);
    return true;
}

class StoreWindows : public testsupport::EnglishEdition
{
  protected:
    void SetUp() override
    {
        EnglishEdition::SetUp();
        // The store's windows come from these hooks, and TearDown clears the store UI again so
        // later tests do not reach them.
        lm_install_ui_hooks();
        seen.clear();
        answers = 0;
        lm_set_key_source(look_and_answer);
    }
    void TearDown() override
    {
        lm_set_store_ui(nullptr);
        EnglishEdition::TearDown();
    }
};

TEST_F(StoreWindows, DamagedIndexMessageWaitsForOneKey)
{
    lm_store_ui().damaged_index();
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(seen.contains("The tender's index file is damaged.\n"
                              "It will be rebuilt the next time\n"
                              "the tender is opened. Press a key.\n"))
        << seen.toStdString();
    EXPECT_EQ(wno_opn, 0); // closed before the store deletes the index
}

TEST_F(StoreWindows, BusyFileShowsTheLockedFileWindow)
{
    // The expected text puts the file name on one line and its directory on the next.
    lm_store_ui().file_busy("/somewhere/tenders/t12.lrm");
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(seen.contains("This file is in use:\nt12.lrm\n/somewhere/tenders\n"))
        << seen.toStdString();
    // The same window check as in the damaged-index test, once the single key has been answered.
    EXPECT_EQ(wno_opn, 0);
}

} // namespace
