// A bill from another program written as a tender (levels, numbering, the
// tender's limits and the reports of each decision), and a priced tender
// read back with the program's own totals.
#include "exchange/bill.h"
#include "exchange/tender_json.h"
#include "exchange/tender_limits.h"
#include "test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace
{

ExNode group(int depth, const char* code, const QString& title)
{
    ExNode n;
    n.kind = ExNode::Group;
    n.depth = depth;
    n.code = code;
    n.title = title;
    n.where = QStringLiteral("group %1").arg(code);
    return n;
}

// Builds an item node; `kind` is not set, so the node keeps ExNode's default kind, which the
// writer here treats as an item. `where` becomes "item <code>" for the reports, and `price`
// defaults to 0, an unpriced item.
ExNode item(int depth, const char* code, const QString& text, const char* unit, double qty,
            double price = 0)
{
    ExNode n;
    n.depth = depth;
    n.code = code;
    n.title = text;
    n.unit = unit;
    n.quantity = qty;
    n.price = price;
    n.where = QStringLiteral("item %1").arg(code);
    return n;
}

// Joins every report as "where: what" on its own line, so one string can be searched for each
// expected piece and printed whole when a check fails.
QString reports_text(const std::vector<ExReport>& reports)
{
    QString t;
    for (const ExReport& r : reports)
        t += r.where + ": " + r.what + "\n";
    return t;
}

// Reads the tender at `path` back into JSON through tt_dump. A non-zero return fails the check but
// still returns the object, possibly empty, so later expectations fail instead of crashing.
QJsonObject dump(const QString& path)
{
    QJsonObject o;
    QString error;
    EXPECT_EQ(tt_dump(path, &o, &error), 0) << error.toStdString();
    return o;
}

// Turns a level or item key, a JSON array of numbers, into comma-joined text, e.g. [0,1,2,1,0,0]
// gives "0,1,2,1,0,0".
QString key_text(const QJsonValue& v)
{
    QStringList parts;
    for (const QJsonValue& n : v.toArray())
        parts << QString::number(n.toInt());
    return parts.join(',');
}

// The bill runs five deep, puts an item straight under a chapter, and carries a long title, a unit
// without a code, a quantity with three decimals, a quantity out of range and accented text. Each
// of these must come out as a change in the tender and as a report naming the node's place.
TEST(BillToTender, GroupsBecomeLevelsAndEveryDecisionIsReported)
{
    ExBill bill;
    bill.format = "test";
    bill.name = QString::fromUtf8("Straßenbau Nord");
    bill.code = "SB-2026-LONGCODE";
    bill.nodes = {
        group(1, "1", "Earthworks"),
        item(2, "1.1", "Clearing directly under the chapter", "m2", 1200),
        group(2, "1.2", "Excavation"),
        group(3, "1.2.1", "Trenches"),
        item(4, "1.2.1.1", "Trench excavation", "m³", 85.5),
        group(4, "1.2.1.9", "Deep trenches"),
        item(5, "1.2.1.9.1", "Trench over 3 m deep", "Stück", 4),
        item(4, "1.2.1.2", "Backfill with gravel", "wagons", 12.345),
        group(1, "2",
              QString("Concrete works with a very long title that does not fit the "
                      "sixty-three bytes a level title holds")),
        group(2, "2.1", "Foundations"),
        group(3, "2.1.1", "Footings"),
        item(4, "2.1.1.1", "Béton C25/30 für Fundamente", "m3", 0.0004),
    };
    // A note is made as an item and then flagged, so it reaches the writer with empty unit and
    // zero quantity. The expected items show it as unit 6 with quantity 0, like the group that was
    // too deep.
    ExNode note = item(4, "2.1.1.2", "Prices include formwork", "", 0);
    note.note = true;
    bill.nodes.push_back(note);

    // The path has no extension; the refusal test below finds "one.lmx" and "one.lrm" for the path
    // ".../one", so the writer adds both.
    const QString path = QString::fromStdString(testsupport::temp_dir()) + "/t";
    std::vector<ExReport> reports;
    QString error;
    // The `false` argument is the one that makes a second write to the same path fail with a hint
    // to "--force", as the next test shows.
    ASSERT_EQ(ex_write_tender(bill, path, false, &reports, &error), 0) << error.toStdString();
    const QString said = reports_text(reports);

    QJsonObject t = dump(path);
    QStringList levels;
    // Each level is listed as its kind letter followed by its key and title. M entries are
    // chapters, and R and T are the levels below them, numbered in the second to fourth key
    // positions.
    for (const QJsonValue& v : t["levels"].toArray())
        levels << v["kind"].toString() + key_text(v["key"]) + " " + v["title"].toString();
    EXPECT_EQ(
        levels.join("\n").toStdString(),
        QStringList({
                        "M0,1,0,0,0,0 Earthworks",
                        "M0,2,0,0,0,0 Concrete works with a very long title that does not fit the",
                        "R0,1,1,0,0,0 Earthworks", // stands in for the item under the chapter
                        "R0,1,2,0,0,0 Excavation",
                        "R0,2,1,0,0,0 Foundations",
                        "T0,1,1,1,0,0 Earthworks",
                        "T0,1,2,1,0,0 Trenches",
                        "T0,2,1,1,0,0 Footings",
                    })
            .join("\n")
            .toStdString())
        << said.toStdString();
    // The group too deep for the tender shows up among the items with its code prefixed to its
    // title, and its child keeps counting in the same level (…,3). The unknown unit "wagons"
    // becomes code 0 with "(unit: wagons)" appended to the description. é and ü come out as e and
    // ue.
    QStringList items;
    for (const QJsonValue& v : t["items"].toArray())
        items << key_text(v["key"]) + " u" + QString::number(v["unit"].toInt()) + " q" +
                     QString::number(v["quantity"].toDouble()) + " " + v["description"].toString();
    EXPECT_EQ(items.join("\n").toStdString(),
              QStringList({
                              "0,1,1,1,1,0 u2 q1200 Clearing directly under the chapter",
                              "0,1,2,1,1,0 u1 q85.5 Trench excavation",
                              "0,1,2,1,2,0 u6 q0 1.2.1.9 Deep trenches",
                              "0,1,2,1,3,0 u5 q4 Trench over 3 m deep",
                              "0,1,2,1,4,0 u0 q12.345 Backfill with gravel\n(unit: wagons)",
                              "0,2,1,1,1,0 u1 q0.0004 Beton C25/30 fuer Fundamente",
                              "0,2,1,1,2,0 u6 q0 Prices include formwork",
                          })
                  .join("\n")
                  .toStdString())
        << said.toStdString();
    EXPECT_EQ(t["header"].toObject()["name"].toString(), QString::fromUtf8("Straßenbau Nord"));
    // The header code is cut to its first 10 characters, while the name with ß is kept in full.
    EXPECT_EQ(t["header"].toObject()["code"].toString(), "SB-2026-LO");

    // Each decision named with its place in the source.
    for (const char* piece : {
             "item 1.1: items directly under \"Earthworks\" are put in a section",
             "group 1.2.1.9: group of depth 4 is deeper than the tender's 3 grouping levels",
             "item 1.2.1.2: unit \"wagons\" has no code in the tender",
             "item 1.2.1.2: quantity 12.345 has more than two decimals: the program computes "
             "the amount with 12.35",
             "group 2: title cut to 63 characters; in full: \"Concrete works",
             "item 2.1.1.1: characters the tender cannot hold replaced: éü",
             "item 2.1.1.1: quantity 0.0004 is outside 0.001 to 100,000,000",
             "header: code cut to 10 characters",
         })
        EXPECT_TRUE(said.contains(QString::fromUtf8(piece))) << piece << "\n" << said.toStdString();
}

// Two refusals. A bill with no item at all returns 1 with "no item". A second write over an
// existing tender without force returns 1 and names "--force".
TEST(BillToTender, RefusalsLeaveNoTenderBehind)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    std::vector<ExReport> reports;
    QString error;
    ExBill empty;
    empty.nodes = {group(1, "1", "Only a chapter")};
    EXPECT_EQ(ex_write_tender(empty, dir + "/e", false, &reports, &error), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("no item"))) << error.toStdString();

    ExBill one;
    one.nodes = {item(1, "1", "Single item", "m", 3)};
    ASSERT_EQ(ex_write_tender(one, dir + "/one", false, &reports, &error), 0);
    EXPECT_EQ(ex_write_tender(one, dir + "/one", false, &reports, &error), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("--force"))) << error.toStdString();
    // Only the first successful tender's two files exist, so the refused bill left no file of its
    // own and the refused overwrite added none.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"one.lmx", "one.lrm"}));
}

// Prices from the source, a level discount and two general lines: the rows
// and totals read back are the program's, to the cent.
TEST(PricedRead, AmountsNetsAndTotalsAreTheProgramsOwn)
{
    // with_prices carries the node prices into the tender. Without it the read-back rows would
    // show no prices.
    ExBill bill;
    bill.with_prices = true;
    bill.name = "Priced";
    bill.nodes = {
        group(1, "A", "Chapter A"),
        group(2, "A.1", "Part A.1"),
        item(3, "A.1.1", "Priced", "m3", 10.005, 12.345), // round2 both: 10.01 x 12.35
        item(3, "A.1.2", "Unpriced", "m", 7),
        group(2, "A.2", "Part A.2"),
        item(3, "A.2.1", "Another", "t", 3, 100),
        group(1, "B", "Chapter B"),
        group(2, "B.1", "Part B.1"),
        item(3, "B.1.1", "Half cent", "u", 1, 0.005),
    };
    const QString path = QString::fromStdString(testsupport::temp_dir()) + "/p";
    std::vector<ExReport> reports;
    QString error;
    ASSERT_EQ(ex_write_tender(bill, path, false, &reports, &error), 0) << error.toStdString();
    // A discount on Part A.2 and two general lines, as the bidder would set.
    QJsonObject src = dump(path);
    QJsonArray levels = src["levels"].toArray();
    for (int i = 0; i < levels.size(); ++i)
        if (levels[i].toObject()["title"].toString() == "Part A.2") {
            QJsonObject l = levels[i].toObject();
            l["discount"] = 2.5;
            levels[i] = l;
        }
    src["levels"] = levels;
    src["discount_lines"] = QJsonArray{QJsonObject{{"label", "General"}, {"percent", 3.0}},
                                       QJsonObject{{"label", "Early payment"}, {"percent", 0.5}}};
    QJsonArray raw;
    // Raw records of kind "N" are left out of the JSON before it is written back.
    for (const QJsonValue& r : src["raw"].toArray())
        if (r["kind"].toString() != QStringLiteral("N"))
            raw.append(r);
    src["raw"] = raw;
    // Writes the edited JSON as the tender at the same path, over the files ex_write_tender made.
    ASSERT_EQ(tt_make(src, path, true, &error), 0) << error.toStdString();

    ExPriced bid;
    // Reads the priced tender through the program's own arithmetic. Rows come back with the
    // tender's codes, such as "01.01.001", and the bill's codes in source_code.
    ASSERT_EQ(ex_read_priced(path, &bid, &error), 0) << error.toStdString();
    QStringList rows;
    for (const ExRow& r : bid.rows)
        rows << (r.kind == ExRow::Level ? QStringLiteral("L%1 %2 %3 total %4 net %5")
                                              .arg(r.level)
                                              .arg(r.code, r.title)
                                              .arg(r.total, 0, 'f', 2)
                                              .arg(r.net, 0, 'f', 2)
                                        : QStringLiteral("I %1 %2 %3 x %4 = %5 [%6]")
                                              .arg(r.code, r.unit_name)
                                              .arg(r.quantity, 0, 'f', 3)
                                              .arg(r.price, 0, 'f', 3)
                                              .arg(r.amount, 0, 'f', 2)
                                              .arg(r.source_code));
    // Chapter A's total adds its parts' nets, 123.62 + 292.50 = 416.12. Part A.2 nets 300.00 −
    // 2.5% = 292.50, and the half-cent price on B.1.1 gives an amount of 0.01. Units come back by
    // name, so "t" reads as "ton" and "u" as "unit".
    EXPECT_EQ(rows.join("\n").toStdString(),
              QStringList({
                              "L1 01 Chapter A total 416.12 net 416.12",
                              "L2 01.01 Part A.1 total 123.62 net 123.62",
                              "I 01.01.001 m3 10.005 x 12.345 = 123.62 [A.1.1]",
                              "I 01.01.002 m 7.000 x 0.000 = 0.00 [A.1.2]",
                              "L2 01.02 Part A.2 total 300.00 net 292.50",
                              "I 01.02.001 ton 3.000 x 100.000 = 300.00 [A.2.1]",
                              "L1 02 Chapter B total 0.01 net 0.01",
                              "L2 02.01 Part B.1 total 0.01 net 0.01",
                              "I 02.01.001 unit 1.000 x 0.005 = 0.01 [B.1.1]",
                          })
                  .join("\n")
                  .toStdString());
    // The level total adds the two chapter nets, 416.12 + 0.01.
    EXPECT_NEAR(bid.level_total, 416.13, 1e-9);
    ASSERT_EQ(bid.discounts.size(), 2u);
    EXPECT_EQ(bid.discounts[0].label, "General");
    EXPECT_NEAR(bid.discounts[0].after, 403.65, 1e-9); // 416.13 - 12.48
    EXPECT_NEAR(bid.discounts[1].after, 401.63, 1e-9); // 403.65 - 2.02
    EXPECT_NEAR(bid.grand_total, 401.63, 1e-9);
    // Only A.1.2 has no price, so one item is counted as unpriced.
    EXPECT_EQ(bid.unpriced, 1);
    EXPECT_EQ(bid.source_format, "");
}

// Unit spellings from other programs map to the tender's codes. Surrounding blanks and letter case
// are ignored (" M2 " gives 2), and superscripts, German, Spanish and Hebrew abbreviations have
// codes. An unknown word, an empty unit and a compound unit like "m2/cm" all give 0.
TEST(TenderLimits, UnitsOfOtherProgramsFindOurCodes)
{
    const struct {
        const char* unit;
        int code;
    } cases[] = {{"m3", 1},    {"m³", 1},   {" M2 ", 2}, {"m²", 2},    {"ml", 3},  {"Tm", 4},
                 {"t", 4},     {"ud", 5},   {"St", 5},   {"Stk.", 5},  {"h", 7},   {"kg", 9},
                 {"psch", 10}, {"PA", 10},  {"mes", 19}, {"l", 23},    {"km", 25}, {"mm", 37},
                 {"יח'", 5},   {"מ\"ק", 1}, {"מ״ר", 2},  {"wagon", 0}, {"", 0},    {"m2/cm", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ex_unit_code(QString::fromUtf8(c.unit)), c.code) << c.unit;
}

} // namespace
