// Bills of other programs end to end: tender-tool imports a file, the
// bidder prices it and sets a general discount in the program, and every
// export tender-tool writes of it carries the total the program's totals
// window shows, to the cent.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

using apptest::catalogue_text;

struct Tool {
    int code = -1;
    QString out;
};

Tool tool(const QStringList& args)
{
    QProcess p;
    p.start(QString::fromUtf8(TENDER_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    Tool t;
    t.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    t.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return t;
}

QString data(const char* name)
{
    return QString::fromStdString(testsupport::source_dir()) + "/tests/exchange/data/" + name;
}

double number(QString text)
{
    text.remove(',');
    bool ok = false;
    const double v = text.toDouble(&ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
}

// The last value of the totals window in a snapshot: the one shown in red,
// the tender's total after the general discount lines.
double window_total(const QString& snapshot)
{
    const int at = static_cast<int>(snapshot.indexOf("=== window 3:"));
    EXPECT_GE(at, 0) << snapshot.toStdString();
    const QStringList lines = snapshot.mid(at).split('\n');
    QString last;
    static const QRegularExpression value("-?[0-9][0-9,]*\\.[0-9]{2}");
    for (int i = 1; i < lines.size() && !lines[i].startsWith("==="); ++i)
        if (auto m = value.match(lines[i]); m.hasMatch())
            last = m.captured();
    EXPECT_FALSE(last.isEmpty()) << snapshot.toStdString();
    return number(last);
}

// The grand total of a CSV export: the last row, its last column.
double csv_total(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(lines.isEmpty()) << path.toStdString();
    return lines.isEmpty() ? 0 : number(lines.last().section(',', -1).trimmed());
}

// The BoQ's total after the discounts in an X84.
double x84_total(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader x(&f);
    QStringList stack;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            stack << x.name().toString();
            if (stack.endsWith("TotAfterDisc") && stack.size() >= 3 &&
                stack[stack.size() - 3] == "BoQInfo")
                return number(x.readElementText());
            if (x.tokenType() == QXmlStreamReader::EndElement)
                stack.removeLast();
        } else if (x.isEndElement()) {
            stack.removeLast();
        }
    }
    ADD_FAILURE() << "no BoQInfo/Totals/TotAfterDisc in " << path.toStdString();
    return 0;
}

// The cached values of the formula cells of an XLSX's first sheet.
QList<double> xlsx_formula_values(const QString& path)
{
    QProcess p;
    p.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString sheet = QString::fromUtf8(p.readAllStandardOutput());
    QList<double> values;
    static const QRegularExpression cell("<f>[^<]*</f><v>([^<]*)</v>");
    for (auto it = cell.globalMatch(sheet); it.hasNext();)
        values << it.next().captured(1).toDouble();
    EXPECT_FALSE(values.isEmpty()) << path.toStdString();
    return values;
}

struct Case {
    const char* name;
    const char* file;
    bool hebrew;
    bool x84;
};

const Case cases[] = {
    {"FIEBDC-3", "road-maintenance.bc3", false, false},
    {"GAEB X83", "small.x83", false, true},
    {"CSV", "bill-en.csv", false, false},
    {"Hebrew CSV", "bill-he.csv", true, false},
};

TEST(ExchangeEndToEnd, ImportPriceAndExportCarryTheProgramsTotal)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = apptest::new_dir();
        const QString t = dir + "/bid";
        Tool imp = tool({"import", data(c.file), t});
        ASSERT_EQ(imp.code, 0) << imp.out.toStdString();

        // A price on the first unpriced item, then a general discount of 7%.
        const QString pricing = catalogue_text(c.hebrew, 1801);
        apptest::Outcome r = apptest::run(
            c.hebrew, dir,
            "open " + t + ".lrm\nkeys \"0.75\" Enter\nclick " + pricing + "\nclick " +
                catalogue_text(c.hebrew, 1805) + "\nkeys Enter \"7\" Ctrl+Enter\nclick " + pricing +
                "\nclick " + catalogue_text(c.hebrew, 1804) +
                "\nkeys F5\nsnapshot totals.txt\nkeys Enter\nclick " + pricing + "\nclick " +
                catalogue_text(c.hebrew, 1811) + "\nkeys Enter\n");
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const double shown = window_total(r.file("totals.txt"));
        EXPECT_GT(shown, 0) << r.file("totals.txt").toStdString();

        Tool csv = tool({"export", t, dir + "/bid.csv"});
        ASSERT_EQ(csv.code, 0) << csv.out.toStdString();
        EXPECT_NEAR(csv_total(dir + "/bid.csv"), shown, 0.001);

        Tool xlsx = tool({"export", t, dir + "/bid.xlsx"});
        ASSERT_EQ(xlsx.code, 0) << xlsx.out.toStdString();
        bool found = false;
        for (double v : xlsx_formula_values(dir + "/bid.xlsx"))
            found = found || std::abs(v - shown) < 0.001;
        EXPECT_TRUE(found) << "no formula of the sheet gives " << shown;

        Tool x84 = tool({"export", t, dir + "/bid.x84"});
        if (c.x84) {
            ASSERT_EQ(x84.code, 0) << x84.out.toStdString();
            EXPECT_NEAR(x84_total(dir + "/bid.x84"), shown, 0.001);
        } else {
            EXPECT_EQ(x84.code, 2);
            EXPECT_TRUE(x84.out.contains("X83")) << x84.out.toStdString();
            EXPECT_FALSE(QFile::exists(dir + "/bid.x84"));
        }
    }
}

} // namespace

#endif
