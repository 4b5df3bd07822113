// The FIEBDC-3 reader on the real road-maintenance budget and on small
// made-up files: the tree, quantities, texts, character sets, reports and
// the refusals of bad input.
#include "exchange/bc3.h"
#include "exchange/bc3_expr.h"
#include "exchange/tender_json.h"
#include "test_support.h"

#include "tool_run.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>

#include <gtest/gtest.h>
#include <map>

namespace
{

QByteArray load(const char* file)
{
    QFile f(QStringLiteral(EXCHANGE_DATA "/") + QLatin1String(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return f.readAll();
}

int read(const QByteArray& data, ExBill* bill, QString* error, bool prices = false)
{
    bill->with_prices = prices;
    return ex_read_bc3(data, QStringLiteral("t.bc3"), bill, error);
}

ExBill read_ok(const QByteArray& data, bool prices = false)
{
    ExBill b;
    QString error;
    EXPECT_EQ(read(data, &b, &error, prices), 0) << error.toStdString();
    return b;
}

QString parent_of(const ExNode& n)
{
    return QJsonDocument::fromJson(n.source).object().value(QStringLiteral("parent")).toString();
}

// The first node with this code under this parent (the parent as the file
// writes it, with its '#' signs).
const ExNode* find(const ExBill& b, const QString& code, const QString& parent)
{
    for (const ExNode& n : b.nodes)
        if (n.code == code && parent_of(n) == parent)
            return &n;
    return nullptr;
}

int count_reports(const ExBill& b, const QString& piece)
{
    int n = 0;
    for (const ExReport& r : b.reports)
        n += r.what.contains(piece) || r.where.contains(piece);
    return n;
}

std::string reports_of(const ExBill& b)
{
    std::string s;
    for (const ExReport& r : b.reports)
        s += (r.where + QStringLiteral(": ") + r.what).toStdString() + "\n";
    return s;
}

// A small bill around the given records: the root R## with chapters as `d` says.
QByteArray bc3(const char* body)
{
    return QByteArray("~V|Owner|FIEBDC-3/2007|Prog||ANSI|Comment|2|\n"
                      "~K|\\2\\3\\3\\2\\2\\2\\2\\EUR\\|\n") +
           body;
}

} // namespace

// Expected numbers were counted in the file with grep: 156 chapter members
// ("#\\" members of ~D records), 408 other members, every ~D a chapter's.
TEST(Bc3Real, ChaptersItemsAndDepths)
{
    const ExBill b = read_ok(load("road-maintenance.bc3"));
    std::map<int, int> groups, items;
    for (const ExNode& n : b.nodes)
        (n.kind == ExNode::Group ? groups : items)[n.depth]++;
    EXPECT_EQ(groups, (std::map<int, int>{{1, 4}, {2, 49}, {3, 36}, {4, 67}}));
    EXPECT_EQ(items, (std::map<int, int>{{3, 78}, {5, 330}}));
    // Every item sits one level below the last group before it with a smaller depth.
    int group_depth = 0;
    for (const ExNode& n : b.nodes) {
        if (n.kind == ExNode::Group)
            group_depth = n.depth;
        else {
            EXPECT_EQ(n.depth, group_depth + 1) << n.code.toStdString();
        }
    }
    EXPECT_EQ(b.format, QStringLiteral("FIEBDC-3"));
}

TEST(Bc3Real, FirstLinesFollowTheDecompositions)
{
    const ExBill b = read_ok(load("road-maintenance.bc3"));
    ASSERT_GE(b.nodes.size(), 5u);
    struct Row {
        ExNode::Kind kind;
        int depth;
        const char* code;
        const char* title;
    } rows[] = {
        {ExNode::Group, 1, "01", "Carreteras"},
        {ExNode::Group, 2, "CV502", "CV-502 De Les Palmeretes a Cullera"},
        {ExNode::Group, 3, "CV502O", "Conservación ordinaria"},
        {ExNode::Group, 4, "502mar", "Márgenes y cunetas"},
        {ExNode::Item, 5, "PP01001",
         "Segado de hierbas en arcenes y cunetas, incluso transporte a vertedero de residuos."},
    };
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(rows[i].code);
        EXPECT_EQ(b.nodes[i].kind, rows[i].kind);
        EXPECT_EQ(b.nodes[i].depth, rows[i].depth);
        EXPECT_EQ(b.nodes[i].code, QString::fromUtf8(rows[i].code));
        EXPECT_EQ(b.nodes[i].title, QString::fromUtf8(rows[i].title));
    }
    EXPECT_EQ(b.nodes[4].where, QStringLiteral("PP01001 in 502mar (line 324)"));
}

TEST(Bc3Real, SampleOfItems)
{
    const ExBill b = read_ok(load("road-maintenance.bc3"));
    struct Row {
        const char* code;
        const char* parent;
        const char* unit;
        double quantity;
        const char* title;
        const char* long_text_part; // "" when the long text equals the title
    } rows[] = {
        // ~M totals
        {"PP01001", "502mar#", "m²", 35600, "Segado de hierbas", ""},
        {"PP02066", "0201#", "m²", 42108, "Barrido mecánico de superficie pavimentada", "trabajos"},
        {"PP07005", "0201#", "H.", 136, "Equipo de atención a accidentes", ""},
        {"030101", "0301#", "ud", 6, "Chaleco", "reflectante y fluorescente de color naranja"},
        // yields of ~D without a measurement
        {"030106", "0301#", "par", 0, "Guantes dieléctrico",
         "con certificado\nCE que cumpla la norma EN-388."},
        {"04011", "0401#", "ud", 0, "Auscultación marcas viales", ""},
        {"PP14052", "502mar#", "m2", 0, "Mantenimiento de zonas ajardinadas", "marras."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const ExNode* n = find(b, QString::fromUtf8(r.code), QString::fromUtf8(r.parent));
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->kind, ExNode::Item);
        EXPECT_EQ(n->unit, QString::fromUtf8(r.unit));
        EXPECT_DOUBLE_EQ(n->quantity, r.quantity);
        EXPECT_TRUE(n->title.startsWith(QString::fromUtf8(r.title))) << n->title.toStdString();
        EXPECT_FALSE(n->long_text.isEmpty()); // every item of the file has a ~T
        EXPECT_TRUE(n->long_text.contains(QString::fromUtf8(r.long_text_part)))
            << n->long_text.toStdString();
        EXPECT_EQ(n->price, 0); // not asked for
    }
}

TEST(Bc3Real, DeclaredAnsiButUtf8IsReadAsUtf8AndReported)
{
    const ExBill b = read_ok(load("road-maintenance.bc3"));
    EXPECT_EQ(count_reports(b, QStringLiteral("declares the character set \"ANSI\"")), 1)
        << reports_of(b);
    const QJsonObject src = QJsonDocument::fromJson(b.source).object();
    EXPECT_EQ(src.value(QStringLiteral("charset")).toString(), QStringLiteral("ANSI"));
    EXPECT_EQ(src.value(QStringLiteral("read_as")).toString(), QStringLiteral("UTF-8"));
    EXPECT_EQ(src.value(QStringLiteral("root")).toString(), QStringLiteral("OBRA##"));
    EXPECT_EQ(src.value(QStringLiteral("settings"))
                  .toObject()
                  .value(QStringLiteral("currency"))
                  .toString(),
              QStringLiteral("EUR"));
    EXPECT_EQ(b.name, QStringLiteral("Conservación, reparación y mejora de carreteras"));
    EXPECT_EQ(b.line1, QStringLiteral("El propietario"));
    EXPECT_EQ(b.line2, QStringLiteral("Example BC3"));
    EXPECT_EQ(b.code, QStringLiteral("OBRA"));
    // Only the kinds read: nothing skipped; PP01001 is in 32 ~D records.
    EXPECT_EQ(count_reports(b, QStringLiteral("skipped")), 0) << reports_of(b);
    EXPECT_EQ(count_reports(b, QStringLiteral("in 32 places of the bill")), 2) << reports_of(b);
    EXPECT_EQ(count_reports(b, QStringLiteral("PP01001 (line 1303)")), 1) << reports_of(b);
}

TEST(Bc3Real, PricesOnlyWhenAsked)
{
    const QByteArray data = load("road-maintenance.bc3");
    const ExBill with = read_ok(data, true);
    const ExBill without = read_ok(data, false);
    ASSERT_EQ(with.nodes.size(), without.nodes.size());
    EXPECT_TRUE(with.with_prices);
    int priced = 0;
    for (size_t i = 0; i < with.nodes.size(); i++) {
        EXPECT_EQ(without.nodes[i].price, 0);
        if (with.nodes[i].kind == ExNode::Group) {
            EXPECT_EQ(with.nodes[i].price, 0); // a chapter's price is a sum, not a price
        }
        priced += with.nodes[i].price != 0;
    }
    EXPECT_GT(priced, 300);
    EXPECT_DOUBLE_EQ(find(with, QStringLiteral("PP01001"), QStringLiteral("502mar#"))->price, 0.06);
    EXPECT_DOUBLE_EQ(find(with, QStringLiteral("030101"), QStringLiteral("0301#"))->price, 18.81);
}

// A file cut anywhere is refused or read, never a crash.
TEST(Bc3Real, CutAnywhere)
{
    const QByteArray data = load("road-maintenance.bc3");
    for (qsizetype n = 0; n < data.size(); n += 211) {
        ExBill b;
        QString error;
        if (read(data.left(n), &b, &error)) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("t.bc3: "))) << error.toStdString();
        }
    }
}

// The example of docs/formats/fiebdc3.md, stored as its ~V declares:
// Windows-1252 with CR LF line ends.
TEST(Bc3Fixture, DocumentedExampleInWindows1252)
{
    const ExBill b = read_ok(load("streets-ansi.bc3"), true);
    EXPECT_EQ(b.name, QStringLiteral("Calles del centro"));
    EXPECT_EQ(b.line1, QStringLiteral("Ayuntamiento"));
    EXPECT_EQ(b.line2, QStringLiteral("Calles 2026"));
    EXPECT_EQ(b.code, QStringLiteral("OBRA"));
    ASSERT_EQ(b.nodes.size(), 3u);
    EXPECT_EQ(b.nodes[0].kind, ExNode::Group);
    EXPECT_EQ(b.nodes[0].title, QStringLiteral("Pavimentos"));
    EXPECT_EQ(b.nodes[1].unit, QStringLiteral("m2"));
    EXPECT_DOUBLE_EQ(b.nodes[1].quantity, 125);
    EXPECT_DOUBLE_EQ(b.nodes[1].price, 21.40);
    EXPECT_EQ(b.nodes[1].title, QStringLiteral("Solado de baldosa"));
    EXPECT_EQ(b.nodes[1].long_text,
              QStringLiteral("Solado de baldosa hidráulica\ncolocada con mortero."));
    EXPECT_EQ(b.nodes[1].where, QStringLiteral("P01 in 01 (line 6)"));
    EXPECT_DOUBLE_EQ(b.nodes[2].quantity, 6);
    EXPECT_DOUBLE_EQ(b.nodes[2].price, 95);
    EXPECT_EQ(QJsonDocument::fromJson(b.nodes[2].source).object(),
              QJsonObject({{"code", "P02"}, {"parent", "01#"}, {"factor", 2}}));
    ASSERT_EQ(b.reports.size(), 1u) << reports_of(b);
    EXPECT_EQ(b.reports[0].where, QStringLiteral("P01 in 01 (line 6)"));
    EXPECT_TRUE(
        b.reports[0].what.contains(QStringLiteral("differs from the decomposition's yield 120.5")));
    const QJsonObject src = QJsonDocument::fromJson(b.source).object();
    EXPECT_EQ(src.value(QStringLiteral("read_as")).toString(), QStringLiteral("Windows-1252"));
}

TEST(Bc3Fixture, QuantitiesFromMeasurementsAndYields)
{
    const ExBill b = read_ok(bc3(R"(~C|R##||Root|0||0|
~D|R##|C1#\\1\|
~C|C1#||One|0||0|
~D|C1#|A\2\3\B\\4\C\2\\D\\5\E\\2\|
~C|A|m3|total over yield|1||0|
~C|B|m2|lines without total|1||0|
~C|C|m|factor alone|1||0|
~C|D|ud|parentless measurement|1||0|
~C|E|ud|typed lines|1||0|
~M|C1#\A|1\1\|7.5|
~M|C1#\B|1\2\||\first\2\3\\\
\comment only\\\\\
2\\\\\\
3\0.25\\\\\|
~M|D|1\4\|9|
~M|C1#\E|1\5\||\x\2\abc\\\
3\(a+b)*c\1\2\3\\
3\2*x\\\\\|
)"));
    struct Row {
        const char* code;
        double quantity;
        const char* report; // a piece of the item's report, or ""
    } rows[] = {
        {"A", 15, "differs from the decomposition's yield 3"}, // factor 2 x measured 7.5
        {"B", 6.25, "the sum of its lines, 6.25"}, // 2*3, a comment line, a subtotal, 0.25
        {"C", 2, "the quantity is the factor, 2"},
        {"D", 9, ""},
        {"E", 9, "\"2*x\" cannot be evaluated"}, // (1 + 2) * 3
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const ExNode* n = find(b, QLatin1String(r.code), QStringLiteral("C1#"));
        ASSERT_NE(n, nullptr);
        EXPECT_DOUBLE_EQ(n->quantity, r.quantity);
        if (*r.report) {
            EXPECT_EQ(count_reports(b, QLatin1String(r.report)), 1) << reports_of(b);
        }
    }
    EXPECT_EQ(count_reports(b, QStringLiteral("\"abc\" is not a number")), 1) << reports_of(b);
    EXPECT_EQ(count_reports(b, QStringLiteral("multiplied by the decomposition's factor 2")), 1)
        << reports_of(b);
}

TEST(Bc3Fixture, MeasurementExpressions)
{
    const double vars[4] = {2, 3, 0.5, 10}; // a b c d
    struct Row {
        const char* text;
        double value; // NAN: refused
    } rows[] = {
        {"0.125", 0.125}, {"a*b*c", 3},  {" (a + b) * d ", 50}, {"A*B", 6},  {"-2^2", -4},
        {"2^3^2", 512},   {"2^-1", 0.5}, {"d/a/2", 2.5},        {"--a", 2},  {"a-b-c", -1.5},
        {"", NAN},        {"2*x", NAN},  {"(a", NAN},           {"a)", NAN}, {"1,5", NAN},
        {"1/0", NAN},     {"e", NAN},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        double v = 0;
        const int rc = bc3_eval(QString::fromUtf8(r.text), vars, &v);
        if (std::isnan(r.value)) {
            EXPECT_EQ(rc, -1);
        } else {
            ASSERT_EQ(rc, 0);
            EXPECT_DOUBLE_EQ(v, r.value);
        }
    }
    // Nesting is bounded: deep parentheses and chains are refused, not a crash.
    double v = 0;
    EXPECT_EQ(bc3_eval(QString(100000, u'(') + "1" + QString(100000, u')'), vars, &v), -1);
    EXPECT_EQ(bc3_eval(QString(100000, u'-') + "1", vars, &v), 0);
    QString chain = "2";
    for (int i = 0; i < 50000; i++)
        chain += "^1";
    EXPECT_EQ(bc3_eval(chain, vars, &v), -1);
}

TEST(Bc3Fixture, CodeInTwoChaptersAndItemBreakdownsLeftOut)
{
    const ExBill b = read_ok(bc3(R"(~C|R##||Root|0||0|
~D|R##|C1#\\1\C2#\\1\|
~C|C1#||One|0||0|
~D|C1#|A\\2\S#\\1\B\\1\|
~C|S#||Sub|0||0|
~D|S#|A\\3\|
~C|C2#||Two|0||0|
~D|C2#|A\\5\|
~C|A|m3|Shared|10||0|
~D|A|LAB\\2\MAT\\1\|
~C|LAB|h|Labour|20||1|
~C|MAT|kg|Steel|1||3|
~C|B|m|Pipe|1||0|
~C|UNUSED|m|Nowhere|1||0|
)"));
    struct Row {
        ExNode::Kind kind;
        int depth;
        const char* code;
        double quantity;
    } rows[] = {
        {ExNode::Group, 1, "C1", 0}, {ExNode::Item, 2, "A", 2}, {ExNode::Group, 2, "S", 0},
        {ExNode::Item, 3, "A", 3},   {ExNode::Item, 2, "B", 1}, {ExNode::Group, 1, "C2", 0},
        {ExNode::Item, 2, "A", 5},
    };
    ASSERT_EQ(b.nodes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.nodes[i].kind, rows[i].kind);
        EXPECT_EQ(b.nodes[i].depth, rows[i].depth);
        EXPECT_EQ(b.nodes[i].code, QLatin1String(rows[i].code));
        EXPECT_DOUBLE_EQ(b.nodes[i].quantity, rows[i].quantity);
    }
    EXPECT_EQ(count_reports(b, QStringLiteral("in 3 places of the bill")), 1) << reports_of(b);
    // LAB, MAT (A's price breakdown) and UNUSED
    EXPECT_EQ(count_reports(b, QStringLiteral("3 codes described by ~C are not in the root")), 1)
        << reports_of(b);
}

TEST(Bc3Fixture, TextsLinesAndMissingConcepts)
{
    // CR LF line ends; a long text over three lines; a member without ~C.
    QByteArray body = R"(~C|R##||Root|0||0|
~D|R##|C1#\\1\|
~C|C1#||One|0||0|
~D|C1#|A\\1\
NOC\\2\|
~C|A|m|Short \ summary|1||0|
~T|A|First line
second line
|
~T|NOC|Only a text|
~T|C1#|One, told at length|
)";
    body.replace("\n", "\r\n");
    const ExBill b = read_ok(bc3(body.constData()));
    ASSERT_EQ(b.nodes.size(), 3u);
    EXPECT_EQ(b.nodes[0].title, QStringLiteral("One"));
    EXPECT_EQ(b.nodes[0].long_text, QStringLiteral("One, told at length"));
    EXPECT_EQ(b.nodes[1].title, QStringLiteral("Short \\ summary"));
    EXPECT_EQ(b.nodes[1].long_text, QStringLiteral("First line\nsecond line"));
    EXPECT_EQ(b.nodes[2].code, QStringLiteral("NOC"));
    EXPECT_EQ(b.nodes[2].title, QStringLiteral("Only a text"));
    EXPECT_EQ(b.nodes[2].unit, QString());
    EXPECT_DOUBLE_EQ(b.nodes[2].quantity, 2);
    // Physical lines: the ~D member NOC is on line 7 (the header takes two).
    EXPECT_EQ(count_reports(b, QStringLiteral("no ~C record for this code (in the decomposition "
                                              "of C1, line 7)")),
              1)
        << reports_of(b);
}

TEST(Bc3Fixture, SkippedKindsOneReportEach)
{
    const ExBill b = read_ok(bc3(R"(~C|R##||Root|0||0|
~D|R##|A\\1\|
~L|A|conditions|
~C|A|m|Item|1||0|
~L|B|more|
~X|A|x|
~Y|R##|B\\1\|
~q|lower case|
~V|Second|FIEBDC-3/2007|
)"));
    EXPECT_EQ(b.nodes.size(), 1u);
    const char* pieces[] = {
        "2 ~L record(s) skipped: contract condition texts",
        "1 ~X record(s) skipped: technical information",
        "1 ~Y record(s) skipped: additions to decompositions, not applied",
        "1 ~q record(s) skipped: a record kind this reader does not know",
        "1 ~V record(s) skipped",
    };
    for (const char* p : pieces)
        EXPECT_EQ(count_reports(b, QLatin1String(p)), 1) << p << "\n" << reports_of(b);
    EXPECT_EQ(count_reports(b, QStringLiteral("line 5")), 1) << reports_of(b); // the first ~L
}

TEST(Bc3Fixture, CharacterSets)
{
    struct Row {
        const char* declared;
        const char* bytes; // the summary
        const char* text;  // as read (UTF-8 here)
        const char* report;
    } rows[] = {
        {"ANSI", "Excavaci\xf3n \x80", "Excavación €", ""},
        {"850", "Excavaci\xa2n \x9b", "Excavación ø", ""},
        {"", "Excavaci\xa2n \x9b", "Excavación ø", ""}, // the format's default, 850
        {"437", "Excavaci\xa2n \x9b", "Excavación ¢", ""},
        {"UTF-8", "Excavaci\xc3\xb3n", "Excavación", ""},
        {"ANSI", "Excavaci\xc3\xb3n", "Excavación", "are UTF-8 text"},
        // not well-formed UTF-8: a cut sequence, an encoded surrogate, an overlong form
        {"ANSI", "Caf\xc3", "CafÃ", ""},
        {"ANSI", "\xed\xa0\x80x", "í\u00a0€x", ""},
        {"ANSI", "\xc0\xafx", "À¯x", ""},
        {"EBCDIC", "Excavaci\xa2n", "Excavación", "unknown character set \"EBCDIC\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.declared);
        const QByteArray data = QByteArray("~V|O|FIEBDC-3/2007|P||") + r.declared +
                                "|C|\n~C|R##||Root|0||0|\n~D|R##|A\\\\1\\|\n~C|A|m|" + r.bytes +
                                "|1||0|\n";
        const ExBill b = read_ok(data);
        ASSERT_EQ(b.nodes.size(), 1u);
        EXPECT_EQ(b.nodes[0].title, QString::fromUtf8(r.text));
        if (*r.report) {
            EXPECT_EQ(count_reports(b, QLatin1String(r.report)), 1) << reports_of(b);
        } else {
            EXPECT_EQ(count_reports(b, QStringLiteral("character set")), 0) << reports_of(b);
        }
    }
}

TEST(Bc3Fixture, NestingDepthLimit)
{
    // 32 nested chapters are read, 33 refused.
    for (int levels : {32, 33}) {
        QByteArray body = "~C|R##||Root|0||0|\n~D|R##|C1#\\\\1\\|\n";
        for (int i = 1; i <= levels; i++) {
            const QByteArray c = "C" + QByteArray::number(i);
            const QByteArray next =
                i < levels ? "C" + QByteArray::number(i + 1) + "#" : QByteArray("A");
            body += "~C|" + c + "#||Chapter|0||0|\n~D|" + c + "#|" + next + "\\\\1\\|\n";
        }
        body += "~C|A|m|Deep|1||0|\n";
        ExBill b;
        QString error;
        const int rc = read(bc3(body.constData()), &b, &error);
        if (levels == 32) {
            ASSERT_EQ(rc, 0) << error.toStdString();
            EXPECT_EQ(b.nodes.back().depth, 33);
        } else {
            EXPECT_EQ(rc, 1);
            EXPECT_TRUE(error.contains(QStringLiteral("deeper than 32"))) << error.toStdString();
        }
    }
}

TEST(Bc3Fixture, UnclosedRecordBeforeTheNextIsReadAndReported)
{
    const ExBill b = read_ok(bc3(R"(~C|R##||Root|0||0|
~D|R##|A\\1\|
~C|A|m|Item|1||0|
~T|A|Text without its bar
~M|R##\A|1\|4|
)"));
    ASSERT_EQ(b.nodes.size(), 1u);
    EXPECT_EQ(b.nodes[0].long_text, QStringLiteral("Text without its bar"));
    EXPECT_DOUBLE_EQ(b.nodes[0].quantity, 4);
    EXPECT_EQ(count_reports(b, QStringLiteral("the ~T record ends without '|'")), 1)
        << reports_of(b);
}

TEST(Bc3Fixture, BadInputIsRefusedNamingTheLine)
{
    const QByteArray root = "~C|R##||Root|0||0|\n~D|R##|A\\\\1\\|\n~C|A|m|Item|1||0|\n";
    const QByteArray big(1024 * 1024 + 1, 'x');
    const QByteArray with_nul = "~C|R##||Ro";
    struct Row {
        const char* what;
        QByteArray data;
        std::vector<const char*> pieces;
    } rows[] = {
        {"empty", "", {"line 1", "empty"}},
        {"blanks only", " \r\n\n\t", {"line 1", "empty"}},
        {"not ~V first", "\n\n~C|R##||Root|0||0|\n", {"line 3", "does not start with a ~V"}},
        {"not FIEBDC at all", "PK\x03\x04", {"line 1", "does not start with a ~V"}},
        {"~C without code", bc3("~C||m|x|1||0|\n"), {"line 3", "~C record without a code"}},
        {"comma decimal",
         bc3(root + "~C|B|m|x|1,5||0|\n"),
         {"line 6", "price of B", "\"1,5\" is not a number", "'.'"}},
        {"yield not a number",
         bc3("~C|R##||Root|0||0|\n~D|R##|\nA\\\\1\\\nB\\\\x2\\|\n~C|A|m|a|1||0|\n"),
         {"line 6", "yield of B in R##", "\"x2\""}},
        {"measured total", bc3(root + "~M|R##\\A|1\\|1e|\n"), {"line 6", "\"1e\""}},
        {"no root", bc3("~C|A|m|Item|1||0|\n"), {"no root code", "lines 1 to 3"}},
        {"root without ~D", bc3("~C|R##||Root|0||0|\n"), {"line 3", "R## has no decomposition"}},
        {"NUL byte",
         bc3(with_nul.constData()) + QByteArray(1, '\0') + "ot|0||0|\n",
         {"line 3", "NUL byte"}},
        {"UTF-16 with BOM", QByteArray("\xff\xfe~\0V\0|\0", 8), {"line 1", "UTF-16"}},
        {"UTF-16 without BOM", QByteArray("~\0V\0|\0", 6), {"line 1", "NUL byte"}},
        {"UTF-8 declared, not UTF-8",
         "~V|O|FIEBDC-3/2007|P||UTF-8|C|\n" + root + "~C|B|m|Excavaci\xf3n|1||0|\n",
         {"line 5", "declares UTF-8", "wrong encoding"}},
        {"field over 1 MB", bc3(root + "~T|A|" + big + "|\n"), {"line 6", "longer than 1 MB"}},
        {"cut in a field", bc3(root + "~T|A|cut her"), {"line 6", "cut off"}},
        {"cut after the kind", bc3(root + "~T"), {"line 6", "cut off"}},
        {"kind without bar",
         bc3(root + "~Tx|A|t|\n~C|B|m|b|1||0|\n"),
         {"line 6", "~T must be followed by '|'"}},
        {"cycle",
         bc3("~C|R##||Root|0||0|\n~D|R##|C1#\\\\1\\|\n~C|C1#||A|0||0|\n~D|C1#|C2#\\\\1\\|\n"
             "~C|C2#||B|0||0|\n~D|C2#|C1#\\\\1\\|\n"),
         {"line 8", "C1 contains itself (R > C1 > C2 > C1)", "cycle"}},
        {"root in its own chapter",
         bc3("~C|R##||Root|0||0|\n~D|R##|C1#\\\\1\\|\n~C|C1#||A|0||0|\n~D|C1#|R##\\\\1\\|\n"),
         {"line 6", "R contains itself"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ExBill b;
        b.name = QStringLiteral("untouched");
        QString error;
        EXPECT_EQ(read(r.data, &b, &error), 1);
        EXPECT_TRUE(error.startsWith(QStringLiteral("t.bc3: "))) << error.toStdString();
        for (const char* p : r.pieces)
            EXPECT_TRUE(error.contains(QString::fromUtf8(p)))
                << p << " not in: " << error.toStdString();
        EXPECT_EQ(b.name, QStringLiteral("untouched"));
        EXPECT_TRUE(b.nodes.empty());
    }
}

// The real budget written as a tender: every item arrives, the chapters
// become levels M, R and T, the file's units get our codes.
// The tender a budget of four chapter depths made uses levels M, R and T.
void expect_all_three_levels(const QJsonObject& t)
{
    std::map<QString, int> kinds;
    for (const QJsonValue& v : t["levels"].toArray())
        kinds[v["kind"].toString()]++;
    EXPECT_GT(kinds["M"], 0);
    EXPECT_GT(kinds["R"], 0);
    EXPECT_GT(kinds["T"], 0);
}

TEST(Bc3Tender, RealBudgetBecomesATender)
{
    ExBill bill = read_ok(load("road-maintenance.bc3"), true);
    const QString path = QString::fromStdString(testsupport::temp_dir()) + "/road";
    std::vector<ExReport> reports;
    QString error;
    ASSERT_EQ(ex_write_tender(bill, path, false, &reports, &error), 0) << error.toStdString();
    QJsonObject t;
    ASSERT_EQ(tt_dump(path, &t, &error), 0) << error.toStdString();
    expect_all_three_levels(t);
    std::map<int, int> units;
    int notes = 0;
    for (const QJsonValue& v : t["items"].toArray()) {
        const int unit = v["unit"].toInt();
        units[unit]++;
        notes += unit == 6;
    }
    EXPECT_EQ(int(t["items"].toArray().size()) - notes, 408);
    // H. 124 (hours), m² 90 + m2 4 + M2. 1 + m². 1, Ud 61 + ud 41 (units), m 30, par 5
    EXPECT_EQ(units[7], 124 + 4);
    EXPECT_EQ(units[2], 96);
    EXPECT_EQ(units[5], 102);
    EXPECT_EQ(units[3], 30);
    EXPECT_EQ(units[38], 5);
    EXPECT_EQ(t["header"].toObject()["code"].toString(), QStringLiteral("OBRA"));
}

using exchange_test::ToolRun;

ToolRun tool(const QStringList& args)
{
    return exchange_test::tender_tool(args);
}

// As a user does it: import the real budget with the tool, check the tender
// and read it back; a bad file leaves no tender.
TEST(Bc3Tool, ImportCheckAndDump)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    const QString path = dir + "/road";
    ToolRun r = tool(
        {"import", "--with-prices", QStringLiteral(EXCHANGE_DATA "/road-maintenance.bc3"), path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(path + ".lrm"));
    r = tool({"check", path});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    r = tool({"dump", path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject t = QJsonDocument::fromJson(r.out).object();
    expect_all_three_levels(t);
    std::map<int, int> units;
    int priced = 0;
    for (const QJsonValue& v : t["items"].toArray()) {
        units[v["unit"].toInt()]++;
        priced += v["price"].toDouble() != 0;
    }
    int items = 0;
    for (const auto& [unit, n] : units)
        items += unit == 6 ? 0 : n;
    EXPECT_EQ(items, 408);
    EXPECT_EQ(units[7], 128); // H. and h
    EXPECT_EQ(units[2], 96);  // m², m2, M2., m².
    EXPECT_EQ(units[5], 102); // Ud, ud
    EXPECT_GT(priced, 300);

    // Refused files: nothing of the tender is left beside them.
    struct Bad {
        const char* name;
        QByteArray bytes;
    } bads[] = {
        {"cut", load("road-maintenance.bc3").left(50000)},
        {"comma", bc3("~C|R##||Root|0||0|\n~D|R##|A\\\\1\\|\n~C|A|m|a|1,5||0|\n")},
        {"empty", ""},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        QFile f(dir + "/" + b.name + ".bc3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.bytes);
        f.close();
        r = tool({"import", f.fileName(), dir + "/" + b.name});
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE((r.out + r.err).contains("line ")) << (r.out + r.err).toStdString();
        EXPECT_EQ(QDir(dir).entryList({QString::fromLatin1(b.name) + "*"}, QDir::Files),
                  QStringList({QString::fromLatin1(b.name) + ".bc3"}));
    }
}
