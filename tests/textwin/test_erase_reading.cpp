// Erasing a box or a line of a window while its fields are read: the texts
// go, the controls of the fields being read stay and the read ends normally.
#include "entry/getfield.h"
#include "entry/readgets.h"
#include "entry/reset_state.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QPointer>
#include <cstring>
#include <gtest/gtest.h>

namespace
{

// This is the window number the hooks use, because their fixed signatures carry no context.
int wno = 0;

// Where the erasing runs while the read goes on.
enum Moment { IN_VALIDATION, IN_POST_HOOK, WHILE_TYPING };
Moment moment = IN_VALIDATION;
// Set once erasing has run, so the hooks erase only the first time they fire.
bool erased = false;

void erase_everything()
{
    if (erased)
        return;
    erased = true;
    // A box of rows 0–24 and columns 0–79 is erased, then the rest of row 1 from column 0, so both
    // labels lie in erased areas.
    erabox(wno, 0, 0, 24, 79, 0);
    at(1, 0);
    eraeol();
}

int valid(char*, GetTable*)
{
    if (moment == IN_VALIDATION)
        erase_everything();
    return 0;
}

int post(GetTable*)
{
    if (moment == IN_POST_HOOK)
        erase_everything();
    return 0;
}

int typing_filter(int key)
{
    if (moment == WHILE_TYPING && key == 'y')
        erase_everything();
    // The key is passed on unchanged, so "y" still reaches the field after the erase.
    return key;
}

// Keys run out: the read is abandoned rather than waiting for ever.
bool no_more_keys()
{
    // ADD_FAILURE marks the test failed without ending it; the recorded Alt key lets the read
    // finish instead of waiting.
    ADD_FAILURE() << "the read asked for more keys";
    lm_record_key(0x78, SS_ALT);
    return true;
}

class EraseWhileReading : public ::testing::TestWithParam<Moment>
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        lm_set_key_source(no_more_keys);
        wno = wopen(1, 1, 20, 70, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
        ASSERT_GT(wno, 0);
        table = tblalloc("erase");
        ASSERT_NE(table, nullptr);
        erased = false;
    }
    void TearDown() override
    {
        // clrgets runs only while the table still holds fields.
        if (table->first)
            clrgets(table);
        vcfree(table);
        lm_reset_state();
    }
    GetTable* table = nullptr;
};

TEST_P(EraseWhileReading, FieldsBeingReadStayAndTheReadEnds)
{
    moment = GetParam();
    char first[6] = "     ";
    char second[6] = "     ";
    QPointer<TLabelSay> label = atsay(5, 2, "a text");
    QPointer<TLabelSay> sameRow = atsay(1, 30, "same row");
    // Only the first field, on row 1, has the validation and post hooks; the second field, on row
    // 3, has none.
    ASSERT_EQ(addget(table, -1, 1, 10, first, "xxxxx", valid, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, post),
              0);
    ASSERT_EQ(addget(table, -1, 3, 10, second, "xxxxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    // A QPointer turns null when its widget is deleted, which is how the test sees what erasing
    // removed.
    QPointer<QWidget> control1 = table->first->control;
    QPointer<QWidget> control2 = table->first->next->control;
    ASSERT_TRUE(control1 && control2);
    setkbfunc(typing_filter);
    // The keys are queued before the read: "y" and Enter fill the first field, "z" and Enter fill
    // the second, and readgets returns the last key, 13.
    for (int k : {int('y'), 13, int('z'), 13})
        keystuff(k);
    EXPECT_EQ(readgets(table), 13);
    EXPECT_TRUE(erased);
    EXPECT_FALSE(label) << "a text inside the box is erased";
    EXPECT_FALSE(sameRow) << "eraeol erases the rest of the row";
    EXPECT_TRUE(control1) << "the field being read stays";
    EXPECT_TRUE(control2) << "a later field of the same read stays";
    EXPECT_STREQ(first, "y    ");
    EXPECT_STREQ(second, "z    ");
    EXPECT_EQ(winfo[wno].form->KeepList, nullptr) << "the read's mark goes with it";
}

std::string moment_name(const ::testing::TestParamInfo<Moment>& info)
{
    // The array is indexed by the Moment value, so its order must match the enum.
    static const char* const names[] = {"InValidation", "InPostHook", "WhileTyping"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Moments, EraseWhileReading,
                         ::testing::Values(IN_VALIDATION, IN_POST_HOOK, WHILE_TYPING), moment_name);

TEST_F(EraseWhileReading, WithoutAReadEveryControlInTheBoxGoes)
{
    char text[6] = "     ";
    ASSERT_EQ(addget(table, -1, 1, 10, text, "xxxxx", nullptr, nullptr, nullptr, VC_DEFAULT,
                     VC_DEFAULT, -1, GF_TEXT, nullptr, nullptr, nullptr),
              0);
    QPointer<QWidget> control = table->first->control;
    QPointer<TLabelSay> outside = atsay(8, 2, "below the box");
    ASSERT_TRUE(control);
    // With no read going on, the box over rows 0–4 deletes the field control on row 1 and clears
    // the table's pointer to it, while the text on row 8 stays.
    erabox(wno, 0, 0, 4, 79, 0);
    EXPECT_FALSE(control) << "a field control outside a read is an ordinary control";
    EXPECT_TRUE(outside);
    EXPECT_EQ(table->first->control, nullptr);
}

} // namespace
