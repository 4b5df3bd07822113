// Button bars: the sets screens offer, the row arithmetic, the main
// window's standard and picture buttons (mirrored right to left), hints
// that follow the navigation mode, and the right-click menu.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "test_support.h"
#include "textwin/buttonbar.h"
#include "textwin/buttons.h"
#include "textwin/controls.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/popupmenu.h"
#include "textwin/snapshot.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

const LmGridColumn narrow[] = {
    {0, 9, 10, GC_STRING1, 0, nullptr, nullptr},
    {10, 19, 10, GC_REAL, 0, nullptr, nullptr},
};

class Buttons : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        // The English captions and hints, as stored.
        const std::string texts = testsupport::binary_dir() + "/bin/texts/pricora.txt";
        ASSERT_EQ(lm_load_texts(texts.c_str(), nullptr), 0);
        wno = wopen(2, 2, 15, 60, nullptr, W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        form = winfo[wno].form;
    }
    void TearDown() override
    {
        QApplication::clipboard()->clear();
        lmsetnav(1);
        lm_reset_state();
        lm_unload_texts();
    }
    std::vector<int> actions_of(TWdoForm* f)
    {
        std::vector<int> out;
        for (QPushButton* b : f->EscButtons)
            out.push_back(qobject_cast<TLmKeyButton*>(b)->Action);
        return out;
    }
    int wno = 0;
    TWdoForm* form = nullptr;
};

TEST_F(Buttons, HelpKeyCodesLeaveOutTheHelpKey)
{
    struct Case {
        std::vector<int> codes;
        std::vector<int> actions;
    };
    const Case cases[] = {
        {{2, 6}, {3}},     // F1 (action 21) left out: only cancel
        {{1, 2}, {33, 3}}, // Enter and Esc
        {{9, 8, 13}, {1, 22, 13}},
        {{6}, {}},     // nothing but help: no button at all
        {{99, 0}, {}}, // unknown codes make nothing
    };
    for (const Case& c : cases) {
        ASSERT_EQ(wbuttons(wno, -1, c.codes.data(), static_cast<int>(c.codes.size())), 0);
        EXPECT_EQ(actions_of(form), c.actions) << c.codes.size();
    }
    // wbuttonsa takes F1 as it is.
    const int f1[] = {21, 3};
    wbuttonsa(wno, -1, f1, 2);
    EXPECT_EQ(actions_of(form), (std::vector<int>{21, 3}));
}

TEST_F(Buttons, RowArithmetic)
{
    struct Case {
        int n, d, required;
        bool main;
        int layout;
        int width, first, gap;
    };
    const Case cases[] = {
        // 800 / 5 / 1.5 = 106 capped at 65; the captions need 70.
        {4, 800, 70, false, 0, 70, 104, 104},
        // Narrow captions take the capped share: 65 elsewhere, 60 on the main window.
        {4, 800, 30, false, 0, 65, 108, 108},
        {4, 800, 30, true, 0, 60, 112, 112},
        // Never wider than an even share of the room.
        {4, 200, 70, false, 0, 50, 0, 0},
        // Packed at the start.
        {3, 600, 70, true, 1, 70, 0, 0},
        // Spread to the edges when the even gap would be small.
        {3, 300, 90, false, 2, 90, 1, 13},
        {1, 300, 90, false, 2, 90, 105, 105},
    };
    for (const Case& c : cases) {
        LmRowGeometry g = lm_row_geometry(c.n, c.d, c.required, c.main, c.layout, 16, 0);
        EXPECT_EQ(g.width, c.width) << c.n << " " << c.d << " " << c.required;
        EXPECT_EQ(g.first, c.first) << c.n << " " << c.d << " " << c.required;
        EXPECT_EQ(g.gap, c.gap) << c.n << " " << c.d << " " << c.required;
    }
    // Height: v + 8 at least, v * 1.55 at most, the caller's wins.
    EXPECT_EQ(lm_row_geometry(4, 800, 70, false, 0, 16, 0).height, 24);
    EXPECT_EQ(lm_row_geometry(1, 800, 200, false, 0, 16, 0).height, 24);
    EXPECT_EQ(lm_row_geometry(4, 800, 70, false, 0, 16, 30).height, 30);
}

TEST_F(Buttons, KeyCodeZeroIsDisabled)
{
    const int actions[] = {29, 3}; // "select all" has no key code
    wbuttonsa(wno, -1, actions, 2);
    ASSERT_EQ(form->EscButtons.size(), 2);
    EXPECT_FALSE(form->EscButtons[0]->isEnabled());
    EXPECT_TRUE(form->EscButtons[1]->isEnabled());
    // A disabled button reads "-" in the snapshot's list of buttons.
    const QString snap = lm_snapshot_text();
    EXPECT_TRUE(snap.contains(QRegularExpression("=== buttons: \\d+ \\[Select all\\]- \\| \\d+ "
                                                 "\\[Cancel\\]\n")))
        << snap.toStdString();
}

TEST_F(Buttons, HintOfNextFieldFollowsTheNavigationMode)
{
    const int actions[] = {2};
    struct Case {
        int tabMode;
        const char* key;
        int code;
    };
    for (const Case& c : {Case{1, "Tab", 9}, Case{0, "Enter", 13}, Case{1, "Tab", 9}}) {
        lmsetnav(c.tabMode);
        wbuttonsa(wno, -1, actions, 1);
        auto* b = qobject_cast<TLmKeyButton*>(form->EscButtons.value(0));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Hint, QByteArray(lm_action_hint(2)));
        EXPECT_TRUE(b->Hint.endsWith(QByteArray(" ") + c.key)) << b->Hint.constData();
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(b->Hint));
        EXPECT_EQ(b->KeyCode, c.code);
    }
}

TEST_F(Buttons, AClickSendsTheKeyAsTheKeyDoes)
{
    const int actions[] = {16, 3};
    wbuttonsa(wno, -1, actions, 2);
    qobject_cast<TLmKeyButton*>(form->EscButtons[0])->click();
    EXPECT_EQ(lm_keyhit_out, 0x74); // F5's key-down
    // A synthesized code carries its shift state.
    const int search_all[] = {18};
    wbuttonsa(wno, -1, search_all, 1);
    qobject_cast<TLmKeyButton*>(form->EscButtons[0])->click();
    EXPECT_EQ(lm_keyhit_out, 0x77);
    EXPECT_EQ(lm_keyhit_shift, SS_SHIFT);
}

TEST_F(Buttons, KeyActionTakesTheSupportCodes)
{
    static int seen = 0;
    form->KeyAction = [](int zero, int action) { seen = zero == 0 ? action : -1; };
    auto* b = spdButton(form, lm_bar_panel(form), 0, "", "x", LM_KEY_SUPPORT, 40);
    ActionClick(b);
    EXPECT_EQ(seen, LM_KEY_SUPPORT);
    EXPECT_EQ(lm_keyhit_out, 0); // nothing reaches the key reader
}

TEST_F(Buttons, PopupItemsFollowTheRightClickTable)
{
    struct Case {
        std::vector<int> actions;
        std::vector<int> codes; // 0 a separator
    };
    const Case cases[] = {
        // Actions outside the table first (last to first), then the table's
        // groups in its order.
        {{33, 107, 122, 5, 12, 106, 20, 11},
         {0x78, 0xD, 0, 0x40043, 0x40056, 0x2E, 0, 0x71, 0, 0x21, 0x22}},
        // Delete comes along with paste (its always-flag) ...
        {{106, 107}, {0x40043, 0x40056, 0x2E}},
        // ... but not without it.
        {{106}, {0x40043}},
        {{99, 11}, {0x21, 0x4001B}},
        {{33}, {0xD, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> flags(c.actions.size(), 1);
        lmbuttonbar(0, wno, -1, true, c.actions.data(), flags.data(),
                    static_cast<int>(c.actions.size()), true);
        ASSERT_TRUE(form->WdoPopup);
        QList<int> codes = lm_popup_codes(form->WdoPopup);
        // A trailing separator collapses on the screen.
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.end()), c.codes) << c.actions.size();
    }
    // Each entry shows its key name as the rest of the program writes it.
    const int paging[] = {12};
    const int on[] = {1};
    lmbuttonbar(0, wno, -1, true, paging, on, 1, true);
    ASSERT_TRUE(form->WdoPopup);
    EXPECT_TRUE(form->WdoPopup->actions().first()->text().endsWith("\tPgDn"))
        << form->WdoPopup->actions().first()->text().toStdString();
    // Without a popup flag there is no menu.
    const int plain[] = {106, 107};
    wbuttonsa(wno, -1, plain, 2);
    EXPECT_EQ(form->WdoPopup, nullptr);
}

TEST_F(Buttons, RightClickOnlyOverAGridWithPasteFollowingTheClipboard)
{
    const int actions[] = {106, 107, 3};
    const int flags[] = {1, 1, 0};
    lmbuttonbar(0, wno, -1, true, actions, flags, 3, true);
    auto grid =
        std::make_unique<TLmGrid>(form, 0, 1, 1, nullptr, 0, 1, narrow, nullptr, 6, 2, 30, 2, wno);
    vcgridshow(grid.get());
    auto* memo = new TLmMemo(form);
    memo->show();
    ASSERT_TRUE(form->WdoPopup);
    QAction* paste = nullptr;
    for (QAction* a : form->WdoPopup->actions())
        if (a->data().toInt() == 0x40056)
            paste = a;
    ASSERT_TRUE(paste);

    EXPECT_FALSE(lm_right_click(form, memo));
    EXPECT_FALSE(form->WdoPopup->isVisible());

    QApplication::clipboard()->clear();
    EXPECT_TRUE(lm_right_click(form, grid.get()));
    EXPECT_FALSE(paste->isEnabled());
    form->WdoPopup->hide();

    QApplication::clipboard()->setText("12.5");
    EXPECT_TRUE(lm_right_click(form, grid.get()));
    EXPECT_TRUE(paste->isEnabled());
    // Choosing the entry sends its key as the key does.
    paste->trigger();
    EXPECT_EQ(lm_keyhit_out, 0x56);
    EXPECT_EQ(lm_keyhit_shift, SS_CTRL);
    form->WdoPopup->hide();
    delete memo;
}

TEST_F(Buttons, ForwardedWindowPushesOnItsHostAndLeavesWithIt)
{
    const int own[] = {3, 33};
    wbuttonsa(wno, 2, own, 2);
    int inner = wopen(3, 3, 8, 40, nullptr, W_SHOWN, 0, 0, 0, 0, wno);
    ASSERT_GT(inner, 0);
    winfo[inner].form->BtnHost = wno;
    const int set[] = {16, 17};
    wbuttonsa(inner, -1, set, 2);
    int shown[8];
    ASSERT_EQ(lm_shown_actions(wno, shown, 8), 2);
    EXPECT_EQ(shown[0], 16);
    EXPECT_EQ(lm_shown_actions(inner, shown, 8), 2);
    HideCurrAndShowPrevBtn(winfo[inner].form);
    ASSERT_EQ(lm_shown_actions(wno, shown, 8), 2);
    EXPECT_EQ(shown[0], 3);
    SetNewCurrBtn(winfo[inner].form, winfo[inner].form);
    EXPECT_EQ(lm_shown_actions(wno, shown, 8), 2);
    EXPECT_EQ(shown[1], 17);
    wclose(inner);
    ASSERT_EQ(lm_shown_actions(wno, shown, 8), 2);
    EXPECT_EQ(shown[1], 33);
    EXPECT_TRUE(form->BtnStack.isEmpty());
}

// The main window's bar: the home button at the start edge, the text
// buttons packed at the other end, the picture buttons in their clusters.
class MainBar : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        LmBiDiMode = static_cast<std::uint8_t>(GetParam());
        main = wmainopen(WM_NO_WALLPAPER | WM_OWN_TITLE, WM_NO_OPTIONS | WM_NO_STATUS, "", 0, 0, "",
                         LM_BOT_HOME);
        ASSERT_GT(main, 0);
        f = winfo[main].form;
    }
    void TearDown() override { lm_reset_state(); }
    TLmKeyButton* button(int code)
    {
        for (TLmKeyButton* b : f->pnlBot->findChildren<TLmKeyButton*>())
            if (b->KeyCode == code && b->isVisibleTo(f))
                return b;
        return nullptr;
    }
    // Left edge measured from the start edge of the pictures (the right
    // edge left to right).
    int from_picture_edge(TLmKeyButton* b)
    {
        const int W = f->pnlBot->width();
        return LmBiDiMode == 1 ? b->x() : W - b->x() - b->width();
    }
    int main = 0;
    TWdoForm* f = nullptr;
};

TEST_P(MainBar, PlacesMirroredInTheRightToLeftEdition)
{
    TLmKeyButton* home = button(LM_KEY_EXIT);
    ASSERT_TRUE(home);
    const int w = static_cast<int>(f->CharWidth * 4.6f);
    EXPECT_EQ(home->width(), w);
    EXPECT_EQ(from_picture_edge(home), 0);
    EXPECT_EQ(f->BtnExtent, w);
    EXPECT_TRUE(home->Standard);

    const int actions[] = {16, 1, 2, 11, 12, 15, 106};
    wbuttonsa(main, -1, actions, 7);
    const int c = static_cast<int>(3 * f->CharWidth);
    // Near cluster from after the home button: the reserved places of
    // groups 14 (three) stay empty, then "up" (15), group 11's reserved
    // place, group 10's paste place before copy.
    TLmKeyButton* up = button(0x1B);
    TLmKeyButton* copy = button(0x40043);
    ASSERT_TRUE(up && copy);
    EXPECT_EQ(from_picture_edge(up), w + 3 * c);
    EXPECT_EQ(from_picture_edge(copy), w + 6 * c);
    EXPECT_EQ(up->width(), c);
    // The one text button (F5) packed at the far end, the far cluster
    // just beside it.
    TLmKeyButton* totals = button(0x74);
    ASSERT_TRUE(totals);
    EXPECT_FALSE(totals->PictureOnly);
    const int W = f->pnlBot->width();
    const int d = W - 4;
    const int used = totals->width();
    const int textLeft = LmBiDiMode == 1 ? W - 2 - used : 2;
    EXPECT_EQ(totals->x(), textLeft);
    struct Far {
        int code, place;
    };
    for (Far fc : {Far{0x10009, 1}, Far{9, 2}, Far{0x21, 3}, Far{0x22, 4}}) {
        TLmKeyButton* b = button(fc.code);
        ASSERT_TRUE(b) << fc.code;
        EXPECT_EQ(from_picture_edge(b), d - used - fc.place * c) << fc.code;
    }
    int shown[16];
    EXPECT_EQ(lm_shown_actions(main, shown, 16), 7);
}

TEST_P(MainBar, HomeMarksTheExitAndClosesAsTheTitleBarDoes)
{
    lm_state_create();
    lm_state->state = LM_STATE_SHOWN;
    TLmKeyButton* home = button(LM_KEY_EXIT);
    ASSERT_TRUE(home);
    // This program has no pictures: the button keeps a caption instead.
    EXPECT_FALSE(home->PictureOnly);
    EXPECT_FALSE(home->text().isEmpty());
    home->click();
    EXPECT_EQ(lm_state->state, 2);
    // The close reads as Shift+Escape for the command loop.
    EXPECT_EQ(lm_keyhit_out, 0x1B);
    EXPECT_TRUE(lm_keyhit_shift & SS_SHIFT);
    EXPECT_TRUE(wisopen(main)); // the program closes it itself
}

INSTANTIATE_TEST_SUITE_P(Editions, MainBar, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Hebrew" : "English"; });

} // namespace

// Every key name of the action table must come out as a shortcut in the
// menus' key column, with the key it names.
TEST(ActionKeyNames, EveryKeyNameIsAMenuShortcut)
{
    for (int n = 1; n <= LM_ACTIONS; ++n) {
        const char* name = lm_action(n)->keyName;
        if (!name[0])
            continue;
        QKeySequence seq = QKeySequence::fromString(lm_key_name_for_menu(name));
        EXPECT_EQ(seq.count(), 1) << "action " << n << " key " << name;
    }
    struct Case {
        const char* name;
        QKeyCombination key;
    } cases[] = {
        {"PgDn", QKeyCombination(Qt::Key_PageDown)},
        {"PgUp", QKeyCombination(Qt::Key_PageUp)},
        {"Ctrl+Shift+F8", QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F8)},
        {"Enter ", QKeyCombination(Qt::Key_Enter)},
        {"TAB", QKeyCombination(Qt::Key_Tab)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QKeySequence::fromString(lm_key_name_for_menu(c.name))[0], c.key) << c.name;
}
