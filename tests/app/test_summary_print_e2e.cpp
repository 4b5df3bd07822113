// The summary and totals of a submitted bid end to end in script mode, in
// both editions: previewing leaves the tender as it was and the exit
// reminder still asks for the printout; printing writes the section totals
// and marks the submission delivered, and the reminder stops.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

struct Edition {
    bool hebrew;
    const char* reports; // menu title and the summary entry
    const char* summary;
    const char* pricing; // the first menu and its exit entry
    const char* exit;
    const char* not_printed; // the exit reminder's line
};

const Edition editions[] = {
    {false, "Reports", "Summary and totals", "Pricing", "Exit",
     "The submitted bid has not been printed!"},
    {true, "דוחות", "ריכוז וסיכומים", "תמחור", "יציאה", "ההצעה שהוגשה עדיין לא הודפסה!"},
};

void PrintTo(const Edition& e, std::ostream* os)
{
    *os << (e.hebrew ? "Hebrew" : "English");
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QJsonArray key(std::initializer_list<int> k)
{
    QJsonArray a;
    for (int v : k)
        a.append(v);
    return a;
}

// Submission 1 in force and not yet printed: two sections of 50 and 30, the
// first with 10 %, a general discount of 5 % and a levy of 17 %.
QJsonObject submitted()
{
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", "Summary"}, {"number", 21}, {"levy_percent", 17}});
    src.insert("settings", QJsonObject{{"widths", key({0, 0, 2, 0, 3, 0})},
                                       {"issuing_version", 2.90},
                                       {"submission_count", 1},
                                       {"current_submission", 1},
                                       {"check_code", "1234"}});
    src.insert("levels",
               QJsonArray{QJsonObject{{"kind", "R"},
                                      {"key", key({0, 0, 1})},
                                      {"title", "Earth"},
                                      {"discount", 10}},
                          QJsonObject{{"kind", "R"}, {"key", key({0, 0, 2})}, {"title", "Walls"}}});
    auto item = [](QJsonArray k, double price, double quantity) {
        return QJsonObject{{"key", k},
                           {"price", price},
                           {"quantity", quantity},
                           {"unit", 5},
                           {"description", "Work"}};
    };
    src.insert("items", QJsonArray{item(key({0, 0, 1, 0, 1, 0}), 12.5, 4),
                                   item(key({0, 0, 2, 0, 1, 0}), 3, 10)});
    src.insert("discount_lines", QJsonArray{QJsonObject{{"percent", 5}, {"label", "Early"}}});
    src.insert("submissions",
               QJsonArray{QJsonObject{{"number", 1}, {"total", 71.25}, {"name", "Builder"}}});
    return src;
}

QByteArray data_file(const QString& tender)
{
    QFile f(tender + ".lrm");
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SummaryPrintEndToEnd : public ::testing::TestWithParam<Edition>
{
  protected:
    void SetUp() override
    {
        dir = apptest::new_dir();
        tender = apptest::make_tender(dir, submitted(), "bid");
    }
    QString command() const
    {
        const Edition& e = GetParam();
        return "open " + tender + "\nclick " + utf8(e.reports) + "\nclick " + utf8(e.summary) +
               "\nprinter pdf out.pdf\n";
    }
    QString leave() const
    {
        const Edition& e = GetParam();
        return "click " + utf8(e.pricing) + "\nclick " + utf8(e.exit) + "\n";
    }
    QString dir, tender;
};

} // namespace

TEST_P(SummaryPrintEndToEnd, PreviewingLeavesTheTenderAsItWas)
{
    const QByteArray before = data_file(tender);
    ASSERT_FALSE(before.isEmpty());
    // The reminder still asks for the printout: it takes the last key.
    apptest::Outcome r = apptest::run(GetParam().hebrew, dir,
                                      command() + "preview close\n" + leave() +
                                          "snapshot reminder.txt\nkeys Enter\n");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(data_file(tender), before);
    EXPECT_TRUE(r.file("reminder.txt").contains(utf8(GetParam().not_printed)))
        << r.file("reminder.txt").toStdString();
}

TEST_P(SummaryPrintEndToEnd, PrintingWritesTheTotalsAndEndsTheReminder)
{
    // The print range as proposed, the message naming the PDF, then no
    // reminder at the exit (a reminder would wait for a key the script
    // does not have).
    apptest::Outcome r = apptest::run(GetParam().hebrew, dir,
                                      command() + "preview print\nkeys Enter Enter Enter\n" +
                                          "keys Enter\npreview close\n" + leave());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir + "/out.pdf"));
    QJsonObject d = apptest::tender_tool({"dump", tender});
    QJsonArray subs = d["submissions"].toArray();
    ASSERT_EQ(subs.size(), 1);
    QJsonObject b = subs[0].toObject();
    EXPECT_EQ(b["delivered"].toInt(), 1) << QJsonDocument(b).toJson().data();
    // 45 + 30 less 5 %, before the levy.
    EXPECT_DOUBLE_EQ(b["report_total"].toDouble(), 71.25);
    EXPECT_DOUBLE_EQ(b["total"].toDouble(), 71.25);
    QJsonArray levels = d["levels"].toArray();
    ASSERT_EQ(levels.size(), 2);
    EXPECT_DOUBLE_EQ(levels[0].toObject()["section_total"].toDouble(), 45);
    EXPECT_DOUBLE_EQ(levels[1].toObject()["section_total"].toDouble(), 30);
}

INSTANTIATE_TEST_SUITE_P(Editions, SummaryPrintEndToEnd, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<Edition>& info) {
                             return std::string(info.param.hebrew ? "Hebrew" : "English");
                         });

#endif
