// The totals window driven with keys: what it shows (labels, values, the
// last value in red, mirrored in the right-to-left edition), the keys that
// close it, F7 recomputing from all items, the wait cursor, and a damaged
// tender refused with a message.
#include "../bidder_fixture.h"
#include "edition_fixture.h"
#include "shell/codepage.h"
#include "shell/texts.h"
#include "store/store_internal.h"
#include "tender/screens/totals_window.h"
#include "tender/tender_io.h"
#include "tender/tender_ui.h"
#include "tender/totals.h"
#include "tender/totals_view.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

using namespace bidder_test;

namespace
{

// One row of the window as shown, left to right: its texts in reading
// order, and whether each is red.
struct Shown {
    std::vector<std::string> texts;
    std::vector<bool> red;
};

struct Window {
    std::string caption;
    std::vector<Shown> rows;
    LmTotalsStats stats; // of the recomputation before it showed
    int buttons = 0;
    bool inside_main_right = false;
};

std::vector<Window> windows;
std::vector<std::string> messages;
std::vector<int> script; // virtual-key codes; entries >= ACT run actions
std::size_t script_at = 0;
constexpr int ACT = 100000;
std::vector<std::function<void()>> actions;

std::string reading(const QByteArray& stored)
{
    return lm_dos_to_display(stored.constData(), -1, LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR)
        .trimmed()
        .toStdString();
}

Window capture(int wno)
{
    Window w;
    TWdoForm* f = winfo[wno].form;
    w.caption = winfo[wno].title ? reading(winfo[wno].title) : "";
    w.stats = lm_totals_stats;
    w.buttons = static_cast<int>(f->EscButtons.size());
    std::vector<TLabelSay*> labels;
    for (TLabelSay* l : f->findChildren<TLabelSay*>(Qt::FindDirectChildrenOnly))
        labels.push_back(l);
    std::sort(labels.begin(), labels.end(), [](TLabelSay* a, TLabelSay* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    int y = -1;
    for (TLabelSay* l : labels) {
        if (l->y() != y) {
            w.rows.emplace_back();
            y = l->y();
        }
        w.rows.back().texts.push_back(reading(l->Text));
        w.rows.back().red.push_back(l->FontColour == lm_colour(14));
        EXPECT_GE(l->x(), 0);
        EXPECT_LE(l->x() + l->width(), f->width()) << reading(l->Text);
    }
    return w;
}

// Notes the window asking for a key, then types the next key of the script
// (Esc when it has run out).
bool typist()
{
    if (wcurrent > 0 && winfo[wcurrent].form) {
        if (winfo[wcurrent].title &&
            reading(winfo[wcurrent].title) == reading(lm_text(LM_TOTALS_CAPTION_TEXT)))
            windows.push_back(capture(wcurrent));
        else
            messages.push_back(reading(winfo[wcurrent].form->findChild<TLabelSay*>()->Text));
    }
    int k = script_at < script.size() ? script[script_at++] : 0x1B;
    while (k >= ACT) {
        actions[static_cast<std::size_t>(k - ACT)]();
        k = script_at < script.size() ? script[script_at++] : 0x1B;
    }
    lm_record_key(k, 0);
    return true;
}

int waits_on = 0, waits_off = 0;
void count_wait(int on)
{
    (on ? waits_on : waits_off)++;
}

QJsonObject surcharge_tender()
{
    QJsonObject src = source(QJsonArray{0, 2, 2, 0, 3, 0});
    src.insert("levels", QJsonArray{level("M", {0, 1}), level("R", {0, 1, 1}, -5)});
    src.insert("items", QJsonArray{item({0, 1, 1, 0, 1, 0}, 200, 1)});
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", "a"}, {"percent", 10}},
                                            QJsonObject{{"label", "b"}, {"percent", -5}}});
    return src;
}

constexpr int VK_ENTER = 13, VK_ESC = 0x1B, VK_F7 = 0x76, VK_A = 0x41;
const short PATH[LM_LEVELS] = {0, 1, 1, 0, 1, 0};

} // namespace

class TotalsWindow : public testsupport::EnglishEdition
{
  protected:
    void SetUp() override
    {
        EnglishEdition::SetUp();
        windows.clear();
        messages.clear();
        script.clear();
        actions.clear();
        script_at = 0;
        waits_on = waits_off = 0;
        static const LmTenderUi ui = {count_wait, nullptr, nullptr, nullptr};
        lm_set_tender_ui(&ui);
        lm_set_key_source(typist);
    }
    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_set_tender_ui(nullptr);
        lm_close_tender();
        EnglishEdition::TearDown();
    }
    void hebrew()
    {
        lm_set_edition(0);
        std::string path = testsupport::binary_dir() + "/bin/texts/pricorah.txt";
        ASSERT_EQ(lm_load_texts(path.c_str(), lm_catalogue_to_dos_rtl), 0);
    }
};

TEST_F(TotalsWindow, ShowsEveryLevelTheDiscountsAndTheLastValueInRed)
{
    open(surcharge_tender());
    waits_on = waits_off = 0;
    script = {VK_A, VK_ENTER}; // a key of no meaning is read and ignored
    EXPECT_EQ(lm_show_totals(PATH, 4), K_ENTER);
    ASSERT_EQ(windows.size(), 2u);
    const Window& w = windows.back();
    EXPECT_EQ(w.caption, "Totals");
    EXPECT_EQ(w.buttons, 2); // Enter and F7
    std::vector<std::vector<std::string>> want = {
        {"200.00", "Sub-chapter 01 total"},     {"210.00", "After surcharge %   5.00"},
        {"210.00", "Chapter 01 total"},         {"210.00", "Tender total"},
        {"189.00", "General discount % 10.00"}, {"198.45", "General surcharge %  5.00"},
    };
    ASSERT_EQ(w.rows.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.rows[i].texts, want[i]);
        bool last = i + 1 == want.size();
        EXPECT_EQ(w.rows[i].red, (std::vector<bool>{last, false}));
    }
    EXPECT_EQ(waits_on, 1);
    EXPECT_GE(waits_off, 1);
    EXPECT_EQ(wno_opn, 0) << "the window is closed";
}

TEST_F(TotalsWindow, FromALevelListOnlyThatLevelUp)
{
    open(surcharge_tender());
    script = {VK_ESC};
    EXPECT_EQ(lm_show_totals(PATH, 1), K_ESC);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(windows[0].rows.size(), 4u);
    EXPECT_EQ(windows[0].rows[0].texts[1], "Chapter 01 total");
    EXPECT_EQ(windows[0].rows[1].texts[1], "Tender total");
}

TEST_F(TotalsWindow, F7RecomputesFromAllItemsAndShowsAgain)
{
    open(surcharge_tender());
    script = {VK_ENTER};
    ASSERT_EQ(lm_show_totals(PATH, 4), K_ENTER); // makes the totals records
    windows.clear();
    script_at = 0;
    // A price written behind the totals' back (no stale mark): only a
    // recomputation from the items finds it.
    actions = {[] {
        std::vector<unsigned char> rec;
        ASSERT_EQ(lm_tender_read(LM_KIND_ITEM, 0, PATH, &rec, LM_TENDER_FIXED_LEN), 0);
        lm_put_double(rec.data(), LM_ITEM_PRICE, 300);
        ASSERT_EQ(lm_tender_put(rec.data(), static_cast<int>(rec.size())), 0);
    }};
    lm_totals_stats = {};
    waits_on = 0;
    script = {ACT, VK_F7, VK_ENTER};
    EXPECT_EQ(lm_show_totals(PATH, 4), K_ENTER);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].stats.items_read, 0) << "nothing was stale";
    EXPECT_EQ(windows[0].rows[0].texts[0], "200.00");
    EXPECT_EQ(windows[1].stats.items_read, 1);
    EXPECT_EQ(windows[1].rows[0].texts[0], "300.00");
    EXPECT_EQ(windows[1].rows.back().texts[0], "297.68"); // 315 - 10 %, + 5 %
    EXPECT_EQ(waits_on, 2);
    // The file holds the recomputed totals.
    EXPECT_DOUBLE_EQ(at(totals_record(2, {0, 1, 1}), LM_TOTALS_AMOUNT), 300);
}

TEST_F(TotalsWindow, RightToLeftEditionMirrors)
{
    hebrew();
    LmBiDiMode = 1;
    open(surcharge_tender());
    script = {VK_ENTER};
    EXPECT_EQ(lm_show_totals(PATH, 4), K_ENTER);
    ASSERT_EQ(windows.size(), 1u);
    const Window& w = windows[0];
    EXPECT_EQ(w.caption, "סיכומים");
    ASSERT_EQ(w.rows.size(), 6u);
    // Left to right the label comes first now, the value at the right.
    EXPECT_EQ(w.rows[0].texts, (std::vector<std::string>{"תת-פרק 01 - סה\"כ", "200.00"}));
    EXPECT_EQ(w.rows[3].texts, (std::vector<std::string>{"מכרז - סה\"כ", "210.00"}));
    EXPECT_EQ(w.rows.back().red, (std::vector<bool>{false, true}));
}

// A totals record damaged in the data file after the open: the window is
// not shown, the incomplete-file message is, and nothing is written.
TEST_F(TotalsWindow, DamagedRecordGetsAMessageAndNothingWritten)
{
    QJsonObject src = surcharge_tender();
    // Sums no recomputation would leave: any write shows.
    src.insert("totals", QJsonArray{totals(0, {0}, 0, 999), totals(1, {0, 1}, 0, 999),
                                    totals(2, {0, 1, 1}, 0, 999)});
    std::string path = tender_test::make(src);
    open_existing(path);
    unsigned char key[LM_TENDER_KEY_LEN];
    const short level2[LM_LEVELS] = {0, 1, 1};
    lm_make_key(key, LM_KIND_TOTALS, 2, level2);
    std::string hex;
    for (unsigned char c : key)
        hex += QByteArray(1, static_cast<char>(c)).toHex().toStdString();
    // Through the store's own connection, which holds the pair locked.
    sqlite3* db = lmstore::pairs[LM_DEF_TENDER].db;
    ASSERT_EQ(sqlite3_exec(db, ("UPDATE records SET rec = NULL WHERE key = x'" + hex + "'").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_changes(db), 1);
    const auto level0 = totals_record(0, {0}), level1 = totals_record(1, {0, 1});

    script = {VK_ENTER};
    EXPECT_EQ(lm_show_totals(PATH, 4), K_ESC);
    EXPECT_TRUE(windows.empty());
    EXPECT_EQ(messages, (std::vector<std::string>{lm_text(3505)}));
    EXPECT_DOUBLE_EQ(at(level0, LM_TOTALS_AMOUNT), 999);
    EXPECT_TRUE(totals_record(0, {0}) == level0);
    EXPECT_TRUE(totals_record(1, {0, 1}) == level1);
}
