// GAEB DA XML: the X83 reader on the small fixture and on a table of bad
// files, and the X84 writer on a priced bid built from the fixture's bill,
// read back with QXmlStreamReader as a receiving program would.
#include "exchange/gaeb.h"
#include "platform/rounding.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace
{

QByteArray fixture(const char* file)
{
    QFile f(QStringLiteral(EXCHANGE_DATA "/") + QLatin1String(file));
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only stand in functions
    // returning void. On a failed open the test is marked failed, and it goes on with whatever
    // readAll gives for the unopened file.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    return f.readAll();
}

// Reads small.x83 into a fresh bill. with_prices is set before the call because the reader looks
// at it while reading: unit prices are taken only when it is true. A nonzero return fails the
// calling test and prints the reader's error text.
ExBill read_fixture(bool with_prices)
{
    ExBill bill;
    bill.with_prices = with_prices;
    QString error;
    EXPECT_EQ(ex_read_gaeb(fixture("small.x83"), QStringLiteral("small.x83"), &bill, &error), 0)
        << error.toStdString();
    return bill;
}

// Parses a node's or bill's source note. Text that is not a JSON object gives an empty object, so
// later lookups yield empty strings and the comparisons fail instead of crashing.
QJsonObject note(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Returns the first Item with this code in node order. Groups with the same code are passed over,
// and the result is nullptr when nothing matches. Notes read from Remark elements are also Items,
// but with an empty code.
const ExNode* find_code(const ExBill& b, const QString& code)
{
    for (const ExNode& n : b.nodes)
        if (n.code == code && n.kind == ExNode::Item)
            return &n;
    return nullptr;
}

// Both arguments are matched as substrings, so callers pass fragments of the location and message.
// A trailing space in where_piece is used elsewhere to keep out longer codes that begin the same
// way.
bool has_report(const ExBill& b, const QString& where_piece, const QString& what_piece)
{
    for (const ExReport& r : b.reports)
        if (r.where.contains(where_piece) && r.what.contains(what_piece))
            return true;
    return false;
}

// The fixture's header fields and its flattened node list, in document order: each group comes
// before its children, and depth counts from 1 at the top level.
TEST(GaebRead, FixtureTree)
{
    const ExBill b = read_fixture(false);
    EXPECT_EQ(b.format, QString::fromLatin1(ex_gaeb_x83_format));
    EXPECT_EQ(b.name, QStringLiteral("Kita Sonnenhügel"));
    EXPECT_EQ(b.line1, QStringLiteral("Neubau einer Kindertagesstätte, Bauabschnitt 1"));
    EXPECT_EQ(b.line2, QStringLiteral("Rohbauarbeiten"));
    EXPECT_EQ(b.code, QStringLiteral("LV 01"));
    // Expected values for one node. A true note marks the remark that is read as an item with
    // empty code, unit and zero quantity.
    struct Row {
        ExNode::Kind kind;
        int depth;
        const char* code;
        const char* title;
        const char* unit;
        double quantity;
        bool note;
    };
    // The lump-sum items carry quantity 1. 01.01.0020 gets that 1 from the reader, as the report
    // test below shows.
    const Row rows[] = {
        {ExNode::Group, 1, "01", "Erdarbeiten", "", 0, false},
        {ExNode::Group, 2, "01.01", "Baustelleneinrichtung", "", 0, false},
        {ExNode::Item, 3, "",
         "Die Zufahrt zur Baustelle erfolgt über die Hauptstraße.\n"
         "Straßenschäden sind zu vermeiden.",
         "", 0, true},
        {ExNode::Item, 3, "01.01.0010", "Baustelle einrichten", "psch", 1, false},
        {ExNode::Item, 3, "01.01.0020", "Bauzaun stellen", "psch", 1, false},
        {ExNode::Group, 2, "01.02", "Aushub und Abfuhr", "", 0, false},
        {ExNode::Item, 3, "01.02.0010", "Oberboden abtragen", "m2", 1250.125, false},
        {ExNode::Item, 3, "01.02.0020", "Baugrube ausheben, Bodenklasse 3–5", "m3", 384.25, false},
        {ExNode::Item, 3, "01.02.0030",
         "Aushub laden, abfahren und fachgerecht entsorgen (Zuordnung Z 1.1).", "t", 612.8, false},
        {ExNode::Group, 1, "02", "Mauerarbeiten", "", 0, false},
        {ExNode::Item, 2, "02.0010", "Kalksandstein-Mauerwerk, d = 17,5 cm", "m2", 86.4, false},
        {ExNode::Item, 2, "02.0020", "Fertigteilstürze einbauen", "St", 14, false},
        {ExNode::Item, 2, "02.0030", "Größere Öffnungen schließen", "m3", 3.125, false},
        {ExNode::Item, 2, "02.0040", "Bedarfsposition: Außenputz ausbessern", "m2", 22, false},
    };
    // Fatal here so that the indexing in the loop never runs past the end of b.nodes.
    ASSERT_EQ(b.nodes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ExNode& n = b.nodes[i];
        const Row& w = rows[i];
        // Failures inside the loop then name the node's index and expected code.
        SCOPED_TRACE(testing::Message() << "node " << i << " " << w.code);
        EXPECT_EQ(n.kind, w.kind);
        EXPECT_EQ(n.depth, w.depth);
        EXPECT_EQ(n.code, QString::fromUtf8(w.code));
        EXPECT_EQ(n.title, QString::fromUtf8(w.title));
        EXPECT_EQ(n.unit, QString::fromUtf8(w.unit));
        EXPECT_DOUBLE_EQ(n.quantity, w.quantity);
        EXPECT_EQ(n.note, w.note);
        // Read without prices, so every price stays 0 whatever the file holds.
        EXPECT_EQ(n.price, 0);
        // Every node carries a location text; reports are matched against text of the same kind.
        EXPECT_FALSE(n.where.isEmpty());
    }
}

TEST(GaebRead, LongTextParagraphsAndBreaks)
{
    const ExBill b = read_fixture(false);
    const ExNode* n = find_code(b, QStringLiteral("01.02.0010"));
    ASSERT_NE(n, nullptr);
    // Paragraphs and breaks each end a line. The doubled newline keeps the empty line between the
    // last two sentences.
    EXPECT_EQ(n->long_text, QStringLiteral("Oberboden abtragen, Dicke bis 30 cm, seitlich lagern.\n"
                                           "Bodenklasse 1 nach DIN 18300.\n"
                                           "Größere Wurzeln sind zu entfernen.\n"
                                           "\n"
                                           "Abrechnung nach Aufmaß."));
    // Only a long text: it is the title, and there is no second text.
    n = find_code(b, QStringLiteral("01.02.0030"));
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->long_text.isEmpty());
    // This item has both a short text, its title, and a long text.
    n = find_code(b, QStringLiteral("01.01.0010"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->long_text, QStringLiteral("Baustelle einrichten, vorhalten und räumen."));
}

// The source notes are JSON text keeping the file's own element names and IDs. The bill holds the
// GAEB kind, namespace, version, PrjInfo and Award children, and the BoQ's ID, name and breakdown.
// Each node holds its element and where it sat.
TEST(GaebRead, SourceNotes)
{
    const ExBill b = read_fixture(false);
    const QJsonObject bill = note(b.source);
    EXPECT_EQ(bill.value("gaeb").toString(), QStringLiteral("X83"));
    EXPECT_EQ(bill.value("ns").toString(),
              QStringLiteral("http://www.gaeb.de/GAEB_DA_XML/DA83/3.2"));
    EXPECT_EQ(bill.value("version").toString(), QStringLiteral("3.2"));
    EXPECT_EQ(bill.value("prj").toObject().value("NamePrj").toString(),
              QStringLiteral("Kita Sonnenhügel"));
    EXPECT_EQ(bill.value("award").toObject().value("Cur").toString(), QStringLiteral("EUR"));
    const QJsonObject boq = bill.value("boq").toObject();
    EXPECT_EQ(boq.value("id").toString(), QStringLiteral("BOQ_1"));
    EXPECT_EQ(boq.value("Name").toString(), QStringLiteral("LV 01"));
    // Two category levels labelled Titel, then the Item level of length 4. That length matches the
    // "0010" in codes such as 01.02.0010.
    const QJsonArray bkdn = boq.value("bkdn").toArray();
    ASSERT_EQ(bkdn.size(), 3);
    EXPECT_EQ(bkdn[0].toObject().value("LblBoQBkdn").toString(), QStringLiteral("Titel"));
    EXPECT_EQ(bkdn[2].toObject().value("Type").toString(), QStringLiteral("Item"));
    EXPECT_EQ(bkdn[2].toObject().value("Length").toString(), QStringLiteral("4"));

    const QJsonObject item = note(find_code(b, QStringLiteral("01.02.0010"))->source);
    EXPECT_EQ(item.value("el").toString(), QStringLiteral("Item"));
    // rno is only the item's own part. The node's code joins the path parts with it: 01 + 02 +
    // 0010 gives 01.02.0010.
    EXPECT_EQ(item.value("rno").toString(), QStringLiteral("0010"));
    EXPECT_EQ(item.value("id").toString(), QStringLiteral("I_0102_0010"));
    EXPECT_EQ(item.value("qu").toString(), QStringLiteral("m2"));
    // The enclosing categories as [RNoPart, ID] pairs, outermost first.
    EXPECT_EQ(item.value("path").toArray(),
              (QJsonArray{QJsonArray{"01", "C_01"}, QJsonArray{"02", "C_01_02"}}));
    const QJsonObject group = note(b.nodes[1].source);
    EXPECT_EQ(group.value("el").toString(), QStringLiteral("BoQCtgy"));
    EXPECT_EQ(group.value("id").toString(), QStringLiteral("C_01_01"));
    // Built by append: one array in braces would be taken for a copy of it.
    QJsonArray group_path;
    group_path.append(QJsonArray{"01", "C_01"});
    EXPECT_EQ(group.value("path").toArray(), group_path);
    // The remark stood inside an Itemlist; a remark directly in a BoQBody has "in" set to "body"
    // instead.
    const QJsonObject remark = note(b.nodes[2].source);
    EXPECT_EQ(remark.value("el").toString(), QStringLiteral("Remark"));
    EXPECT_EQ(remark.value("id").toString(), QStringLiteral("R_1"));
    EXPECT_EQ(remark.value("in").toString(), QStringLiteral("list"));
}

TEST(GaebRead, ReportsTheDecisions)
{
    const ExBill b = read_fixture(false);
    EXPECT_TRUE(has_report(b, "Item 01.01.0020", "lump sum without a quantity: quantity 1"));
    EXPECT_TRUE(has_report(b, "Item 02.0040", "Provis WithoutTotal"));
    // With prices off, the file's UP elements are not read; they are counted in one report about
    // the whole file.
    EXPECT_TRUE(has_report(b, "the file", "2 unit prices (UP) in the file not taken"));
    // Items read as given are not reported.
    for (const ExReport& r : b.reports)
        EXPECT_FALSE(r.where.contains("01.02.0010")) << r.what.toStdString();
}

TEST(GaebRead, PricesOnlyWhenAskedFor)
{
    const ExBill with = read_fixture(true);
    EXPECT_DOUBLE_EQ(find_code(with, QStringLiteral("01.02.0020"))->price, 14.5);
    EXPECT_DOUBLE_EQ(find_code(with, QStringLiteral("01.02.0030"))->price, 18.4);
    // This item has no UP in the fixture, so even with prices its price is 0.
    EXPECT_DOUBLE_EQ(find_code(with, QStringLiteral("02.0010"))->price, 0);
    // Taking the prices leaves no "not taken" report.
    EXPECT_FALSE(has_report(with, "the file", "unit prices"));
    const ExBill without = read_fixture(false);
    for (const ExNode& n : without.nodes)
        EXPECT_EQ(n.price, 0) << n.code.toStdString();
}

// A GAEB document around `body` (the content of BoQBody).
QByteArray doc(const QByteArray& body, const QByteArray& dp = "83",
               const QByteArray& ns = "http://www.gaeb.de/GAEB_DA_XML/DA83/3.2")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GAEB xmlns=\"" + ns +
           "\">\n<GAEBInfo><Version>3.2</Version></GAEBInfo>\n"
           "<PrjInfo><NamePrj>P</NamePrj></PrjInfo>\n<Award>\n<DP>" +
           dp + "</DP>\n<BoQ ID=\"B\">\n<BoQInfo><Name>LV</Name></BoQInfo>\n<BoQBody>\n" + body +
           "\n</BoQBody>\n</BoQ>\n</Award>\n</GAEB>\n";
}

// The smallest content the reader accepts: one item with quantity 2 and unit m, no texts. It fills
// documents whose cases aim at something else.
const QByteArray one_item = "<Itemlist><Item ID=\"I1\" RNoPart=\"0010\"><Qty>2</Qty><QU>m</QU>"
                            "</Item></Itemlist>";

// Wraps one_item in depth categories, each with RNoPart 1 and its own BoQBody. nested(32) gives 32
// groups and one item at depth 33.
QByteArray nested(int depth)
{
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<BoQCtgy ID=\"C" + QByteArray::number(i) + "\" RNoPart=\"1\"><BoQBody>";
        close += "</BoQBody></BoQCtgy>";
    }
    return open + one_item + close;
}

// Each bad input must return 1 with a message that starts with the given file name and contains
// every piece. The bill must be left without nodes or source, so nothing is half read.
TEST(GaebRead, BadInputsAreRefused)
{
    struct Case {
        const char* label;
        QByteArray data;
        std::vector<const char*> pieces; // each must be in the message
    };
    const Case cases[] = {
        {"empty file", "", {"bad.x83", "the file is empty"}},
        {"blanks only", "  \n\t\n", {"the file is empty"}},
        {"cut short", doc(one_item).left(200), {"line", "column", "ends inside the XML"}},
        {"tags crossed",
         "<?xml version=\"1.0\"?>\n<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2\">"
         "<a></b></GAEB>",
         {"line 2, column", "broken XML"}},
        {"text, not XML", "Pos 1 Erdarbeiten 12 m3", {"line 1, column", "broken XML"}},
        {"content after the root", doc(one_item) + "<more/>", {"broken XML"}},
        {"another root",
         "<?xml version=\"1.0\"?><html><body/></html>",
         {"not a GAEB DA XML file", "<html>"}},
        {"no namespace",
         "<?xml version=\"1.0\"?><GAEB><Award/></GAEB>",
         {"not a GAEB DA XML file", "<GAEB>"}},
        {"version 2",
         doc(one_item, "83", "http://www.gaeb.de/GAEB_DA_XML/DA83/2.1"),
         {"line 2", "not of version 3"}},
        {"X84 namespace",
         doc(one_item, "84", "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2"),
         {"a priced bid (DP 84, X84)", "only X83"}},
        {"DP 84", doc(one_item, "84"), {"line 6", "a priced bid (DP 84, X84)"}},
        {"DP 81", doc(one_item, "81"), {"for information (DP 81)"}},
        {"DP 86", doc(one_item, "86"), {"contract award (DP 86"}},
        {"DP 83Z", doc(one_item, "83Z"), {"time-contract work (DP 83Z)"}},
        {"no Award",
         "<?xml version=\"1.0\"?><GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/"
         "DA83/3.2\"><PrjInfo/></GAEB>",
         {"no Award"}},
        {"no items",
         doc("<BoQCtgy ID=\"C\" RNoPart=\"01\"><LblTx>T</LblTx></BoQCtgy>"),
         {"holds no Item"}},
        {"Item without RNoPart",
         doc("<Itemlist>\n<Item ID=\"I1\"><Qty>2</Qty></Item></Itemlist>"),
         {"line 11", "an Item without RNoPart"}},
        {"BoQCtgy without RNoPart",
         doc("<BoQCtgy ID=\"C\">" + one_item + "</BoQCtgy>"),
         {"line 10", "BoQCtgy without RNoPart"}},
        {"decimal comma",
         doc("<Itemlist><Item ID=\"I\" RNoPart=\"0010\">\n<Qty>12,5</Qty>"
             "</Item></Itemlist>"),
         {"line 11", "Item 0010", "Qty \"12,5\" is not a number"}},
        {"exponent",
         doc("<Itemlist><Item ID=\"I\" RNoPart=\"7\"><Qty>1e400</Qty></Item>"
             "</Itemlist>"),
         {"Qty \"1e400\" is not a number"}},
        {"empty quantity",
         doc("<Itemlist><Item ID=\"I\" RNoPart=\"7\"><Qty/></Item></Itemlist>"),
         {"Qty \"\" is not a number"}},
        {"nested 33 deep", doc(nested(33)), {"BoQCtgy nested deeper than 32 levels"}},
        {"wrong encoding",
         doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><Qty>1</Qty><QU>St\xfc"
             "ck</QU></Item></Itemlist>"),
         {"line 10, column 54", "byte 0xfc is not UTF-8"}},
        {"encoding unknown",
         QByteArray(doc(one_item)).replace("UTF-8", "x-klingon"),
         {"broken XML", "x-klingon"}},
        {"entity declared",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE GAEB [<!ENTITY a \"aaaaaaaaaa\">]>\n"
         "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2\">&a;</GAEB>",
         {"DOCTYPE with entity declarations is refused"}},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE GAEB [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
         "<GAEB xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2\">&x;</GAEB>",
         {"DOCTYPE with entity declarations is refused"}},
        {"undeclared entity",
         doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><QU>&x;</QU></Item>"
             "</Itemlist>"),
         {"broken XML"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ExBill bill;
        bill.with_prices = true;
        QString error;
        // 1 is the reader's refusal code; 0 means read.
        EXPECT_EQ(ex_read_gaeb(c.data, QStringLiteral("bad.x83"), &bill, &error), 1);
        EXPECT_TRUE(error.startsWith(QStringLiteral("bad.x83"))) << error.toStdString();
        for (const char* p : c.pieces)
            EXPECT_TRUE(error.contains(QString::fromUtf8(p))) << error.toStdString();
        EXPECT_TRUE(bill.nodes.empty());
        EXPECT_TRUE(bill.source.isEmpty());
    }
}

TEST(GaebRead, EncodingsAsDeclared)
{
    // The same item three ways: raw 0xfc under a Latin-1 declaration, UTF-8 behind a byte-order
    // mark, and UTF-16 little-endian behind FF FE. Each must give the unit Stück.
    const QByteArray latin1 = QByteArray(doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><Qty>1</Qty>"
                                             "<QU>St\xfc"
                                             "ck</QU></Item></Itemlist>"))
                                  .replace("UTF-8", "ISO-8859-1");
    const QByteArray utf8 =
        "\xEF\xBB\xBF" + doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><Qty>1</Qty>"
                             "<QU>Stück</QU></Item></Itemlist>");
    QString text = QString::fromUtf8(doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><Qty>1</Qty>"
                                         "<QU>Stück</QU></Item></Itemlist>"));
    text.replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"));
    QByteArray utf16("\xFF\xFE");
    // Each UTF-16 code unit as low byte then high byte, matching the FF FE mark.
    for (QChar ch : text)
        utf16 += char(ch.unicode() & 0xFF), utf16 += char(ch.unicode() >> 8);
    for (const QByteArray& data : {latin1, utf8, utf16}) {
        ExBill b;
        QString error;
        ASSERT_EQ(ex_read_gaeb(data, QStringLiteral("e.x83"), &b, &error), 0)
            << error.toStdString();
        ASSERT_EQ(b.nodes.size(), 1u);
        EXPECT_EQ(b.nodes[0].unit, QStringLiteral("Stück"));
    }
}

// A UP that is not a number fails the read only when prices are asked for; otherwise the element
// is not read at all.
TEST(GaebRead, UnitPriceThatIsNoNumberOnlyMattersWithPrices)
{
    const QByteArray data =
        doc("<Itemlist><Item ID=\"I\" RNoPart=\"1\"><Qty>1</Qty><UP>zehn</UP></Item></Itemlist>");
    ExBill bill;
    QString error;
    EXPECT_EQ(ex_read_gaeb(data, QStringLiteral("p.x83"), &bill, &error), 0);
    // A fresh bill, so the second read starts with nothing from the first but with_prices.
    bill = ExBill();
    bill.with_prices = true;
    EXPECT_EQ(ex_read_gaeb(data, QStringLiteral("p.x83"), &bill, &error), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("UP \"zehn\" is not a number")));
}

// 32 levels is the deepest nesting accepted; 33 is refused in the table above. Nodes 0 to 31 are
// the groups with depths 1 to 32. Node 32 is the item at depth 33, and its path lists all 32
// categories.
TEST(GaebRead, NestingBoundaryAndDepths)
{
    ExBill bill;
    QString error;
    ASSERT_EQ(ex_read_gaeb(doc(nested(32)), QStringLiteral("deep.x83"), &bill, &error), 0)
        << error.toStdString();
    ASSERT_EQ(bill.nodes.size(), 33u);
    EXPECT_EQ(bill.nodes[31].depth, 32);
    EXPECT_EQ(bill.nodes[32].depth, 33);
    EXPECT_EQ(note(bill.nodes[32].source).value("path").toArray().size(), 32);
    // doc's BoQInfo holds no BoQBkdn, so the breakdown names 0 levels while the file nests 32.
    EXPECT_TRUE(has_report(bill, "BoQCtgy 1 ", "breakdown (BoQBkdn) names 0 levels"));
}

TEST(GaebRead, OtherVersionsAndItemKinds)
{
    const QByteArray body =
        "<Remark ID=\"R0\"><Description><CompleteText><OutlineText><OutlTxt>"
        "<TextOutlTxt><p>Vorbemerkung</p></TextOutlTxt></OutlTxt></OutlineText></CompleteText>"
        "</Description></Remark>"
        "<BoQCtgy ID=\"C\" RNoPart=\"01\"><LblTx><p>A<br/>B</p></LblTx><BoQBody><Itemlist>"
        "<Item ID=\"I1\" RNoPart=\"0010\" RNoIndex=\"A\"><QtyTBD>Yes</QtyTBD><QU>h</QU></Item>"
        "<Item ID=\"I2\" RNoPart=\"0010\"><Qty>3</Qty><QU>m</QU></Item>"
        "<Item ID=\"I3\" RNoPart=\"0020\"><Qty>3</Qty><QU>m</QU></Item>"
        "<Item ID=\"I4\" RNoPart=\"0020\"><ALNGroupNo>1</ALNGroupNo><ALNSerNo>2</ALNSerNo>"
        "<Qty>3</Qty><QU>m</QU><SubDescr><SubDNo>1</SubDNo></SubDescr></Item>"
        "<Item ID=\"I5\" RNoPart=\"0030\"><QU>kg</QU></Item>"
        "<Item ID=\"I6\" RNoPart=\"0050\"><Qty>1</Qty><QU>St</QU><Description><CompleteText>"
        "<DetailTxt><Text><p><span>Fabrikat:</span><TextComplement Kind=\"Bidder\" MarkLbl=\"1\">"
        "<ComplBody><p>....</p></ComplBody></TextComplement></p></Text></DetailTxt>"
        "</CompleteText></Description></Item>"
        "<MarkupItem ID=\"M1\" RNoPart=\"0040\"><MarkupType>IdentAsMark</MarkupType>"
        "</MarkupItem>"
        "<PerfDescr ID=\"P1\"><PerfNo>7</PerfNo><PerfLbl>Sichtbeton</PerfLbl>"
        "<Description><CompleteText><DetailTxt><Text><p>Schalung glatt</p></Text></DetailTxt>"
        "</CompleteText></Description><Description><CompleteText><DetailTxt><Text><p>Kanten "
        "gefast</p></Text></DetailTxt></CompleteText></Description></PerfDescr>"
        "<Foo/></Itemlist></BoQBody></BoQCtgy>";
    // An older namespace and version 3.3 must read the same body alike.
    for (const char* ns :
         {"http://www.gaeb.de/GAEB_DA_XML/200407", "http://www.gaeb.de/GAEB_DA_XML/DA83/3.3"}) {
        SCOPED_TRACE(ns);
        ExBill b;
        QString error;
        ASSERT_EQ(ex_read_gaeb(doc(body, "83", ns), QStringLiteral("k.x83"), &b, &error), 0)
            << error.toStdString();
        // Remark, category, items I1 to I6, MarkupItem and PerfDescr make 10 nodes; the unknown
        // Foo gives a report, not a node.
        ASSERT_EQ(b.nodes.size(), 10u);
        EXPECT_TRUE(b.nodes[0].note);
        EXPECT_EQ(b.nodes[0].depth, 1);
        EXPECT_EQ(b.nodes[0].title, QStringLiteral("Vorbemerkung"));
        EXPECT_EQ(note(b.nodes[0].source).value("in").toString(), QStringLiteral("body"));
        EXPECT_EQ(b.nodes[1].title, QStringLiteral("A\nB"));
        // RNoIndex is added after the item part, so I1 becomes 01.0010.A and does not clash with
        // I2's 01.0010.
        EXPECT_EQ(b.nodes[2].code, QStringLiteral("01.0010.A"));
        EXPECT_EQ(b.nodes[2].quantity, 0);
        EXPECT_TRUE(has_report(b, "Item 01.0010.A", "free quantity (QtyTBD)"));
        EXPECT_TRUE(has_report(b, "Item 01.0020", "reference number used twice"));
        EXPECT_TRUE(has_report(b, "Item 01.0020", "alternative item (ALNGroupNo 1, ALNSerNo 2)"));
        EXPECT_TRUE(has_report(b, "Item 01.0020", "1 sub-descriptions (SubDescr) not read"));
        EXPECT_TRUE(has_report(b, "Item 01.0030", "no quantity (Qty): imported with quantity 0"));
        EXPECT_TRUE(has_report(b, "Item 01.0030", "no short or long text"));
        // A markup item is kept as a note, yet keeps its code.
        EXPECT_TRUE(b.nodes[8].note);
        EXPECT_EQ(b.nodes[8].code, QStringLiteral("01.0040"));
        EXPECT_TRUE(has_report(b, "MarkupItem 01.0040", "markup item (MarkupType IdentAsMark)"));
        EXPECT_TRUE(has_report(b, "line", "element Foo in an Itemlist skipped"));
        EXPECT_TRUE(b.nodes[9].note);
        EXPECT_EQ(b.nodes[9].title, QStringLiteral("Sichtbeton"));
        // The PerfDescr's two descriptions are joined as two lines, and its PerfLbl becomes the
        // title.
        EXPECT_EQ(b.nodes[9].long_text, QStringLiteral("Schalung glatt\nKanten gefast"));
        EXPECT_EQ(note(b.nodes[9].source).value("perf").toString(), QStringLiteral("7"));
        // The trailing space keeps reports for 01.0010.A out of the match: I2 must not count as a
        // duplicate of I1.
        EXPECT_FALSE(has_report(b, "Item 01.0010 ", "twice"));
        // The bidder's complement text stays in the title on its own line after the span's text.
        EXPECT_EQ(b.nodes[7].title, QStringLiteral("Fabrikat:\n...."));
        EXPECT_TRUE(has_report(b, "Item 01.0050", "1 text complements for the bidder"));
    }
}

// Damaged copies of the fixture (cut anywhere, a byte changed anywhere):
// refused with a message, or read into a bill that has items, never more.
TEST(GaebRead, DamagedCopiesNeverHalfRead)
{
    const QByteArray good = fixture("small.x83");
    std::vector<QByteArray> copies;
    // Cuts every 11 bytes from 0, so the empty copy is included. With a 4000-byte fixture these
    // are 0, 11, …, 3993: 364 copies.
    for (qsizetype cut = 0; cut < good.size(); cut += 11)
        copies.push_back(good.left(cut));
    unsigned seed = 17;
    const char bytes[] = {'<', '>', '/', '"', '&', ' ', 'x', '\0', '\xC3', '\xFF'};
    for (int i = 0; i < 400; ++i) {
        // A fixed linear congruential sequence, so the damaged copies are the same on every run.
        seed = seed * 1103515245u + 12345u;
        QByteArray c = good;
        // Bits above 8 pick the position and bits above 3 pick the byte. From seed 17 the first
        // step gives 1579902326, whose bits above 3 are 197487790, which picks '<'.
        c[qsizetype((seed >> 8) % unsigned(good.size()))] = bytes[(seed >> 3) % std::size(bytes)];
        copies.push_back(c);
    }
    int refused = 0;
    for (const QByteArray& c : copies) {
        ExBill b;
        QString error;
        const int rc = ex_read_gaeb(c, QStringLiteral("d.x83"), &b, &error);
        if (rc == 1) {
            ++refused;
            EXPECT_TRUE(error.startsWith(QStringLiteral("d.x83"))) << error.toStdString();
            EXPECT_TRUE(b.nodes.empty());
        } else {
            ASSERT_EQ(rc, 0);
            EXPECT_FALSE(b.nodes.empty());
            EXPECT_FALSE(b.source.isEmpty());
        }
    }
    // Against a 4000-byte fixture the bound is 4000/11 = 363, one below the 364 cuts.
    EXPECT_GT(refused, int(good.size() / 11)); // every cut at least
}

} // namespace
