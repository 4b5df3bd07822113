// The submission commands driven with keys through the key reader on tiny
// tenders: submitting, cancelling, the unpriced lines, releasing, the limit,
// the status and instructions windows and the reminder at exit, in both
// editions.
#include "../bidder_fixture.h"
#include "entry/reset_state.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "tender/screens/screens.h"
#include "tender/screens/submission_screens.h"
#include "test_support.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <cstdlib>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

// Keys the typist plays; "\x1b" is Esc and "\r" Enter.
std::string script;
// Index of the next character of `script` to play; SetUp and run set it back to 0 so each run
// starts at the first key.
std::size_t played = 0;
// Esc presses given after the script ran out; reset with `played` so each run gets its own count.
int extra_keys = 0;
// The texts of every shown window each time a key was asked for.
std::vector<std::string> screens;

// Joins every window on display into one string, one line per window: the title in brackets, then
// each label whose text is not blank, each after a '|'. Slots 1 to `wno_active` of `wdisplay` give
// the window numbers, and closed or formless windows are skipped.
std::string shown_texts()
{
    std::string all;
    for (int i = 1; i <= wno_active; ++i) {
        int wno = wdisplay[i];
        if (!wisopen(wno) || !winfo[wno].form)
            continue;
        TWdoForm* f = winfo[wno].form;
        all += "[" + std::string(winfo[wno].title ? winfo[wno].title : "") + "]";
        for (TLmLabel* l : f->findChildren<TLmLabel*>())
            if (!l->Text.trimmed().isEmpty())
                all += "|" + l->Text.toStdString();
        all += "\n";
    }
    return all;
}

// Key source for the key reader. It snapshots the shown windows before each key, so `screens[i]`
// is what stood on screen when key i was asked for.
bool typist()
{
    screens.push_back(shown_texts());
    // Past the script it answers Esc until the command gives up. It reports a failure once, at the
    // 20th extra Esc, and aborts after 200 so that a screen which ignores Esc cannot hang the run.
    if (played >= script.size()) {
        // Out of keys: Esc until the command gives up.
        if (++extra_keys == 20)
            ADD_FAILURE() << "the screen does not end on Esc";
        if (extra_keys > 200)
            std::abort();
        lm_record_key(K_ESC, 0);
        return true;
    }
    // Esc and Enter go in as key codes and any other character as typed text. Going through
    // unsigned char keeps bytes above 0x7F positive in the char32_t.
    char c = script[played++];
    if (c == '\x1b' || c == '\r')
        lm_record_key(c, 0);
    else
        lm_record_typed(static_cast<char32_t>(static_cast<unsigned char>(c)));
    return true;
}

// Reads the 16-bit value at byte `off` of settings record 1, as the file holds it after the
// command.
int k1(int off)
{
    return lm_get_i16(read(LM_KIND_SETTINGS, 1).data(), off);
}

// Copies `len` bytes at `off` out of a record, or gives "" when the record was not found.
std::string b_text(const std::vector<unsigned char>& b, int off, int len)
{
    return b.empty() ? "" : std::string(reinterpret_cast<const char*>(b.data()) + off, len);
}

// Returns a copy of `src` whose settings object also holds the keys of `extra`; a key present in
// both takes the value from `extra`.
QJsonObject with_settings(QJsonObject src, QJsonObject extra)
{
    QJsonObject s = src["settings"].toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s.insert(it.key(), it.value());
    src.insert("settings", s);
    return src;
}

// One R group of two items, 100.00 in all, 10 % off.
QJsonObject tender(QJsonArray items = {})
{
    QJsonObject src = source(QJsonArray{0, 0, 2, 0, 3, 0});
    src.insert("levels", QJsonArray{level("R", {0, 0, 1}, 10)});
    // An empty list means the two default items, 60 and 40 at quantity 1. So the level's 10 % off
    // leaves the 90 that later checks expect.
    if (items.isEmpty())
        items = QJsonArray{item({0, 0, 1, 0, 1, 0}, 60, 1), item({0, 0, 1, 0, 2, 0}, 40, 1)};
    src.insert("items", items);
    return src;
}

// A tender already submitted `count` times with submission `current` in force and check code 4711.
// With `with_b` it also holds that submission's own record: total 90, `delivered` as given.
// Without it the record is absent, which the status test relies on.
QJsonObject submitted(int count, int current, bool with_b = true, int delivered = 0)
{
    QJsonObject src = with_settings(
        tender(),
        {{"submission_count", count}, {"current_submission", current}, {"check_code", "4711"}});
    if (with_b)
        src.insert("submissions", QJsonArray{QJsonObject{{"number", count},
                                                         {"name", "Old Builder"},
                                                         {"identity", "123456789"},
                                                         {"third", "R-1"},
                                                         {"total", 90},
                                                         {"delivered", delivered}}});
    return src;
}

// The details as typed: name, Enter, identity, Enter, third field, Enter.
std::string details(const std::string& name, const std::string& id, const std::string& third)
{
    // An empty third field gives a bare Enter, so the three fields are always ended by three
    // Enters.
    return name + "\r" + id + "\r" + third + "\r";
}

// True when any snapshot taken during the run contains `text`.
bool seen(const std::string& text)
{
    for (const std::string& s : screens)
        if (s.find(text) != std::string::npos)
            return true;
    return false;
}

// Every snapshot, split by "----" lines, for failure messages.
std::string all_screens()
{
    std::string all;
    for (const std::string& s : screens)
        all += s + "----\n";
    return all;
}

// Fills the placeholders of text `text` with `value` through the shell's formatter, into a
// 256-byte buffer.
std::string formatted(int text, int value)
{
    char out[256];
    lm_format_text(out, sizeof out, lm_text(text), {value});
    return out;
}

class SubmissionScreens : public ::testing::TestWithParam<int>
{
  protected:
    // Parameter 2 is the Hebrew edition with right-to-left texts, 1 the English one. State is
    // created only when the reset left none.
    void SetUp() override
    {
        lm_reset_state();
        if (!lm_state)
            lm_state_create();
        const bool hebrew = GetParam() == 2;
        lm_set_edition(GetParam());
        const std::string dir = testsupport::binary_dir() + "/bin/texts/";
        ASSERT_EQ(lm_load_texts((dir + (hebrew ? "pricorah.txt" : "pricora.txt")).c_str(),
                                hebrew ? lm_catalogue_to_dos_rtl : lm_catalogue_to_dos_ltr),
                  0);
        script.clear();
        played = 0;
        extra_keys = 0;
        screens.clear();
        lm_set_key_source(typist);
    }
    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_close_tender();
        lm_reset_state();
        // Sets edition 1 again, so whatever runs next starts in English.
        lm_set_edition(1);
    }
    // Runs menu command `command` as the menu would, with a null argument. Every key must then be
    // used up and every window closed; a command number with no routine stops the test at the
    // assertion.
    void run(int command, const std::string& keys)
    {
        script = keys;
        played = 0;
        extra_keys = 0;
        LmMenuRoutine routine = lm_tender_command(command);
        ASSERT_NE(routine, nullptr);
        routine(nullptr);
        EXPECT_EQ(played, script.size()) << "keys left over\n" << all_screens();
        EXPECT_EQ(wno_opn, 0) << "windows left open";
    }
};

} // namespace

TEST_P(SubmissionScreens, SubmitWritesRecordBAndLocksThePrices)
{
    // Words typed into the right-to-left field of the Hebrew edition follow
    // its own order; one Latin word reads the same in both.
    const std::string typed = GetParam() == 1 ? "ACME Ltd" : "ACME";
    open(tender());
    // After the three detail fields, the confirmation is answered by typing 9 and Enter.
    run(4, details(typed, "0123456789", "R-77") + "9\r");
    EXPECT_TRUE(seen(lm_text(1789))) << all_screens();
    EXPECT_TRUE(seen(lm_line_join({lm_text(1778), "1"}))) << all_screens();
    EXPECT_EQ(k1(LM_SET_SUBMISSION_COUNT), 1);
    EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 1);
    EXPECT_EQ(k1(LM_SET_UNPRICED), 0);
    auto b = read(LM_KIND_SUBMISSION, 1);
    ASSERT_FALSE(b.empty());
    // As the field showed it, right-aligned; a Latin name reads the same in
    // both editions.
    EXPECT_EQ(b_text(b, LM_SUB_NAME, LM_SUB_NAME_LEN), std::string(25 - typed.size(), ' ') + typed);
    EXPECT_EQ(b_text(b, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN), "0123456789");
    EXPECT_EQ(b_text(b, LM_SUB_THIRD, 4), "R-77");
    // 100.00 of items less the level's 10 %.
    EXPECT_DOUBLE_EQ(at(b, LM_SUB_TOTAL), 90);
    EXPECT_EQ(lm_bid_locked(), 1);
    EXPECT_EQ(lm_bid_submitted_this_run(), 1);
    // The tender was closed and opened again: its records still read.
    EXPECT_FALSE(read(LM_KIND_SETTINGS, 1).empty());
}

TEST_P(SubmissionScreens, EscWritesNothing)
{
    // Each case leaves at a different point of the dialog. The third types the name, then Enter on
    // an empty identity, which is refused and keeps the field, then Esc.
    struct Case {
        const char* what;
        std::string keys;
    } cases[] = {
        {"Esc in the details", "ACME\x1b"},
        {"Esc at the confirmation", details("ACME", "1", "") + "\x1b"},
        {"a blank identity is refused, then Esc", "ACME\r\r\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(tender());
        screens.clear();
        run(4, c.keys);
        EXPECT_EQ(k1(LM_SET_SUBMISSION_COUNT), 0);
        EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 0);
        EXPECT_TRUE(read(LM_KIND_SUBMISSION, 1).empty());
        EXPECT_EQ(lm_bid_locked(), 0);
        // Closed at the end of each case so the next open starts from a fresh file.
        lm_close_tender();
    }
}

TEST_P(SubmissionScreens, TheConfirmationCountsTheUnpricedItems)
{
    struct Case {
        const char* what;
        QJsonArray items;
        int unpriced;
        std::vector<std::string> lines;
        std::vector<std::string> absent;
    } cases[] = {
        {"all priced", {item({0, 0, 1, 0, 1, 0}, 5, 1)}, 0, {}, {lm_text(1793)}},
        {"a note only: nothing unpriced",
         {item({0, 0, 1, 0, 1, 0}, 5, 1), item({0, 0, 1, 0, 2, 0}, 0, 0, LM_UNIT_NOTE)},
         0,
         {},
         {lm_text(1793)}},
        {"flag bit 7: takes part, not unpriced",
         {item({0, 0, 1, 0, 1, 0}, 5, 1), item({0, 0, 1, 0, 2, 0}, 0, 3, 5, 0x80)},
         0,
         {},
         {lm_text(1793)}},
        {"two unpriced with quantities",
         {item({0, 0, 1, 0, 1, 0}, 0, 1), item({0, 0, 1, 0, 2, 0}, 0, 2),
          item({0, 0, 1, 0, 3, 0}, 5, 1)},
         2,
         {formatted(1791, 2)},
         {formatted(1794, 0)}},
        {"one of two without quantity",
         {item({0, 0, 1, 0, 1, 0}, 0, 1), item({0, 0, 1, 0, 2, 0}, 0, 0)},
         2,
         {lm_line_join({lm_text(1793), formatted(1792, 2)}), formatted(1794, 1)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(tender(c.items));
        screens.clear();
        // Same keys in every case: name "B", identity "2", blank third field, then confirm. Only
        // the items differ, and so do the confirmation's lines.
        run(4, details("B", "2", "") + "9\r");
        for (const std::string& line : c.lines)
            EXPECT_TRUE(seen(line)) << line << "\n" << all_screens();
        for (const std::string& line : c.absent)
            EXPECT_FALSE(seen(line)) << line << "\n" << all_screens();
        // The count the confirmation showed is also what gets stored in the settings.
        EXPECT_EQ(k1(LM_SET_UNPRICED), c.unpriced);
        EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 1);
        lm_close_tender();
    }
}

TEST_P(SubmissionScreens, ReleaseKeepsRecordBAndTheNextSubmissionTakesNumber2)
{
    open(submitted(1, 1));
    // With a submission in force the command offers a release instead. Esc declines it, so nothing
    // changes, but both release texts must have shown.
    run(4, "\x1b"); // Esc: nothing released
    EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 1);
    EXPECT_TRUE(seen(formatted(1796, 1))) << all_screens();
    EXPECT_TRUE(seen(lm_text(1797))) << all_screens();
    screens.clear();
    // Confirming the release takes the submission out of force, keeps the count, its record and
    // the record's contents, and unlocks the prices.
    run(4, "9\r");
    EXPECT_TRUE(seen(lm_text(1800))) << all_screens();
    EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 0);
    EXPECT_EQ(k1(LM_SET_SUBMISSION_COUNT), 1);
    EXPECT_FALSE(read(LM_KIND_SUBMISSION, 1).empty());
    EXPECT_EQ(lm_bid_locked(), 0);
    screens.clear();
    // The next submission after a release takes number 2, and record 1 stays beside the new record
    // 2.
    run(4, details("Second", "99", "") + "9\r");
    EXPECT_TRUE(seen(lm_line_join({lm_text(1780), "012", lm_text(1781), "2"}))) << all_screens();
    EXPECT_EQ(k1(LM_SET_SUBMISSION_COUNT), 2);
    EXPECT_EQ(k1(LM_SET_CURRENT_SUBMISSION), 2);
    EXPECT_FALSE(read(LM_KIND_SUBMISSION, 1).empty());
    EXPECT_FALSE(read(LM_KIND_SUBMISSION, 2).empty());
}

TEST_P(SubmissionScreens, NinetyNineSubmissionsAreRefusedWithNothingWritten)
{
    // Refused both with no submission in force and with the 99th one in force. The snapshot of
    // every record shows that nothing was written.
    for (int current : {0, 99}) {
        SCOPED_TRACE(current);
        open(submitted(99, current));
        auto before = all_records();
        screens.clear();
        // A single Enter dismisses the refusal message; text 1783 must never appear.
        run(4, "\r");
        EXPECT_TRUE(seen(lm_text(1786))) << all_screens();
        EXPECT_TRUE(seen(lm_text(1787))) << all_screens();
        EXPECT_FALSE(seen(lm_text(1783))) << all_screens();
        EXPECT_EQ(all_records(), before);
        lm_close_tender();
    }
}

TEST_P(SubmissionScreens, StatusWindowInEachState)
{
    struct Case {
        const char* what;
        QJsonObject src;
        std::vector<std::string> lines;
    } cases[] = {
        {"not submitted", tender(), {lm_text(1756), lm_text(1758)}},
        {"submitted", submitted(3, 3), {lm_line_join({lm_text(1755), "3/4711"}), lm_text(1758)}},
        {"submitted and delivered",
         submitted(3, 3, true, 1),
         {lm_line_join({lm_text(1755), "3/4711"}), lm_text(1757)}},
        // The record of the submission in force is missing: repaired, and
        // the bid reads as not submitted.
        {"record B missing", submitted(2, 2, false), {lm_text(1756), lm_text(1758)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.src);
        screens.clear();
        run(5, "\r");
        // Texts 1747 to 1753 and the rule of 36 bytes show in every state; only the lines of
        // `c.lines` differ.
        for (int t = 1747; t <= 1753; ++t)
            EXPECT_TRUE(seen(lm_text(t))) << t << "\n" << all_screens();
        EXPECT_TRUE(seen(std::string(36, '\xCD'))) << all_screens();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(seen(line)) << line << "\n" << all_screens();
        lm_close_tender();
    }
}

TEST_P(SubmissionScreens, InstructionsShowTheirFiveTexts)
{
    open(tender());
    // One Enter closes the window, and each text from 1759 through 1764 must have shown.
    run(6, "\r");
    for (int t = 1759; t <= 1764; ++t)
        EXPECT_TRUE(seen(lm_text(t))) << t << "\n" << all_screens();
}

TEST_P(SubmissionScreens, TheReminderAtExit)
{
    struct Case {
        const char* what;
        QJsonObject src;
        bool submit;
        int line1; // 0: no reminder
    } cases[] = {
        {"not submitted", tender(), false, 1741},
        {"submitted in this run", tender(), true, 1742},
        {"submitted earlier, not delivered", submitted(1, 1), false, 1742},
        {"submitted and delivered", submitted(1, 1, true, 1), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.src);
        if (c.submit)
            run(4, details("ACME", "1", "") + "9\r");
        screens.clear();
        // Enter only when a reminder is expected. Where none is, an empty script means any window
        // would be met with Esc, and the check on `screens` catches it.
        script = c.line1 ? "\r" : "";
        played = 0;
        // The reminder is called directly, not through `run`, so no check on open windows follows.
        LmTenderRoutine reminder = lm_tender_exit_reminder();
        ASSERT_NE(reminder, nullptr);
        reminder();
        EXPECT_EQ(played, script.size());
        if (c.line1) {
            // Exactly one key was asked for, so the reminder must have fit into one window holding
            // texts 1740, the case's line, 1743 and 1744.
            ASSERT_EQ(screens.size(), 1u);
            for (int t : {1740, c.line1, 1743, 1744})
                EXPECT_NE(screens[0].find(lm_text(t)), std::string::npos) << t << "\n"
                                                                          << all_screens();
        } else {
            EXPECT_TRUE(screens.empty()) << all_screens();
        }
    }
}

// Parameters 1 and 2 give test names ending in English and Hebrew.
INSTANTIATE_TEST_SUITE_P(Editions, SubmissionScreens, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "English" : "Hebrew");
                         });
