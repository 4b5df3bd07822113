// The X84 writer on a priced bid built by hand from small.x83's bill, read
// back with QXmlStreamReader: the same tree of reference numbers and IDs as
// the import read, and the unit prices, amounts and totals as given.
#include "exchange/gaeb.h"
#include "exchange/tender_json.h"
#include "platform/rounding.h"
#include "test_support.h"

#include "tool_run.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <limits>

namespace
{

// Reads the small.x83 fixture through the import. EXPECT is used rather than ASSERT because
// gtest's ASSERT cannot return from a function that returns a value. If reading fails, the test
// goes on with whatever bill was filled, and the later checks report the failure.
ExBill fixture_bill()
{
    QFile f(QStringLiteral(EXCHANGE_DATA "/small.x83"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    ExBill bill;
    QString error;
    EXPECT_EQ(ex_read_gaeb(f.readAll(), QStringLiteral("small.x83"), &bill, &error), 0)
        << error.toStdString();
    return bill;
}

const QMap<QString, double> prices = {
    {"01.01.0010", 2500.00}, {"01.01.0020", 480.50}, {"01.02.0010", 3.20},
    {"01.02.0020", 14.50},   {"01.02.0030", 18.40},  {"02.0010", 61.75},
    {"02.0020", 38.90},      {"02.0030", 412.004},   {"02.0040", 27.35},
};

// The bid as the program would compute it: amounts from rounded prices and
// quantities, level totals bottom up, level discounts, the general lines.
// Groups whose code is in `skip` get no level row (a flattened tender).
ExPriced priced(const ExBill& bill, const QMap<QString, double>& level_discounts,
                const std::vector<double>& lines, const QStringList& skip = {})
{
    ExPriced p;
    p.name = bill.name;
    p.code = bill.code;
    p.source = bill.source;
    // open is a stack of indices into p.rows, outermost level first.
    std::vector<int> open; // row index of the open level at each depth
    // sums[d] collects what lies directly inside the open level at depth d, with d = 1 for the
    // outermost. sums[0] collects the outermost levels' nets and becomes the bill total. The 64
    // slots bound the depth this helper handles.
    std::vector<double> sums(64, 0);
    // close_to(k) closes open levels, innermost first, until k remain. A closed level's total is
    // its rounded sum, and its net is that total less the rounded discount. The net goes into the
    // parent's sum, so a discount counts once at its own level and parents see only the net. For
    // 01.02 at 5%: total 20847.57, discount round2(1042.3785) = 1042.38, net 19805.19.
    auto close_to = [&](int depth) {
        while (int(open.size()) > depth) {
            const int d = int(open.size());
            ExRow& r = p.rows[open.back()];
            r.total = round2(sums[d]);
            r.net = round2(r.total - round2(r.total * r.discount / 100));
            sums[d] = 0;
            sums[d - 1] += r.net;
            open.pop_back();
        }
    };
    for (const ExNode& n : bill.nodes) {
        if (n.kind == ExNode::Group) {
            // A group at depth d first closes every open level at depth d or deeper, that is,
            // earlier siblings and their children. Only then does it open itself.
            close_to(n.depth - 1);
            ExRow r;
            r.kind = ExRow::Level;
            r.code = n.code;
            r.discount = level_discounts.value(n.code);
            r.source = n.source;
            p.rows.push_back(r);
            open.push_back(int(p.rows.size()) - 1);
            continue;
        }
        // An item keeps the n.depth − 1 levels above it open and closes any deeper level left open
        // by earlier nodes.
        close_to(n.depth - 1);
        ExRow r;
        r.kind = ExRow::Item;
        r.code = n.code;
        r.quantity = n.quantity;
        // Notes carry unit 6, amount 0 and counted false. Unit 6 is also the marker price_in_order
        // skips in the dumped JSON.
        r.unit = n.note ? 6 : 1;
        r.price = prices.value(n.code);
        // The price and the quantity are each rounded to cents, multiplied, and the product
        // rounded again. For 01.02.0010: 3.20 × round2(1250.125) = 3.20 × 1250.13 = 4000.416,
        // which is written as 4000.42.
        r.amount = n.note ? 0 : round2(round2(r.price) * round2(r.quantity));
        r.counted = !n.note;
        r.source = n.source;
        // open.size() is the depth of the innermost open level. The amount therefore goes into
        // that level's sum, or into sums[0] when no level is open.
        sums[open.size()] += r.amount;
        p.rows.push_back(r);
    }
    // Closing everything leaves the outermost nets in sums[0]; in the main test that is 22785.69 +
    // 7771.06 = 30556.75.
    close_to(0);
    p.level_total = round2(sums[0]);
    double total = p.level_total;
    // Each general line takes its percentage off the total left by the line before, rounded to
    // cents first, and records the total after it. For example, 2.5% of 30556.75 is 763.92,
    // leaving 29792.83.
    for (double l : lines) {
        total = round2(total);
        total -= round2(total * l / 100);
        p.discounts.push_back(ExDiscountLine{QStringLiteral("Nachlass"), l, total});
    }
    p.grand_total = total;
    // Level rows named in skip are dropped only after every figure is computed. Parent totals,
    // level_total and grand_total therefore still contain the dropped levels' discounts.
    std::vector<ExRow> kept;
    for (const ExRow& r : p.rows)
        if (r.kind != ExRow::Level || !skip.contains(r.code))
            kept.push_back(r);
    p.rows = kept;
    return p;
}

// What a receiving program reads of an X84.
struct X84 {
    // ns is the namespace URI of the root element and dp the text of DP. error holds a message
    // when the file cannot be opened or the XML breaks off.
    QString ns, dp, error;
    QStringList order;                          // elements of the body: "Item 01.02.0010"...
    QMap<QString, QMap<QString, QString>> item; // chain -> ID, Qty, UP, IT, QU
    QMap<QString, QMap<QString, QString>> ctgy; // chain -> ID, Total, DiscountPcnt...
    // The Totals children that belong to BoQInfo, i.e. to the bill as a whole.
    QMap<QString, QString> boq_totals;
    // The ID attributes of Remark elements, in document order.
    QStringList remarks;
};

// Streams the file once, keeping a stack of open element names and the chain of RNoPart values of
// the open BoQCtgy elements. Each Item and BoQCtgy is thus keyed by its full dotted reference,
// such as 01.02.0010. Only the elements the tests ask about are recorded; every other element only
// moves the stack.
X84 read_x84(const QString& path)
{
    X84 x;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        x.error = QStringLiteral("cannot open");
        return x;
    }
    QXmlStreamReader r(&f);
    QStringList stack, chain;
    QString item;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString n = r.name().toString();
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            stack << n;
            // The namespace is taken from the root element alone.
            if (stack.size() == 1)
                x.ns = r.namespaceUri().toString();
            const QString rno = r.attributes().value("RNoPart").toString();
            const QString id = r.attributes().value("ID").toString();
            if (n == "BoQCtgy") {
                chain << rno;
                x.ctgy[chain.join('.')]["ID"] = id;
                x.order << "BoQCtgy " + chain.join('.');
            } else if (n == "Item") {
                item = (chain + QStringList{rno}).join('.');
                x.item[item]["ID"] = id;
                x.order << "Item " + item;
            } else if (n == "Remark") {
                x.remarks << id;
                x.order << "Remark " + id;
            } else if (n == "DP") {
                // readElementText consumes the element's end tag, so the end-element branch never
                // sees it and the stack entry must be popped here. The same holds in the
                // Item-child and Totals branches.
                x.dp = r.readElementText();
                stack.removeLast();
            } else if (parent == "Item") {
                // Every direct child of an Item is stored under its own name with its text. This
                // is what lets the test see that no QU is written.
                x.item[item][n] = r.readElementText();
                stack.removeLast();
            } else if (parent == "Totals") {
                // The stack then reads [..., owner, Totals, child], so the entry two above the
                // child says whether these Totals belong to BoQInfo or to the current BoQCtgy.
                // Totals under any other owner are read and discarded.
                const QString owner = stack.size() >= 3 ? stack[stack.size() - 3] : QString();
                const QString v = r.readElementText();
                stack.removeLast();
                if (owner == "BoQInfo")
                    x.boq_totals[n] = v;
                else if (owner == "BoQCtgy")
                    x.ctgy[chain.join('.')][n] = v;
            }
        } else if (r.isEndElement()) {
            // Leaving a BoQCtgy drops its RNoPart, so following siblings and items are keyed under
            // the parent chain again.
            if (r.name() == u"BoQCtgy")
                chain.removeLast();
            stack.removeLast();
        }
    }
    // On a parse error the fields read so far are kept, and error carries the reader's message.
    if (r.hasError())
        x.error = r.errorString();
    return x;
}

QString temp_file(const char* name)
{
    // All tests share one temp directory, so a file name is reused by each run of the test that
    // picks it.
    return QString::fromStdString(testsupport::temp_dir()) + QLatin1Char('/') + QLatin1String(name);
}

TEST(GaebX84, TreeAndFiguresAsGiven)
{
    const ExBill bill = fixture_bill();
    // Level 01.02 gets 5% and the whole bid one general line of 2.5%.
    const ExPriced bid = priced(bill, {{"01.02", 5}}, {2.5});
    // The figures by hand, so that the helper above is right too.
    ASSERT_DOUBLE_EQ(bid.level_total, 30556.75);
    ASSERT_DOUBLE_EQ(bid.grand_total, 29792.83);
    const QString path = temp_file("bid.x84");
    QString error;
    ASSERT_EQ(ex_write_x84(bid, path, &error), 0) << error.toStdString();
    const X84 x = read_x84(path);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.ns, QStringLiteral("http://www.gaeb.de/GAEB_DA_XML/DA84/3.2"));
    EXPECT_EQ(x.dp, QStringLiteral("84"));

    // Same tree as the import read, in the same order.
    QStringList order;
    // The expected order comes from the import's nodes: groups as BoQCtgy, notes as Remark under
    // the id held in their source JSON, everything else as Item.
    for (const ExNode& n : bill.nodes) {
        const QJsonObject o = QJsonDocument::fromJson(n.source).object();
        if (n.kind == ExNode::Group)
            order << "BoQCtgy " + n.code;
        else if (n.note)
            order << "Remark " + o.value("id").toString();
        else
            order << "Item " + n.code;
    }
    EXPECT_EQ(x.order, order);

    struct Want {
        const char* chain;
        const char* id;
        const char* qty;
        const char* up;
        const char* it;
    };
    // Qty is kept with three decimals as imported. UP is rounded to cents, and IT is the rounded
    // price times the rounded quantity; 4000.42 and 1289.56 are traced in priced above.
    const Want items[] = {
        {"01.01.0010", "I_0101_0010", "1.000", "2500.00", "2500.00"},
        {"01.01.0020", "I_0101_0020", "1.000", "480.50", "480.50"},
        {"01.02.0010", "I_0102_0010", "1250.125", "3.20", "4000.42"},
        {"01.02.0020", "I_0102_0020", "384.250", "14.50", "5571.63"},
        {"01.02.0030", "I_0102_0030", "612.800", "18.40", "11275.52"},
        {"02.0010", "I_02_0010", "86.400", "61.75", "5335.20"},
        {"02.0020", "I_02_0020", "14.000", "38.90", "544.60"},
        {"02.0030", "I_02_0030", "3.125", "412.00", "1289.56"},
        {"02.0040", "I_02_0040", "22.000", "27.35", "601.70"},
    };
    // Exactly nine items: the remark R_1 shows up in remarks, not here.
    ASSERT_EQ(x.item.size(), int(std::size(items)));
    for (const Want& w : items) {
        SCOPED_TRACE(w.chain);
        const QMap<QString, QString> it = x.item.value(QString::fromLatin1(w.chain));
        EXPECT_EQ(it.value("ID"), QLatin1String(w.id));
        EXPECT_EQ(it.value("Qty"), QLatin1String(w.qty));
        EXPECT_EQ(it.value("UP"), QLatin1String(w.up));
        EXPECT_EQ(it.value("IT"), QLatin1String(w.it));
        EXPECT_FALSE(it.contains("QU")); // not part of a DA84 Item
    }
    // Each import item's quantity goes back as the import read it.
    for (const ExNode& n : bill.nodes)
        if (n.kind == ExNode::Item && !n.note)
            EXPECT_EQ(x.item.value(n.code).value("Qty"), QString::number(n.quantity, 'f', 3));

    // An undiscounted category holds only ID and Total. 01.02 adds its percentage with six
    // decimals and TotAfterDisc. Category 01's Total of 22785.69 is 2980.50 plus the discounted
    // 19805.19, so parents sum their children's nets.
    EXPECT_EQ(x.ctgy.value("01.01"),
              (QMap<QString, QString>{{"ID", "C_01_01"}, {"Total", "2980.50"}}));
    EXPECT_EQ(x.ctgy.value("01.02"), (QMap<QString, QString>{{"ID", "C_01_02"},
                                                             {"Total", "20847.57"},
                                                             {"DiscountPcnt", "5.000000"},
                                                             {"TotAfterDisc", "19805.19"}}));
    EXPECT_EQ(x.ctgy.value("01"), (QMap<QString, QString>{{"ID", "C_01"}, {"Total", "22785.69"}}));
    EXPECT_EQ(x.ctgy.value("02"), (QMap<QString, QString>{{"ID", "C_02"}, {"Total", "7771.06"}}));
    // The single general line shows up as the bill's DiscountPcnt and TotAfterDisc.
    EXPECT_EQ(x.boq_totals, (QMap<QString, QString>{{"Total", "30556.75"},
                                                    {"DiscountPcnt", "2.500000"},
                                                    {"TotAfterDisc", "29792.83"}}));
    EXPECT_EQ(x.remarks, QStringList{"R_1"});
}

TEST(GaebX84, HeaderFromTheImport)
{
    const ExBill bill = fixture_bill();
    const QString path = temp_file("header.x84");
    QString error;
    // No level discounts and no general lines.
    ASSERT_EQ(ex_write_x84(priced(bill, {}, {}), path, &error), 0) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The header is checked as raw text. Each piece must therefore appear exactly as the writer
    // formats it, including the non-ASCII letters in UTF-8.
    for (const char* piece : {
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<Version>3.2</Version>",
             "<ProgSystem>Pricora</ProgSystem>",
             "<NamePrj>Kita Sonnenhügel</NamePrj>",
             "<LblPrj>Neubau einer Kindertagesstätte, Bauabschnitt 1</LblPrj>",
             "<Cur>EUR</Cur>",
             "<BoQ ID=\"BOQ_1\">",
             "<Name>LV 01</Name>",
             "<LblBoQBkdn>Untertitel</LblBoQBkdn>",
             "<CTR>",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece;
    // No discount: the bill's Totals hold the total alone.
    EXPECT_EQ(read_x84(path).boq_totals, (QMap<QString, QString>{{"Total", "31599.13"}}));
}

TEST(GaebX84, FlattenedLevelsStillGiveTheTree)
{
    const ExBill bill = fixture_bill();
    // Both subgroups of 01 lose their level rows, as a tender that flattens them would. The 5% on
    // 01.02 still entered the figures, because priced computes before it skips.
    const ExPriced bid = priced(bill, {{"01.02", 5}}, {}, {"01.01", "01.02"});
    const QString path = temp_file("flat.x84");
    QString error;
    ASSERT_EQ(ex_write_x84(bid, path, &error), 0) << error.toStdString();
    const X84 x = read_x84(path);
    // The X84 still writes the categories the rows lack, with totals summed from their items; for
    // 01.01 that is 2500.00 + 480.50.
    EXPECT_EQ(x.ctgy.value("01.01"),
              (QMap<QString, QString>{{"ID", "C_01_01"}, {"Total", "2980.50"}}));
    // Without its level the discount is gone: the sum of what it holds.
    EXPECT_EQ(x.ctgy.value("01.02"),
              (QMap<QString, QString>{{"ID", "C_01_02"}, {"Total", "20847.57"}}));
    // Items under a lost level keep their own amount: 18.40 × 612.80 = 11275.52.
    EXPECT_EQ(x.item.value("01.02.0030").value("IT"), QStringLiteral("11275.52"));
}

TEST(GaebX84, CharactersXmlCannotHoldAreDropped)
{
    ExPriced bid = priced(fixture_bill(), {}, {});
    // rows[3] is the row of item 01.01.0010, as the expected ID shows. Its source JSON carries the
    // id the writer puts out.
    QJsonObject o = QJsonDocument::fromJson(bid.rows[3].source).object();
    // The id gets U+0001, which XML 1.0 cannot hold even as a character reference. The writer must
    // leave it out so that the file parses and the id reads back as I_X.
    o.insert("id", QStringLiteral("I\x01_X"));
    bid.rows[3].source = QJsonDocument(o).toJson();
    const QString path = temp_file("clean.x84");
    QString error;
    ASSERT_EQ(ex_write_x84(bid, path, &error), 0) << error.toStdString();
    const X84 x = read_x84(path);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.item.value("01.01.0010").value("ID"), QStringLiteral("I_X"));
}

TEST(GaebX84, GeneralLinesAsOnePercentage)
{
    // Two general lines, 10% then 5%, leave 0.90 × 0.95 = 0.855 of the total. The bill therefore
    // shows one combined DiscountPcnt of 14.5%, while TotAfterDisc is the program's grand total.
    const ExPriced bid = priced(fixture_bill(), {}, {10, 5});
    const QString path = temp_file("lines.x84");
    QString error;
    ASSERT_EQ(ex_write_x84(bid, path, &error), 0) << error.toStdString();
    const X84 x = read_x84(path);
    EXPECT_EQ(x.boq_totals.value("DiscountPcnt"), QStringLiteral("14.500000"));
    EXPECT_EQ(x.boq_totals.value("TotAfterDisc"), QString::number(bid.grand_total, 'f', 2));
}

TEST(GaebX84, RefusalsLeaveNothing)
{
    const ExBill bill = fixture_bill();
    // Each case pairs a bid that must be refused with a piece of the expected error message.
    struct Case {
        const char* label;
        ExPriced bid;
        const char* piece;
    };
    ExPriced not_gaeb = priced(bill, {}, {});
    // The source note names another format.
    not_gaeb.source = R"({"bc3": 1})";
    ExPriced no_note = priced(bill, {}, {});
    no_note.source.clear();
    ExPriced item_without = priced(bill, {}, {});
    // Item 01.01.0010 loses its source, and with it its reference number.
    item_without.rows[3].source.clear();
    ExPriced infinite = priced(bill, {}, {});
    infinite.rows[4].amount = std::numeric_limits<double>::infinity();
    ExPriced unknown_el = priced(bill, {}, {});
    // The el value is not a name an X84 element can have.
    unknown_el.rows[3].source = R"({"el": "a><b", "rno": "1"})";
    const Case cases[] = {
        {"element unknown", unknown_el, "names an element a><b that an X84 does not hold"},
        {"another format", not_gaeb, "only for a tender imported from a GAEB DA XML X83"},
        {"no note", no_note, "only for a tender imported from a GAEB DA XML X83"},
        {"item without note", item_without, "item 01.01.0010 has no GAEB reference number"},
        {"not finite", infinite, "not a finite number"},
    };
    // Before each try the target holds "old". A refused write must return 1 and leave those bytes
    // as they were. It must also leave no other file whose name contains "refused", such as a
    // temporary one beside the target.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = temp_file("refused.x84");
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString error;
        EXPECT_EQ(ex_write_x84(c.bid, path, &error), 1);
        EXPECT_TRUE(error.contains(QLatin1String(c.piece))) << error.toStdString();
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old"));
        old.close();
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files).filter("refused").size(), 1);
    }
    QString error;
    // A target inside a folder that does not exist fails with a "cannot be written" message.
    EXPECT_EQ(ex_write_x84(priced(bill, {}, {}), temp_file("no/such/folder/b.x84"), &error), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be written"))) << error.toStdString();
}

// Builds the key read_x84 uses from a row's source JSON: the first element of each entry of path,
// then rno. For example, path [["01"],["02"]] with rno "0010" gives 01.02.0010.
QString chain_of(const QByteArray& source)
{
    const QJsonObject o = QJsonDocument::fromJson(source).object();
    QStringList parts;
    for (const QJsonValue& p : o.value("path").toArray())
        parts << p.toArray().at(0).toString();
    parts << o.value("rno").toString();
    return parts.join('.');
}

// small.x83 imported as a tender, priced in its JSON form (as dump, edit,
// make --force would), computed as the program does, written as X84: every
// figure of the X84 is the program's.
// Prices the items of a dumped source in key order, notes left out, as
// the bidder would; the number of items priced.
template <std::size_t N> int price_in_order(QJsonObject& src, const double (&prices)[N])
{
    // QJsonArray and QJsonObject hold values, so each edited item is written back into items, and
    // items back into src.
    QJsonArray items = src.value("items").toArray();
    std::size_t priced = 0;
    // Stops once all N prices are used. If there are fewer items than prices, the returned count
    // falls short of N, which callers check.
    for (int i = 0; i < items.size() && priced < N; ++i) {
        QJsonObject it = items[i].toObject();
        // Unit 6 marks a note; a note takes no price and uses up none.
        if (it.value("unit").toInt() == 6)
            continue;
        it.insert("price", prices[priced++]);
        items[i] = it;
    }
    src.insert("items", items);
    return static_cast<int>(priced);
}

TEST(GaebX84, RoundTripThroughATender)
{
    const ExBill bill = fixture_bill();
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    const QString tender = dir + "/kita";
    std::vector<ExReport> reports;
    QString error;
    // Writes the imported bill as a tender at dir/kita.
    ASSERT_EQ(ex_write_tender(bill, tender, false, &reports, &error), 0) << error.toStdString();
    QJsonObject src;
    ASSERT_EQ(tt_dump(tender, &src, &error), 0) << error.toStdString();
    // The same prices as the map above, in the order the dump lists the items.
    const double by_order[] = {2500, 480.5, 3.2, 14.5, 18.4, 61.75, 38.9, 412.004, 27.35};
    ASSERT_EQ(price_in_order(src, by_order), int(std::size(by_order)));
    QJsonArray levels = src.value("levels").toArray();
    ASSERT_GE(levels.size(), 3);
    // levels[2] gets 5%. The checks below only rely on exactly one category carrying a discount.
    QJsonObject discounted = levels[2].toObject();
    discounted.insert("discount", 5);
    levels[2] = discounted;
    src.insert("levels", levels);
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", "Nachlass"}, {"percent", 2.5}}});
    // The true flag replaces the existing tender with the priced source, as make --force does.
    ASSERT_EQ(tt_make(src, tender, true, &error), 0) << error.toStdString();

    ExPriced bid;
    // The expected figures below are ex_read_priced's rows, not hand-computed ones.
    ASSERT_EQ(ex_read_priced(tender, &bid, &error), 0) << error.toStdString();
    const QString path = dir + "/kita.x84";
    ASSERT_EQ(ex_write_x84(bid, path, &error), 0) << error.toStdString();
    const X84 x = read_x84(path);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();

    int items_seen = 0, levels_seen = 0;
    for (const ExRow& r : bid.rows) {
        const QJsonObject o = QJsonDocument::fromJson(r.source).object();
        const QString el = o.value("el").toString();
        SCOPED_TRACE(r.code.toStdString() + " " + el.toStdString());
        // Rows whose source names another element, such as a remark, are passed over.
        if (r.kind == ExRow::Item && el == "Item") {
            const QMap<QString, QString> it = x.item.value(chain_of(r.source));
            EXPECT_EQ(it.value("ID"), o.value("id").toString());
            EXPECT_EQ(it.value("Qty"), QString::number(r.quantity, 'f', 3));
            EXPECT_EQ(it.value("UP"), QString::number(round2(r.price), 'f', 2));
            EXPECT_EQ(it.value("IT"), QString::number(r.amount, 'f', 2));
            EXPECT_NE(r.amount, 0);
            ++items_seen;
        } else if (r.kind == ExRow::Level && el == "BoQCtgy") {
            const QMap<QString, QString> c = x.ctgy.value(chain_of(r.source));
            EXPECT_EQ(c.value("ID"), o.value("id").toString());
            // A discounted category shows its total before and after the discount. An undiscounted
            // one shows only Total, where total and net agree.
            if (r.discount != 0) {
                EXPECT_EQ(c.value("Total"), QString::number(r.total, 'f', 2));
                EXPECT_EQ(c.value("TotAfterDisc"), QString::number(r.net, 'f', 2));
            } else {
                EXPECT_EQ(c.value("Total"), QString::number(r.net, 'f', 2));
            }
            ++levels_seen;
        }
    }
    EXPECT_EQ(items_seen, 9);
    EXPECT_EQ(levels_seen, 4);
    EXPECT_EQ(x.item.size(), 9);
    EXPECT_EQ(x.ctgy.size(), 4);
    EXPECT_EQ(x.boq_totals.value("Total"), QString::number(bid.level_total, 'f', 2));
    EXPECT_EQ(x.boq_totals.value("DiscountPcnt"), QStringLiteral("2.500000"));
    EXPECT_EQ(x.boq_totals.value("TotAfterDisc"), QString::number(bid.grand_total, 'f', 2));
    // The sums the program made are the sums of what the X84 says.
    double sum = 0;
    for (const QMap<QString, QString>& it : x.item)
        sum += it.value("IT").toDouble();
    int discounts = 0;
    for (const QMap<QString, QString>& c : x.ctgy)
        if (c.contains("DiscountPcnt")) {
            sum -= c.value("Total").toDouble() - c.value("TotAfterDisc").toDouble();
            ++discounts;
        }
    EXPECT_EQ(discounts, 1);
    EXPECT_NEAR(bid.level_total, sum, 0.001);
}

// A BoQCtgy tree deeper than the tender's three levels: the tender flattens
// it, the X84 gives it back whole, with sums for the BoQCtgy it lost.
TEST(GaebX84, DeepTreeBackWhole)
{
    // Five BoQCtgy nested with RNoPart 1 to 5. open holds the start tags and close the end tags in
    // matching number, so both items sit inside the innermost one.
    QByteArray open, close;
    for (int i = 1; i <= 5; ++i) {
        open += "<BoQCtgy ID=\"C" + QByteArray::number(i) + "\" RNoPart=\"" +
                QByteArray::number(i) + "\"><LblTx>Stufe " + QByteArray::number(i) +
                "</LblTx><BoQBody>";
        close += "</BoQBody></BoQCtgy>";
    }
    const QByteArray data =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GAEB "
        "xmlns=\"http://www.gaeb.de/GAEB_DA_XML/DA83/3.2\"><PrjInfo><NamePrj>Tief</NamePrj>"
        "</PrjInfo><Award><DP>83</DP><BoQ ID=\"B\"><BoQInfo><Name>LV</Name></BoQInfo><BoQBody>" +
        open +
        "<Itemlist><Item ID=\"I1\" RNoPart=\"0010\"><Qty>2.5</Qty><QU>m</QU><UP>10.01</UP></Item>"
        "<Item ID=\"I2\" RNoPart=\"0020\"><Qty>3</Qty><QU>m</QU><UP>7.5</UP></Item></Itemlist>" +
        close + "</BoQBody></BoQ></Award></GAEB>";
    ExBill bill;
    // with_prices is set so that the UP values given in the X83 reach the bid: the IT values below
    // are 2.5 × 10.01 and 3 × 7.50.
    bill.with_prices = true;
    QString error;
    ASSERT_EQ(ex_read_gaeb(data, "deep.x83", &bill, &error), 0) << error.toStdString();
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    std::vector<ExReport> reports;
    ASSERT_EQ(ex_write_tender(bill, dir + "/deep", false, &reports, &error), 0)
        << error.toStdString();
    ExPriced bid;
    ASSERT_EQ(ex_read_priced(dir + "/deep", &bid, &error), 0) << error.toStdString();
    ASSERT_EQ(ex_write_x84(bid, dir + "/deep.x84", &error), 0) << error.toStdString();
    const X84 x = read_x84(dir + "/deep.x84");
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    EXPECT_EQ(x.order,
              (QStringList{"BoQCtgy 1", "BoQCtgy 1.2", "BoQCtgy 1.2.3", "BoQCtgy 1.2.3.4",
                           "BoQCtgy 1.2.3.4.5", "Item 1.2.3.4.5.0010", "Item 1.2.3.4.5.0020"}));
    // 2.5 × 10.01 = 25.025 is written as 25.03, and 3 × 7.50 = 22.50.
    EXPECT_EQ(x.item.value("1.2.3.4.5.0010").value("IT"), QStringLiteral("25.03"));
    EXPECT_EQ(x.item.value("1.2.3.4.5.0020").value("IT"), QStringLiteral("22.50"));
    // Each of the five categories holds only the next one, or the items, with no discount, so
    // every one totals 25.03 + 22.50.
    for (const char* c : {"1", "1.2", "1.2.3", "1.2.3.4", "1.2.3.4.5"})
        EXPECT_EQ(x.ctgy.value(c).value("Total"), QStringLiteral("47.53")) << c;
    EXPECT_EQ(x.boq_totals.value("Total"), QStringLiteral("47.53"));
}

using exchange_test::ToolRun;

ToolRun tender_tool(const QStringList& args)
{
    // Runs the tender tool through the shared helper; code, out and err carry its exit status and
    // output.
    return exchange_test::tender_tool(args);
}

// As a user does it: import small.x83 with the tool, price it (dump, edit
// the JSON, make --force), export the X84 with the tool: every item's UP and
// IT and every total are the program's (ex_read_priced's).
TEST(GaebX84, ToolImportPriceExport)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    const QString tender = dir + "/kita";
    ToolRun r = tender_tool({"import", QStringLiteral(EXCHANGE_DATA "/small.x83"), tender});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE((r.out + r.err).contains("Item 01.01.0020")) << r.out.toStdString();
    r = tender_tool({"dump", tender});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QJsonObject src = QJsonDocument::fromJson(r.out).object();
    // 1999.99 replaces 2500. 3.205 is chosen so that its UP is written rounded to 3.21, which is
    // checked below.
    const double by_order[] = {1999.99, 480.5, 3.205, 14.5, 18.4, 61.75, 38.9, 412, 27.35};
    ASSERT_EQ(price_in_order(src, by_order), int(std::size(by_order)));
    QJsonArray levels = src.value("levels").toArray();
    ASSERT_GE(levels.size(), 4);
    // levels[3] gets 3.5%.
    QJsonObject discounted = levels[3].toObject();
    discounted.insert("discount", 3.5);
    levels[3] = discounted;
    src.insert("levels", levels);
    // Two general lines, 2% then 1.5%, leave 0.98 × 0.985 = 0.9653 of the total, so the X84 shows
    // one combined 3.47%.
    src.insert("discount_lines", QJsonArray{QJsonObject{{"label", "Skonto"}, {"percent", 2}},
                                            QJsonObject{{"label", "Nachlass"}, {"percent", 1.5}}});
    QFile json(dir + "/priced.json");
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(src).toJson());
    json.close();
    r = tender_tool({"make", "--force", json.fileName(), tender});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString out = dir + "/kita.x84";
    r = tender_tool({"export", tender, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    ExPriced bid;
    QString error;
    // The tender is read after the export, so the expected figures are those the program holds for
    // the priced tender.
    ASSERT_EQ(ex_read_priced(tender, &bid, &error), 0) << error.toStdString();
    const X84 x = read_x84(out);
    ASSERT_TRUE(x.error.isEmpty()) << x.error.toStdString();
    int items_seen = 0, levels_seen = 0;
    for (const ExRow& row : bid.rows) {
        const QJsonObject o = QJsonDocument::fromJson(row.source).object();
        if (row.kind == ExRow::Item && o.value("el").toString() == "Item") {
            const QMap<QString, QString> it = x.item.value(chain_of(row.source));
            EXPECT_EQ(it.value("UP"), QString::number(round2(row.price), 'f', 2))
                << row.code.toStdString();
            EXPECT_EQ(it.value("IT"), QString::number(row.amount, 'f', 2))
                << row.code.toStdString();
            ++items_seen;
        } else if (row.kind == ExRow::Level && o.value("el").toString() == "BoQCtgy") {
            const QMap<QString, QString> c = x.ctgy.value(chain_of(row.source));
            // A discounted category's net is compared with TotAfterDisc, an undiscounted one's
            // with Total.
            EXPECT_EQ(c.value(row.discount != 0 ? "TotAfterDisc" : "Total"),
                      QString::number(row.net, 'f', 2))
                << row.code.toStdString();
            ++levels_seen;
        }
    }
    EXPECT_EQ(items_seen, 9);
    EXPECT_EQ(levels_seen, 4);
    EXPECT_EQ(x.item.value("01.02.0010").value("UP"), QStringLiteral("3.21"));
    EXPECT_EQ(x.boq_totals.value("Total"), QString::number(bid.level_total, 'f', 2));
    EXPECT_EQ(x.boq_totals.value("TotAfterDisc"), QString::number(bid.grand_total, 'f', 2));
    EXPECT_EQ(x.boq_totals.value("DiscountPcnt"), QStringLiteral("3.470000"));
    EXPECT_NE(bid.grand_total, bid.level_total);
    // A tender that did not come from an X83 gets no X84, and no file.
    r = tender_tool({"generate", "--items", "20", dir + "/made"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = tender_tool({"export", dir + "/made", dir + "/made.x84"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("only for a tender imported from a GAEB DA XML X83"))
        << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "/made.x84"));
}

} // namespace
