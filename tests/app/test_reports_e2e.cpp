// Reports end to end in script mode, in both editions: the report commands
// from the menu, the printer choice answered by the script, and the
// temporary files a report leaves behind (none).
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

struct Edition {
    bool hebrew;
    const char* reports; // menu title, full report and summary entries
    const char* full;
    const char* summary;
    const char* pricing; // the first menu and its exit entry
    const char* exit;
    const char* no_items; // text 2001
};

const Edition editions[] = {
    {false, "Reports", "Full bid report", "Summary and totals", "Pricing", "Exit",
     "There are no items to print."},
    {true, "דוחות", "דוח הצעה מלא", "ריכוז וסיכומים", "תמחור", "יציאה", "אין סעיפים להדפסה."},
};

void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A tiny tender: one chapter, one section, two priced items (none when
// `with_items` is false).
QJsonObject tiny(bool with_items = true)
{
    auto key = [](std::initializer_list<int> k) {
        QJsonArray a;
        for (int v : k)
            a.append(v);
        return a;
    };
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", "Reports"}, {"number", 21}});
    src.insert("settings",
               QJsonObject{{"widths", key({0, 2, 2, 0, 3, 0})}, {"issuing_version", 2.90}});
    src.insert("levels",
               QJsonArray{QJsonObject{{"kind", "M"}, {"key", key({0, 1})}, {"title", "Works"}},
                          QJsonObject{{"kind", "R"}, {"key", key({0, 1, 1})}, {"title", "Earth"}}});
    src.insert("items", QJsonArray{QJsonObject{{"key", key({0, 1, 1, 0, 1, 0})},
                                               {"price", 12.5},
                                               {"quantity", 4},
                                               {"unit", 5},
                                               {"description", "Digging"}},
                                   QJsonObject{{"key", key({0, 1, 1, 0, 2, 0})},
                                               {"price", 3},
                                               {"quantity", 10},
                                               {"unit", 5},
                                               {"description", "Filling"}}});
    if (!with_items)
        src.remove("items");
    return src;
}

class ReportsEndToEnd : public ::testing::TestWithParam<Edition>
{
  protected:
    void SetUp() override
    {
        dir = apptest::new_dir();
        tmp = dir + "/tmp";
        QDir().mkpath(tmp);
        QFile::setPermissions(tmp, QFileDevice::Permissions(0x7777));
        // The program's temporary folder: what a report leaves there shows.
        old_tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.toLocal8Bit());
        tender = apptest::make_tender(dir, tiny(), "tiny");
    }
    void TearDown() override
    {
        if (old_tmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_tmp);
    }

    QString command(const char* entry) const
    {
        const Edition& e = GetParam();
        return "open " + tender + "\nclick " + utf8(e.reports) + "\nclick " + utf8(entry) + "\n";
    }
    QString leave() const
    {
        const Edition& e = GetParam();
        return "click " + utf8(e.pricing) + "\nclick " + utf8(e.exit) + "\nkeys Enter\n";
    }
    QStringList left_behind() const { return QDir(tmp).entryList(QDir::Files); }

    QString dir, tmp, tender;
    QByteArray old_tmp;
};

} // namespace

TEST_P(ReportsEndToEnd, ACancelledPrinterChoiceEndsTheReportQuietly)
{
    const Edition& e = GetParam();
    for (const char* entry : {e.full, e.summary}) {
        apptest::Outcome r =
            apptest::run(e.hebrew, dir, command(entry) + "printer cancel\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
    }
}

TEST_P(ReportsEndToEnd, AnAnswerNoReportAsksForEndsTheScript)
{
    const Edition& e = GetParam();
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"printer pdf x.pdf", "no report waits for \"printer\""},
        {"preview close", "no report waits for \"preview\""},
    };
    for (const Case& c : cases) {
        apptest::Outcome r = apptest::run(e.hebrew, dir, "open " + tender + "\n" + c.line + "\n");
        EXPECT_EQ(r.code, 3) << c.line;
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

TEST_P(ReportsEndToEnd, AQuestionTheScriptDoesNotAnswerEndsTheScript)
{
    const Edition& e = GetParam();
    apptest::Outcome r = apptest::run(e.hebrew, dir, command(e.full) + "keys Enter\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("the report waits for \"printer\", not \"keys\""))
        << r.err.toStdString();
    EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
}

TEST_P(ReportsEndToEnd, ATenderWithoutItemsSaysThereIsNothingToPrint)
{
    const Edition& e = GetParam();
    const QString empty = apptest::make_tender(dir, tiny(false), "empty");
    for (const char* entry : {e.full, e.summary}) {
        apptest::Outcome r = apptest::run(e.hebrew, dir,
                                          "open " + empty + "\nclick " + utf8(e.reports) +
                                              "\nclick " + utf8(entry) + "\nprinter pdf out.pdf\n" +
                                              "snapshot none.txt\nkeys Enter\n" + leave());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.file("none.txt").contains(utf8(e.no_items)))
            << r.file("none.txt").toStdString();
        EXPECT_FALSE(QFile::exists(dir + "/out.pdf"));
        EXPECT_TRUE(left_behind().isEmpty()) << left_behind().join(" ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ReportsEndToEnd, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.hebrew ? "Hebrew" : "English");
                         });

#endif
