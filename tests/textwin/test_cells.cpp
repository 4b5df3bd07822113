// Cell texts: placement in both editions, widening, erasing, attributes;
// the status bar's field widths.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QFrame>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

// Both ends call lm_reset_state, so the edition, windows and alignment that one test sets are not
// seen by the next.
class Cells : public ::testing::Test
{
  protected:
    void SetUp() override { lm_reset_state(); }
    void TearDown() override { lm_reset_state(); }
    // A window whose client is exactly 80 cells wide.
    TWdoForm* wide_window()
    {
        // Columns 0 to 79 give 80 cells; ceil stops a fractional CharWidth such as 7.31 from
        // cutting off the 80th cell (584.8 becomes 585, not 584).
        int a = wopen(0, 0, 10, 79, nullptr, W_DIALOG, 0, 100, 0, 0, 0);
        wselect(a);
        TWdoForm* f = winfo[a].form;
        f->resize(static_cast<int>(std::ceil(80 * f->CharWidth)), f->height());
        return f;
    }
};

TEST_F(Cells, EnglishEditionMirrorsColumns)
{
    lm_set_edition(1);
    TWdoForm* f = wide_window();
    // Each case expects the mirrored start 80 − col − 10 for the ten-character text, held at 1
    // when lower: col 60 gives 10, col 68 gives 2, and col 75 gives −5, shown at 1.
    struct {
        int col;
        int want_col;
    } cases[] = {{60, 10}, {75, 1}, {0, 70}, {69, 1}, {68, 2}};
    for (auto& c : cases) {
        TLabelSay* l = atsay(1, c.col, "0123456789");
        EXPECT_EQ(l->x(), static_cast<int>(c.want_col * f->CharWidth) + f->LabelLeft)
            << "column " << c.col;
    }
}

TEST_F(Cells, HebrewEditionRightAlignedEndsAtTheColumnSpan)
{
    lm_set_edition(0);
    TWdoForm* f = wide_window();
    atset(AT_RIGHT);
    TLabelSay* l = atsay(2, 20, "abcdef");
    // Right alignment ends the label where its span ends: column 20 plus 6 characters is cell 26.
    EXPECT_EQ(l->x() + l->width(), static_cast<int>((20 + 6) * f->CharWidth));
    atset(AT_LEFT);
    TLabelSay* m = atsay(3, 20, "abcdef");
    EXPECT_EQ(m->x(), static_cast<int>(20 * f->CharWidth));
    atset(AT_CENTRE);
    TLabelSay* n = atsay(4, 0, "abc");
    // A centred label ignores its column and is centred on the whole form.
    EXPECT_EQ(n->x(), (f->width() - n->width()) / 2);
}

TEST_F(Cells, TextPastTheRightEdgeWidensTheWindowAndShiftsItsControls)
{
    lm_set_edition(1);
    int a = wopen(0, 0, 3, 9, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    wselect(a);
    TWdoForm* f = winfo[a].form;
    TLabelSay* first = atsay(0, 9, "x");
    int x0 = first->x();
    int w0 = f->width();
    TLabelSay* big = atsay(1, 0, "a text much wider than ten cells of the window");
    // The text begins one cell in, and its end is the lesser of one cell plus its pixel width and
    // 47 cells (1 + 46 characters); the form grows to that end plus 10 pixels.
    int R = std::min(static_cast<int>(1 * f->CharWidth) + big->width(),
                     static_cast<int>((1 + 46) * f->CharWidth));
    EXPECT_EQ(f->width(), R + 10);
    // Existing controls move right by half of the growth.
    EXPECT_EQ(first->x(), x0 + (R + 10 - w0) / 2);
    EXPECT_EQ(winfo[a].cols, static_cast<int>(f->width() / f->CharWidth));
}

TEST_F(Cells, MsptTextsAndMissingReferences)
{
    lm_set_edition(1);
    wide_window();
    TLabelSay* l = atsay(0, 0, "mspt99999");
    EXPECT_EQ(l->Text, QByteArray("mspt99999")); // no such text: the reference itself
}

TEST_F(Cells, EraboxDeletesOnlyTextsWhollyInside)
{
    lm_set_edition(0);
    TWdoForm* f = wide_window();
    // The Hebrew edition does not mirror columns. "inside" (row 2, columns 10–15) lies in the box
    // of rows 1–3, columns 5–24. The text at column 18 runs past 24 and "below" is on row 5, so
    // both of those stay.
    atsay(2, 10, "inside");
    atsay(2, 18, "crossing the right edge");
    atsay(5, 10, "below");
    ASSERT_EQ(f->EraseList.size(), 3);
    erabox(wcurrent, 1, 5, 3, 24, 0);
    ASSERT_EQ(f->EraseList.size(), 2);
    QList<QByteArray> left;
    for (QWidget* w : f->EraseList)
        left << static_cast<TLabelSay*>(w)->Text;
    EXPECT_TRUE(left.contains("crossing the right edge"));
    EXPECT_TRUE(left.contains("below"));
    erase();
    EXPECT_TRUE(f->EraseList.isEmpty());
}

TEST_F(Cells, Attributes)
{
    wide_window();
    // 0x0003 gives text colour 3 on colour 0 and stops the label using the parent's colours;
    // 0xFFFF and 0 keep them.
    TLabelSay* blue = atsaya(0, 0, "x", 0x0003);
    EXPECT_FALSE(blue->ParentColours);
    EXPECT_EQ(blue->FontColour, lm_colour(3));
    EXPECT_EQ(blue->Colour, lm_colour(0));
    for (std::uint32_t inherit : {0xFFFFu, 0u})
        EXPECT_TRUE(atsaya(1, 0, "x", inherit)->ParentColours) << inherit;
    // QFont returns −1 for whichever size kind was not set, so both the point size and the pixel
    // size are checked.
    int base = atsaya(2, 0, "x", 0x0003)->font().pointSize();
    int base_px = atsaya(2, 0, "x", 0x0003)->font().pixelSize();
    // A top byte of 5 or 0xFB (−5) leaves the size unchanged, 6 sets six points, and bit 16
    // (0x10000) makes the text bold.
    TLabelSay* five = atsaya(3, 0, "x", 0x05000003);
    EXPECT_EQ(five->font().pointSize(), base);
    EXPECT_EQ(five->font().pixelSize(), base_px);
    TLabelSay* minus5 = atsaya(3, 0, "x", 0xFB000003);
    EXPECT_EQ(minus5->font().pixelSize(), base_px);
    TLabelSay* six = atsaya(4, 0, "x", 0x06000003);
    EXPECT_EQ(six->font().pointSize(), 6);
    EXPECT_TRUE(atsaya(5, 0, "x", 0x10003)->font().bold());
}

TEST_F(Cells, CheckMarkCharacterWidensTheLabel)
{
    wide_window();
    TLabelSay* plain = atsay(0, 0, "Item");
    TLabelSay* checked = atsay(1, 0, "Item\xfb");
    EXPECT_GT(checked->width(), plain->width());
}

TEST_F(Cells, StatusBarFieldsFromOneUnit)
{
    lm_set_edition(1);
    QWidget parent;
    parent.resize(800, 100);
    TLmStatusBar bar(&parent);
    bar.setGeometry(0, 80, 800, bar.height());
    bar.layoutFields();
    // With the bar 800 pixels wide the unit is 32, and the four fields are 2, 2, 2 and 16 units
    // wide.
    EXPECT_EQ(bar.Unit, 32);
    const int want[] = {64, 64, 64, 512};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.Fields[i]->width(), want[i]) << "field " << i;
    // Laid out from the right in the left-to-right edition.
    EXPECT_GT(bar.Fields[0]->x(), bar.Fields[1]->x());
    // Mode −1 leaves a single blank in the first field.
    lmstatusmode(&bar, -1);
    EXPECT_EQ(bar.Fields[0]->Text, QByteArray(" "));
}

TEST_F(Cells, BoxIsAFrameAroundTheCells)
{
    TWdoForm* f = wide_window();
    QFrame* b = box(1, 2, 4, 10);
    // box(1, 2, 4, 10) spans rows 1–4 and columns 2–10 inclusive, which is 4 rows and 9 cells. The
    // frame adds one pixel on each side, hence the −1 and the +2.
    EXPECT_EQ(b->x(), static_cast<int>(2 * f->CharWidth + f->LabelLeft - 1));
    EXPECT_EQ(b->height(), static_cast<int>(4 * f->CharHeight + 2));
    EXPECT_EQ(b->width(), static_cast<int>(9 * f->CharWidth + 2));
    EXPECT_TRUE(f->EraseList.contains(b));
}

} // namespace
