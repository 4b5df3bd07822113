// tender-tool's conversion: records at their offsets, defaults, refusals,
// and make -> dump -> make giving back the same records byte for byte.
#include "tender_fixture.h"

#include "shell/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <cmath>
#include <cstring>
#include <random>
#include <sqlite3.h>

using namespace tender_test;

namespace
{

// Bytes are read as unsigned, so checks compare 0 to 255, as with 146.
const unsigned char* u(const QByteArray& r)
{
    return reinterpret_cast<const unsigned char*>(r.constData());
}

// Reads every record and the file size, dumps them to JSON, and makes a second pair "again" from
// it. Then it compares that pair record by record.
void expect_round_trip(const std::string& path)
{
    long long size = 0;
    std::vector<QByteArray> first = records(path, &size);
    QJsonObject dumped = tt_json_from_records(first, size);
    // Through the text form, as a user's file would go.
    QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(dumped).toJson()).object();
    std::string again = make(reread, "again");
    // `size` now holds the new pair's file size, which the stamp check below compares against.
    std::vector<QByteArray> second = records(again, &size);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Only record G may differ, and only in its stamp, because the new file has its own size.
        // When the stamps agree, the records are compared in full like any other.
        if (first[i][0] == 'G' && second[i][0] == 'G' &&
            lm_get_i32(u(first[i]), LM_FILE_INFO_STAMP) !=
                lm_get_i32(u(second[i]), LM_FILE_INFO_STAMP)) {
            // A correct stamp is written again for the new file.
            EXPECT_EQ(lm_get_i32(u(second[i]), LM_FILE_INFO_STAMP), size);
            continue;
        }
        // The bytes are compared as hex strings, so a mismatch prints readable bytes.
        EXPECT_EQ(first[i].toHex().toStdString(), second[i].toHex().toStdString())
            << "record " << i;
    }
}

// A missing file fails the expectation and gives an empty object.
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
        SCOPED_TRACE(name);
        ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(src))) << src;
        // Each demo is made under its own name before the round trip.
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
    // A fixed seed makes the same records on every run, so any failure repeats.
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
        // A, K, G and N are written once, with key numbers all zero. Every other kind gets six
        // copies, each with its own first key number from `serial`, because two records with the
        // same key are refused.
        int copies = (k.kind == 'A' || k.kind == 'K' || k.kind == 'G' || k.kind == 'N') ? 1 : 6;
        for (int c = 0; c < copies; ++c) {
            int len = k.min_len +
                      static_cast<int>(rng() % static_cast<unsigned>(k.max_len - k.min_len + 1));
            QByteArray r(len, '\0');
            // The first 14 bytes stay zero because the key comes from "key". The other bytes are
            // printable in about three cases of four and any value otherwise.
            for (int i = 14; i < len; ++i)
                r[i] = static_cast<char>(rng() % 4 == 0 ? rng() % 256 : rng() % 96 + 32);
            QJsonArray key{0, 0, 0, 0, 0, 0};
            if (copies > 1)
                key = QJsonArray{serial++, static_cast<int>(rng() % 200) - 100, 0, 0, 0, 0};
            QJsonObject o{{"sub", k.sub}, {"key", key}, {"hex", QString::fromLatin1(r.toHex())}};
            // Letter kinds are written as one-character strings, while kinds below 'A', such as 2
            // and 7, are written as numbers.
            if (k.kind >= 'A')
                o["kind"] = QString(QChar(k.kind));
            else
                o["kind"] = k.kind;
            raw.append(o);
        }
    }
    // A null header and null settings leave keys A/0 and K/1 to the raw records.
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
    // The header puts "number" as a short at 154, the report flags in bytes 156 and 157, the code
    // blank-padded to 10 at 158, the levy float at 172 and format_level at 180.
    EXPECT_EQ(lm_get_i16(u(a), 154), -2);
    EXPECT_EQ(u(a)[156], 5);
    EXPECT_EQ(u(a)[157], 6);
    EXPECT_EQ(a.mid(158, 10), QByteArray("C1        "));
    EXPECT_FLOAT_EQ(lm_get_float(u(a), 172), 1.5f);
    EXPECT_EQ(lm_get_i16(u(a), 180), 4);

    QByteArray k = record(path, 'K', 1);
    // The source sets no widths, so the default widths are expected.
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
    // This source does not set 2.90. The same value comes back from the empty source too.
    EXPECT_FLOAT_EQ(lm_get_float(u(k), 76), 2.90f);
    EXPECT_FLOAT_EQ(lm_get_float(u(k), 80), 6.5f);

    // record() only builds keys whose numbers are all zero, so the item's full key is looked up
    // directly.
    Reader r;
    ASSERT_EQ(r.open(path), 0);
    short n[6] = {1, 2, 3, 4, 5, -1};
    unsigned char key[LM_TENDER_KEY_LEN];
    lm_make_key(key, 'S', 0, n);
    ASSERT_EQ(lm_get_equal(key), 0);
    QByteArray s(r.record, r.desc.var_len);
    // Byte 14 holds the flags, byte 15 the unit, and the price and quantity are doubles at 24 and
    // 32. The description starts at 48: the line break is stored as 0x10 and the text ends with
    // 0x7f.
    EXPECT_EQ(u(s)[14], 146);
    EXPECT_EQ(u(s)[15], 12);
    EXPECT_EQ(u(s)[20], 0);
    EXPECT_DOUBLE_EQ(lm_get_double(u(s), 24), 10.25);
    EXPECT_DOUBLE_EQ(lm_get_double(u(s), 32), 2.5);
    EXPECT_EQ(s.mid(48), QByteArray("Line one\x10line two\x7f"));

    short tn[6] = {1, 2, 3, 0, 0, 0};
    // The totals entry is found as kind 2, sub-code 2, with its key numbers. The record has the
    // fixed totals length, with the amount at 16 and the discount at 40.
    lm_make_key(key, 2, 2, tn);
    ASSERT_EQ(lm_get_equal(key), 0);
    QByteArray t(r.record, r.desc.var_len);
    EXPECT_EQ(t.size(), LM_TOTALS_LEN);
    EXPECT_EQ(u(t)[14], 2);
    EXPECT_DOUBLE_EQ(lm_get_double(u(t), 16), 7);
    EXPECT_DOUBLE_EQ(lm_get_double(u(t), 40), 10);
    r.close();

    // Both discount records have a fixed length. Line c has its percent at 48 and its label at 96
    // of N/10, and line d has its percent at 32 of N/11.
    QByteArray n10 = record(path, 'N', 10), n11 = record(path, 'N', 11);
    ASSERT_EQ(n10.size(), LM_DISC_LEN);
    ASSERT_EQ(n11.size(), LM_DISC_LEN);
    EXPECT_EQ(n10.mid(14, 3), QByteArray("\x82\x82\x82"));
    EXPECT_DOUBLE_EQ(lm_get_double(u(n10), 48), -3);
    EXPECT_EQ(n10.mid(96, 20), QByteArray("c                   "));
    EXPECT_EQ(u(n11)[14], 130);
    EXPECT_EQ(u(n11)[15], 0);
    EXPECT_DOUBLE_EQ(lm_get_double(u(n11), 32), 4);

    // Submission number 2 becomes record B/2. It holds report_total at 16, total at 24, the
    // identity blank-padded to 10 at 32, the name at 42 and delivered at 75.
    QByteArray b = record(path, 'B', 2);
    ASSERT_EQ(b.size(), LM_SUB_LEN);
    EXPECT_DOUBLE_EQ(lm_get_double(u(b), 16), 99);
    EXPECT_DOUBLE_EQ(lm_get_double(u(b), 24), 100.5);
    EXPECT_EQ(b.mid(32, 10), QByteArray("123456789 "));
    EXPECT_EQ(b.mid(42, 11), QByteArray("Builder Ltd"));
    EXPECT_EQ(u(b)[75], 1);
}

// Without any fields, make still writes the default widths, both discount records and no K/2, and
// check finds the result usable.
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
    // Byte 20 marks the title as right to left. The title starts at 41 and must match
    // lm_display_to_dos byte for byte, and it must read back to the same text.
    EXPECT_EQ(u(p)[20], 1);
    EXPECT_EQ(p.mid(41, expected.size()).toHex(), expected.toHex());
    EXPECT_EQ(tt_text_from_stored(expected, true), QString::fromUtf8("עבודות עפר 12"));
}

TEST(TenderTool, MakeRefusesToOverwriteWithoutForce)
{
    std::string path = make("{}");
    QString error;
    // Making the same path again without force returns 1. With force, a path given with ".lrm"
    // names the same pair and replaces it.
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
        // A refused source must not leave a ".lrm" behind.
        EXPECT_EQ(tt_make(json(c.src), QString::fromStdString(path), false, &error), 1) << c.src;
        EXPECT_TRUE(error.contains(c.message)) << c.src << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + ".lrm"))) << c.src;
    }
}

// The counts of notes, included, unpriced, priced and multi-line items must each be above zero.
// Fewer than 400 of the 2000 items may carry a price.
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

QByteArray file_bytes(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    // Returns the whole file, or an empty array if it cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList files_in(const std::string& dir)
{
    // Hidden files are listed too, sorted by name, so leftover journals or temporary files show
    // up.
    return QDir(QString::fromStdString(dir)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

std::string folder_of(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).path().toStdString();
}

// One row per kind of field a source can get wrong. Each is refused with a
// message naming the record and the field, and writes nothing: no new pair,
// and an old pair (make --force) stays byte for byte.
TEST(TenderTool, WrongFieldsAreRefusedAndWriteNothing)
{
    // Offsets in "extra" must run from 0 to LM_RECORD_MAX - 1, and "length" from 14 to
    // LM_RECORD_MAX.
    const std::string max = std::to_string(LM_RECORD_MAX);
    const std::string last = std::to_string(LM_RECORD_MAX - 1);
    struct {
        std::string src;
        std::string message;
    } cases[] = {
        {R"({"items": [{}, {}, {}, {"quantity": "1150"}]})",
         R"(items[3]: "quantity" must be a finite number, not a string)"},
        {R"({"totals": [{"amount": true}]})", R"(totals[0]: "amount" must be a finite number)"},
        {R"({"items": [{"key": [1, 65548]}]})",
         R"(items[0]: "key[1]" must be a whole number from -32768 to 32767, not 65548)"},
        {R"({"levels": [{"kind": "P", "key": [-32769]}]})", R"(levels[0]: "key[0]")"},
        {R"({"levels": [{"kind": "P", "key": [1, 2, 3, 4, 5, 6, 7]}]})",
         R"(levels[0]: "key" has 7 numbers; at most 6)"},
        {R"({"items": [{"key": "1"}]})", R"(items[0]: "key" must be an array)"},
        {R"({"items": [{"unit": 300}]})",
         R"(items[0]: "unit" must be a whole number from 0 to 255, not 300)"},
        {R"({"items": [{"flags": -1}]})", R"(items[0]: "flags")"},
        {R"({"header": {"format_level": 65543}})",
         R"(header: "format_level" must be a whole number from -32768 to 32767)"},
        {R"({"header": {"report_flags": [0, 256]}})", R"(header: "report_flags[1]")"},
        {R"({"header": {"text_direction": "rtl"}})", R"(header: "text_direction")"},
        {R"({"settings": {"widths": [0, 128]}})",
         R"(settings: "widths[1]" must be a whole number from -128 to 127)"},
        {R"({"settings": {"lock": 1.5}})", R"(settings: "lock" must be a whole number)"},
        {R"({"settings": {"min_version": "290"}})", R"(settings: "min_version")"},
        {R"({"settings": {"issuing_version": 1e39}})",
         R"(settings: "issuing_version" is beyond the range of a float)"},
        {R"({"levels": [{"kind": "P", "rtl": 2}]})", R"(levels[0]: "rtl" must be true or false)"},
        {R"({"levels": [{"kind": "S"}]})", R"(levels[0]: "kind" must be "P", "M", "R" or "T")"},
        {R"({"totals": [{"level": 256}]})", R"(totals[0]: "level")"},
        {R"({"submissions": [{"number": -1}]})", R"(submissions[0]: "number")"},
        {R"({"submissions": [{"delivered": 256}]})", R"(submissions[0]: "delivered")"},
        {R"({"header": {"name": "12345678901234567890123456789012345678901"}})",
         R"(header: "name" is 41 characters long; its field holds 40)"},
        {R"({"submissions": [{"identity": "12345678901"}]})",
         R"(submissions[0]: "identity" is 11 characters long; its field holds 10)"},
        {R"({"levels": [{"kind": "T", "title": ")" + std::string(64, 't') + R"("}]})",
         R"(levels[0]: "title" is 64 characters long; its field holds 63)"},
        {R"({"discount_lines": [{"label": "123456789012345678901"}]})",
         R"(discount_lines[0]: "label" is 21 characters long; its field holds 20)"},
        {R"({"display_code": "123456789012345678901"})",
         R"("display_code" is 21 characters long; its field holds 20)"},
        {R"({"settings": {"check_code": "12345"}})", R"(settings: "check_code")"},
        {R"({"settings": {"separator": "ab"}})", R"(settings: "separator")"},
        {R"({"items": [{"description": "日本"}]})", R"(which code page 862 has not)"},
        {R"({"items": [{"description": 5}]})", R"(items[0]: "description" must be a string)"},
        {R"({"raw": [{"kind": "Z", "hex": "5a0g"}]})", R"(raw[0]: "hex" is not hex)"},
        {R"({"raw": [{"kind": "Z", "hex": "5a0"}]})", R"(raw[0]: "hex" has an odd number)"},
        {R"({"raw": [{"kind": 256}]})", R"(raw[0]: "kind")"},
        {R"({"raw": [{"kind": "Z", "sub": 256}]})", R"(raw[0]: "sub")"},
        {R"({"items": [{"extra": {"2147483000": "00"}}]})",
         R"(items[0]: "extra" offset "2147483000" must be a whole number from 0 to )" + last},
        {R"({"items": [{"extra": {"-1": "00"}}]})", R"(items[0]: "extra" offset "-1")"},
        {R"({"items": [{"extra": {")" + last + R"(": "0000"}}]})",
         R"(items[0]: "extra.)" + last + R"(" holds 2 bytes; at most 1)"},
        {R"({"items": [{"extra": {"20": "zz"}}]})", R"(items[0]: "extra.20" is not hex)"},
        {R"({"header": {"length": 13}})",
         R"(header: "length" must be a whole number from 14 to )" + max},
        {R"({"levels": {}})", R"("levels" must be an array)"},
        {R"({"items": [5]})", R"(items[0])"},
        {R"({"settings": 5})", R"("settings" must be an object or null)"},
        {R"({"items": [{"key": [1,0,0,0,1,0]}, {"key": [1,0,0,0,1,0]}]})",
         "two records have the key"},
    };
    // Each case runs twice. First into a fresh folder, which must stay empty. Then with force over
    // an existing pair, whose two files must stay byte for byte with no others beside them.
    for (auto& c : cases) {
        SCOPED_TRACE(c.src);
        QJsonObject src = json(c.src.c_str());
        std::string dir = testsupport::temp_dir();
        QString error;
        EXPECT_EQ(tt_make(src, QString::fromStdString(dir + "/t"), false, &error), 1);
        EXPECT_TRUE(error.contains(QString::fromStdString(c.message))) << error.toStdString();
        EXPECT_EQ(files_in(dir), QStringList()) << files_in(dir).join(' ').toStdString();

        std::string old = make(R"({"header": {"name": "old"}})");
        QByteArray data = file_bytes(old + ".lrm"), index = file_bytes(old + ".lmx");
        EXPECT_EQ(tt_make(src, QString::fromStdString(old), true, &error), 1);
        EXPECT_EQ(file_bytes(old + ".lrm"), data);
        EXPECT_EQ(file_bytes(old + ".lmx"), index);
        EXPECT_EQ(files_in(folder_of(old)), QStringList({"t.lmx", "t.lrm"}));
    }
}

// The last value each field holds is taken as it is.
TEST(TenderTool, FieldsAtTheEdgeOfTheirBytesAreTaken)
{
    const std::string last = std::to_string(LM_RECORD_MAX - 1);
    std::string path = make((R"({
      "header": {"name": "1234567890123456789012345678901234567890", "number": -32768,
                 "report_flags": [255, 0], "format_level": 7, "levy_percent": 3.4028234e38},
      "settings": {"widths": [-128, 127, 2, 2, 3, 0], "lock": 32767, "check_code": "9999"},
      "items": [{"key": [-32768, 32767, 0, 0, 1, 0], "unit": 255, "flags": 0,
                 "price": 1e308, "extra": {")" +
                             last + R"(": "ff"}}]
    })")
                                .c_str());
    QByteArray a = record(path, 'A', 0);
    // A name of exactly 40 characters fills bytes 14 to 53.
    EXPECT_EQ(a.mid(14, 40), QByteArray("1234567890123456789012345678901234567890"));
    EXPECT_EQ(lm_get_i16(u(a), LM_HEADER_NUMBER), -32768);
    EXPECT_EQ(u(a)[LM_HEADER_REPORT_FLAG1], 255);
    EXPECT_FLOAT_EQ(lm_get_float(u(a), LM_HEADER_LEVY), 3.4028234e38f);
    QByteArray k = record(path, 'K', 1);
    EXPECT_EQ(static_cast<signed char>(k[LM_SET_WIDTHS]), -128);
    EXPECT_EQ(static_cast<signed char>(k[LM_SET_WIDTHS + 1]), 127);
    EXPECT_EQ(lm_get_i16(u(k), LM_SET_LOCK), 32767);
    long long size = 0;
    bool found = false;
    for (const QByteArray& r : records(path, &size)) {
        if (r[0] != 'S')
            continue;
        found = true;
        LmTenderKey key;
        lm_key_get(u(r), &key);
        EXPECT_EQ(key.n[0], -32768);
        EXPECT_EQ(key.n[1], 32767);
        EXPECT_EQ(u(r)[LM_ITEM_UNIT], 255);
        EXPECT_DOUBLE_EQ(lm_get_double(u(r), LM_ITEM_PRICE), 1e308);
        // An "extra" byte at the last offset stretches the item record to LM_RECORD_MAX bytes,
        // with 0xff as its last byte.
        ASSERT_EQ(r.size(), LM_RECORD_MAX);
        EXPECT_EQ(u(r)[LM_RECORD_MAX - 1], 0xff);
    }
    EXPECT_TRUE(found);
}

// make --force puts the new pair in place whole, with no temporary pair left
// beside it and no journal of the old pair that could be played back into it.
TEST(TenderTool, MakeForceReplacesThePairAndDropsItsJournals)
{
    std::string path = make(R"({"header": {"name": "old"}})");
    // Journals are planted beside the old pair. After force, only the two pair files may remain.
    for (const char* suffix : {".lrm-journal", ".lmx-journal"}) {
        QFile j(QString::fromStdString(path + suffix));
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("left by the old pair");
    }
    QString error;
    ASSERT_EQ(
        tt_make(json(R"({"header": {"name": "new"}})"), QString::fromStdString(path), true, &error),
        0)
        << error.toStdString();
    EXPECT_EQ(files_in(folder_of(path)), QStringList({"t.lmx", "t.lrm"}));
    EXPECT_EQ(record(path, 'A', 0).mid(14, 3), QByteArray("new"));
    LmTenderCheck c;
    EXPECT_EQ(lm_tender_check(path.c_str(), &c), LM_GATE_USABLE) << lm_tender_gate_text(c.gate);
}

} // namespace

namespace
{

struct ToolRun {
    int code;
    QByteArray out, err;
};

// Runs the built tool as its own process and waits up to 60 seconds. The exit code and both
// outputs are read whether or not it finished.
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
    // The check accepts an upper-case ".LRM" extension.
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
    // A pair made from its own dump dumps to exactly the same text.
    EXPECT_EQ(tool({"dump", tender}).out, dump.out);
}

TEST(TenderToolCommand, UsageSaysCheckRebuildsTheIndexLikeTheProgram)
{
    // With no arguments the tool exits with 2 and prints its usage on the error stream.
    ToolRun r = tool({});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("like the program, it rebuilds a missing or damaged index"))
        << r.err.toStdString();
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
        // tt_make accepts each of these sources. Only the check refuses, with 1, and names the
        // gate.
        std::string path = make(c.src);
        ToolRun r = tool({"check", QString::fromStdString(path)});
        EXPECT_EQ(r.code, 1) << c.src;
        EXPECT_TRUE(r.out.contains(c.words)) << r.out.toStdString();
    }
    // A path that does not exist fails at the write-access gate.
    ToolRun missing = tool({"check", QString::fromStdString(testsupport::temp_dir() + "/none")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.contains("write-access gate"));
}

} // namespace

namespace
{

QByteArray bytes_of(const QString& path)
{
    QFile f(path);
    // Returns "(none)" when the file cannot be read, so a missing file never equals an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// The two pair files are opened directly as SQLite databases. The connection is closed even when
// the statements fail.
void sql(const std::string& file, const char* statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << statements;
    sqlite3_close(db);
}

// Tenders dump cannot read: each is a failure (exit 2) naming the data file,
// prints no JSON, and leaves the files as they were.
TEST(TenderToolCommand, DumpFailsOnTendersItCannotRead)
{
    struct {
        const char* name;
        void (*spoil)(const std::string& path);
        const char* words;
    } cases[] = {
        {"cut",
         [](const std::string& p) {
             ASSERT_TRUE(QFile::resize(QString::fromStdString(p + ".lrm"), 3000));
         },
         "cut short"},
        {"empty data file",
         [](const std::string& p) {
             ASSERT_TRUE(QFile::resize(QString::fromStdString(p + ".lrm"), 0));
         },
         "cannot read"},
        {"missing data file",
         [](const std::string& p) {
             ASSERT_TRUE(QFile::remove(QString::fromStdString(p + ".lrm")));
         },
         "does not exist"},
        {"not a tender",
         [](const std::string& p) {
             QFile f(QString::fromStdString(p + ".lrm"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write("a letter, not a tender");
         },
         "cannot read"},
        {"no record",
         [](const std::string& p) {
             sql(p + ".lrm", "DELETE FROM records");
             // Both tables are emptied and last_id is reset, so the pair holds no record at all.
             sql(p + ".lmx", "DELETE FROM keys; UPDATE pair_info SET last_id = 0");
         },
         "holds no record"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshots below are taken after spoiling, so dump must change nothing from that
        // state.
        std::string path = make(tt_generate(40, 2, 3, false));
        c.spoil(path);
        QString data = QString::fromStdString(path + ".lrm");
        QString index = QString::fromStdString(path + ".lmx");
        QByteArray d = bytes_of(data), x = bytes_of(index);
        QStringList before = files_in(folder_of(path));
        ToolRun r = tool({"dump", QString::fromStdString(path)});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.contains(data.toLocal8Bit())) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.words)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.left(200).toStdString();
        EXPECT_EQ(bytes_of(data), d);
        EXPECT_EQ(bytes_of(index), x);
        EXPECT_EQ(files_in(folder_of(path)), before);
    }
}

// dump reads a copy: an index the store would rebuild (damaged, or missing)
// gives the whole tender, and the given files stay as they were.
TEST(TenderToolCommand, DumpNeverWritesThePair)
{
    std::string path = make(tt_generate(300, 3, 8, false));
    QString data = QString::fromStdString(path + ".lrm");
    QString index = QString::fromStdString(path + ".lmx");
    ToolRun good = tool({"dump", QString::fromStdString(path)});
    ASSERT_EQ(good.code, 0) << good.err.toStdString();

    // Shifting every id breaks the index's link to the records, giving an index the store would
    // rebuild.
    sql(path + ".lmx", "UPDATE keys SET id = id + 1");
    QByteArray d = bytes_of(data), x = bytes_of(index);
    ToolRun damaged = tool({"dump", QString::fromStdString(path)});
    EXPECT_EQ(damaged.code, 0) << damaged.err.toStdString();
    EXPECT_EQ(damaged.out, good.out);
    EXPECT_EQ(bytes_of(data), d);
    EXPECT_EQ(bytes_of(index), x);

    ASSERT_TRUE(QFile::remove(index));
    ToolRun missing = tool({"dump", QString::fromStdString(path)});
    EXPECT_EQ(missing.code, 0) << missing.err.toStdString();
    EXPECT_EQ(missing.out, good.out);
    // No index is written back, so the folder keeps only the data file.
    EXPECT_EQ(files_in(folder_of(path)), QStringList({"t.lrm"}));
}

// The size line says what was measured: a data file cut short has lost
// record G with its last pages, so there is no stamp to show, but the file's
// real size is shown, never a made-up 0.
TEST(TenderToolCommand, CheckShowsTheSizeOnlyWhenItWasRead)
{
    struct {
        int items;
        qint64 cut;
    } cases[] = {{40, 3000}, {40, 10000}, {400, 10000}, {400, 60000}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items cut to " + std::to_string(c.cut));
        const std::string name = "cut" + std::to_string(c.items) + "-" + std::to_string(c.cut);
        std::string path = make(tt_generate(c.items, 2, 3, false), name.c_str());
        const QString data = QString::fromStdString(path + ".lrm");
        // The file must be larger than the cut, so the resize really shortens it.
        ASSERT_GT(QFileInfo(data).size(), c.cut);
        ASSERT_TRUE(QFile::resize(data, c.cut));
        ToolRun cut = tool({"check", QString::fromStdString(path)});
        EXPECT_EQ(cut.code, 1);
        EXPECT_TRUE(cut.out.contains("size gate")) << cut.out.toStdString();
        EXPECT_FALSE(cut.out.contains("size stamp 0")) << cut.out.toStdString();
        EXPECT_FALSE(cut.out.contains(" 0 bytes")) << cut.out.toStdString();
        // The line must show the exact cut size, not a stamp.
        EXPECT_TRUE(cut.out.contains("record G (the size stamp) could not be read; data file " +
                                     QByteArray::number(c.cut) + " bytes\n"))
            << cut.out.toStdString();
    }

    // A raw G record whose stamp does not match the file makes the check refuse at the size gate.
    std::string stamped = make(
        R"({"raw": [{"kind": "G", "sub": 0, "hex": "4700000000000000000000000000000000000000000000000000000000000000000000000000000000000000ffffff7f"}]})",
        "stamped");
    ToolRun big = tool({"check", QString::fromStdString(stamped)});
    EXPECT_EQ(big.code, 1);
    const qint64 size = QFileInfo(QString::fromStdString(stamped + ".lrm")).size();
    EXPECT_TRUE(
        big.out.contains("size stamp 2147483647, data file " + QByteArray::number(size) + " bytes"))
        << big.out.toStdString();
}

// Another program holds the pair: the store's texts in full, check refuses
// with 1, and make --force leaves the held pair alone and fails with 2.
TEST(TenderToolCommand, HeldPairIsLeftAloneWithTheStoreTexts)
{
    std::string path = make(R"({"header": {"name": "held"}})");
    QString data = QString::fromStdString(path + ".lrm");
    QByteArray d = bytes_of(data), x = bytes_of(QString::fromStdString(path + ".lmx"));
    QFile src(QString::fromStdString(testsupport::temp_dir() + "/new.json"));
    ASSERT_TRUE(src.open(QIODevice::WriteOnly));
    src.write(R"({"header": {"name": "new"}})");
    src.close();
    // The reader keeps the pair open in this process, so the tool, running as another process,
    // finds the pair held.
    Reader holder;
    ASSERT_EQ(holder.open(path), 0);
    ToolRun check = tool({"check", QString::fromStdString(path)});
    EXPECT_EQ(check.code, 1);
    EXPECT_TRUE(check.out.contains("This file is in use:")) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains("held by another program"));
    // The store's message texts were found in full.
    EXPECT_FALSE(check.out.contains("NO TEXT"));
    ToolRun force = tool({"make", "--force", src.fileName(), QString::fromStdString(path)});
    EXPECT_EQ(force.code, 2);
    EXPECT_TRUE(force.err.contains("This file is in use:")) << force.err.toStdString();
    EXPECT_TRUE(force.err.contains("held by another program"));
    holder.close();
    // The pair is compared only after the holder has closed it.
    EXPECT_EQ(bytes_of(data), d);
    EXPECT_EQ(bytes_of(QString::fromStdString(path + ".lmx")), x);
    EXPECT_EQ(files_in(folder_of(path)), QStringList({"t.lmx", "t.lrm"}));
}

} // namespace
