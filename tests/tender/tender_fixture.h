// Shared helpers of the tender tests: making tenders from JSON text, reading
// their records back, and changing one record in place.
#pragma once
#include "exchange/tender_json.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "test_support.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tender_test
{

inline QJsonObject json(const char* text)
{
    QJsonParseError err;
    QJsonDocument d = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_TRUE(d.isObject()) << err.errorString().toStdString() << " in " << text;
    return d.object();
}

// Makes the tender `name` in a fresh folder; returns its path without extension.
inline std::string make(const QJsonObject& src, const char* name = "t")
{
    std::string path = testsupport::temp_dir() + "/" + name;
    QString error;
    EXPECT_EQ(tt_make(src, QString::fromStdString(path), false, &error), 0) << error.toStdString();
    return path;
}

inline std::string make(const char* src_text, const char* name = "t")
{
    return make(json(src_text), name);
}

// A descriptor of the tests' own, current while they read or change a pair.
struct Reader {
    lm_file_desc desc{};
    char fixed[1300]{};
    char* record = nullptr;
    Reader()
    {
        lm_store_init();
        desc = {-1, -1, fixed, &record, LM_DESC_VARIABLE, 0, ".lrm", ".lmx"};
    }
    ~Reader() { std::free(record); }
    int open(const std::string& path)
    {
        lm_curr_desc = &desc;
        return lm_open_file(LM_DEF_TENDER, path.c_str());
    }
    void close() { lm_close_file(LM_DEF_TENDER); }
};

// Every readable record of the pair in key order.
inline std::vector<QByteArray> records(const std::string& path, long long* size = nullptr)
{
    Reader r;
    EXPECT_EQ(r.open(path), 0) << path;
    std::vector<QByteArray> out;
    for (int rc = lm_first_record(); rc == 0 || rc == -1; rc = lm_next_in_set())
        if (rc == 0)
            out.emplace_back(r.record, r.desc.var_len);
    if (size)
        *size = lm_file_size();
    r.close();
    return out;
}

// Replaces the record with key (kind, sub, zeros) by `bytes`.
inline void rewrite(const std::string& path, int kind, int sub, const QByteArray& bytes)
{
    Reader r;
    ASSERT_EQ(r.open(path), 0);
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, kind, sub, nullptr);
    ASSERT_EQ(lm_find_rewrite(key, bytes.constData(), static_cast<int>(bytes.size())), 0);
    r.close();
}

// The record (kind, sub, zeros), or empty.
inline QByteArray record(const std::string& path, int kind, int sub)
{
    Reader r;
    EXPECT_EQ(r.open(path), 0);
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, kind, sub, nullptr);
    QByteArray out;
    if (lm_get_equal(key) == 0)
        out = QByteArray(r.record, r.desc.var_len);
    r.close();
    return out;
}

} // namespace tender_test
