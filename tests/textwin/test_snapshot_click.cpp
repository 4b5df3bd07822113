// Snapshots read as the screen reads, and clicks by caption do what the
// mouse does.
#include "edition_fixture.h"
#include "entry/reset_state.h"
#include "shell/state.h"
#include "shell/text_catalogue.h"
#include "test_support.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/click.h"
#include "textwin/controls.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/optpanels.h"
#include "textwin/snapshot.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

namespace
{

int ran = 0;
int count_run(const LmMenuEntry*)
{
    ++ran;
    return 0;
}

const LmMenuEntry entries[] = {
    {"Price", "", count_run, 1, 0, 1, "Go", nullptr, 1, 1, 1, 1},
    {"Grey", "", count_run, 2, ME_DISABLED, 2, "Stop", nullptr, 1, 2, 1, 1},
};
LmMenuTable table = {nullptr, "DEFAULT", "Work", "", 1, entries, 2};
LmMenuTable* const tables[] = {&table};

class SnapshotAndClick : public testsupport::EnglishEdition
{
  protected:
    int open_main(int edition)
    {
        lm_set_edition(edition);
        lm_state_create();
        lm_display.product = "Pricora";
        int m = wmainopen(WM_OWN_TITLE, 12, "Options", 0, 0, nullptr, 0);
        // Shown as the program shows it, without entering its loop.
        winfo[m].flags |= W_SHOWN;
        wdisplay[++wno_active] = m;
        winfo[m].form->show();
        return m;
    }
};

TEST_F(SnapshotAndClick, PlainCaptions)
{
    const struct {
        const char* text;
        const char* plain;
    } cases[] = {
        {"&Open", "Open"},
        {"Fish && &Chips", "Fish & Chips"},
        {"Price\t\u00AB &1", "Price"},
        {"\u202DEsc Cancel\u202C", "Esc Cancel"},
        {"  spaced  ", "spaced"},
    };
    for (auto& c : cases)
        EXPECT_EQ(lm_click_plain(QString::fromUtf8(c.text)), QString::fromUtf8(c.plain)) << c.text;
}

TEST_F(SnapshotAndClick, ButtonsMenuTitlesAndEntries)
{
    int m = open_main(1);
    lm_menu_tables = tables;
    lm_menu_table_count = 1;
    const int idx[] = {0};
    auto* bar = new TLmMenu(m, nullptr, nullptr, -1, MO_NARROW_FIRST, 1, idx, 1);
    ran = 0;
    // A key button records its key as a click does.
    wkeybutton(m, "Enter OK", 13, true);
    keyset(0);
    EXPECT_EQ(lm_click_caption("Enter OK"), LM_CLICK_DONE);
    EXPECT_EQ(lm_keyhit_out, 13);
    EXPECT_EQ(lm_click_caption("Enter"), LM_CLICK_NOT_SHOWN);
    // The command buttons: a grey one does nothing.
    EXPECT_EQ(lm_click_caption("Stop"), LM_CLICK_DISABLED);
    EXPECT_EQ(lm_click_caption("Go"), LM_CLICK_DONE);
    EXPECT_EQ(ran, 1);
    // An entry is there only once its title has opened the drop-down.
    EXPECT_EQ(lm_click_caption("Price"), LM_CLICK_NOT_SHOWN);
    EXPECT_EQ(lm_click_caption("Work"), LM_CLICK_DONE);
    ASSERT_EQ(QApplication::activePopupWidget(), bar->TopMenus[0]);
    EXPECT_EQ(lm_click_caption("Grey"), LM_CLICK_DISABLED);
    EXPECT_EQ(lm_click_caption("Price"), LM_CLICK_DONE);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(ran, 2);
    // A hidden bar offers nothing.
    lmmenuopening(bar, true);
    EXPECT_EQ(lm_click_caption("Work"), LM_CLICK_NOT_SHOWN);
    EXPECT_EQ(lm_click_caption("Go"), LM_CLICK_DISABLED);
}

TEST_F(SnapshotAndClick, TitleRowShowsTheOptionsAndTheTender)
{
    for (int edition : {1, 0}) {
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        int m = open_main(edition);
        TWdoForm* f = winfo[m].form;
        for (int n : {1, 3, 4, 5})
            ASSERT_TRUE(lmoptpanel(m, n)) << n;
        // Panel 2, the language panel, is never shown itself.
        ASSERT_TRUE(lmoptpanel(m, 2));
        EXPECT_TRUE(lmoptpanel(m, 2)->isHidden());
        EXPECT_EQ(lmoptpanel(m, 6), nullptr);
        lmoptpanelcaption(3, "Choose");
        lmoptpaneltitle("KG-17  School");
        const QString snap = lm_snapshot_text();
        // English from the left: panel 5, the title, panels 4, 3, 1.
        int x5 = lmoptpanel(m, 5)->x(), x4 = lmoptpanel(m, 4)->x(), x3 = lmoptpanel(m, 3)->x(),
            x1 = lmoptpanel(m, 1)->x();
        if (edition == 1) {
            EXPECT_LT(x5, x4);
            EXPECT_LT(x4, x3);
            EXPECT_LT(x3, x1);
            EXPECT_TRUE(snap.contains("KG-17  School  Options  Choose")) << snap.toStdString();
        } else {
            EXPECT_GT(x5, x4);
            EXPECT_GT(x4, x3);
            EXPECT_GT(x3, x1);
        }
        EXPECT_EQ(lmoptpaneltitletext(), "KG-17  School");
        // The row follows the window's width.
        f->resize(f->width() + 120, f->height());
        QApplication::processEvents();
        int right = 0;
        for (int n : {1, 3, 4, 5})
            right = std::max(right, lmoptpanel(m, n)->x() + lmoptpanel(m, n)->width());
        EXPECT_GE(right, f->width() - 4) << edition;
    }
}

TEST_F(SnapshotAndClick, RightToLeftTextsWithoutHebrewReadAsShown)
{
    int m = open_main(0);
    int w = wopen(5, 5, 12, 60, nullptr, W_SHOWN, 0, 0, 2, 0, 0);
    ASSERT_GT(w, 0);
    wselect(w);
    atsay(1, 1, "/home/user/bids");
    atsay(2, 1, "F = ( 3.15,  2.90)");
    const QString snap = lm_snapshot_text();
    EXPECT_TRUE(snap.contains("/home/user/bids\n")) << snap.toStdString();
    EXPECT_TRUE(snap.contains("F = ( 3.15,  2.90)\n")) << snap.toStdString();
    // A window of its own is titled as its title bar is.
    EXPECT_TRUE(
        snap.contains(QString("=== window %1: %2\n").arg(w).arg(winfo[w].form->captionText())))
        << snap.toStdString();
    EXPECT_FALSE(winfo[w].form->captionText().isEmpty());
    // Windows over the main window go first, as the program closes them.
    wclose(w);
    (void)m;
}

} // namespace
