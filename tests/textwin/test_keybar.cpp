// Key-bar windows: their buttons go on their owner's bar while they are
// shown, over the set shown before, and leave it when hidden, erased or
// closed.
#include "entry/reset_state.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Each test starts from a reset state with a shown owner window and two unshown key bars linked to
// it: bar1 with actions 4 and 22, bar2 with action 33.
class KeyBar : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        // The owner's default buttons are the ones the list own expects, key codes 0x1B and 13.
        owner = wopen(2, 2, 15, 60, nullptr, W_SHOWN, 0, 0, 0, 0, 0); // default buttons
        ASSERT_GT(owner, 0);
        bar1 = open_bar({4, 22});
        bar2 = open_bar({33});
    }
    void TearDown() override { lm_reset_state(); }
    int open_bar(std::vector<int> actions)
    {
        int b = wopen(24, 0, 24, 79, nullptr, W_KEYBAR, 1, 80, 0, 0, 0);
        EXPECT_GT(b, 0);
        // The link to the owner is what lets showing the bar put its buttons on the owner's bar;
        // the last test clears it to see the bar stay off screen.
        winfo[b].form->BtnOwner = owner;
        // wbuttonsa returns 0 when the set is accepted; EXPECT rather than ASSERT keeps the helper
        // able to return the window number.
        EXPECT_EQ(wbuttonsa(b, -1, actions.data(), static_cast<int>(actions.size())), 0);
        return b;
    }
    // The key codes of the buttons shown on the owner's bottom panel, in order.
    std::vector<int> shown()
    {
        std::vector<int> codes;
        TWdoForm* f = winfo[owner].form;
        // An owner without a bottom panel has no buttons on view, so the list is empty.
        if (!f->pnlBot)
            return codes;
        QList<TLmKeyButton*> all = f->pnlBot->findChildren<TLmKeyButton*>();
        // Sorting by x gives the left-to-right order on screen, which is the order the expected
        // lists are written in.
        std::sort(all.begin(), all.end(),
                  [](TLmKeyButton* a, TLmKeyButton* b) { return a->x() < b->x(); });
        // Only buttons visible relative to the owner's form count, so buttons that stay children
        // of the panel while hidden are left out.
        for (TLmKeyButton* b : all)
            if (b->isVisibleTo(f))
                codes.push_back(b->KeyCode);
        return codes;
    }
    int owner = 0, bar1 = 0, bar2 = 0;
};

const std::vector<int> own = {0x1B, 13};      // actions 3 and 33
const std::vector<int> first = {0x20078, 10}; // actions 4 and 22
const std::vector<int> second = {13};         // action 33

TEST_F(KeyBar, ShowingPushesAndHidingRestores)
{
    EXPECT_EQ(shown(), own) << "a key bar not shown keeps its buttons hidden";
    // Each step applies show or hide to the bar the pointer names, then checks the owner's visible
    // key codes and the depth of its BtnStack.
    struct Step {
        const char* what;
        int (*op)(int);
        int* wno;
        std::vector<int> expect;
        int stack;
    } steps[] = {
        {"show bar 1", wshow, &bar1, first, 1},       {"show bar 1 again", wshow, &bar1, first, 1},
        {"show bar 2", wshow, &bar2, second, 2},      {"hide bar 2", whide, &bar2, first, 1},
        {"hide bar 2 again", whide, &bar2, first, 1}, {"hide bar 1", whide, &bar1, own, 0},
        {"show bar 2", wshow, &bar2, second, 1},      {"show bar 1", wshow, &bar1, first, 2},
        {"hide bar 2 below", whide, &bar2, first, 1}, {"hide bar 1", whide, &bar1, own, 0},
    };
    // Traced: showing bar1 twice leaves the stack at 1; showing bar2 over it pushes to 2; hiding
    // bar2 when it lies below bar1 removes its entry, so bar1's set stays and the depth goes from
    // 2 to 1.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.op(*s.wno), 0);
        EXPECT_EQ(shown(), s.expect);
        EXPECT_EQ(winfo[owner].form->BtnStack.size(), s.stack);
    }
    // Even after all the steps, the bar's own form never appears on screen.
    EXPECT_FALSE(winfo[bar1].form->isVisible()) << "a key bar has no form on screen";
}

TEST_F(KeyBar, ItsButtonsSendTheirKeysToTheOwner)
{
    wshow(bar1);
    // EscButtons[1] is the button of action 22, key code 10.
    TLmKeyButton* b = qobject_cast<TLmKeyButton*>(winfo[bar1].form->EscButtons.value(1));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parentWidget(), winfo[owner].form->pnlBot);
    // Clearing the output first means the value read after the click comes from the click.
    lm_keyhit_out = 0;
    b->click();
    // The button records its code on the owner's behalf, and translation turns code 10 into
    // K_CTRL_ENTER.
    EXPECT_EQ(lm_translate_key(lm_keyhit_out, lm_keyhit_shift), K_CTRL_ENTER);
}

TEST_F(KeyBar, ButtonsAddedWhileShownShowAtOnce)
{
    wshow(bar2);
    const int actions[] = {3, 4};
    // The new set replaces bar2's button for action 33 (code 13) on the owner's bar at once, with
    // no hide and show in between.
    wbuttonsa(bar2, -1, actions, 2);
    EXPECT_EQ(shown(), (std::vector<int>{0x1B, 0x20078}));
}

TEST_F(KeyBar, ErasingOrClosingAShownBarRestoresTheOwner)
{
    wshow(bar1);
    wshow(bar2);
    // Erasing the top bar pops its set, marks it not shown and empties its button list, so bar1's
    // set is on view again.
    erasew(bar2);
    EXPECT_EQ(shown(), first) << "an erased bar leaves the owner's bar";
    EXPECT_TRUE(winfo[bar2].form->NotShown);
    EXPECT_TRUE(winfo[bar2].form->EscButtons.isEmpty());
    // The QPointer turns null when the button is deleted, which is how the closing of bar1 is
    // observed.
    QPointer<QPushButton> gone = winfo[bar1].form->EscButtons.value(0);
    ASSERT_TRUE(gone);
    EXPECT_EQ(wclose(bar1), 0);
    EXPECT_FALSE(gone) << "a closed bar's buttons go with it";
    EXPECT_EQ(shown(), own);
    EXPECT_TRUE(winfo[owner].form->BtnStack.isEmpty());
    // The set of a bar shown again after its erasure comes back.
    const int actions[] = {22};
    // After erasure the bar takes a new set, and showing it again puts that set, code 10, on the
    // owner's bar.
    wbuttonsa(bar2, -1, actions, 1);
    wshow(bar2);
    EXPECT_EQ(shown(), (std::vector<int>{10}));
}

TEST_F(KeyBar, ClosingTheOwnerFirstLeavesNothingBehind)
{
    wshow(bar1);
    // Closing the owner first deletes the panel and with it the buttons that stood on it; the
    // bar's later hide and close must still return 0.
    EXPECT_EQ(wclose(owner), 0);
    EXPECT_TRUE(winfo[bar1].form->EscButtons.isEmpty())
        << "buttons that stood on the owner's panel went with it";
    EXPECT_EQ(whide(bar1), 0);
    EXPECT_EQ(wclose(bar1), 0);
}

TEST_F(KeyBar, ABarWithoutAnOwnerStaysOffScreen)
{
    winfo[bar1].form->BtnOwner = 0;
    // With no owner, wshow still succeeds and the bar counts as shown, yet the owner's bar keeps
    // its own buttons.
    EXPECT_EQ(wshow(bar1), 0);
    EXPECT_FALSE(winfo[bar1].form->NotShown);
    EXPECT_EQ(shown(), own);
    EXPECT_EQ(whide(bar1), 0);
}

} // namespace
