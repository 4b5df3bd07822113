// Command 3, the general discount lines: keys typed as a user types them on
// tiny tenders, then records N/10 and N/11 read back, in both editions.
#include "../bidder_fixture.h"
#include "type_key.h"
#include "window_texts.h"

#include "entry/reset_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/discounts.h"
#include "tender/screens/general_discounts.h"
#include "tender/screens/screens.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

// Script entries with this bit are typed characters, the others key codes.
constexpr int TYPED = 0x1000000;

std::vector<int> script;
std::size_t scriptAt = 0;
int overruns = 0;
// The texts of the current window each time the reader asked for a key.
std::vector<std::string> seen;

using testsupport::window_texts;

// Plays the script one key at a time as the key reader waits; Esc once it
// has run out (a read that wants more keys than the test gave ends).
bool typist()
{
    seen.push_back(window_texts(wcurrent));
    if (scriptAt >= script.size()) {
        if (++overruns > 20)
            std::abort();
        ADD_FAILURE() << "the screen wanted more keys than the script holds";
        lm_record_key(0x1B, 0);
        return true;
    }
    const int k = script[scriptAt++];
    if (k & TYPED) {
        lm_record_typed(static_cast<char32_t>(k & ~TYPED));
        return true;
    }
    if (!testsupport::type_key_code(k))
        lm_record_key(0x1B, 0);
    return true;
}

void keys(std::initializer_list<int> list)
{
    script.insert(script.end(), list.begin(), list.end());
}

void type(const std::u32string& text)
{
    for (char32_t c : text)
        script.push_back(static_cast<int>(c) | TYPED);
}

// How many of the windows the reader waited in showed text `number`.
int shown(int number)
{
    const std::string t = lm_text(number);
    int n = 0;
    for (const std::string& s : seen)
        n += s.find(t) != std::string::npos;
    return n;
}

QJsonObject line(const char* label, double percent)
{
    return QJsonObject{{"label", label}, {"percent", percent}};
}

QJsonObject tender(QJsonArray lines, int lock = 0, int direction = 0)
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
    if (lock || direction) {
        QJsonObject settings = src["settings"].toObject();
        settings.insert("lock", lock);
        src.insert("settings", settings);
        QJsonObject header = src["header"].toObject();
        header.insert("text_direction", direction);
        src.insert("header", header);
    }
    src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1})});
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 10, 1)});
    src.insert("discount_lines", lines);
    return src;
}

std::string trimmed(const char* s)
{
    std::string t = s;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    return t;
}

// The lines as stored: "label=percent" for each line up to the first empty.
std::string stored()
{
    LmDiscountLine l[LM_DISCOUNT_LINES];
    EXPECT_EQ(lm_read_discount_lines(l), 0);
    std::string out;
    for (int i = 0; i < lm_discount_line_count(l); ++i) {
        char p[32];
        std::snprintf(p, sizeof p, "%g", l[i].percent);
        out += (out.empty() ? "" : "; ") + trimmed(l[i].label) + "=" + p;
    }
    return out;
}

class GeneralDiscounts : public ::testing::TestWithParam<int>
{
  protected:
    // edition 1 English, 0 Hebrew.
    void start(const QJsonObject& src)
    {
        lm_reset_state();
        const int edition = GetParam();
        lm_set_edition(edition);
        const std::string texts = testsupport::binary_dir() + "/bin/texts/" +
                                  (edition == 1 ? "pricora.txt" : "pricorah.txt");
        ASSERT_EQ(lm_load_texts(texts.c_str(),
                                edition == 1 ? lm_catalogue_to_dos_ltr : lm_catalogue_to_dos_rtl),
                  0);
        lmCFont.cell.height = -16;
        std::snprintf(lmCFont.cell.face, sizeof lmCFont.cell.face, "%s", "Courier New");
        lmsetnav(1);
        lm_state_create();
        ASSERT_GT(wmainopen(WM_OWN_TITLE, 12, "", 0, 0, nullptr, 0), 0);
        path = open(src);
        script.clear();
        scriptAt = 0;
        overruns = 0;
        seen.clear();
        lm_set_key_source(typist);
    }

    // Runs the command as the menu bar does; the script must be used up.
    int run()
    {
        const int rc = lm_tender_command(3)(nullptr);
        EXPECT_EQ(scriptAt, script.size()) << "keys left over";
        return rc;
    }

    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_close_tender();
        lm_reset_state();
    }

    std::string path;
};

INSTANTIATE_TEST_SUITE_P(Editions, GeneralDiscounts, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param ? "English" : "Hebrew"; });

} // namespace

TEST_P(GeneralDiscounts, ALineTypedAfterTheLastIsSaved)
{
    start(tender({line("Early payment", 2)}));
    keys({K_TAB, K_TAB});
    type(U"Volume");
    keys({K_TAB});
    type(U"3.5");
    keys({K_CTRL_ENTER});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(stored(), "Early payment=2; Volume=3.5");
    EXPECT_EQ(shown(3514), 0);
}

TEST_P(GeneralDiscounts, EnterWalksPastTheUnusedLinesToTheEnd)
{
    start(tender({line("Early payment", 2)}));
    keys({K_TAB, K_TAB});
    type(U"Volume");
    keys({K_ENTER});
    type(U"4");
    // Lines 3 and 4 are empty: their fields let Enter through.
    keys({K_ENTER, K_ENTER, K_ENTER, K_ENTER, K_ENTER});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(stored(), "Early payment=2; Volume=4");
}

TEST_P(GeneralDiscounts, F9DeletesTheLineAfterTheConfirmation)
{
    const struct {
        const char* name;
        int answer; // key at the confirmation
        const char* want;
    } cases[] = {
        {"confirmed", K_ENTER, "a=1; c=3; d=4"},
        {"refused", K_ESC, "a=1; b=2; c=3; d=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tender({line("a", 1), line("b", 2), line("c", 3), line("d", 4)}));
        keys({K_TAB, K_TAB, K_F9, c.answer, K_ESC});
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(shown(3516), 1);
        EXPECT_EQ(stored(), c.want);
        LmDiscountLine l[LM_DISCOUNT_LINES];
        ASSERT_EQ(lm_read_discount_lines(l), 0);
        if (c.answer == K_ENTER) {
            EXPECT_EQ(l[3].percent, 0) << "line 4 is empty";
            EXPECT_EQ(trimmed(l[3].label), "");
        }
        TearDown();
    }
}

TEST_P(GeneralDiscounts, F9KeepsWhatWasTypedOnTheOtherLines)
{
    start(tender({line("a", 1), line("b", 2), line("c", 3)}));
    keys({K_TAB, K_DEL, K_DEL, K_DEL, K_DEL, K_DEL, K_DEL, K_DEL});
    type(U"7");
    keys({K_TAB, K_F9, K_ENTER, K_CTRL_ENTER});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(stored(), "a=7; c=3");
}

TEST_P(GeneralDiscounts, LabelOfALineWithAPercentageIsRequired)
{
    start(tender({line("Base", 1)}));
    keys({K_TAB, K_TAB, K_TAB});
    type(U"5");
    // Back to the blank label is allowed; Enter on it is refused.
    keys({K_SHIFT_TAB, K_ENTER});
    keys({K_CTRL_ENTER});
    type(U"v");
    keys({K_CTRL_ENTER});
    const int bells = lm_bell_count;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(lm_bell_count - bells, 2) << "Enter and Ctrl+Enter on the blank label";
    EXPECT_EQ(stored(), "Base=1; v=5");
}

TEST_P(GeneralDiscounts, PercentagesOutOfRangeAndZeroAreRefused)
{
    const struct {
        const char* typed;
        int leave;    // key that leaves the percentage
        bool refused; // text 3514 shown
        const char* want;
    } cases[] = {
        {"100", K_CTRL_ENTER, false, "Base=1; x=100"},
        {"100.01", K_CTRL_ENTER, true, "Base=1"},
        {"0", K_CTRL_ENTER, true, "Base=1"},
        {"0", K_ENTER, true, "Base=1"},
        // Esc leaves without a check; nothing of the read is kept.
        {"0", K_ESC, false, "Base=1"},
        {"-999", K_CTRL_ENTER, false, "Base=1; x=-999"},
        {"-10", K_CTRL_ENTER, false, "Base=1; x=-10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.leave);
        start(tender({line("Base", 1)}));
        keys({K_TAB, K_TAB});
        type(U"x");
        keys({K_TAB});
        std::u32string typed;
        for (const char* p = c.typed; *p; ++p)
            typed += static_cast<char32_t>(*p);
        type(typed);
        keys({c.leave});
        if (c.refused)
            keys({K_ENTER, K_ESC}); // the message's key, then leave
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(shown(3514), c.refused ? 1 : 0);
        EXPECT_EQ(stored(), c.want);
        TearDown();
    }
}

TEST_P(GeneralDiscounts, DefaultLabelIsSavedWithAPercentageAndBlankedWithout)
{
    const struct {
        const char* name;
        const char* percent; // typed into line 1, empty: none
        int leave;
        bool line;
    } cases[] = {
        {"percentage", "4", K_CTRL_ENTER, true},
        {"none, accepted", "", K_CTRL_ENTER, false},
        {"none, Esc", "", K_ESC, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(tender({}));
        if (*c.percent) {
            keys({K_TAB});
            type(std::u32string(c.percent, c.percent + std::strlen(c.percent)));
        }
        keys({c.leave});
        EXPECT_EQ(run(), 0);
        LmDiscountLine l[LM_DISCOUNT_LINES];
        ASSERT_EQ(lm_read_discount_lines(l), 0);
        if (c.line) {
            EXPECT_EQ(trimmed(l[0].label), trimmed(lm_text(LM_DISCOUNT_LABEL_TEXT)));
            EXPECT_EQ(l[0].percent, 4);
        } else {
            EXPECT_EQ(l[0].percent, 0);
            EXPECT_EQ(std::string(l[0].label), std::string(20, ' '));
            std::vector<unsigned char> n10 = read(LM_KIND_DISCOUNTS, LM_DISC_SUB_FIRST);
            ASSERT_GE(n10.size(), static_cast<std::size_t>(LM_DISC_LABELS + 20));
            EXPECT_EQ(std::string(n10.begin() + LM_DISC_LABELS, n10.begin() + LM_DISC_LABELS + 20),
                      std::string(20, '\0'))
                << "the label slot of an unused line is zero";
        }
        TearDown();
    }
}

TEST_P(GeneralDiscounts, LockedBidShowsTheLinesAndChangesNothing)
{
    start(tender({line("a", 1), line("b", -2)}, 1));
    const auto before = all_records();
    // The locked message once, then the lines: moving keys, a key that does
    // nothing, and Esc.
    keys({K_ENTER, K_DOWN, K_END, K_PGUP, K_F9});
    type(U"5");
    keys({K_ESC});
    EXPECT_EQ(run(), 0);
    keys({K_DOWN, K_ESC});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(shown(1786), 1) << "the locked message shows once";
    EXPECT_EQ(all_records(), before);
}

TEST_P(GeneralDiscounts, LockedGridShowsTheStoredLines)
{
    start(tender({line("a", 1), line("b", -2)}, 1));
    keys({K_ENTER, K_ESC});
    // Notes the percentage cells of the screen's grid at every key.
    lm_set_key_source([]() {
        for (int w = 1; w <= LM_MAXWIN; ++w)
            if (wisopen(w) && winfo[w].form)
                if (auto* g = winfo[w].form->findChild<TLmGrid*>())
                    seen.push_back(g->cellText(0, 1).trimmed().toStdString() + "|" +
                                   g->cellText(1, 1).trimmed().toStdString() + "|" +
                                   g->cellText(2, 1).trimmed().toStdString());
        return typist();
    });
    EXPECT_EQ(run(), 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), "1.00|-2.00|"), seen.end());
}

TEST_P(GeneralDiscounts, LabelIsStoredAsTheEditionShowsIt)
{
    const bool hebrew = GetParam() == 0;
    start(tender({line("a", 1)}, 0, hebrew ? 1 : 0));
    keys({K_TAB, K_TAB});
    type(hebrew ? U"\u05D0\u05D1\u05D2" : U"abc");
    keys({K_TAB});
    type(U"5");
    keys({K_CTRL_ENTER});
    EXPECT_EQ(run(), 0);
    LmDiscountLine l[LM_DISCOUNT_LINES];
    ASSERT_EQ(lm_read_discount_lines(l), 0);
    EXPECT_EQ(l[1].percent, 5);
    // Code page 862 in visual order: the last letter typed stands leftmost,
    // and the label ends at the right end of its field.
    const std::string want =
        hebrew ? std::string(17, ' ') + "\x82\x81\x80" : "abc" + std::string(17, ' ');
    EXPECT_EQ(std::string(l[1].label), want);
}

TEST_P(GeneralDiscounts, OnlyTheCellOfTheFieldBeingReadIsMarked)
{
    start(tender({line("a", 1), line("b", 2)}));
    keys({K_TAB, K_ESC});
    // The states of the label column at every key: the first key comes
    // while line 1's label is read, the second while its percentage is.
    lm_set_key_source([]() {
        for (int w = 1; w <= LM_MAXWIN; ++w)
            if (wisopen(w) && winfo[w].form)
                if (auto* g = winfo[w].form->findChild<TLmGrid*>()) {
                    std::string states;
                    for (int r = 0; r < LM_DISCOUNT_LINES; ++r)
                        states +=
                            std::to_string(g->cellState(r, 0)) + std::to_string(g->cellState(r, 1));
                    seen.push_back(states);
                }
        return typist();
    });
    EXPECT_EQ(run(), 0);
    // The main window's form holds the screen's too: each state twice.
    std::vector<std::string> states;
    for (const std::string& t : seen)
        if (t.find_first_not_of("0123456789") == std::string::npos &&
            (states.empty() || states.back() != t))
            states.push_back(t);
    EXPECT_EQ(states, (std::vector<std::string>{"20000000", "02000000"}));
}
