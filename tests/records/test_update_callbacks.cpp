// The update screen's callbacks and function keys, typed through the key
// reader: the order and arguments of the write callbacks and the notice,
// a function key pressed while a typed price is unwritten, F4 and Shift+F9,
// lists in entry order, a readRecord that refuses records while the window
// fills and slides, and the bytes of a record that no layout describes.
#include "update_fixture.h"

#include "../store/fault_vfs.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace updtest;

namespace
{

// Each callback appends its name, and for some its arguments, so a case can compare the whole
// sequence at once.
std::vector<std::string> calls;
// The prices beforeWrite saw in the old and the new node; -1 means it has not run.
double oldPriceSeen = -1, newPriceSeen = -1;
// What each callback returns; afterAllSays of -1 makes afterAll return the notice flag it
// received.
int afterWriteSays = 0, afterWrite2Says = 0, keyChangedSays = 0, afterAllSays = -1;
bool changeKey = false;
// The buildRecord in place before install_callbacks, which the captureless wrapper calls first.
int (*plainBuild)(ListNode*, void*) = nullptr;

// True when any shown message contains the text with that number.
bool shown(int text)
{
    return std::any_of(messages.begin(), messages.end(), [&](const std::string& m) {
        return m.find(text_of(text)) != std::string::npos;
    });
}

void install_callbacks(ListMode& m)
{
    // The trace is cleared so each case starts empty; all state lives in globals because the
    // callbacks are captureless lambdas.
    calls.clear();
    plainBuild = m.buildRecord;
    m.buildRecord = [](ListNode* n, void* f) {
        calls.push_back("build");
        int len = plainBuild(n, f);
        if (changeKey) {
            auto* u = reinterpret_cast<UpdNode*>(n);
            u->key[12] = 9; // N5, a place after its own in the same section
            // The changed key is copied into the node's record and into out, so the record that is
            // written carries it as well.
            std::memcpy(u->rec, u->key, 14);
            std::memcpy(out, u->key, 14);
        }
        return len;
    };
    m.beforeWrite = [](int when, ListNode* n, ListNode* old, int zero) {
        calls.push_back("before " + std::to_string(when) + " " + std::to_string(zero));
        // beforeWrite gets the new node first and the old one second; the test checks that the old
        // price equals the file's earlier price and that the new one differs.
        oldPriceSeen = reinterpret_cast<UpdNode*>(old)->price;
        newPriceSeen = reinterpret_cast<UpdNode*>(n)->price;
    };
    m.afterWrite = [](ListNode*) {
        calls.push_back("afterWrite");
        return afterWriteSays;
    };
    m.afterWrite2 = [](ListNode*) {
        calls.push_back("afterWrite2");
        return afterWrite2Says;
    };
    m.keyChanged = [](ListNode* n, ListNode* old) {
        calls.push_back("keyChanged");
        EXPECT_NE(std::memcmp(reinterpret_cast<UpdNode*>(n)->key,
                              reinterpret_cast<UpdNode*>(old)->key, 14),
                  0);
        return keyChangedSays;
    };
    m.afterAll = [](int zero, ListNode*, ListNode*, int notice) {
        calls.push_back("afterAll " + std::to_string(zero) + " " + std::to_string(notice));
        return afterAllSays < 0 ? notice : afterAllSays;
    };
}

TEST_F(UpdateTest, WriteCallbacksRunInOrderAndDecideTheNotice)
{
    // Each case gives every callback's return, the call order expected and whether text 4005
    // appears. In every case the order is build, beforeWrite, afterWrite, afterWrite2, then
    // afterAll, with keyChanged before afterAll only when the key changed. afterAll's notice
    // argument is 1 when an earlier callback returned 1, and the text shows only when afterAll
    // returns nonzero: in "afterWrite2 asks, afterAll says no" it gets 1 and returns 0, so nothing
    // appears.
    struct Case {
        const char* name;
        bool keyChange;
        int afterWrite, afterWrite2, keyChanged, afterAll; // afterAll -1: passes it on
        std::vector<std::string> order;
        bool notice; // text 4005
    } cases[] = {
        {"plain write, no notice",
         false,
         0,
         0,
         0,
         -1,
         {"build", "before 1 0", "afterWrite", "afterWrite2", "afterAll 0 0"},
         false},
        {"afterWrite asks",
         false,
         1,
         0,
         0,
         -1,
         {"build", "before 1 0", "afterWrite", "afterWrite2", "afterAll 0 1"},
         true},
        {"afterWrite2 asks, afterAll says no",
         false,
         0,
         1,
         0,
         0,
         {"build", "before 1 0", "afterWrite", "afterWrite2", "afterAll 0 1"},
         false},
        {"afterAll alone asks",
         false,
         0,
         0,
         0,
         1,
         {"build", "before 1 0", "afterWrite", "afterWrite2", "afterAll 0 0"},
         true},
        {"key change asks",
         true,
         0,
         0,
         1,
         -1,
         {"build", "before 1 0", "afterWrite", "afterWrite2", "keyChanged", "afterAll 0 1"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        // The callbacks are installed after build, on the mode build set up, and the globals set
        // next drive the case.
        install_callbacks(mode);
        changeKey = c.keyChange;
        afterWriteSays = c.afterWrite;
        afterWrite2Says = c.afterWrite2;
        keyChangedSays = c.keyChanged;
        afterAllSays = c.afterAll;
        const double before = filePrice(0);
        script = {'7', K_DOWN, K_ESC};
        lm_update(nullptr, endKeys);
        EXPECT_EQ(calls, c.order);
        EXPECT_EQ(shown(4005), c.notice);
        EXPECT_DOUBLE_EQ(oldPriceSeen, before) << "beforeWrite sees the old record";
        EXPECT_NE(newPriceSeen, before) << "and the new one";
        EXPECT_EQ(lm_update_writes, 1);
        // changeKey is reset and the fixture rebuilt so the next case starts from an unchanged
        // file and list.
        changeKey = false;
        rebuild();
    }
}

TEST_F(UpdateTest, NoCallbackRunsForAnUnchangedLine)
{
    build(10, UM_UPDATE);
    if (IsSkipped())
        return;
    install_callbacks(mode);
    afterAllSays = 1;
    // Down, Down and Up only pass over unchanged lines, so even with afterAll set to ask, no
    // callback runs and no message shows.
    script = {K_DOWN, K_DOWN, K_UP, K_ESC};
    lm_update(nullptr, endKeys);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(messages.empty());
    // afterAllSays is a global that outlives the test, so its pass-on value is restored.
    afterAllSays = -1;
}

// ---- a function key while a typed price is unwritten ----------------------

double priceSeenByCommand = -1;
int commandRuns = 0;
UpdateTest* running = nullptr;

// Reads record 0's price from the file through the running fixture at the moment the command runs,
// which shows whether the typed price was written before it.
int totals_command(int)
{
    ++commandRuns;
    priceSeenByCommand = running->filePrice(0);
    return 0;
}

TEST_F(UpdateTest, FunctionKeyCommandSeesTheTypedPriceWritten)
{
    // The fault layer is installed once; the first action arms it only in the failing case, the
    // second disarms it, and the end of the test disarms it again.
    storetest::fault_vfs_install();
    struct Case {
        const char* name;
        bool writeFails;
        int runs;
    } cases[] = {{"the write succeeds", false, 1}, {"the write fails", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        running = this;
        commandRuns = 0;
        priceSeenByCommand = -1;
        const double before = filePrice(0);
        // ACT runs the first action after '7' is typed, just before F5 leaves the line; in the
        // failing case ACT + 1 disarms the fault after the failed write, and Enter answers the
        // message.
        actions = {[&] {
                       if (c.writeFails)
                           storetest::fault_vfs_arm(0, -1);
                   },
                   [] { storetest::fault_vfs_arm(-1, -1); }};
        // F5 is bound to totals_command, and the {0, nullptr} entry ends the table.
        const LmKeyAction keysOfScreen[] = {{K_F5, totals_command}, {0, nullptr}};
        script = c.writeFails ? std::vector<int>{'7', ACT, K_F5, ACT + 1, K_ENTER, K_ESC}
                              : std::vector<int>{'7', ACT, K_F5, K_ESC};
        EXPECT_EQ(lm_update(keysOfScreen, endKeys), K_ESC);
        // The command runs only when the unwritten line could be written first: once when the
        // write succeeds, never when it fails.
        EXPECT_EQ(commandRuns, c.runs);
        if (c.writeFails) {
            EXPECT_TRUE(shown(4004));
            EXPECT_DOUBLE_EQ(filePrice(0), before);
            EXPECT_EQ(lm_update_writes, 0);
        } else {
            EXPECT_NE(priceSeenByCommand, before) << "the command saw the typed price";
            EXPECT_DOUBLE_EQ(priceSeenByCommand, filePrice(0));
            EXPECT_EQ(lm_update_writes, 1);
            EXPECT_EQ(number(view.current), 1) << "the command does not move the list";
        }
        rebuild();
    }
    storetest::fault_vfs_arm(-1, -1);
}

TEST_F(UpdateTest, FunctionKeyWithoutCommandEndsTheScreenKeepingTheLine)
{
    build(10, UM_UPDATE);
    if (IsSkipped())
        return;
    const double before = filePrice(0);
    const LmKeyAction keysOfScreen[] = {{K_F7, nullptr}, {0, nullptr}};
    script = {'7', K_F7};
    // F7 has no command, so the screen ends and returns F7, with the typed line written before it
    // ends.
    EXPECT_EQ(lm_update(keysOfScreen, endKeys), K_F7);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_NE(filePrice(0), before);
}

// ---- F4 and Shift+F9 ---------------------------------------------------------

TEST_F(UpdateTest, F4AndShiftF9EndTheScreenAndPushTheirKeyBack)
{
    // Each case gives the mode flags, the keys typed, the key lm_update returns, the one key left
    // in the queue and the writes expected. F4 pushes back itself, while the key the cases call
    // Shift+F9 pushes back K_ENTER; a '7' typed before either is written.
    struct Case {
        const char* name;
        int flags;
        std::vector<int> keys;
        int result, pushed, writes;
    } cases[] = {
        {"F4 at the start column", UF_START_AT_COLUMN, {K_F4}, K_F4, K_F4, 0},
        {"F4 after a change", UF_REDRAW_ABORTED, {'7', K_F4}, K_F4, K_F4, 1},
        {"Shift+F9", 0, {349}, 349, K_ENTER, 0},
        {"Shift+F9 after a change", 0, {'7', 349}, 349, K_ENTER, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(10, UM_UPDATE);
        if (IsSkipped())
            return;
        mode.flags = c.flags;
        const double before = filePrice(0);
        // Both F4 and the Shift+F9 code are end keys here, and 0 ends the list.
        const int ends[] = {K_DOWN, K_UP, K_ESC, K_F4, 349, 0};
        script = c.keys;
        EXPECT_EQ(lm_update(nullptr, ends), c.result);
        EXPECT_EQ(lm_update_writes, c.writes);
        EXPECT_EQ(filePrice(0) != before, c.writes == 1);
        // Exactly one key must be in the type-ahead queue, the pushed one; asserting first keeps
        // getone from reading an empty queue.
        ASSERT_EQ(lm_keyqueue_count(), 1);
        EXPECT_EQ(getone(), c.pushed);
        rebuild();
    }
}

// ---- lists in entry order ------------------------------------------------------

int saved = 0;
// saveOnly's call count and the price it stored in the node.
double savedPrice = 0;

TEST_F(UpdateTest, EntryOrderListSavesThroughSaveOnlyAndNotTheStore)
{
    build(10, UM_UPDATE);
    if (IsSkipped())
        return;
    // With LL_ENTRY_ORDER the line is kept through saveOnly alone: buildRecord fails the test if
    // it is called, and saveOnly copies the fixture's price into the node.
    list.flags |= LL_ENTRY_ORDER;
    saved = 0;
    mode.buildRecord = [](ListNode*, void*) {
        ADD_FAILURE() << "no record is built for the store";
        return -1;
    };
    mode.saveOnly = [](ListNode* n) {
        ++saved;
        savedPrice = price;
        reinterpret_cast<UpdNode*>(n)->price = price;
        return 0;
    };
    const std::string before = fileRecord(0);
    script = {'7', K_DOWN, K_ESC};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(lm_update_writes, 1);
    // The write counts as one, yet the file record is byte for byte as before, while the node
    // holds the new price.
    EXPECT_EQ(fileRecord(0), before);
    EXPECT_NE(savedPrice,
              get_double(reinterpret_cast<const unsigned char*>(before.data()), LM_ITEM_PRICE_AT));
    EXPECT_DOUBLE_EQ(reinterpret_cast<UpdNode*>(list.first)->price, savedPrice);
}

// ---- readRecord refusing records -----------------------------------------------

TEST_F(UpdateTest, RecordsRefusedByReadRecordNeverShowWhileFillingAndSliding)
{
    build(90, UM_UPDATE);
    if (IsSkipped())
        return;
    // Every third item does not belong to this screen.
    d.readRecord = [](ListNode* n) {
        int r = read_item(n);
        // Returning 1 refuses the record; ordinals 2, 5, 8 and so on are refused whatever
        // read_item returned.
        return reinterpret_cast<UpdNode*>(n)->ordinal % 3 == 2 ? 1 : r;
    };
    // The window is reloaded with 20 records under the new readRecord, so the first fill already
    // skips the refused ones.
    lm_list_first(20, sizeof(UpdNode), 0);
    lm_list_view_end(0, 1);
    ASSERT_EQ(list.count, 20);
    std::vector<double> prices;
    for (int i = 0; i < 90; ++i)
        prices.push_back(filePrice(i));
    std::vector<int> keysTyped(40, K_DOWN); // slides the window well past its first fill
    keysTyped.push_back('7');
    keysTyped.push_back(K_UP);
    for (int i = 0; i < 5; ++i)
        keysTyped.push_back(K_UP);
    keysTyped.push_back(K_ESC);
    script = keysTyped;
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 1);
    EXPECT_EQ(list.count, 20) << "sliding keeps the loaded count";
    for (ListNode* n = list.first; n; n = n->next)
        EXPECT_NE(number(n) % 3, 0) << "refused item " << number(n) << " is loaded";
    // The 41st accepted item (the 61st of the set) got the price.
    const int edited = 41 + 41 / 2 - 1; // ordinal of the 41st accepted item
    ASSERT_NE(edited % 3, 2);
    bool found = false;
    for (ListNode* n = list.first; n; n = n->next)
        if (reinterpret_cast<UpdNode*>(n)->ordinal == edited) {
            found = true;
            // The node of the edited item must hold the price the file now holds for it.
            EXPECT_DOUBLE_EQ(reinterpret_cast<UpdNode*>(n)->price, filePrice(edited));
        }
    EXPECT_TRUE(found);
    // Every other one of the 90 file prices must be as it was read before the run.
    for (int i = 0; i < 90; ++i) {
        if (i != edited) {
            EXPECT_DOUBLE_EQ(filePrice(i), prices[static_cast<std::size_t>(i)]) << "item " << i;
        }
    }
    EXPECT_NE(filePrice(edited), prices[static_cast<std::size_t>(edited)]);
}

// ---- bytes no layout describes -----------------------------------------------------

TEST_F(UpdateTest, RewriteKeepsEveryByteBesideThePrice)
{
    build(10, UM_UPDATE);
    if (IsSkipped())
        return;
    // The issuer's record gets a tail that no layout describes.
    std::string rec = fileRecord(3);
    // 41 bytes counting up from 0xA0 are appended to record 3 and stored with lm_find_rewrite; the
    // list is then reloaded so the node carries the longer record.
    for (int i = 0; i < 41; ++i)
        rec += static_cast<char>(0xA0 + i);
    lm_curr_desc = &desc;
    ASSERT_EQ(lm_find_rewrite(keys[3].data(), rec.data(), static_cast<int>(rec.size())), 0);
    lm_list_first(50, sizeof(UpdNode), 0);
    lm_list_view_end(0, 1);
    const std::string before = fileRecord(3);
    ASSERT_EQ(before, rec);
    script = {K_DOWN, K_DOWN, K_DOWN, '7', K_DOWN, K_ESC};
    lm_update(nullptr, endKeys);
    EXPECT_EQ(lm_update_writes, 1);
    const std::string after = fileRecord(3);
    // The same size means the tail survived; beyond that, every byte outside the eight price bytes
    // at LM_ITEM_PRICE_AT must match, and the price bytes must differ.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < LM_ITEM_PRICE_AT || i >= LM_ITEM_PRICE_AT + 8) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_NE(after.substr(LM_ITEM_PRICE_AT, 8), before.substr(LM_ITEM_PRICE_AT, 8));
}

} // namespace
