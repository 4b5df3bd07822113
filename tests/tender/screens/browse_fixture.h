// Shared set-up of the bill-of-quantities screen tests: a tiny tender of
// three chapters' worth of sections made from JSON and opened as the program
// opens it, and a typist that plays keys as the key reader asks for them
// and notes the texts of every other window it is asked to answer.
#pragma once
#include "../bidder_fixture.h"
#include "edition_fixture.h"
#include "type_key.h"
#include "window_texts.h"

#include "shell/texts.h"
#include "tender/screens/browse_lists.h"
#include "tender/screens/browse_path.h"
#include "tender/screens/level_browser.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QJsonArray>
#include <functional>
#include <string>
#include <vector>

namespace browse_test
{

using namespace bidder_test;

// Script entries from ACT on run actions[entry - ACT]; SHIFT_ESC types
// Shift+Esc.
inline constexpr int ACT = 100000;
inline constexpr int SHIFT_ESC = -27;
inline std::vector<int> script;
inline std::size_t scriptAt = 0;
inline std::vector<std::function<void()>> actions;
inline std::vector<std::string> messages; // texts of the windows answered
inline int keysRead = 0;

using testsupport::window_texts;

inline bool typist()
{
    ++keysRead;
    if (wcurrent > 0 && wcurrent != lm_browse_wno())
        messages.push_back(window_texts(wcurrent));
    // Past the script: Shift+Esc ends whatever runs.
    int k = scriptAt < script.size() ? script[scriptAt++] : SHIFT_ESC;
    while (k >= ACT) {
        actions[static_cast<std::size_t>(k - ACT)]();
        k = scriptAt < script.size() ? script[scriptAt++] : SHIFT_ESC;
    }
    if (k == SHIFT_ESC) {
        lm_record_key(K_ESC, SS_SHIFT);
    } else if (k == K_ESC || k == K_ENTER) {
        lm_record_key(k, 0);
    } else if (k >= 256) {
        testsupport::type_key_code(k);
    } else {
        lm_record_typed(static_cast<char32_t>(k));
    }
    return true;
}

inline int act(std::function<void()> f)
{
    actions.push_back(std::move(f));
    return ACT + static_cast<int>(actions.size()) - 1;
}

inline std::vector<int> typed(const char* text)
{
    std::vector<int> keys;
    for (const char* p = text; *p; ++p)
        keys.push_back(static_cast<unsigned char>(*p));
    return keys;
}

// Levels P, M, R used (widths 1), items of width 2:
//   R 1.1.1: items 1 (priced 10 x 2), 2 (unpriced, 3), 3 (a note)
//   R 1.1.2: items 1 (takes no price), 2 (unpriced)
//   R 1.2.1: item 1 (unpriced)
inline QJsonObject small_tender(bool partlyPriced = true)
{
    QJsonObject src = source(QJsonArray{1, 1, 1, 0, 2, 0});
    src.insert("levels",
               QJsonArray{level("P", {1}), level("M", {1, 1}), level("M", {1, 2}),
                          level("R", {1, 1, 1}), level("R", {1, 1, 2}), level("R", {1, 2, 1})});
    src.insert("items",
               QJsonArray{item({1, 1, 1, 0, 1}, partlyPriced ? 10 : 0, 2),
                          item({1, 1, 1, 0, 2}, 0, 3), item({1, 1, 1, 0, 3}, 0, 0, LM_UNIT_NOTE),
                          item({1, 1, 2, 0, 1}, 0, 4, 5, LM_ITEM_NO_PRICE),
                          item({1, 1, 2, 0, 2}, 0, 5), item({1, 2, 1, 0, 1}, 0, 6)});
    return src;
}

class BrowseTest : public testsupport::EnglishEdition
{
  protected:
    std::string path;

    void SetUp() override
    {
        testsupport::EnglishEdition::SetUp();
        lm_browse_reset_run();
        script.clear();
        scriptAt = 0;
        actions.clear();
        messages.clear();
        keysRead = 0;
        lm_set_key_source(typist);
    }
    void TearDown() override
    {
        lm_set_key_source(nullptr);
        lm_keyqueue_clear();
        lm_close_tender();
        testsupport::EnglishEdition::TearDown();
    }

    void open(const QJsonObject& src) { path = bidder_test::open(src, "browse"); }

    // The numbers of the current row of the current list.
    static std::vector<short> row()
    {
        if (!lm_view || !lm_view->current)
            return {};
        const short* n = lm_browse_node_numbers(lm_view->current);
        return std::vector<short>(n, n + LM_LEVELS);
    }

    static double price_of(std::vector<short> n)
    {
        return at(read(LM_KIND_ITEM, 0, std::move(n)), LM_ITEM_PRICE);
    }

    // What the current list's grid shows in a column of the current row.
    static std::string shown(int column)
    {
        int r = lm_view->firstRow + lm_list_node_row(lm_view->current) - 1;
        return lm_view->grid->cellText(r, column).trimmed().toStdString();
    }
    static QColor colour_of_current()
    {
        int r = lm_view->firstRow + lm_list_node_row(lm_view->current) - 1;
        auto& c = lm_view->grid->rowTextColour;
        return r < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(r)] : QColor();
    }
};

inline std::vector<short> N(std::initializer_list<short> n)
{
    std::vector<short> v(n);
    v.resize(LM_LEVELS, 0);
    return v;
}

inline std::string text_of(int n)
{
    return QByteArray(lm_text(n)).trimmed().toStdString();
}

} // namespace browse_test
