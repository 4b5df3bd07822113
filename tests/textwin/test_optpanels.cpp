// Options panels: plain and drop-down panels, the menu's lists, dropping it
// down, picking, type-ahead, panel 1 listing the running screen's keys, the
// main window's row by its options, and the language menu.
#include "edition_fixture.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/actions.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/optpanel.h"
#include "textwin/optpanels.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Fixture on the English-edition base; open_main builds a main window for a given edition and
// options, and make places a panel on that window's pnlMazav.
class OptionsPanels : public testsupport::EnglishEdition
{
  protected:
    // Options default to 12, the value the other tests use; MainRowByOptions passes its own.
    int open_main(int edition, int options = 12)
    {
        lm_set_edition(edition);
        lm_state_create();
        lm_display.product = "Pricora";
        int m = wmainopen(WM_OWN_TITLE, options, "Options", 0, 0, nullptr, 0);
        // Setting W_SHOWN and pushing the window on the display stack make it the shown, current
        // window without running the program's loop.
        winfo[m].flags |= W_SHOWN;
        wdisplay[++wno_active] = m;
        winfo[m].form->show();
        QApplication::processEvents();
        return m;
    }
    // Every panel is made at column 3 with width 10; a non-empty hint makes a drop-down panel, and
    // an empty or null one a plain panel.
    TLmOptionsPanel* make(const char* hint, int top, int height, const char* const* list2 = nullptr)
    {
        return new TLmOptionsPanel(winfo[main].form->pnlMazav, hint, top, 3, 10, height, Qt::white,
                                   Qt::blue, 0, nullptr, list2, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
    }
    // Yields the open menu only when the active popup is an options-panel menu; null otherwise,
    // which tests use to see that no menu opened.
    TOptPanelPopupMenu* open_menu()
    {
        return qobject_cast<TOptPanelPopupMenu*>(QApplication::activePopupWidget());
    }
    int main = 0;
};

// Converts a stored text to its reading form, so comparisons don't depend on how the text is
// stored.
QString reading(const char* stored)
{
    return lm_cell_reading_text(stored);
}

TEST_F(OptionsPanels, DropDownHintAndPlainGeometry)
{
    main = open_main(1);
    const struct {
        int top, height;
    } cases[] = {{1, 20}, {0, 10}, {4, 31}};
    for (auto c : cases) {
        TLmOptionsPanel* drop = make("keys of this screen", c.top, c.height);
        TLmOptionsPanel* plain = make("", c.top, c.height);
        EXPECT_TRUE(drop->DropDown);
        EXPECT_FALSE(plain->DropDown);
        // A plain panel is inset one row at top and bottom: top 1 and height 20 give the drop-down
        // y 1 and height 20, and the plain panel y 2 and height 18.
        EXPECT_EQ(plain->y(), drop->y() + 1) << c.top;
        EXPECT_EQ(plain->height(), drop->height() - 2) << c.height;
        EXPECT_EQ(drop->y(), c.top);
        EXPECT_EQ(drop->height(), c.height);
        EXPECT_EQ(plain->width(), drop->width());
        // The hint: text 1170 immediately followed by the panel's own.
        EXPECT_EQ(reading(drop->Hint.constData()), reading(lm_text(1170)) + "keys of this screen");
        EXPECT_TRUE(plain->Hint.isEmpty());
        ASSERT_TRUE(drop->DropButton);
        EXPECT_EQ(drop->DropButton->width(), 11);
        EXPECT_EQ(plain->Menu, nullptr);
        EXPECT_EQ(plain->findChild<QToolButton*>(), nullptr);
        // Deleted each round so the next case starts without extra children.
        delete drop;
        delete plain;
    }
}

TEST_F(OptionsPanels, ListsMakeItemsSeparatorsTagsAndShortcuts)
{
    main = open_main(1);
    TLmOptionsPanel* p = make("x", 1, 20);
    // The names mix catalogue keys (item 0 reads as Hebrew, item 3 as Totals), a "-" separator and
    // a literal text kept as written.
    const char* const names[] = {"mspt1177", "-", "Fixed text", "mspt1217", nullptr};
    // The same array is passed as the first and third lists; its first key resolves to the box
    // text He.
    const char* const boxes[] = {"mspt1180", "", "Esc", "F5", nullptr};
    const char* const keys[] = {"F2", "", "Esc", "F5", nullptr};
    const int tags[] = {0x71, 0x99, 0x1B, 0x74};
    const int acts[] = {5, 0, 3, 999}; // 999: no such action, no key code
    p->FormOptionsPanelLists(boxes, names, boxes, keys, tags, acts);
    const QList<QAction*> items = p->Menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(p->itemTexts, (QList<QByteArray>{"Hebrew", "-", "Fixed text", "Totals"}));
    EXPECT_EQ(p->boxTexts.mid(0, 4), (QList<QByteArray>{"He", "", "Esc", "F5"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[i]->objectName(), QString("OP%1").arg(i));
    // A caption is four spaces, the text, three spaces, the box text and four spaces; without a
    // box, the text is followed by four spaces only.
    EXPECT_EQ(items[0]->text(), "    Hebrew   He    ");
    EXPECT_EQ(items[0]->data().toInt(), 0x71);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(items[0]->isEnabled());
    // A separator takes no text, tag or shortcut.
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_TRUE(items[1]->text().isEmpty());
    EXPECT_FALSE(items[1]->data().isValid());
    EXPECT_TRUE(items[1]->shortcut().isEmpty());
    EXPECT_EQ(items[2]->text(), "    Fixed text   Esc    ");
    // An action without a key code greys its item.
    EXPECT_FALSE(items[3]->isEnabled());
    // Without key boxes the caption is the text alone.
    p->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(p->Menu->actions()[0]->text(), "    Hebrew    ");
    EXPECT_TRUE(p->boxTexts.isEmpty());
    EXPECT_TRUE(p->actions.isEmpty());
    // No item list: nothing changes.
    p->FormOptionsPanelLists(boxes, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(p->Menu->actions().size(), 4);
    // A plain panel has no menu to form.
    TLmOptionsPanel* plain = make(nullptr, 1, 20);
    plain->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(plain->itemTexts.isEmpty());
}

// Shared with the free callbacks below; each case resets them.
int filter_result = 0, picks = 0;
// Click filter returning the case's result; nonzero means the filter takes the pick.
int filter(TLmOptionsPanel*, QAction*)
{
    return filter_result;
}
// Pick routine that only counts its calls.
void count_pick(TLmOptionsPanel*, TOptPanelPopupMenu*, QAction*)
{
    ++picks;
}

TEST_F(OptionsPanels, PickingSendsTheKeyUnlessAFilterOrRoutineTakesIt)
{
    main = open_main(1);
    TLmOptionsPanel* p = make("x", 1, 20);
    const char* const names[] = {"One", "-", "Two", "Three", nullptr};
    // Per the case table, the tag 0x10009 comes out as key 0x09 with SS_SHIFT set.
    const int tags[] = {0x71, 0, 0x10009, 0x74};
    p->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, tags, nullptr);
    EXPECT_EQ(p->pickedIndex, -1);
    const struct {
        const char* what;
        int filterResult;
        LmOptPick routine;
        int index;
        // Each case gives the filter result, the routine and the index to pick, then the expected
        // key, Shift state, pickedIndex and routine calls.
        int key, shift, pickedIndex, picks;
    } cases[] = {
        {"tag as the key", 0, nullptr, 0, 0x71, 0, 0, 0},
        {"tag with Shift", 0, nullptr, 2, 0x09, SS_SHIFT, 2, 0},
        {"filter takes it", 1, nullptr, 3, 0, 0, -1, 0},
        {"pick routine", 0, count_pick, 3, 0, 0, 3, 1},
        {"separator", 0, nullptr, 1, 0, 0, -1, 0},
    };
    for (auto& c : cases) {
        // State is cleared before each pick so each case is judged on its own.
        p->pickedIndex = -1;
        p->picked = 0;
        picks = 0;
        filter_result = c.filterResult;
        p->clickFilter = filter;
        p->pickRoutine = c.routine;
        // keyset(0) clears the recorded key, so lm_keyhit_out shows only this pick's key.
        keyset(0);
        p->itemPicked(c.index);
        EXPECT_EQ(lm_keyhit_out, c.key) << c.what;
        // Shift is checked only when a key was sent.
        if (c.key)
            EXPECT_EQ(lm_keyhit_shift & SS_SHIFT, c.shift) << c.what;
        EXPECT_EQ(p->pickedIndex, c.pickedIndex) << c.what;
        // picked is 1 exactly when an index was recorded, so a filtered pick or a separator leaves
        // both unset.
        EXPECT_EQ(p->picked, c.pickedIndex >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(picks, c.picks) << c.what;
    }
    // With actions the action's key goes, whatever the tag; a greyed item
    // cannot be picked.
    const int acts[] = {16, 0, 3, 999};
    p->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, tags, acts);
    p->clickFilter = nullptr;
    p->pickRoutine = nullptr;
    keyset(0);
    p->itemPicked(0);
    // Action 16's key code 0x74 is sent instead of item 0's tag 0x71.
    EXPECT_EQ(lm_keyhit_out, 0x74);
    keyset(0);
    p->pickedIndex = -1;
    p->itemPicked(3);
    // Item 3's action 999 has no key code, so the greyed item sends nothing and leaves pickedIndex
    // at -1.
    EXPECT_EQ(lm_keyhit_out, 0);
    EXPECT_EQ(p->pickedIndex, -1);
}

// Counts fill routine calls; each opening of the menu should call it once.
int fills = 0;
// Rebuilds the panel's list with two items, so a panel with no items of its own still gets a menu.
void fill_two(TLmOptionsPanel* p, TOptPanelPopupMenu*)
{
    ++fills;
    static const char* const names[] = {"Alpha", "Beta", nullptr};
    p->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(OptionsPanels, DropsDownBelowOrAboveTheBottomPanel)
{
    main = open_main(1);
    TLmOptionsPanel* empty = make("x", 1, 20);
    // Without items or a fill routine nothing pops up, and the panel stays inactive.
    empty->ShowThePopUp();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no items, no menu";
    EXPECT_FALSE(empty->isActive());
    TLmOptionsPanel* p = make("x", 1, 20);
    fills = 0;
    p->fillRoutine = fill_two;
    p->ShowThePopUp();
    EXPECT_EQ(fills, 1);
    ASSERT_EQ(open_menu(), p->Menu);
    // Opening its menu makes the panel active, which decides its cursor and hint below.
    EXPECT_TRUE(p->isActive());
    p->Menu->close();
    // Over an active panel: the hand and the hint; over an inactive one (or
    // a plain one) the arrow and no hint.
    TLmOptionsPanel* plain = make(nullptr, 1, 20);
    const struct {
        TLmOptionsPanel* panel;
        Qt::CursorShape cursor;
        bool hint;
    } over[] = {{p, Qt::PointingHandCursor, true},
                {empty, Qt::ArrowCursor, false},
                {plain, Qt::ArrowCursor, false}};
    for (auto& o : over) {
        // A move inside the panel is delivered directly, without real mouse input.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 5), o.panel->mapToGlobal(QPointF(20, 5)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(o.panel, &move);
        EXPECT_EQ(o.panel->cursor().shape(), o.cursor);
        EXPECT_EQ(o.panel->toolTip().isEmpty(), !o.hint);
    }
    EXPECT_EQ(p->toolTip(), reading(p->Hint.constData()));
    // The drop-down button opens the menu as the panel does.
    p->DropButton->click();
    ASSERT_EQ(open_menu(), p->Menu);
    EXPECT_EQ(fills, 2);
    const QPoint top = p->mapToGlobal(QPoint(0, 0));
    // Dropped below: the menu's y is the panel's global top plus its height.
    EXPECT_EQ(p->popupPos().y(), top.y() + p->height());
    EXPECT_EQ(p->popupPos().x(), top.x()) << "a panel near the left edge";
    p->Menu->close();
    // A panel below the bottom panel's top opens its menu above itself.
    TWdoForm* f = winfo[main].form;
    // Parented to the form itself, 2 pixels below the bottom panel's top and at x 300, with
    // fill_two as its fill routine.
    auto* low = new TLmOptionsPanel(f, "x", f->pnlBot->y() + 2, 300, 10, 10, Qt::white, Qt::blue, 0,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, fill_two, nullptr);
    low->ShowThePopUp();
    ASSERT_TRUE(open_menu());
    const QPoint lowTop = low->mapToGlobal(QPoint(0, 0));
    // Opened above: with height 10 the menu starts 30 pixels above the panel's top.
    EXPECT_EQ(low->popupPos().y(), lowTop.y() - 3 * low->height());
    // The menu's width is its size hint grown to at least its minimum size; x plus that width
    // lands on the panel's right edge.
    EXPECT_EQ(low->popupPos().x() +
                  low->Menu->sizeHint().expandedTo(low->Menu->minimumSize()).width(),
              lowTop.x() + low->width())
        << "a panel further right: the menu ends under its right edge";
}

TEST_F(OptionsPanels, TypeAheadSelectsTheFirstItemHoldingTheText)
{
    main = open_main(1);
    TLmOptionsPanel* p = make("x", 1, 20);
    const char* const names[] = {"Prices", "-", "Discounts", "Print the prices", nullptr};
    const int tags[] = {1, 0, 2, 3};
    p->FormOptionsPanelLists(nullptr, names, nullptr, nullptr, tags, nullptr);
    const struct {
        const char* typed;
        int selected; // -1: none
    } cases[] = {{"Pri", 0}, {"Print", 3}, {"count", 2}, {"zzz", -1}};
    for (auto& c : cases) {
        p->ShowThePopUp();
        ASSERT_EQ(open_menu(), p->Menu);
        // Clears the selection so each case starts with none.
        p->Menu->setActiveAction(nullptr);
        for (const char* ch = c.typed; *ch; ++ch)
            EXPECT_TRUE(lm_optpanel_menu_key(0, 0, static_cast<char32_t>(*ch)));
        QAction* want = c.selected >= 0 ? p->Menu->actions()[c.selected] : nullptr;
        EXPECT_EQ(p->Menu->activeAction(), want) << c.typed;
        p->Menu->close();
    }
    // Enter picks the selected item; its tag reaches the reader.
    p->ShowThePopUp();
    for (char ch : QByteArray("Disc"))
        if (ch)
            lm_optpanel_menu_key(0, 0, static_cast<char32_t>(ch));
    keyset(0);
    // Key 0x0D without a character picks the selected Discounts item (index 2); its tag 2 becomes
    // the recorded key, and the menu closes.
    EXPECT_TRUE(lm_optpanel_menu_key(0x0D, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(p->pickedIndex, 2);
    EXPECT_EQ(lm_keyhit_out, 2);
    EXPECT_EQ(open_menu(), nullptr);
    EXPECT_FALSE(lm_optpanel_menu_key(0x0D, 0, 0)) << "no menu open: the key is not taken";
}

TEST_F(OptionsPanels, KeyBoxAndSelectionAreDrawnOnTheReadingSide)
{
    // State is rebuilt per edition, since the edition must be set before the main window exists.
    for (int edition : {1, 0}) {
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        main = open_main(edition);
        TLmOptionsPanel* p = make("x", 1, 20);
        const char* const names[] = {"Prices", "Totals", nullptr};
        const char* const boxes[] = {"F2", "F5", nullptr};
        p->FormOptionsPanelLists(boxes, names, boxes, nullptr, nullptr, nullptr);
        p->ShowThePopUp();
        ASSERT_EQ(open_menu(), p->Menu);
        // Item 1 is selected, so item 0 shows only its key box highlight.
        p->Menu->setActiveAction(p->Menu->actions()[1]);
        const QImage image = p->Menu->grab().toImage();
        const QRect r = p->Menu->actionGeometry(p->Menu->actions()[0]);
        const QColor hl = QApplication::palette().color(QPalette::Highlight);
        const QColor menu = QApplication::palette().color(QPalette::Window);
        const QFontMetricsF fm(p->Menu->font());
        // One character width: the larger advance of 'a' and '0', rounded to the nearest pixel.
        const int w =
            static_cast<int>(std::max(fm.horizontalAdvance('a'), fm.horizontalAdvance('0')) + 0.5);
        // The key box starts a character from the reading start.
        const int boxX = edition == 1 ? r.left() + w + 1 : r.right() - w - 1;
        // The far end is sampled two pixels from the other edge: menu colour on item 0, highlight
        // on the selected item 1.
        const int farX = edition == 1 ? r.right() - 2 : r.left() + 2;
        const int y = r.top() + 1;
        EXPECT_EQ(image.pixelColor(boxX, y), hl) << edition;
        EXPECT_EQ(image.pixelColor(farX, y), menu) << "item 0 is not selected";
        const QRect r1 = p->Menu->actionGeometry(p->Menu->actions()[1]);
        EXPECT_EQ(image.pixelColor(farX, r1.top() + 1), hl) << "item 1 is selected";
        p->Menu->close();
    }
}

TEST_F(OptionsPanels, MainRowByOptions)
{
    const struct {
        int options;
        bool p1Shown;
        int p3Chars;
        // A case gives the options value, whether panel 1 is visible, panel 3's width in
        // characters and each panel's expected hint text number.
        int hint1, hint3, hint4, hint5; // 0: plain panel
    } cases[] = {
        {0, true, 20, 0, 0, 0, 0},
        {0x04 | 0x08, true, 20, 1171, 1172, 0, 0},
        {0x10 | 0x01, true, 20, 0, 1173, 1174, 0},
        {0x02, true, 20, 0, 0, 0, 0},
        {0x02 | 0x80, true, 20, 0, 0, 0, 1176},
        {0x02 | 0x100 | 0x80, true, 20, 0, 0, 0, 1175},
        {0x200, false, 20, 0, 0, 0, 0},
        {0x200 | 0x400 | 0x04, false, 30, 1171, 0, 0, 0},
        {0x400, true, 20, 0, 0, 0, 0},
    };
    // Panel 3's width per character is taken from the first case, so a 30-character case must
    // measure one and a half times the 20-character width.
    int base = 0;
    for (auto& c : cases) {
        lm_reset_state();
        ASSERT_EQ(testsupport::load_english_texts(), 0);
        main = open_main(1, c.options);
        TLmOptionsPanel* p[6] = {};
        for (int n = 1; n <= 5; ++n) {
            // Every option set still yields panels 1 to 5.
            p[n] = lm_optpanel(main, n);
            ASSERT_TRUE(p[n]) << n;
        }
        EXPECT_EQ(p[1]->isVisibleTo(winfo[main].form), c.p1Shown) << c.options;
        if (!base)
            base = p[3]->width() / 20;
        EXPECT_EQ(p[3]->width(), base * c.p3Chars) << c.options;
        const int hints[6] = {0, c.hint1, 0, c.hint3, c.hint4, c.hint5};
        // Panel 2 is left out here and checked below as the language panel.
        for (int n : {1, 3, 4, 5}) {
            EXPECT_EQ(p[n]->DropDown, hints[n] != 0) << c.options << " panel " << n;
            if (hints[n])
                EXPECT_EQ(reading(p[n]->Hint.constData()),
                          reading(lm_text(1170)) + reading(lm_text(hints[n])))
                    << c.options << " panel " << n;
        }
        // The language panel: hidden, its two languages, English not current.
        EXPECT_TRUE(p[2]->isHidden());
        // The language panel's items are texts 1177 and 1178, with index 0 current.
        EXPECT_EQ(p[2]->itemTexts, (QList<QByteArray>{lm_text(1177), lm_text(1178)}));
        EXPECT_EQ(p[2]->pickedIndex, 0);
    }
}

TEST_F(OptionsPanels, PanelOneListsTheKeysOfTheWindowReading)
{
    main = open_main(1);
    const int mainActs[] = {3, 33};
    // Gives the main window its action set, so panel 1 lists actions 3 and 33.
    ASSERT_EQ(wbuttonsa(main, -1, mainActs, 2), 0);
    TLmOptionsPanel* p1 = lm_optpanel(main, 1);
    ASSERT_TRUE(p1 && p1->DropDown);
    // Opened once so the list is filled from the current window before it is checked.
    p1->ShowThePopUp();
    ASSERT_EQ(open_menu(), p1->Menu);
    p1->Menu->close();
    // Each item must carry its action's caption text, key name and key code, and be enabled.
    auto check = [&](std::vector<int> acts) {
        ASSERT_EQ(p1->Menu->actions().size(), static_cast<int>(acts.size()));
        for (std::size_t i = 0; i < acts.size(); ++i) {
            QAction* a = p1->Menu->actions()[static_cast<int>(i)];
            EXPECT_EQ(p1->itemTexts[static_cast<int>(i)], lm_action_caption_text(acts[i]));
            EXPECT_EQ(p1->boxTexts[static_cast<int>(i)], QByteArray(lm_action_keyname(acts[i])));
            EXPECT_EQ(a->data().toInt(), lm_action_keycode(acts[i]));
            EXPECT_TRUE(a->isEnabled());
        }
    };
    check({3, 33});
    // The current window's own set comes first.
    int w = wopen(5, 5, 12, 60, nullptr, W_SHOWN, 0, 0, 0, 0, 0);
    ASSERT_GT(w, 0);
    const int own[] = {16, 5, 3};
    ASSERT_EQ(wbuttonsa(w, -1, own, 3), 0);
    wselect(w);
    p1->ShowThePopUp();
    check({16, 5, 3});
    // A pick reads as the key.
    keyset(0);
    p1->itemPicked(0);
    EXPECT_EQ(lm_keyhit_out, 0x74);
    // A screen shows its totals item as the current one.
    EXPECT_EQ(lmoptpanelpress(1, lm_text(3528)), 0);
    EXPECT_EQ(p1->pickedIndex, 0);
    EXPECT_EQ(lmoptpanelpress(1, "No such item"), -1);
    EXPECT_EQ(p1->pickedIndex, 0);
    EXPECT_EQ(lmoptpanelpress(7, lm_text(3528)), -1);
    p1->Menu->close();
    wclose(w); // before the main window, which owns its form
}

// editor_dir and record_dir start at -1, so any hook call shows.
bool empty_text = true;
int editor_dir = -1, record_dir = -1;
bool text_empty()
{
    return empty_text;
}
// Records the editor direction: 1 for left-to-right, 0 otherwise.
void editor_direction(void*, bool ltr)
{
    editor_dir = ltr ? 1 : 0;
}
// Records the language number given for the record.
void record_direction(int language)
{
    record_dir = language;
}

TEST_F(OptionsPanels, LanguageMenuOffersOnlyTheCurrentLanguageUnlessAllowed)
{
    main = open_main(0);
    TLmOptionsPanel* p2 = lm_optpanel(main, 2);
    ASSERT_TRUE(p2);
    // The hooks are saved here and restored at the end, so later tests get the originals.
    const LmLangHooks saved = lm_lang_hooks;
    lm_lang_hooks.text_empty = text_empty;
    const struct {
        int allow;
        bool empty;
        int current;
        bool hebrew, english;
    } cases[] = {
        {0, true, 0, true, false},  {0, true, 1, false, true},  {1, true, 0, true, true},
        {1, false, 0, true, false}, {1, false, 1, false, true}, {1, true, 1, true, true},
    };
    // A widget on the bottom panel at x 40, width 60, which lmlangpopup positions the panel
    // against.
    QWidget* button = new QWidget(winfo[main].form->pnlBot);
    button->setGeometry(40, 2, 60, 20);
    for (auto& c : cases) {
        lmlangallow(c.allow);
        EXPECT_EQ(p2->langSwitchable, c.allow);
        empty_text = c.empty;
        lmshowlang(c.current);
        lmlangpopup(button);
        ASSERT_EQ(open_menu(), p2->Menu);
        EXPECT_EQ(p2->Menu->actions()[0]->isEnabled(), c.hebrew) << c.allow << c.empty;
        EXPECT_EQ(p2->Menu->actions()[1]->isEnabled(), c.english) << c.allow << c.empty;
        p2->Menu->close();
    }
    // Above the button, its right edge at the button's.
    const QPoint b = button->mapTo(winfo[main].form, QPoint(0, 0));
    // The panel ends at the button's right edge and sits a third of the bottom panel's height
    // above that panel's top.
    EXPECT_EQ(p2->x() + p2->width(), b.x() + button->width());
    EXPECT_EQ(p2->y(), winfo[main].form->pnlBot->y() - winfo[main].form->pnlBot->height() / 3);
    // Picking sets the language: the editor, the record and the indicator.
    lm_lang_hooks.set_editor_direction = editor_direction;
    lm_lang_hooks.set_record_direction = record_direction;
    static int ed = 0;
    // A lambda without captures converts to the hook's function pointer; it returns the address of
    // the static ed.
    lm_lang_hooks.current_editor = [] { return static_cast<void*>(&ed); };
    lmlangallow(1);
    empty_text = true;
    lmshowlang(0);
    lmlangpopup(button);
    // Picking item 1 sets the editor to left-to-right, sets record language 1 and shows text 4017
    // in status field 1.
    p2->itemPicked(1);
    EXPECT_EQ(editor_dir, 1);
    EXPECT_EQ(record_dir, 1);
    EXPECT_EQ(p2->pickedIndex, 1);
    TLmStatusBar* bar = winfo[main].form->StatusBar;
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->Fields[1]->Text, QByteArray(lm_text(4017)));
    // lmsetlang(0, &ed) sets both back to 0, and the field shows text 4016.
    lmsetlang(0, &ed);
    EXPECT_EQ(editor_dir, 0);
    EXPECT_EQ(record_dir, 0);
    EXPECT_EQ(bar->Fields[1]->Text, QByteArray(lm_text(4016)));
    // The indicator call only hides or shows status field 1.
    lmlangindicator(false);
    EXPECT_FALSE(bar->Fields[1]->isVisibleTo(bar));
    lmlangindicator(true);
    EXPECT_TRUE(bar->Fields[1]->isVisibleTo(bar));
    lm_lang_hooks = saved;
}

} // namespace
