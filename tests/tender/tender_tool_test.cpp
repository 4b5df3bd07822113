// tender-tool's conversion: records at their offsets, defaults, refusals,
// and make -> dump -> make giving back the same records byte for byte.
#include "tender_fixture.h"

#include "textwin/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <random>

using namespace tender_test;

namespace
{

const unsigned char* u(const QByteArray& r)
{
    return reinterpret_cast<const unsigned char*>(r.constData());
}

void expect_round_trip(const std::string& path)
{
    long long size = 0;
    std::vector<QByteArray> first = records(path, &size);
    QJsonObject dumped = tt_json_from_records(first, size);
    // Through the text form, as a user's file would go.
    QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(dumped).toJson()).object();
    std::string again = make(reread, "again");
    std::vector<QByteArray> second = records(again, &size);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i][0] == 'G' && second[i][0] == 'G' &&
            lm_get_i32(u(first[i]), LM_FILE_INFO_STAMP) !=
                lm_get_i32(u(second[i]), LM_FILE_INFO_STAMP)) {
            // A correct stamp is written again for the new file.
            EXPECT_EQ(lm_get_i32(u(second[i]), LM_FILE_INFO_STAMP), size);
            continue;
        }
        EXPECT_EQ(first[i].toHex().toStdString(), second[i].toHex().toStdString())
            << "record " << i;
    }
}

QJsonObject read_json_file(const std::string& file)
{
    QFile f(QString::fromStdString(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return QJsonDocument::fromJson(f.readAll()).object();
}

TEST(TenderTool, DemoTendersRoundTrip)
{
    for (const char* name : {"demo-en", "demo-he"}) {
        std::string src = testsupport::source_dir() + "/examples/" + name + ".json";
        if (!QFileInfo::exists(QString::fromStdString(src)))
            continue;
        SCOPED_TRACE(name);
        expect_round_trip(make(read_json_file(src), name));
    }
}

TEST(TenderTool, GeneratedTendersRoundTrip)
{
    for (bool hebrew : {false, true}) {
        SCOPED_TRACE(hebrew ? "hebrew" : "english");
        std::string path = make(tt_generate(400, hebrew ? 2 : 3, 11, hebrew));
        expect_round_trip(path);
    }
}

// Records of every kind filled with random bytes: whatever the fields make
// of them, a dump must keep the rest.
TEST(TenderTool, RandomBytesOfEveryKindRoundTrip)
{
    std::mt19937 rng(1234);
    QJsonArray raw;
    struct {
        int kind, sub, min_len, max_len;
    } kinds[] = {
        {'A', 0, 150, 220},  {'K', 1, 60, 100},  {'K', 2, 14, 60},  {'G', 0, 48, 48},
        {'P', 0, 30, 130},   {'M', 0, 104, 104}, {'R', 0, 14, 104}, {'T', 0, 104, 140},
        {'S', 0, 14, 300},   {2, 3, 40, 60},     {'B', 4, 70, 90},  {'N', 10, 120, 120},
        {'N', 11, 100, 130}, {'Z', 9, 14, 40},   {7, 0, 14, 30},
    };
    short serial = 1;
    for (auto& k : kinds) {
        int copies = (k.kind == 'A' || k.kind == 'K' || k.kind == 'G' || k.kind == 'N') ? 1 : 6;
        for (int c = 0; c < copies; ++c) {
            int len = k.min_len +
                      static_cast<int>(rng() % static_cast<unsigned>(k.max_len - k.min_len + 1));
            QByteArray r(len, '\0');
            for (int i = 14; i < len; ++i)
                r[i] = static_cast<char>(rng() % 4 == 0 ? rng() % 256 : rng() % 96 + 32);
            QJsonArray key{0, 0, 0, 0, 0, 0};
            if (copies > 1)
                key = QJsonArray{serial++, static_cast<int>(rng() % 200) - 100, 0, 0, 0, 0};
            QJsonObject o{{"sub", k.sub}, {"key", key}, {"hex", QString::fromLatin1(r.toHex())}};
            if (k.kind >= 'A')
                o["kind"] = QString(QChar(k.kind));
            else
                o["kind"] = k.kind;
            raw.append(o);
        }
    }
    QJsonObject src{{"header", QJsonValue::Null}, {"settings", QJsonValue::Null}, {"raw", raw}};
    expect_round_trip(make(src, "random"));
}

TEST(TenderTool, FieldsLandAtTheirOffsets)
{
    std::string path = make(R"({
      "header": {"name": "N", "code": "C1", "number": -2, "report_flags": [5, 6],
                 "text_direction": 0, "levy_percent": 1.5, "format_level": 4},
      "settings": {"separator": "/", "lock": 1, "submission_count": 3, "current_submission": 2,
                   "check_code": "0420", "unpriced": 9, "min_version": 285, "text_metric": 6.5},
      "items": [{"key": [1, 2, 3, 4, 5, -1], "unit": 12, "flags": 146, "quantity": 2.5,
                 "price": 10.25, "description": "Line one\nline two"}],
      "discount_lines": [{"label": "a", "percent": 1}, {"label": "b", "percent": 2},
                         {"label": "c", "percent": -3}, {"label": "d", "percent": 4}],
      "submissions": [{"number": 2, "total": 100.5, "report_total": 99, "identity": "123456789",
                       "name": "Builder Ltd", "third": "x", "delivered": 1}],
      "totals": [{"level": 2, "key": [1, 2, 3, 0, 0, 0], "stale": 2, "amount": 7, "discounts": 8,
                  "third": 9, "discount": 10}]
    })");
    QByteArray a = record(path, 'A', 0);
    ASSERT_GE(a.size(), LM_HEADER_LEN);
    EXPECT_EQ(lm_get_i16(u(a), 154), -2);
    EXPECT_EQ(u(a)[156], 5);
    EXPECT_EQ(u(a)[157], 6);
    EXPECT_EQ(a.mid(158, 10), QByteArray("C1        "));
    EXPECT_FLOAT_EQ(lm_get_float(u(a), 172), 1.5f);
    EXPECT_EQ(lm_get_i16(u(a), 180), 4);

    QByteArray k = record(path, 'K', 1);
    const signed char widths[6] = {0, 2, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<signed char>(k[14 + i]), widths[i]);
    EXPECT_EQ(k[32], '/');
    EXPECT_EQ(lm_get_i16(u(k), 48), 1);
    EXPECT_EQ(lm_get_i16(u(k), 50), 3);
    EXPECT_EQ(lm_get_i16(u(k), 52), 2);
    EXPECT_EQ(k.mid(54, 4), QByteArray("0420"));
    EXPECT_EQ(lm_get_i16(u(k), 58), 9);
    EXPECT_EQ(u(k)[65], 1);
    EXPECT_EQ(lm_get_i16(u(k), 66), 285);
    EXPECT_FLOAT_EQ(lm_get_float(u(k), 76), 2.90f);
    EXPECT_FLOAT_EQ(lm_get_float(u(k), 80), 6.5f);

    Reader r;
    ASSERT_EQ(r.open(path), 0);
    short n[6] = {1, 2, 3, 4, 5, -1};
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'S', 0, n);
    ASSERT_EQ(lm_get_equal(key), 0);
    QByteArray s(r.record, r.desc.var_len);
    EXPECT_EQ(u(s)[14], 146);
    EXPECT_EQ(u(s)[15], 12);
    EXPECT_EQ(u(s)[20], 0);
    EXPECT_DOUBLE_EQ(lm_get_double(u(s), 24), 10.25);
    EXPECT_DOUBLE_EQ(lm_get_double(u(s), 32), 2.5);
    EXPECT_EQ(s.mid(48), QByteArray("Line one\x10line two\x7f"));

    short tn[6] = {1, 2, 3, 0, 0, 0};
    lm_make_key(key, 2, 2, tn);
    ASSERT_EQ(lm_get_equal(key), 0);
    QByteArray t(r.record, r.desc.var_len);
    EXPECT_EQ(t.size(), LM_TOTALS_LEN);
    EXPECT_EQ(u(t)[14], 2);
    EXPECT_DOUBLE_EQ(lm_get_double(u(t), 16), 7);
    EXPECT_DOUBLE_EQ(lm_get_double(u(t), 40), 10);
    r.close();

    QByteArray n10 = record(path, 'N', 10), n11 = record(path, 'N', 11);
    ASSERT_EQ(n10.size(), LM_DISC_LEN);
    ASSERT_EQ(n11.size(), LM_DISC_LEN);
    EXPECT_EQ(n10.mid(14, 3), QByteArray("\x82\x82\x82"));
    EXPECT_DOUBLE_EQ(lm_get_double(u(n10), 48), -3);
    EXPECT_EQ(n10.mid(96, 20), QByteArray("c                   "));
    EXPECT_EQ(u(n11)[14], 130);
    EXPECT_EQ(u(n11)[15], 0);
    EXPECT_DOUBLE_EQ(lm_get_double(u(n11), 32), 4);

    QByteArray b = record(path, 'B', 2);
    ASSERT_EQ(b.size(), LM_SUB_LEN);
    EXPECT_DOUBLE_EQ(lm_get_double(u(b), 16), 99);
    EXPECT_DOUBLE_EQ(lm_get_double(u(b), 24), 100.5);
    EXPECT_EQ(b.mid(32, 10), QByteArray("123456789 "));
    EXPECT_EQ(b.mid(42, 11), QByteArray("Builder Ltd"));
    EXPECT_EQ(u(b)[75], 1);
}

TEST(TenderTool, EmptySourceGivesAUsableTenderWithDefaults)
{
    std::string path = make("{}");
    QByteArray k = record(path, 'K', 1);
    EXPECT_EQ(k.mid(14, 6), QByteArray("\x00\x02\x02\x02\x03\x00", 6));
    EXPECT_FLOAT_EQ(lm_get_float(u(k), 76), 2.90f);
    EXPECT_EQ(u(k)[65], 0); // no minimum version
    EXPECT_FALSE(record(path, 'N', 10).isEmpty());
    EXPECT_FALSE(record(path, 'N', 11).isEmpty());
    EXPECT_TRUE(record(path, 'K', 2).isEmpty());
    LmTenderCheck c;
    EXPECT_EQ(lm_tender_check(path.c_str(), &c), LM_GATE_USABLE) << lm_tender_gate_text(c.gate);
}

TEST(TenderTool, RightToLeftTextsAreStoredInVisualOrder)
{
    std::string path = make(R"({"levels": [{"kind": "P", "key": [1,0,0,0,0,0], "rtl": true,
                                            "title": "עבודות עפר 12"}]})");
    Reader r;
    ASSERT_EQ(r.open(path), 0);
    short n[6] = {1, 0, 0, 0, 0, 0};
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'P', 0, n);
    ASSERT_EQ(lm_get_equal(key), 0);
    QByteArray p(r.record, r.desc.var_len);
    r.close();
    QByteArray expected = lm_display_to_dos(QString::fromUtf8("עבודות עפר 12"), LM_DIR_RTL);
    EXPECT_EQ(u(p)[20], 1);
    EXPECT_EQ(p.mid(41, expected.size()).toHex(), expected.toHex());
    EXPECT_EQ(tt_text_from_stored(expected, true), QString::fromUtf8("עבודות עפר 12"));
}

TEST(TenderTool, MakeRefusesToOverwriteWithoutForce)
{
    std::string path = make("{}");
    QString error;
    EXPECT_EQ(tt_make(json("{}"), QString::fromStdString(path), false, &error), 1);
    EXPECT_TRUE(error.contains("--force")) << error.toStdString();
    EXPECT_EQ(tt_make(json(R"({"header": {"name": "new"}})"), QString::fromStdString(path + ".lrm"),
                      true, &error),
              0);
    EXPECT_EQ(record(path, 'A', 0).mid(14, 3), QByteArray("new"));
}

TEST(TenderTool, WrongSourcesAreRefusedAndLeaveNoFile)
{
    struct {
        const char* src;
        const char* message;
    } cases[] = {
        {R"({"levels": [{"kind": "S"}]})", "kind"},
        {R"({"items": [{"key": [1,0,0,0,1,0]}, {"key": [1,0,0,0,1,0]}]})",
         "two records have the key"},
        {R"({"discount_lines": [{}, {}, {}, {}, {}]})", "four"},
        {R"({"raw": [{"kind": true}]})", "kind"},
    };
    for (auto& c : cases) {
        std::string path = testsupport::temp_dir() + "/bad";
        QString error;
        EXPECT_EQ(tt_make(json(c.src), QString::fromStdString(path), false, &error), 1) << c.src;
        EXPECT_TRUE(error.contains(c.message)) << c.src << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".lrm"))) << c.src;
    }
}

TEST(TenderTool, GeneratedTenderHasEveryKindOfItem)
{
    QJsonObject src = tt_generate(2000, 3, 5, false);
    QJsonArray items = src["items"].toArray();
    ASSERT_EQ(items.size(), 2000);
    int notes = 0, included = 0, no_price = 0, priced = 0, multi_line = 0;
    for (const QJsonValue& v : items) {
        QJsonObject o = v.toObject();
        notes += o["unit"].toInt() == LM_UNIT_NOTE;
        included += (o["flags"].toInt() & LM_ITEM_INCLUDED) != 0;
        no_price += (o["flags"].toInt() & LM_ITEM_NO_PRICE) != 0;
        priced += o["price"].toDouble() > 0;
        multi_line += o["description"].toString().contains('\n');
    }
    EXPECT_GT(notes, 0);
    EXPECT_GT(included, 0);
    EXPECT_GT(no_price, 0);
    EXPECT_GT(priced, 0);
    EXPECT_LT(priced, 400);
    EXPECT_GT(multi_line, 0);
    // The same seed gives the same tender.
    EXPECT_EQ(tt_generate(2000, 3, 5, false), src);
}

} // namespace

namespace
{

struct ToolRun {
    int code;
    QByteArray out, err;
};

ToolRun tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TENDER_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(TenderToolCommand, GenerateCheckDumpMake)
{
    QString dir = QString::fromStdString(testsupport::temp_dir());
    QString tender = dir + "/gen";
    EXPECT_EQ(
        tool({"generate", "--items", "120", "--levels", "2", "--seed", "4", "--hebrew", tender})
            .code,
        0);
    // No overwriting without --force.
    ToolRun again = tool({"generate", "--items", "5", tender});
    EXPECT_EQ(again.code, 2);
    EXPECT_TRUE(again.err.contains("--force"));
    ToolRun check = tool({"check", tender + ".LRM"});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("usable"));
    ToolRun dump = tool({"dump", tender});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    QJsonDocument doc = QJsonDocument::fromJson(dump.out);
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.object()["items"].toArray().size(), 120);
    QFile src(dir + "/gen.json");
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write(dump.out);
    src.close();
    EXPECT_EQ(tool({"make", dir + "/gen.json", tender}).code, 2);
    EXPECT_EQ(tool({"make", "--force", dir + "/gen.json", tender}).code, 0);
    EXPECT_EQ(tool({"dump", tender}).out, dump.out);
}

TEST(TenderToolCommand, CheckNamesTheRefusingGate)
{
    struct {
        const char* src;
        const char* words;
    } cases[] = {
        {R"({"settings": {"issuing_version": 2.91}})", "version gate"},
        {R"({"header": {"format_level": 8}})", "format level"},
        {R"({"settings": null})", "K/1"},
        {R"({"raw": [{"kind": "G", "sub": 0, "hex": "4700000000000000000000000000000000000000000000000000000000000000000000000000000000000000ffffff7f"}]})",
         "size gate"},
    };
    for (auto& c : cases) {
        std::string path = make(c.src);
        ToolRun r = tool({"check", QString::fromStdString(path)});
        EXPECT_EQ(r.code, 1) << c.src;
        EXPECT_TRUE(r.out.contains(c.words)) << r.out.toStdString();
    }
    ToolRun missing = tool({"check", QString::fromStdString(testsupport::temp_dir() + "/none")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.contains("write-access gate"));
}

} // namespace
