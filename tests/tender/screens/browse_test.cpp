// The bill-of-quantities screen driven with keys: where it starts, moving
// between levels and sets, and entering unit prices.
#include "browse_fixture.h"

#include "tender/screens/browse_command.h"
#include "tender/submission.h"

namespace browse_test
{

TEST_F(BrowseTest, FirstStartLandsOnTheFirstUnpricedItemThatIsNotANote)
{
    open(small_tender());
    std::vector<short> at;
    int level = -1;
    // The script holds only an action, so the values are read at the first key request, before any
    // key; past the script the typist types Shift+Esc, which ends the run.
    script = {act([&] {
        at = row();
        level = lm_browse_current_level();
    })};
    lm_browse_tender(nullptr);
    // Level 4 is the items' level; item 1 is priced, so the first unpriced item that is not a note
    // is 1.1.1.0.2.
    EXPECT_EQ(level, 4);
    EXPECT_EQ(at, N({1, 1, 1, 0, 2}));
}

TEST_F(BrowseTest, EveryItemPricedStartsOnTheFirstItem)
{
    QJsonObject src = small_tender();
    QJsonArray items;
    // Clears every item's flags, so none takes no price, and prices every item except the note, so
    // nothing is left unpriced.
    for (auto v : src["items"].toArray()) {
        QJsonObject o = v.toObject();
        o["flags"] = 0;
        if (o["unit"].toInt() != LM_UNIT_NOTE)
            o["price"] = 1.5;
        items.append(o);
    }
    src["items"] = items;
    open(src);
    std::vector<short> at;
    script = {act([&] { at = row(); })};
    lm_browse_tender(nullptr);
    // With nothing unpriced the start falls back to the first item.
    EXPECT_EQ(at, N({1, 1, 1, 0, 1}));
}

TEST_F(BrowseTest, APriceTypedIsWrittenWithTheTotalsStaleMarkAndTheAmountShown)
{
    QJsonObject src = small_tender();
    // A totals record for section 1.1.1 is stored so that its stale mark can be checked after the
    // price is written.
    QJsonArray totals{bidder_test::totals(2, {1, 1, 1}, 0, 20)};
    src.insert("totals", totals);
    open(src);
    std::string amount;
    double onDisk = 0;
    std::vector<int> keys = typed("12.5");
    // The keys land on 1.1.1.0.2, where the screen starts.
    script = keys;
    script.push_back(K_DOWN);
    script.push_back(act([&] {
        // The line was left: the price is on disk before the next key.
        onDisk = price_of({1, 1, 1, 0, 2});
        // Moves back onto the priced item so that shown(5) reads its row: 12.5 x quantity 3 =
        // 37.50.
        lm_list_key(K_UP, 0, 1, 1, 0);
        amount = shown(5);
    }));
    lm_browse_tender(nullptr);
    EXPECT_DOUBLE_EQ(onDisk, 12.5);
    EXPECT_EQ(amount, "37.50");
    // Closing and reopening reads the price and the totals back from the file and not from memory.
    lm_close_tender();
    open_existing(path);
    EXPECT_DOUBLE_EQ(price_of({1, 1, 1, 0, 2}), 12.5);
    auto t = totals_record(2, {1, 1, 1});
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[LM_TOTALS_STALE], 2);
}

TEST_F(BrowseTest, ItemsThatTakeNoPriceAndNotesCannotBePricedAndShowRed)
{
    open(small_tender());
    struct Seen {
        std::vector<short> n;
        QColor colour;
    };
    std::vector<Seen> seen;
    // Records the current row and its text colour at the moment of each look.
    auto look = [&] { seen.push_back({row(), colour_of_current()}); };
    // On the note (item 3), type a price and leave; then cross into the
    // next section (3524, any key) onto the item that takes no price.
    script = {K_DOWN, act(look)};
    for (int k : typed("7"))
        script.push_back(k);
    script.push_back(K_DOWN);
    script.push_back(' ');
    script.push_back(act(look));
    for (int k : typed("9"))
        script.push_back(k);
    script.push_back(K_DOWN);
    script.push_back(act(look));
    lm_browse_tender(nullptr);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].n, N({1, 1, 1, 0, 3}));
    // The note and the item that takes no price show red, while the ordinary unpriced item has no
    // colour set, which gives an invalid QColor.
    EXPECT_EQ(seen[0].colour, QColor(Qt::red));
    EXPECT_EQ(seen[1].n, N({1, 1, 2, 0, 1}));
    EXPECT_EQ(seen[1].colour, QColor(Qt::red));
    EXPECT_EQ(seen[2].n, N({1, 1, 2, 0, 2}));
    EXPECT_FALSE(seen[2].colour.isValid());
    // The typed 7 and 9 wrote nothing: both prices stay 0.
    EXPECT_DOUBLE_EQ(price_of({1, 1, 1, 0, 3}), 0);
    EXPECT_DOUBLE_EQ(price_of({1, 1, 2, 0, 1}), 0);
}

TEST_F(BrowseTest, CrossingTheEndOfASetShowsItsMessage)
{
    open(small_tender());
    struct Case {
        const char* name;
        std::vector<int> keys; // from the first unpriced item, 1.1.1.0.2
        int text;              // the message shown last
        std::vector<short> at; // the row then current
        int level;
    };
    const std::vector<Case> cases = {
        // Into the next section of the chapter: 3524, a key goes on.
        {"next section", {K_DOWN, K_DOWN, ' '}, 3524, N({1, 1, 2, 0, 1}), 4},
        // Esc at 3524 stays.
        {"stays", {K_DOWN, K_DOWN, K_ESC}, 3524, N({1, 1, 1, 0, 3}), 4},
        // End of the chapter: 3525, a key goes up to the sections.
        {"chapter end", {K_DOWN, K_DOWN, ' ', K_DOWN, K_DOWN, ' '}, 3525, N({1, 1, 2}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the run and setting lists_first_display to 1 makes each case start from the
        // same row, the one the case keys assume.
        lm_browse_reset_run();
        lm_tender->lists_first_display = 1;
        messages.clear();
        scriptAt = 0;
        actions.clear();
        std::vector<short> at;
        int level = -1;
        script = c.keys;
        script.push_back(act([&] {
            at = row();
            level = lm_browse_current_level();
        }));
        lm_browse_tender(nullptr);
        ASSERT_FALSE(messages.empty());
        // messages.back() is the last other window answered; its texts must equal the catalogue
        // text.
        EXPECT_EQ(messages.back(), text_of(c.text));
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(level, c.level);
    }
}

TEST_F(BrowseTest, TheLastItemOfTheBillSays3526)
{
    open(small_tender());
    std::vector<short> at;
    int level = -1;
    // Up to the chapters' sections, down the last chapter to its item.
    script = {K_ESC, K_ESC, K_DOWN, K_ENTER, K_ENTER, K_DOWN, ' ', act([&] {
                  at = row();
                  level = lm_browse_current_level();
              })};
    lm_browse_tender(nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), text_of(3526));
    // After the message the list has gone up to the sections, with the last chapter's section
    // 1.2.1 current.
    EXPECT_EQ(at, N({1, 2, 1}));
    EXPECT_EQ(level, 2);
}

TEST_F(BrowseTest, EnterDescendsEscAscendsAndLeavingTheTopEnds)
{
    open(small_tender());
    std::vector<int> levels;
    auto note = [&] { levels.push_back(lm_browse_current_level()); };
    // Each Esc goes one used level up, from items (4) to sections (2), chapters (1) and the top
    // (0); level 3 is skipped. Enter goes down to 1 again, and the last Esc, at the top, ends the
    // command.
    script = {act(note), K_ESC,   act(note), K_ESC, act(note), K_ESC,
              act(note), K_ENTER, act(note), K_ESC, act(note), K_ESC};
    int keysAfter = 0;
    lm_browse_tender(nullptr);
    keysAfter = static_cast<int>(scriptAt);
    EXPECT_EQ(levels, (std::vector<int>{4, 2, 1, 0, 1, 0}));
    // Every script entry was read, so the command ended at the final Esc and not at a Shift+Esc
    // typed past the script.
    EXPECT_EQ(keysAfter, static_cast<int>(script.size()));
}

TEST_F(BrowseTest, ThePathIsKeptBetweenTwoRunsOfTheCommand)
{
    open(small_tender());
    // First run: down to the next section's second item, Shift+Esc.
    script = {K_DOWN, K_DOWN, ' ', K_DOWN, SHIFT_ESC};
    lm_browse_tender(nullptr);
    // Path 0 holds the row where Shift+Esc left the list.
    EXPECT_EQ(std::vector<short>(lm_browse_path(0)->n, lm_browse_path(0)->n + 6),
              N({1, 1, 2, 0, 2}));
    // Second run: the first used level, then Enter follows the path.
    scriptAt = 0;
    actions.clear();
    std::vector<std::vector<short>> rows;
    std::vector<int> levels;
    auto note = [&] {
        rows.push_back(row());
        levels.push_back(lm_browse_current_level());
    };
    script = {act(note), K_ENTER, act(note), K_ENTER, act(note), K_ENTER, act(note), SHIFT_ESC};
    lm_browse_tender(nullptr);
    // The second run starts at the top (0), and each Enter follows the kept path: level 1, section
    // 1.1.2 at level 2, then item 1.1.2.0.2 at level 4.
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 4}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], N({1, 1, 2}));
    EXPECT_EQ(rows[3], N({1, 1, 2, 0, 2}));
}

TEST_F(BrowseTest, APathThatNoLongerFitsTheTenderIsReset)
{
    open(small_tender());
    LmBrowsePath* p = lm_browse_path(0);
    const short stale[6] = {7, 7, 7, 0, 7, 0};
    // Numbers that match no level in this tender.
    std::memcpy(p->n, stale, sizeof stale);
    lm_tender->lists_first_display = 0;
    std::vector<short> at;
    script = {act([&] { at = row(); })};
    lm_browse_tender(nullptr);
    // The path is dropped and the run starts on the top list's first row, 1.
    EXPECT_EQ(at, N({1}));
}

TEST_F(BrowseTest, ALockedBidShowsPricesButTakesNone)
{
    QJsonObject src = small_tender();
    QJsonObject settings = src["settings"].toObject();
    settings.insert("lock", 1);
    src["settings"] = settings;
    open(src);
    ASSERT_NE(lm_bid_locked(), 0);
    std::string price;
    std::vector<short> at;
    // Up from 1.1.1.0.2 reaches item 1, priced 10; the 99 typed after it and the Down write
    // nothing.
    script = {K_UP, act([&] {
                  at = row();
                  price = shown(4);
              })};
    for (int k : typed("99"))
        script.push_back(k);
    script.push_back(K_DOWN);
    lm_browse_tender(nullptr);
    EXPECT_EQ(at, N({1, 1, 1, 0, 1}));
    EXPECT_EQ(price, "10.00");
    EXPECT_DOUBLE_EQ(price_of({1, 1, 1, 0, 1}), 10);
    EXPECT_DOUBLE_EQ(price_of({1, 1, 1, 0, 2}), 0);
}

TEST_F(BrowseTest, SearchKeysOnlyRingTheBellForNow)
{
    open(small_tender());
    std::vector<short> at;
    // After F8 and the codes 347 and 357, the row is still the start row.
    script = {K_F8, 347, 357, act([&] { at = row(); })};
    lm_browse_tender(nullptr);
    EXPECT_EQ(at, N({1, 1, 1, 0, 2}));
}

} // namespace browse_test

namespace browse_test
{

// A section without items: Enter on it shows the empty-list message with
// the level's name and the list ends as Esc does.
TEST_F(BrowseTest, AnEmptyItemListSaysSoAndEndsAsEsc)
{
    // The same check runs on an open bid and on a locked one.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        QJsonObject src = small_tender();
        QJsonArray levels = src["levels"].toArray();
        // Adds section 1.1.3, which has no items.
        levels.append(level("R", {1, 1, 3}));
        src["levels"] = levels;
        if (locked) {
            QJsonObject settings = src["settings"].toObject();
            settings.insert("lock", 1);
            src["settings"] = settings;
        }
        open(src);
        messages.clear();
        scriptAt = 0;
        actions.clear();
        int level = -1;
        std::vector<short> at;
        // Up to the sections of chapter 1.1, the last one, Enter; a key
        // answers the message.
        script = {K_ESC, K_END, K_ENTER, ' ', act([&] {
                      level = lm_browse_current_level();
                      at = row();
                  })};
        lm_browse_tender(nullptr);
        ASSERT_FALSE(messages.empty());
        // Open bid: text 3538; locked bid: text 3536; either is followed by a space and text 1719.
        EXPECT_EQ(messages.back(), text_of(locked ? 3536 : 3538) + " " + text_of(1719));
        // Ending as Esc leaves the sections list current, on 1.1.3.
        EXPECT_EQ(level, 2);
        EXPECT_EQ(at, N({1, 1, 3}));
        // Closed and reset so the next round opens afresh.
        lm_close_tender();
        lm_browse_reset_run();
    }
}

TEST_F(BrowseTest, AFloppyTenderShowsItsNoteWhileALevelListIsCurrent)
{
    open(small_tender());
    lm_tender->floppy = 1;
    std::vector<bool> shown;
    auto look = [&] {
        bool any = false;
        // Searches windows 1..50 for an open, visible form whose texts contain text 3550.
        for (int w = 1; w <= 50; ++w)
            if (wisopen(w) && winfo[w].form && winfo[w].form->isVisible() &&
                window_texts(w).find(text_of(3550)) != std::string::npos)
                any = true;
        shown.push_back(any);
    };
    script = {act(look), K_ESC, act(look), K_ENTER, act(look)};
    lm_browse_tender(nullptr);
    // Not shown on the item list, shown on the sections list after Esc, and hidden again after
    // Enter goes back to the items.
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
}

} // namespace browse_test

namespace browse_test
{

// F5 opens the totals window of the current row's path, also on a locked
// bid, and the list goes on where it was.
TEST_F(BrowseTest, F5ShowsTheTotalsOfTheCurrentPathAfterAPriceAndOnALockedBid)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "open");
        QJsonObject src = small_tender();
        if (locked) {
            QJsonObject settings = src["settings"].toObject();
            settings.insert("lock", 1);
            src["settings"] = settings;
        }
        open(src);
        messages.clear();
        scriptAt = 0;
        actions.clear();
        std::vector<short> at;
        // Open bid: 12.5 typed on 1.1.1.0.2 and then Up writes the price and moves to item 1;
        // locked bid: no typing, and the row stays where it started.
        script = locked ? std::vector<int>{} : typed("12.5");
        if (!locked)
            script.push_back(K_UP);
        // F5 opens the totals window and Enter closes it; its texts are noted when the typist is
        // asked for that Enter.
        for (int k : {K_F5, K_ENTER})
            script.push_back(k);
        script.push_back(act([&] { at = row(); }));
        lm_browse_tender(nullptr);
        ASSERT_FALSE(messages.empty());
        const std::string& totals = messages.back();
        EXPECT_NE(totals.find("Tender total"), std::string::npos) << totals;
        // 10 x 2, and 12.50 x 3 once priced.
        EXPECT_NE(totals.find(locked ? "20.00" : "57.50"), std::string::npos) << totals;
        // After the totals window closes, the list is on the same row as before F5.
        EXPECT_EQ(at, locked ? N({1, 1, 1, 0, 2}) : N({1, 1, 1, 0, 1}));
        lm_close_tender();
        lm_browse_reset_run();
    }
}

} // namespace browse_test

namespace browse_test
{

// A price typed over a price replaces it.
TEST_F(BrowseTest, APriceTypedOverAPriceReplacesIt)
{
    open(small_tender());
    // Up reaches item 1, priced 10; typing 7 and then Down replaces that price with 7.
    script = {K_UP};
    for (int k : typed("7"))
        script.push_back(k);
    script.push_back(K_DOWN);
    lm_browse_tender(nullptr);
    EXPECT_DOUBLE_EQ(price_of({1, 1, 1, 0, 1}), 7);
}

} // namespace browse_test
