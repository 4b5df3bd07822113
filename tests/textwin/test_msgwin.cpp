// Message windows: dialogs of the main window sized to their texts, lines
// laid out by their columns and mirrored in the right-to-left edition.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "shell/text_catalogue.h"
#include "shell/texts.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/mainwdo.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace
{

class MessageWindows : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override
    {
        // Reset comes first so nothing from an earlier test leaks in; TearDown resets again after
        // each test.
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        // The edition is set before lm_state_create and wmainopen, so the main window is built for
        // that edition (1 English, 0 Hebrew, by the instantiation's names).
        lm_set_edition(GetParam());
        lm_state_create();
        main_ = wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0);
        ASSERT_GT(main_, 0);
        // Shown so that the dialog's centring over it, checked later, compares against real
        // on-screen geometry.
        winfo[main_].form->show();
    }
    void TearDown() override { lm_reset_state(); }
    int main_ = 0;
};

// Collects the form's direct label children that carry text, ordered top to bottom, so index 0 is
// the first message line; empty labels and labels nested inside child panels are skipped.
std::vector<TLmLabel*> labels(TWdoForm* f)
{
    std::vector<TLmLabel*> out;
    for (TLmLabel* l : f->findChildren<TLmLabel*>())
        if (!l->Text.isEmpty() && l->parentWidget() == f)
            out.push_back(l);
    // Ordering by y follows the lines' rows; labels sharing a row would keep no defined order.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return out;
}

TEST_P(MessageWindows, DialogSizedToItsTextsWithTheButtonInside)
{
    // Edition 0 is the right-to-left one, where left-aligned lines hug the right margin instead.
    const bool rtl = GetParam() == 0;
    // Four lines aligned left, left, centre and right, so each alignment rule is checked below.
    LmMsgLine lines[] = {{1, 1, "A short line", -1, AT_LEFT},
                         {3, 1, "A second, longer line of the message", -1, AT_LEFT},
                         {5, 0, "centred", -1, AT_CENTRE},
                         {6, 40, "1.00 / 2.00", -1, AT_RIGHT}};
    // The 56 columns this call spans are far more than the texts need, so the width check below
    // shows the window shrinking to its texts.
    int wno = lm_msgwin_open(10, 5, 18, 60, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 4);
    ASSERT_GT(wno, 0);
    TWdoForm* f = winfo[wno].form;
    f->show();
    // Lets the show and layout finish before any geometry is read.
    QApplication::processEvents();
    // A dialog owned by the main window: no minimise or maximise button.
    EXPECT_TRUE(f->isWindow());
    EXPECT_EQ(f->parentWidget(), winfo[main_].form);
    EXPECT_EQ(f->windowType(), Qt::Dialog);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f->windowFlags() & Qt::WindowMaximizeButtonHint);
    std::vector<TLmLabel*> ls = labels(f);
    ASSERT_EQ(ls.size(), 4u);
    int widest = 0;
    for (TLmLabel* l : ls)
        widest = std::max(widest, l->width());
    const int margin = static_cast<int>(f->CharWidth);
    // As wide as the widest text and its margins (the 56 columns asked for
    // are far wider), every text inside.
    EXPECT_LE(f->width(), std::max(widest + 2 * margin, 20 * margin));
    EXPECT_LT(f->width(), static_cast<int>(56 * f->CharWidth));
    for (TLmLabel* l : ls) {
        EXPECT_GE(l->x(), 0);
        EXPECT_LE(l->x() + l->width(), f->width());
    }
    // Left-aligned lines share their starting edge (the right one mirrored).
    if (rtl) {
        // Mirrored: a left-aligned line ends one margin in from the right edge, and the
        // right-aligned line starts one margin from the left.
        EXPECT_EQ(ls[0]->x() + ls[0]->width(), f->width() - margin);
        EXPECT_EQ(ls[1]->x() + ls[1]->width(), f->width() - margin);
        EXPECT_EQ(ls[3]->x(), margin);
    } else {
        EXPECT_EQ(ls[0]->x(), margin);
        EXPECT_EQ(ls[1]->x(), margin);
        EXPECT_EQ(ls[3]->x() + ls[3]->width(), f->width() - margin);
    }
    // The 1-pixel tolerance absorbs integer halving of odd widths.
    EXPECT_NEAR(ls[2]->x() + ls[2]->width() / 2, f->width() / 2, 1);
    // The button row inside the window, with room below it.
    ASSERT_TRUE(f->pnlBot);
    ASSERT_EQ(f->EscButtons.size(), 1);
    QPushButton* b = f->EscButtons[0];
    // The button lives in the bottom panel, so its origin is mapped into form coordinates before
    // the containment check.
    QRect br(b->mapTo(f, QPoint(0, 0)), b->size());
    EXPECT_TRUE(f->rect().contains(br));
    // At least 4 pixels must remain between the button's last row and the form's bottom.
    EXPECT_GE(f->height() - br.bottom(), 4);
    // Centred over the main window.
    TWdoForm* m = winfo[main_].form;
    // Centres are compared within 2 pixels to absorb rounding.
    EXPECT_NEAR(f->x() + f->width() / 2, m->x() + m->width() / 2, 2);
    wclose(wno);
}

TEST_P(MessageWindows, ALongTextWidensTheWindowBeyondItsColumns)
{
    // 70 characters against a window spanning only 16 columns, so the text, not the columns, must
    // set the width.
    std::string text(70, 'W');
    LmMsgLine lines[] = {{1, 1, text.c_str(), -1, AT_LEFT}};
    int wno = lm_msgwin_open(10, 5, 14, 20, nullptr, W_DIALOG | W_BORDER, 2, false, lines, 1);
    TWdoForm* f = winfo[wno].form;
    std::vector<TLmLabel*> ls = labels(f);
    ASSERT_EQ(ls.size(), 1u);
    // The width must hold the label plus one character of margin on each side.
    EXPECT_GE(f->width(), ls[0]->width() + 2 * static_cast<int>(f->CharWidth));
    wclose(wno);
}

INSTANTIATE_TEST_SUITE_P(Editions, MessageWindows, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "English" : "Hebrew");
                         });

} // namespace
