// Key translation, the reader's waiting and queue, buttons as keys.
#include "entry/reset_state.h"
#include "shell/state.h"
#include "textwin/buttons.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QKeyEvent>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace
{

// Short names for the shift-state bits, so the tables below stay on one line per case.
enum : int { S = SS_SHIFT, A = SS_ALT, C = SS_CTRL };

struct Case {
    const char* what;
    int vk;
    int shift;
    int want;
};

TEST(KeyTranslation, Table)
{
    // The Latin layout is set so letter keys give ASCII; the Hebrew test turns the other layout on
    // and off again.
    hebkb(false);
    // The rows pin the precedence rules: for function keys Alt beats Shift and Ctrl, and
    // Ctrl+Shift differs from Shift alone; for arrows Shift beats Ctrl; F11 gives one code under
    // every modifier; unmapped keys give 0, except one with no entry and no character, which gives
    // its own code.
    const Case cases[] = {
        {"Ctrl+F5 is plain F5", 0x74, C, 319},
        {"Ctrl+Shift+F5", 0x74, C | S, 354},
        {"Alt+F5", 0x74, A, 364},
        {"Alt wins", 0x74, A | S | C, 364},
        {"Shift+F5", 0x74, S, 344},
        {"F1", 0x70, 0, 315},
        {"F10", 0x79, 0, 324},
        {"Shift+F8", 0x77, S, 347},
        {"Ctrl+Shift+F8", 0x77, S | C, 357},
        {"Alt+F9", 0x78, A, 368},
        {"F11", 0x7A, 0, 325},
        {"Shift+F11", 0x7A, S, 325},
        {"Ctrl+F11", 0x7A, C, 325},
        {"Alt+F11", 0x7A, A, 325},
        {"F12 gives nothing", 0x7B, 0, 0},
        {"F24 gives nothing", 0x87, 0, 0},
        {"Print Screen gives nothing", 0x2C, 0, 0},
        {"Shift alone", 0x10, S, 0},
        {"left Ctrl", 0xA2, C, 0},
        {"Caps Lock", 0x14, 0, 0},
        {"Down", 0x28, 0, 336},
        {"Shift+Down", 0x28, S, 398},
        {"Ctrl+Down", 0x28, C, 399},
        {"Ctrl+Up", 0x26, C, 328},
        {"Shift+Up", 0x26, S, 396},
        {"Shift wins over Ctrl", 0x28, S | C, 398},
        {"Home", 0x24, 0, 327},
        {"Shift+Home", 0x24, S, 394},
        {"End", 0x23, 0, 335},
        {"Shift+End", 0x23, S, 393},
        {"Left", 0x25, 0, 331},
        {"Shift+Left", 0x25, S, 395},
        {"Right", 0x27, 0, 333},
        {"Shift+Right", 0x27, S, 397},
        {"PgUp", 0x21, 0, 329},
        {"PgDn", 0x22, 0, 337},
        {"Ins", 0x2D, 0, 338},
        {"Del", 0x2E, 0, 339},
        {"Help key", 0x2F, 0, 315},
        {"Tab", 0x09, 0, 9},
        {"Shift+Tab", 0x09, S, 271},
        {"Ctrl+Tab is Tab", 0x09, C, 9},
        {"Ctrl+C copies", 'C', C, 389},
        {"Ctrl+V pastes", 'V', C, 390},
        {"Ctrl+X", 'X', C, 24},
        {"Ctrl+A", 'A', C, 1},
        {"Ctrl+Z", 'Z', C, 26},
        {"Enter", 0x0D, 0, 13},
        {"Ctrl+Enter", 0x0D, C, 10},
        {"Escape", 0x1B, 0, 27},
        {"Shift+Escape", 0x1B, S, 27},
        {"Backspace", 0x08, 0, 8},
        {"a", 'A', 0, 'a'},
        {"Shift+a", 'A', S, 'A'},
        {"digit", '5', 0, '5'},
        {"Shift+9", '9', S, '('},
        {"keypad 7", 0x67, 0, '7'},
        {"keypad point", 0x6E, 0, '.'},
        {"slash", 0xBF, 0, '/'},
        {"no entry, no character: the code itself", 0x5D, 0, 0x5D},
    };
    // Every row is checked independently and its description is printed on failure.
    for (const Case& c : cases)
        EXPECT_EQ(lm_translate_key(c.vk, c.shift), c.want) << c.what;
}

TEST(KeyTranslation, HebrewLayout)
{
    // With the Hebrew layout on, shifted brackets and parentheses are mirrored, unshifted letters
    // give codes from 0x80 up, while Shift letters, Ctrl combinations and digits are as in the
    // Latin table.
    hebkb(true);
    const Case cases[] = {
        {"( gives )", '9', S, ')'},    {") gives (", '0', S, '('},
        {"[ gives ]", 0xDB, 0, ']'},   {"} gives {", 0xDD, S, '{'},
        {"t is alef", 'T', 0, 0x80},   {"comma key is tav", 0xBC, 0, 0x9A},
        {"Shift+t is T", 'T', S, 'T'}, {"Ctrl+C still copies", 'C', C, 389},
        {"digits stay", '3', 0, '3'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lm_translate_key(c.vk, c.shift), c.want) << c.what;
    // The layout is put back so later tests translate as the Latin table does.
    hebkb(false);
    EXPECT_FALSE(ishebkb());
}

// The reader's keyboard: keys handed out one per wait.
std::deque<std::pair<int, int>> feed;
int waits = 0;
// Key source for the reader: each call counts one wait, and it records the front key of feed and
// reports true, or reports false when feed is empty.
bool feed_source()
{
    ++waits;
    if (feed.empty())
        return false;
    lm_record_key(feed.front().first, feed.front().second);
    feed.pop_front();
    return true;
}

class Reader : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        lm_reset_state();
        feed.clear();
        waits = 0;
        // From here the reader draws its keys through feed_source until the reset in TearDown.
        lm_set_key_source(feed_source);
    }
    void TearDown() override { lm_reset_state(); }
};

TEST_F(Reader, F1AndKeysWithoutACodeAreNeverReturned)
{
    // F1, F12, Print Screen and Shift alone are each read and dropped, so getone keeps waiting
    // until Enter gives 13, and the feed is used up.
    feed = {{0x70, 0}, {0x7B, 0}, {0x2C, 0}, {0x10, S}, {0x0D, 0}};
    EXPECT_EQ(getone(), 13);
    EXPECT_TRUE(feed.empty());
}

TEST_F(Reader, QueueComesFirstAndHoldsNinetyNine)
{
    // Odd-numbered keys carry shift state 3, so key 101 arrives with it.
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(keystuffsh(100 + i, i % 2 ? 3 : 0), 0) << i;
    // The queue holds 99 keys, so the 100th is refused with -1.
    EXPECT_EQ(keystuff(7), -1); // the 100th
    EXPECT_EQ(lm_keyqueue_count(), 99);
    feed = {{0x1B, 0}};
    // Queued keys are returned before the source is asked: 100, then 101 with its shift state
    // copied into Shift_st_curr.
    EXPECT_EQ(getone(), 100);
    EXPECT_EQ(getone(), 101);
    EXPECT_EQ(Shift_st_curr, 3);
    // getonenow takes Esc straight from the source, so two of the 99 are gone and 97 remain.
    EXPECT_EQ(getonenow(), 27); // ignores the queue
    EXPECT_EQ(lm_keyqueue_count(), 97);
}

TEST_F(Reader, ButtonSendingShiftTabReadsAs271WithShift)
{
    int a = wopen(0, 0, 3, 20, nullptr, W_DIALOG, 0, 0, 0, 0, 0);
    // The button is given code 0x10009; reading it must give 271, the value the table gives
    // Shift+Tab, with Shift_st_curr set to 3.
    TLmKeyButton* b = wkeybutton(a, "Back", 0x10009, false);
    ASSERT_NE(b, nullptr);
    // Without a source getone waits on the event loop, so the zero-delay timer clicks the button
    // during that wait.
    lm_set_key_source(nullptr);
    QTimer::singleShot(0, b, [b]() { b->click(); }); // clicked while the reader waits
    EXPECT_EQ(getone(), 271);
    EXPECT_EQ(Shift_st_curr, 3);
    wclose(a);
}

TEST_F(Reader, TitleBarCloseGivesEscapeWithShift)
{
    int a = wopen(0, 0, 3, 20, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0, 0);
    TWdoForm* f = winfo[a].form;
    // The title-bar close is scheduled the same way, to happen while getone waits.
    QTimer::singleShot(0, f, [f]() { f->close(); });
    lm_set_key_source(nullptr);
    EXPECT_EQ(getone(), 27);
    EXPECT_EQ(Shift_st_curr, 3);
    // The forced Shift went with that key.
    feed = {{0x1B, 0}};
    lm_set_key_source(feed_source);
    EXPECT_EQ(getone(), 27);
    // A real Esc from the feed reads with shift 0, so the 3 forced by the close applied to that
    // one key only.
    EXPECT_EQ(Shift_st_curr, 0);
    wclose(a);
}

// Key filter turning lower-case ASCII letters to upper case, e.g. 'q' (113) becomes 81, 'Q'; any
// other code passes unchanged.
int upper(int k)
{
    return k >= 'a' && k <= 'z' ? k - 32 : k;
}

TEST_F(Reader, FilterAppliesToEveryKey)
{
    // The filter applies to queued keys as well as fed ones: the stuffed 'q' comes back as 'Q',
    // and the fed 'W' stays 'W'.
    setkbfunc(upper);
    keystuff('q');
    feed = {{'W', 0}};
    EXPECT_EQ(getone(), 'Q');
    EXPECT_EQ(getone(), 'W');
}

TEST_F(Reader, TypedCharactersComeOutAsTyped)
{
    hebkb(false);
    // A static deque lets a lambda with no captures, and so convertible to a plain function, reach
    // the characters.
    static std::deque<char32_t> typed;
    typed = {U'ש', U'$'};
    lm_set_key_source([]() {
        if (typed.empty())
            return false;
        EXPECT_EQ(lm_record_typed(typed.front()), 0);
        typed.pop_front();
        return true;
    });
    // The typed character is mapped by its offset from the first letter of the Unicode Hebrew
    // block: 0x05E9 minus 0x05D0 is 0x19, giving 0x99, even with the Hebrew layout off.
    EXPECT_EQ(getone(), 0x80 + (0x05E9 - 0x05D0)); // shin, whatever the layout
    EXPECT_EQ(getone(), '$');
}

// Shifted symbols as the toolkit delivers them, by their own key and by a
// key it does not name (another layout): each reads as the character,
// never as the navigation key that shares its code ("(" is Down's 0x28).
TEST_F(Reader, ShiftedSymbolsReadAsTheirCharacter)
{
    hebkb(false);
    struct Case {
        int qt;
        const char* text;
    };
    // Static for the same reason as above: the source lambda captures nothing.
    static std::deque<Case> events;
    const Case cases[] = {
        {Qt::Key_Asterisk, "*"}, {Qt::Key_ParenLeft, "("}, {Qt::Key_ParenRight, ")"},
        {Qt::Key_Exclam, "!"},   {Qt::Key_QuoteDbl, "\""}, {Qt::Key_NumberSign, "#"},
        {Qt::Key_Dollar, "$"},   {Qt::Key_Percent, "%"},   {Qt::Key_Ampersand, "&"},
        {Qt::Key_unknown, "*"},  {Qt::Key_unknown, "("},   {Qt::Key_unknown, "%"},
        {Qt::Key_unknown, "'"},  {Qt::Key_unknown, "+"},
    };
    for (const Case& c : cases)
        events.push_back(c);
    lm_set_key_source([]() {
        if (events.empty()) {
            // Once the events run out every wait supplies Esc, so a case that records no key makes
            // getone return 27 rather than hang, and the mismatch shows on that case and the ones
            // after it.
            lm_record_key(0x1B, 0); // a lost key reads as the next one: Esc
            return true;
        }
        // Each event carries Shift and the typed text; cases with Key_unknown stand for a layout
        // whose key Qt does not name.
        QKeyEvent e(QEvent::KeyPress, events.front().qt, Qt::ShiftModifier,
                    QString::fromLatin1(events.front().text));
        EXPECT_EQ(lm_record_key_event(&e), 0);
        events.pop_front();
        return true;
    });
    for (const Case& c : cases)
        EXPECT_EQ(getone(), static_cast<unsigned char>(c.text[0]))
            << "key 0x" << std::hex << c.qt << " typing " << c.text;
}

TEST(KeyNav, ModesRewriteTheSlots)
{
    // The navigation mode rewrites the four slots: mode 1 has back 271 and next 9, mode 0 back 9
    // and next 371, and their sent codes differ in the same way.
    lmsetnav(1);
    EXPECT_EQ(vckey[KS_BACK], 271);
    EXPECT_EQ(vckey[KS_NEXT], 9);
    EXPECT_EQ(vckey[KS_SENT_BACK], 0x10009);
    EXPECT_EQ(vckey[KS_SENT_NEXT], 9);
    lmsetnav(0);
    EXPECT_EQ(vckey[KS_BACK], 9);
    EXPECT_EQ(vckey[KS_NEXT], 371);
    EXPECT_EQ(vckey[KS_SENT_BACK], 9);
    EXPECT_EQ(vckey[KS_SENT_NEXT], 13);
    // The test ends back in mode 1, so later tests see that mode's slot values.
    lmsetnav(1);
}

// The keypad flag separates Key_5 into 0x65 and '5'; Backtab gives Tab's 9, both Return and Enter
// give 0x0D, Key_ParenLeft gives '9', and the Unicode code 0x05E9 gives 'A'.
TEST(KeyQt, MappingOfQtKeys)
{
    struct {
        int qt;
        bool keypad;
        int vk;
    } cases[] = {
        {Qt::Key_F5, false, 0x74},       {Qt::Key_Escape, false, 0x1B},
        {Qt::Key_Backtab, false, 9},     {Qt::Key_Return, false, 0x0D},
        {Qt::Key_Enter, false, 0x0D},    {Qt::Key_A, false, 'A'},
        {Qt::Key_5, true, 0x65},         {Qt::Key_5, false, '5'},
        {Qt::Key_ParenLeft, false, '9'}, {Qt::Key_PageDown, false, 0x22},
        {Qt::Key_Print, false, 0x2C},    {0x05E9, false, 'A'},
    };
    for (auto& c : cases)
        EXPECT_EQ(lm_vk_from_qt(c.qt, c.keypad), c.vk) << std::hex << c.qt;
}

} // namespace
