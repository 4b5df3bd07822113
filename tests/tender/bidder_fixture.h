// Shared set-up of the tests of the bidder's arithmetic: a tiny tender made
// from JSON, opened as the program opens it, and reads of its records.
#pragma once
#include "shell/state.h"
#include "store/record_store.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"
#include "tender_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstring>
#include <string>
#include <vector>

namespace bidder_test
{

// A source with settings of the given level widths and no records of levels
// or items yet; callers add "levels", "items", "totals" and so on.
inline QJsonObject source(QJsonArray widths)
{
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", "Arithmetic"}, {"number", 12}});
    src.insert("settings", QJsonObject{{"widths", widths}, {"issuing_version", 2.90}});
    return src;
}

inline QJsonObject item(std::vector<int> key, double price, double quantity, int unit = 5,
                        int flags = 0)
{
    QJsonArray k;
    for (int v : key)
        k.append(v);
    return QJsonObject{{"key", k},     {"price", price}, {"quantity", quantity},
                       {"unit", unit}, {"flags", flags}, {"description", "item"}};
}

inline QJsonObject level(const char* kind, std::vector<int> key, double discount = 0)
{
    QJsonArray k;
    for (int v : key)
        k.append(v);
    return QJsonObject{{"kind", kind}, {"key", k}, {"title", "level"}, {"discount", discount}};
}

inline QJsonObject totals(int lvl, std::vector<int> key, int stale, double amount,
                          double discounts = 0, double third = 0, double discount = 0)
{
    QJsonArray k;
    for (int v : key)
        k.append(v);
    return QJsonObject{
        {"level", lvl},           {"key", k},       {"stale", stale},      {"amount", amount},
        {"discounts", discounts}, {"third", third}, {"discount", discount}};
}

// Makes the tender and opens it as the program does.
inline std::string open(const QJsonObject& src, const char* name = "t")
{
    std::string path = tender_test::make(src, name);
    if (!lm_state)
        lm_state_create();
    lm_open_tender(path.c_str());
    lm_bid_reset_run();
    return path;
}

// Opens an existing tender as the program does.
inline void open_existing(const std::string& path)
{
    if (!lm_state)
        lm_state_create();
    lm_open_tender(path.c_str());
    lm_bid_reset_run();
}

// The record (kind, sub, numbers) of the open tender, or empty.
inline std::vector<unsigned char> read(int kind, int sub, std::vector<short> n = {})
{
    short k[LM_LEVELS] = {};
    for (std::size_t i = 0; i < n.size() && i < LM_LEVELS; ++i)
        k[i] = n[i];
    lm_tender_select();
    std::vector<unsigned char> rec;
    if (lm_tender_read(kind, sub, k, &rec, LM_TENDER_FIXED_LEN) != 0)
        rec.clear();
    return rec;
}

inline std::vector<unsigned char> totals_record(int lvl, std::vector<short> n)
{
    return read(LM_KIND_TOTALS, lvl, std::move(n));
}

inline double at(const std::vector<unsigned char>& rec, int off)
{
    return rec.size() >= static_cast<std::size_t>(off + 8) ? lm_get_double(rec.data(), off) : -1e99;
}

// Every record of the open tender in key order.
inline std::vector<std::vector<unsigned char>> all_records()
{
    lm_tender_select();
    std::vector<std::vector<unsigned char>> out;
    for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set()) {
        int len = 0;
        const unsigned char* r = lm_tender_last_record(&len);
        out.emplace_back(r, r + len);
    }
    return out;
}

// Every totals record of the open tender in key order.
inline std::vector<std::vector<unsigned char>> all_totals()
{
    std::vector<std::vector<unsigned char>> out;
    for (auto& r : all_records())
        if (r[0] == LM_KIND_TOTALS)
            out.push_back(r);
    return out;
}

class BidderTest : public ::testing::Test
{
  protected:
    void TearDown() override { lm_close_tender(); }
};

} // namespace bidder_test
