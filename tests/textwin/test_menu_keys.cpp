// The menu bar from the keyboard and on the opening screen: F10, Alt and
// Alt+letter open the drop-downs, Esc closes them without reaching the
// screen, the entries show their key digit, and the command panels stand
// where each edition puts them.
#include "edition_fixture.h"
#include "entry/reset_state.h"
#include "shell/state.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{

int noop(const LmMenuEntry*)
{
    return 0;
}

// The ME_DISABLED entry lets the tests check a greyed drop-down item and a greyed panel button.
const LmMenuEntry firstEntries[] = {
    {"One", "", noop, 1, 0, 1, "Go", nullptr, 1, 1, 1, 1},
    {"Two", "", noop, 2, ME_DISABLED, 2, "Stop", nullptr, 1, 2, 1, 1},
};
const LmMenuEntry fineEntries[] = {
    {"Three", "", noop, 3, 0, 3, "More", nullptr, 1, 3, 1, 1},
};
// Both titles begin with F, so the second must take its next free letter as its mnemonic.
LmMenuTable firstTable = {nullptr, "DEFAULT", "First", "", 1, firstEntries, 2};
LmMenuTable fineTable = {nullptr, "DEFAULT", "Fine", "", 1, fineEntries, 1};
LmMenuTable* const tables[] = {&firstTable, &fineTable};

class MenuKeys : public testsupport::EnglishEdition
{
  protected:
    // The main window with the bar, shown and active.
    TLmMenu* open(int edition)
    {
        // The edition is set before the state and the main window are created, so the bar is built
        // for that edition.
        lm_set_edition(edition);
        lm_state_create();
        main_ = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
        EXPECT_GT(main_, 0);
        lm_menu_tables = tables;
        lm_menu_table_count = 2;
        const int idx[] = {0, 1};
        auto* bar = new TLmMenu(main_, nullptr, nullptr, -1, MO_NARROW_FIRST, 1, idx, 2);
        // The form is shown, activated and the events processed so that key events reach it and
        // popups can open.
        form()->show();
        form()->activateWindow();
        QApplication::processEvents();
        return bar;
    }
    TWdoForm* form() { return winfo[main_].form; }
    // Sends a press and a release straight to the widget, then processes events so a popup has
    // opened or closed before the caller checks.
    void key(QWidget* to, int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& t = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, m, t);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, m, t);
        QApplication::sendEvent(to, &release);
        QApplication::processEvents();
    }
    // The active popup as a QMenu, or nullptr when none is open.
    QMenu* popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    int main_ = 0;
};

TEST_F(MenuKeys, TitlesTakeMnemonicsAndEntriesShowTheirDigit)
{
    TLmMenu* bar = open(1);
    ASSERT_EQ(bar->TopMenus.size(), 2u);
    // The first free letter of each title.
    EXPECT_EQ(bar->TopMenus[0]->title(), "&First");
    EXPECT_EQ(bar->TopMenus[1]->title(), "F&ine");
    QList<QAction*> items = bar->TopMenus[0]->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QString("One\t\u00AB &1"));
    // "Two" is the third action, so the drop-down holds one more action between the two entries.
    EXPECT_EQ(items[2]->text(), QString("Two\t\u00AB &2"));
    EXPECT_FALSE(items[2]->isEnabled());
    // The drop-down uses the same font as the bar.
    EXPECT_EQ(bar->TopMenus[0]->font(), bar->font());
}

TEST_F(MenuKeys, F10AltAndAltLetterOpenEscClosesWithoutAKey)
{
    TLmMenu* bar = open(1);
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        int menu; // index of the drop-down that opens
    } cases[] = {
        {"Alt alone", Qt::Key_Alt, Qt::AltModifier, "", 0},
        {"F10", Qt::Key_F10, Qt::NoModifier, "", 0},
        {"Alt+F", Qt::Key_F, Qt::AltModifier, "f", 0},
        {"Alt+I", Qt::Key_I, Qt::AltModifier, "i", 1},
    };
    for (const Case& c : cases) {
        keyset(0);
        key(form(), c.key, c.mods, c.text);
        // The index from the case says which top menu must be the open popup.
        ASSERT_EQ(popup(), bar->TopMenus[static_cast<std::size_t>(c.menu)]) << c.name;
        // Alt alone reaches the reader too, which ignores it; the others not.
        if (c.key != Qt::Key_Alt) {
            EXPECT_EQ(lm_keyhit_out, 0) << c.name << ": the screen read the key";
        }
        keyset(0);
        key(popup(), Qt::Key_Escape);
        EXPECT_EQ(popup(), nullptr) << c.name;
        EXPECT_EQ(lm_keyhit_out, 0) << c.name << ": Esc reached the screen";
        // The bar may keep the keyboard: a second Esc leaves it, still unread.
        if (QApplication::focusWidget() == bar)
            key(bar, Qt::Key_Escape);
        EXPECT_EQ(lm_keyhit_out, 0) << c.name;
    }
    // Alt with a letter no title has, and Alt+F9 (a screen's key), stay the screen's.
    key(form(), Qt::Key_Q, Qt::AltModifier, "q");
    EXPECT_EQ(popup(), nullptr);
    key(form(), Qt::Key_F9, Qt::AltModifier);
    EXPECT_EQ(popup(), nullptr);
    // Alt+F9 reaches the screen as 0x78, the code for F9.
    EXPECT_EQ(lm_keyhit_out, 0x78);
}

TEST_F(MenuKeys, TheBarOpensFromAWindowTheMainWindowOwns)
{
    TLmMenu* bar = open(1);
    // A command's message window has the keys, as while it waits for one.
    LmMsgLine lines[] = {{1, 1, "Waiting for a key", -1, AT_LEFT}};
    // A message window of the main window takes focus, as while a command waits for a key.
    const int wno = lm_msgwin_open(10, 5, 14, 40, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 1);
    ASSERT_GT(wno, 0);
    TWdoForm* message = winfo[wno].form;
    message->show();
    message->activateWindow();
    QApplication::processEvents();
    for (int k : {static_cast<int>(Qt::Key_F10), static_cast<int>(Qt::Key_I)}) {
        keyset(0);
        const Qt::KeyboardModifiers m = k == Qt::Key_I ? Qt::AltModifier : Qt::NoModifier;
        key(message, k, m, k == Qt::Key_I ? "i" : "");
        ASSERT_EQ(popup(), bar->TopMenus[k == Qt::Key_I ? 1u : 0u]) << k;
        ASSERT_FALSE(popup()->actions().isEmpty());
        EXPECT_EQ(popup()->activeAction(), popup()->actions().first()) << "Enter chooses it";
        EXPECT_EQ(lm_keyhit_out, 0) << k << ": the message took the key";
        key(popup(), Qt::Key_Escape);
        EXPECT_EQ(popup(), nullptr);
        if (QApplication::focusWidget() == bar)
            key(bar, Qt::Key_Escape);
        EXPECT_EQ(lm_keyhit_out, 0) << k << ": Esc reached the message";
    }
    wclose(wno);
}

TEST_F(MenuKeys, OpeningHidesTheBarAndGreysTheButtons)
{
    TLmMenu* bar = open(1);
    ASSERT_TRUE(bar->Panels[1]);
    // While opening, the bar is hidden, every panel button is disabled, and F10 finds no bar to
    // open.
    lmmenuopening(bar, true);
    EXPECT_FALSE(bar->isVisible());
    for (TLmBtnMenu* b : bar->Panels[1]->Buttons)
        EXPECT_FALSE(b->isEnabled());
    // F10 finds no bar to open.
    key(form(), Qt::Key_F10);
    EXPECT_EQ(popup(), nullptr);
    lmmenuopening(bar, false);
    EXPECT_TRUE(bar->isVisible());
    // Each button back as its entry says: the disabled entry stays grey.
    for (TLmBtnMenu* b : bar->Panels[1]->Buttons)
        EXPECT_EQ(b->isEnabled(), !(b->Entry->flags & ME_DISABLED)) << b->text().toStdString();
}

TEST_F(MenuKeys, CommandPanelStandsRightInEnglishAndLeftInHebrew)
{
    // Edition 1 is checked before edition 0, each starting from a reset state with the English
    // texts loaded again.
    for (int edition : {1, 0}) {
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        TLmMenu* bar = open(edition);
        TLmPanelMenu* p = bar->Panels[1];
        ASSERT_TRUE(p);
        // In edition 1 the panel's right edge meets the form's right edge; in edition 0 the panel
        // starts at x = 0.
        if (edition == 1)
            EXPECT_EQ(p->x() + p->width(), form()->width());
        else
            EXPECT_EQ(p->x(), 0);
        // Position 1 at the outer edge, mirrored between the editions.
        TLmBtnMenu* one = p->Buttons[0];
        TLmBtnMenu* three = p->Buttons[2];
        if (edition == 1)
            EXPECT_GT(one->x(), three->x());
        else
            EXPECT_LT(one->x(), three->x());
        // A visible gap between neighbours, and every caption fits its button.
        std::vector<TLmBtnMenu*> row(p->Buttons.begin(), p->Buttons.end());
        std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        // Buttons sorted by x must leave a gap of at least 4 pixels between neighbours.
        for (std::size_t i = 1; i < row.size(); ++i)
            EXPECT_GE(row[i]->x() - (row[i - 1]->x() + row[i - 1]->width()), 4) << edition;
        for (TLmBtnMenu* b : row)
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 12);
        // The panels follow the window's width.
        form()->resize(form()->width() + 100, form()->height());
        QApplication::processEvents();
        if (edition == 1)
            EXPECT_EQ(p->x() + p->width(), form()->width());
        else
            EXPECT_EQ(p->x(), 0);
        EXPECT_EQ(bar->width(), form()->width());
    }
}

// Command that changes the main window's caption, to test that the caption comes back after a
// command.
int retitle(const LmMenuEntry*)
{
    winfo[VcMainWdo].form->setCaptionString("A command's own caption");
    return 0;
}

const LmMenuEntry retitleEntries[] = {
    {"Retitle", "", retitle, 1, 0, 1, "Go", nullptr, 1, 1, 1, 1},
};
LmMenuTable retitleTable = {nullptr, "DEFAULT", "Work", "", 1, retitleEntries, 1};
LmMenuTable* const retitleTables[] = {&retitleTable};

TEST_F(MenuKeys, TheMainScreenComesBackWithItsPictureAndCaption)
{
    lm_state_create();
    main_ = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
    ASSERT_GT(main_, 0);
    TWdoForm* f = form();
    // The wallpaper label and the caption are set up before the bar is built, so the test can see
    // both come back.
    f->Wallpaper = new QLabel(f);
    f->Wallpaper->show();
    f->setCaptionString("KG-17 School : Pricora");
    lm_menu_tables = retitleTables;
    lm_menu_table_count = 1;
    const int idx[] = {0};
    auto* bar = new TLmMenu(main_, nullptr, nullptr, -1, MO_NARROW_FIRST, 1, idx, 1);
    f->show();
    // lm_menu_tag builds the tag for this entry on panel 1, so the entry runs as if its button had
    // been pressed.
    bar->chooseEntry(&retitleEntries[0], lm_menu_tag(&retitleEntries[0], 1));
    // After the command, the wallpaper is visible again and both the caption and the window title
    // are the ones set before it ran.
    EXPECT_TRUE(f->Wallpaper->isVisible());
    EXPECT_EQ(f->captionText(), "KG-17 School : Pricora");
    EXPECT_EQ(f->windowTitle(), "KG-17 School : Pricora");
}

} // namespace
