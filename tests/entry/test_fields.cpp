// Declaring fields: buffers, pictures, types and widths, access levels, the
// counted allocator, clearing, value transfer, blank fields and choice lists.
#include "entry_fixture.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "textwin/cells.h"
#include "textwin/controls.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QStyle>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace entrytest;

namespace
{

// Fixture run once per edition, opening a fresh table and window for each test.
class Fields : public ::testing::TestWithParam<int>
{
  protected:
    void SetUp() override { fx.open(GetParam()); }
    void TearDown() override { fx.close(); }
    Fixture fx;
};

// One declaration row. width is the width passed to addget (-1 for none). len is the expected
// strlen of the buffer. mask is the picture the field should end up with. type is the expected
// type code: the rows use 0 for plain templates, 1 for numeric pictures and 2 for right-to-left
// ones. dispWidth is the expected display width. shown is the displayed text, or nullptr to skip
// that check.
struct DeclareCase {
    const char* name;
    int kind;
    const char* picture;
    const char* text;
    double number;
    int width;
    int len;
    const char* mask;
    int type;
    int dispWidth;
    const char* shown;
};

// Worked cases: text "abc" without a picture gets "xxx". A width of 4 keeps the 10-character
// buffer but shows only abcd. An integer without a picture gets six "#" and shows 1234567 as six
// "*". A real gets twenty "#". 2.999 under "###.##" shows 2.99, truncated rather than rounded. The
// type is decided by the picture's first character, whatever characters follow. Numeric kinds
// expect a dispWidth of 99.
TEST_P(Fields, DeclarationsBuildBufferPictureTypeAndWidth)
{
    const std::string twenty(20, '#');
    const DeclareCase cases[] = {
        {"text without picture: three x", GF_TEXT, nullptr, "abc", 0, -1, 3, "xxx", 0, 3, "abc"},
        {"text cut to the width", GF_TEXT, "xxxxxxxxxx", "abcdefghij", 0, 4, 10, "xxxxxxxxxx", 0, 4,
         "abcd"},
        {"right-to-left picture", GF_TEXT, "hhhhh", "__\x81\x80_", 0, -1, 5, "hhhhh", 2, 5,
         "  \x81\x80 "},
        {"first # makes it numeric", GF_TEXT, "##h", "___", 0, -1, 3, "##h", 1, 3, nullptr},
        {"first h makes it right to left", GF_TEXT, "h#", "__", 0, -1, 2, "h#", 2, 2, nullptr},
        {"integer without picture: six #", GF_INTEGER, nullptr, nullptr, 42, -1, 6, "######", 1, 99,
         "    42"},
        {"integer overflow shows six *", GF_INTEGER, nullptr, nullptr, 1234567, -1, 6, "######", 1,
         99, "******"},
        {"real without picture: twenty #", GF_REAL, nullptr, nullptr, 3.5, -1, 20, twenty.c_str(),
         1, 99, nullptr},
        {"real truncated to the picture", GF_REAL, "###.##", nullptr, 2.999, -1, 6, "###.##", 1, 99,
         "  2.99"},
        {"template literals in place", GF_TEXT, "99/99/9999", "01/02/2026", 0, -1, 10, "99/99/9999",
         0, 10, "01/02/2026"},
    };
    for (const DeclareCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.text ? b(c.text) : "";
        std::int32_t integer = static_cast<std::int32_t>(c.number);
        double real = c.number;
        void* var = c.kind == GF_TEXT      ? static_cast<void*>(text.data())
                    : c.kind == GF_INTEGER ? static_cast<void*>(&integer)
                                           : static_cast<void*>(&real);
        ASSERT_EQ(addget(fx.table, -1, 1, 1, var, c.picture, nullptr, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, c.width, c.kind, nullptr, nullptr, nullptr),
                  0);
        GetField* f = fx.table->last;
        EXPECT_EQ(f->magic, GETFIELD_MAGIC);
        // buf is NUL-terminated, so strlen gives the buffer's character count, which is compared
        // with len.
        EXPECT_EQ(static_cast<int>(std::strlen(f->buf)), c.len);
        EXPECT_STREQ(f->mask, c.mask);
        EXPECT_EQ(f->type, c.type);
        EXPECT_EQ(f->dispWidth, c.dispWidth);
        EXPECT_EQ(f->wno, fx.wno);
        ASSERT_NE(Fixture::memo(f), nullptr);
        EXPECT_TRUE(Fixture::memo(f)->isVisible());
        if (c.shown) {
            EXPECT_EQ(Fixture::shown(f), std::string(c.shown));
        }
        // Only numeric (1) and right-to-left (2) fields are drawn right-aligned.
        EXPECT_EQ(Fixture::memo(f)->RightAligned, c.type == 1 || c.type == 2);
    }
}

// The memo is placed from the cell: column 5 times CharWidth plus LabelLeft, row 3 times
// CharHeight plus LabelTop. Its width is the picture's 10 characters plus 0.55, rounded; with a
// CharWidth of 8, 10.55*8 + 0.5 = 84.9 gives 84. A date picture gets a fixed-pitch font.
TEST_P(Fields, MemoSitsAtTheCellAndDatesUseAFixedPitch)
{
    char date[11] = "          ";
    ASSERT_EQ(addget(fx.table, -1, 3, 5, date, "99/99/9999", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    TWdoForm* form = winfo[fx.wno].form;
    TVcMemo* m = Fixture::memo(fx.table->first);
    EXPECT_EQ(m->parentWidget(), form);
    EXPECT_EQ(m->x(), static_cast<int>(5 * form->CharWidth) + form->LabelLeft);
    EXPECT_EQ(m->y(), static_cast<int>(3 * form->CharHeight + form->LabelTop));
    EXPECT_EQ(m->height(), static_cast<int>(form->CharHeight + 4));
    EXPECT_EQ(m->width(), static_cast<int>((10 + 0.55f) * form->CharWidth + 0.5f));
    EXPECT_TRUE(QFontInfo(m->font()).fixedPitch());
    EXPECT_TRUE(form->EraseList.contains(m)) << "erased with the window";
}

// The field is declared with level 53 in its flags. In every row, edit is true exactly when the
// user's tens digit is at least 5. See is true exactly when the user's units digit is at least 3.
// showfield succeeds when either holds. Otherwise it returns -1 and sets VCE_NOACCESS.
TEST_P(Fields, AccessLevelFiftyThree)
{
    char text[4] = "abc";
    ASSERT_EQ(addget(fx.table, -1, 1, 1, text, "xxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT | 53, nullptr, nullptr, nullptr),
              0);
    GetField* f = fx.table->first;
    const struct {
        int level;
        bool edit, see;
    } rows[] = {{55, true, true},  {53, true, true},  {50, true, false},
                {44, false, true}, {13, false, true}, {0, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.level);
        userlevel = r.level;
        EXPECT_EQ(fieldcanedit(f), r.edit);
        EXPECT_EQ(fieldcansee(f), r.see);
        vcerrno = 0;
        EXPECT_EQ(showfield(f), r.edit || r.see ? 0 : -1);
        EXPECT_EQ(vcerrno, r.edit || r.see ? 0 : VCE_NOACCESS);
    }
}

// At user level 44 the field is visible but not editable. The 'z' and K_DEL keys are each refused
// with a bell and leave the text alone. Enter (13) still ends the read and is its result.
TEST_P(Fields, ViewOnlyFieldRefusesTypingButLetsTheReadGoOn)
{
    char text[4] = "abc";
    ASSERT_EQ(addget(fx.table, -1, 1, 1, text, "xxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT | 53, nullptr, nullptr, nullptr),
              0);
    userlevel = 44;
    fx.keys({'z', K_DEL, 13});
    // The bell count is reset after queuing the keys, so only bells rung during the read are
    // counted.
    lm_bell_count = 0;
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(lm_bell_count, 2);
}

TEST_P(Fields, NoWindowMeansWindowZeroAndTheGlobalAttributes)
{
    // After wreset there is no current window, so the field falls back to window 0 and the global
    // attributes and gets no control.
    wreset();
    char text[4] = "abc";
    ASSERT_EQ(addget(fx.table, -1, 1, 1, text, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    GetField* f = fx.table->first;
    EXPECT_EQ(f->wno, 0);
    EXPECT_EQ(f->attrActive, static_cast<std::int32_t>(attrag));
    EXPECT_EQ(f->attrInactive, static_cast<std::int32_t>(attrnag));
    EXPECT_EQ(f->control, nullptr);
}

// A VC_DEFAULT active attribute takes the window's agattr, while the explicit inactive attribute
// 0x1234 is kept as given.
TEST_P(Fields, WindowAttributesAndExplicitOnes)
{
    char text[4] = "abc";
    ASSERT_EQ(addget(fx.table, -1, 1, 1, text, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT,
                     0x1234, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(fx.table->first->attrActive, static_cast<std::int32_t>(winfo[fx.wno].agattr));
    EXPECT_EQ(fx.table->first->attrInactive, 0x1234);
}

TEST_P(Fields, TablesNamesAndClearing)
{
    // A 40-character name is cut to its first 31 characters.
    GetTable* t = tblalloc("0123456789012345678901234567890123456789");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "0123456789012345678901234567890");
    EXPECT_EQ(t->magic, GETTABLE_MAGIC);
    EXPECT_EQ(t->readCount, 0);
    GetTable* unnamed = tblalloc(nullptr);
    EXPECT_STREQ(unnamed->name, "");

    vcerrno = 0;
    // Both a null table and a table whose magic was cleared are refused with VCE_BADTABLE, and
    // addget on the cleared table fails too. The magic is restored before the table is used again.
    EXPECT_EQ(clrgets(nullptr), -1);
    EXPECT_EQ(vcerrno, VCE_BADTABLE);
    t->magic = 0;
    EXPECT_EQ(clrgets(t), -1);
    EXPECT_EQ(vcerrno, VCE_BADTABLE);
    char text[4] = "abc";
    EXPECT_EQ(addget(t, -1, 1, 1, text, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT,
                     -1, GF_TEXT, nullptr, nullptr, nullptr),
              -1);
    t->magic = GETTABLE_MAGIC;

    // vcalocnt counts live allocations, so its difference across one addget counts what that field
    // allocated.
    const int before = vcalocnt;
    ASSERT_EQ(addget(t, -1, 1, 1, text, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT,
                     -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(vcalocnt - before, 4) << "field, buffer, generated picture, shown text";
    TVcMemo* m = Fixture::memo(t->first);
    EXPECT_EQ(clrgets(t), 0);
    EXPECT_EQ(t->first, nullptr);
    EXPECT_EQ(t->last, nullptr);
    EXPECT_EQ(m->Field, nullptr) << "the memo outlives the field but forgets it";
    // Clearing an empty table is an error (VCE_NOFIELDS), not a no-op.
    EXPECT_EQ(clrgets(t), -1);
    EXPECT_EQ(vcerrno, VCE_NOFIELDS);
    vcfree(t);
    vcfree(unnamed);
}

// Kind 0 makes addget report -1 without setting vcerrno. A GT_TEXTBLOCK field is still appended,
// and clrgets must free it.
TEST_P(Fields, AFieldWithoutAVariableKindStaysAsATextBlock)
{
    char text[4] = "abc";
    vcerrno = 0;
    EXPECT_EQ(addget(fx.table, -1, 1, 1, text, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, 0, nullptr, nullptr, nullptr),
              -1);
    EXPECT_EQ(vcerrno, 0);
    ASSERT_NE(fx.table->first, nullptr);
    EXPECT_EQ(fx.table->first->type, GT_TEXTBLOCK);
    EXPECT_EQ(clrgets(fx.table), 0);
}

// setfieldvalue formats into the field's buffer only; the bound variables change only at
// storegets. "xyzuvw" is cut to the 5-character field. -1234 under "-#####" gives _-1234.
// 123456.789 under "##,###.##" gives 123456.78: the comma's place holds a digit and the third
// decimal is dropped. 12.5 under "-###$##" gives __12.50, with "$" standing at the decimal point.
TEST_P(Fields, StoreAndSetValues)
{
    char text[6] = "ab   ";
    std::int32_t integer = 7;
    double real = 0;
    double dollars = 0;
    ASSERT_EQ(addget(fx.table, -1, 1, 1, text, "xxxxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 2, 1, &integer, "-#####", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_INTEGER, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 3, 1, &real, "##,###.##", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_REAL, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 4, 1, &dollars, "-###$##", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_REAL, nullptr, nullptr, nullptr),
              0);
    GetField* ft = fx.table->first;
    GetField* fi = ft->next;
    GetField* fr = fi->next;
    GetField* fd = fr->next;
    setfieldvalue(ft, "xyzuvw"); // cut to the field
    const std::int32_t minus = -1234;
    setfieldvalue(fi, &minus);
    const double big = 123456.789;
    setfieldvalue(fr, &big);
    const double cents = 12.5;
    setfieldvalue(fd, &cents);
    EXPECT_STREQ(ft->buf, "xyzuv");
    EXPECT_EQ(u(fi->buf), "_-1234");
    EXPECT_EQ(u(fr->buf), "123456.78");
    EXPECT_EQ(Fixture::shown(fr), "123456.78") << "the separator gives way to a digit";
    EXPECT_EQ(u(fd->buf), "__12.50");
    EXPECT_EQ(text[0], 'a') << "nothing stored before a read";
    storegets(fx.table);
    EXPECT_STREQ(text, "xyzuv");
    EXPECT_EQ(integer, -1234);
    EXPECT_DOUBLE_EQ(real, 123456.78);
    EXPECT_DOUBLE_EQ(dollars, 12.5);
}

// A template counts as blank when its editable places are blank, whatever the literals show. An
// integer 0 counts as blank and a real 1.5 does not. isblank is true for empty and all-blank
// strings. rtrim cuts the string in place. blankfill(buf, 5) writes 4 blanks and the terminator.
TEST_P(Fields, BlankFields)
{
    char date[11] = "  /  /    ";
    char word[4] = "abc";
    std::int32_t zero = 0;
    double number = 1.5;
    ASSERT_EQ(addget(fx.table, -1, 1, 1, date, "99/99/9999", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 2, 1, word, "xxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 3, 1, &zero, "###", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_INTEGER, nullptr, nullptr, nullptr),
              0);
    ASSERT_EQ(addget(fx.table, -1, 4, 1, &number, "##.##", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_REAL, nullptr, nullptr, nullptr),
              0);
    GetField* f = fx.table->first;
    EXPECT_EQ(fieldblank(f), 1);
    EXPECT_EQ(Fixture::shown(f), " ") << "a blank template shows a single blank";
    f->buf[0] = '1';
    EXPECT_EQ(fieldblank(f), 0);
    EXPECT_EQ(fieldblank(f->next), 0);
    EXPECT_EQ(fieldblank(f->next->next), 1) << "0 counts as blank";
    EXPECT_EQ(fieldblank(f->next->next->next), 0);
    EXPECT_EQ(isblank("   "), 1);
    EXPECT_EQ(isblank(""), 1);
    EXPECT_EQ(isblank(" a "), 0);
    char padded[] = "ab  ";
    EXPECT_STREQ(rtrim(padded), "ab");
    char blanks[] = "   ";
    EXPECT_STREQ(rtrim(blanks), "");
    char buf[5];
    blankfill(buf, 5);
    EXPECT_STREQ(buf, "    ");
}

// Global storage for a seven-item choice list. Each item's link, shown text and value are filled
// in by build_choices.
ChoiceItem items[7];
const char* shown_texts[7] = {"one", "two", "three", "four", "five", "six", "seven"};
const char* values[7] = {"1", "2", "3", "4", "5", "6", "7"};
ChoiceList seven{items, "0 0 5 0 "};

// Chains each item to the next and ends the chain with a null link at the seventh, so the list can
// be walked from items[0].
void build_choices()
{
    for (int i = 0; i < 7; ++i)
        items[i] = {i < 6 ? &items[i + 1] : nullptr, shown_texts[i], values[i]};
}

// The current value "3" selects the third item (row 2). The box is five rows high, and its width
// allows 5 characters, the length of the longest shown text, plus the scroll bar and margins. It
// stays hidden until a read opens it.
TEST_P(Fields, ChoiceListBoxFiveRowsWithAScrollBar)
{
    build_choices();
    char value[4] = "3  ";
    ASSERT_EQ(addget(fx.table, -1, 5, 30, value, "xxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, &seven, nullptr, nullptr),
              0);
    GetField* f = fx.table->first;
    auto* box = qobject_cast<TLmListBox*>(f->listControl);
    ASSERT_NE(box, nullptr);
    TWdoForm* form = winfo[fx.wno].form;
    EXPECT_EQ(box->height(), static_cast<int>(5 * (form->CharHeight + 4)));
    const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(box->width(), static_cast<int>(5 * form->CharWidth) + 4 + sb + 2 + 4);
    EXPECT_EQ(box->currentRow(), 2) << "the item of the current value";
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(choicerows(nullptr), 3);
}

// From the current item "3", two downs give "5", and ups stop at "1". A letter leaves the list for
// typing, and "qr" is stored upper-cased under "XXX". GF_LISTONLY ignores the letter, so one down
// gives "4". When the read ends, the list is hidden and the edit control is shown again.
TEST_P(Fields, ChoosingFromTheListAndSwitchingToTyping)
{
    build_choices();
    const struct {
        const char* name;
        int wantCtrl;
        int flags;
        std::initializer_list<int> keys;
        const char* stored;
    } rows[] = {
        {"down twice from the current item", 0, 0, {K_DOWN, K_DOWN, 13}, "5  "},
        {"up stops at the first item", 0, 0, {K_UP, K_UP, K_UP, K_UP, 13}, "1  "},
        {"a letter switches to typing", 0, 0, {'q', 'r', 13}, "QR "},
        {"list only: letters are ignored", 0, GF_LISTONLY, {'q', K_DOWN, 13}, "4  "},
        {"combo box", 3, 0, {K_DOWN, 13}, "4  "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fx.close();
        fx.open(GetParam());
        LmWantEditCtrl = r.wantCtrl;
        char value[4] = "3  ";
        ASSERT_EQ(addget(fx.table, -1, 5, 30, value, "XXX", nullptr, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, -1, GF_TEXT | r.flags, &seven, nullptr, nullptr),
                  0);
        fx.keys(r.keys);
        EXPECT_EQ(readgets(fx.table), 13);
        EXPECT_STREQ(value, r.stored);
        EXPECT_FALSE(fx.table->first->listControl->isVisible());
        EXPECT_TRUE(fx.table->first->control->isVisible());
    }
    // LmWantEditCtrl is global, so it is reset to keep the combo-box mode from leaking into later
    // tests.
    LmWantEditCtrl = 0;
}

// lmaget with a null table creates one and returns it; later calls with that table return the same
// table. Fields declared this way get blank buffers as long as their picture ("abc" under "XXXX"
// gives four blanks) but no control. A zero-initialized GetTable lacks GETTABLE_MAGIC and is
// refused with VCE_BADTABLE.
TEST_P(Fields, DeferredFieldsHaveBuffersButNoControl)
{
    char text[4] = "abc";
    std::int32_t integer = 5;
    GetTable* t = lmaget(nullptr, -1, 0, 3, text, "XXXX", nullptr, nullptr, nullptr, VC_DEFAULT,
                         VC_DEFAULT, 2, GF_TEXT, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(lmaget(t, -1, 0, 4, &integer, "###.#", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_INTEGER, nullptr, nullptr, nullptr, nullptr),
              t);
    GetField* ft = t->first;
    GetField* fi = ft->next;
    EXPECT_EQ(u(ft->buf), "____") << "as long as the picture, blank";
    EXPECT_EQ(ft->dispWidth, 2);
    EXPECT_EQ(ft->control, nullptr);
    EXPECT_EQ(u(fi->buf), "_____");
    EXPECT_STREQ(fi->mask, "###.#");
    EXPECT_EQ(fi->type, GT_NUMERIC);
    EXPECT_EQ(fi->dispWidth, 5);
    GetTable not_a_table{}; // a table's size, without its mark
    EXPECT_EQ(lmaget(&not_a_table, -1, 0, 0, text, "X", nullptr, nullptr, nullptr, 0, 0, -1,
                     GF_TEXT, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(vcerrno, VCE_BADTABLE);
    EXPECT_EQ(clrgets(t), 0);
    vcfree(t);
}

// 1234567 does not fit six "#" and shows as "******". Ending the read with Enter must leave the
// variable as it was.
TEST_P(Fields, AnOverflowedNumberIsNotStoredAsZero)
{
    std::int32_t big = 1234567;
    ASSERT_EQ(addget(fx.table, -1, 1, 1, &big, nullptr, nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_INTEGER, nullptr, nullptr, nullptr),
              0);
    fx.keys({13});
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(big, 1234567);
}

// The field is drawn into grid cell (2, 1), where 12.5 shows as "  12.50". GF_CLEARFIRST makes the
// first typed key replace the content, so "1" then "3" give 13.00. The onEmpty callback checks the
// cell's state and text during the read and then ends it with Enter.
TEST_P(Fields, GridCellFieldShowsInItsCellAndIsHighlightedWhileRead)
{
    TWdoForm* form = winfo[fx.wno].form;
    auto* grid = new TVcCustomGrid(form, fx.wno, 4, 3, 1);
    grid->setGeometry(10, 40, 300, 120);
    grid->show();
    double price = 12.5;
    ASSERT_EQ(addgridget(grid, fx.table, -1, 2, 1, &price, "####.##", nullptr, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, GF_REAL | GF_CLEARFIRST, nullptr, nullptr,
                         nullptr),
              0);
    GetField* f = fx.table->first;
    EXPECT_TRUE(fieldingrid(f));
    EXPECT_EQ(grid->cellText(2, 1), QByteArray("  12.50"));
    int during = -1;
    fx.onEmpty = [&]() {
        during = grid->cellState(2, 1);
        EXPECT_EQ(grid->cellText(2, 1), QByteArray("  13.00"));
        keyset(13);
        return true;
    };
    fx.keys({'1', '3'});
    // The cell is put into GS_EDIT before the read, so the test can check that it comes back as
    // GS_LINE afterwards.
    grid->state[2 * 3 + 1] = GS_EDIT;
    EXPECT_EQ(readgets(fx.table), 13);
    EXPECT_EQ(during, GS_EDIT);
    EXPECT_EQ(grid->cellState(2, 1), GS_LINE) << "a cell in edit state comes back as a line cell";
    EXPECT_DOUBLE_EQ(price, 13.0);
    // Without a variable kind: a text block over the editor's state.
    char block[8] = "abc";
    static char state[4];
    ASSERT_EQ(addgridget(grid, fx.table, -1, 1, 0, block, state, nullptr, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(fx.table->last->type, GT_TEXTBLOCK);
    EXPECT_EQ(fx.table->last->dispWidth, 1);
    EXPECT_EQ(fx.table->last->mask, state);
    EXPECT_EQ(clrgets(fx.table), 0);
    EXPECT_EQ(addgridget(nullptr, fx.table, -1, 1, 0, block, "xxx", nullptr, nullptr, nullptr,
                         VC_DEFAULT, VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              -1);
}

// Runs every test in both editions: 1 is named English and 0 Hebrew.
INSTANTIATE_TEST_SUITE_P(BothEditions, Fields, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "English" : "Hebrew"; });

} // namespace
