// The CSV import on tables of good and bad files, and the CSV export of a
// priced tender built here, read back by the import.
#include "exchange/csv.h"
#include "platform/rounding.h"
#include "tender/tender_records.h"
#include "test_support.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace
{

// A bill in one line per node: "G<depth> code|title" for groups,
// "I<depth> code|title|unit|quantity|price" for items, "N<depth> code|title"
// for notes; long texts as "+long".
QString describe(const ExBill& bill)
{
    // Non-Group nodes flagged `note` print as N and all others as I. The 'g' format with 12 digits
    // prints 1150.5 as "1150.5" and a zero price as "0", which keeps the expected strings short.
    QStringList lines;
    for (const ExNode& n : bill.nodes) {
        QString s;
        if (n.kind == ExNode::Group)
            s = QStringLiteral("G%1 %2|%3").arg(n.depth).arg(n.code, n.title);
        else if (n.note)
            s = QStringLiteral("N%1 %2|%3").arg(n.depth).arg(n.code, n.title);
        else
            s = QStringLiteral("I%1 %2|%3|%4|%5|%6")
                    .arg(n.depth)
                    .arg(n.code, n.title, n.unit)
                    .arg(n.quantity, 0, 'g', 12)
                    .arg(n.price, 0, 'g', 12);
        // A long text is appended after "+" to the same line, so a case can check it without
        // another field.
        if (!n.long_text.isEmpty())
            s += QStringLiteral("+") + n.long_text;
        lines << s;
    }
    return lines.join(QStringLiteral("\n"));
}

// One good input. `with_prices` is copied to the bill before reading, and `nodes` is the expected
// describe() output.
struct ReadCase {
    const char* what;
    const char* data;
    bool with_prices;
    const char* nodes; // describe()'s form
};

// Each case returns 0, and these behaviours can be read off the expected output. Header names
// match through aliases, blanks and case. Semicolon files take a decimal comma. Depth follows the
// code's dot parts, but a jump lands one below the previous group. Level-column rows without a
// level become items one deeper. Notes come from the unit or the Type column. Prices fall to 0
// without with_prices. The summary rows of an export are dropped and its leading apostrophe is
// removed.
const ReadCase read_cases[] = {
    {"comma, hierarchy by code",
     "Code,Description,Unit,Quantity\n"
     "01,Earthworks,,\n"
     "01.01,Excavation,,\n"
     "01.01.001,Excavation in soil,m3,1150.5\n"
     "02,Concrete,,\n"
     "02.001,Blinding,m2,40\n",
     false,
     "G1 01|Earthworks\nG2 01.01|Excavation\nI3 01.01.001|Excavation in soil|m3|1150.5|0\n"
     "G1 02|Concrete\nI2 02.001|Blinding|m2|40|0"},
    {"semicolon, decimal comma, byte-order mark, CRLF",
     "\xEF\xBB\xBF"
     "code;description;unit;quantity;unit price\r\n"
     "1;Walls;;;\r\n"
     "1.1;Brick wall;m2;12,5;33,75\r\n"
     "1.2;Plaster;m2;0,005;1.5\r\n",
     true, "G1 1|Walls\nI2 1.1|Brick wall|m2|12.5|33.75\nI2 1.2|Plaster|m2|0.005|1.5"},
    {"tab separator, aliases and blanks in the header",
     " QTY \t  Item No \tUoM\t DESCRIPTION:\n"
     "3\tA1\tpcs\tDoor\n",
     false, "I1 A1|Door|pcs|3|0"},
    {"quotes: separators, doubled quotes and line ends inside",
     "Code,Description,Unit,Quantity\n"
     "\"01\",\"Pipes, fittings\",,\n"
     "01.1,\"Pipe 2\"\" steel\n"
     "second line\",m,\"7.25\"\n"
     "01.2, \"spaced\" ,m,1\n"
     "01.3,12\" pipe,m,2\n",
     false,
     "G1 01|Pipes, fittings\nI2 01.1|Pipe 2\" steel\nsecond line|m|7.25|0\n"
     "I2 01.2|spaced|m|1|0\nI2 01.3|12\" pipe|m|2|0"},
    {"lone CR line ends and blank lines",
     "Code,Description,Unit,Quantity\r\r01,Roof,,\r,,,\r01.1,Tiles,m2,80\r", false,
     "G1 01|Roof\nI2 01.1|Tiles|m2|80|0"},
    {"hierarchy by the level column, items one deeper than their group",
     "Level,Description,Unit,Quantity\n"
     "1,Building,,\n"
     "2,Ground floor,,\n"
     "3,Floors,,\n"
     ",Tiles,m2,50\n"
     "2,First floor,,\n"
     ",Screed,m2,60\n",
     false,
     "G1 |Building\nG2 |Ground floor\nG3 |Floors\nI4 |Tiles|m2|50|0\nG2 |First floor\n"
     "I3 |Screed|m2|60|0"},
    {"a depth that jumps is taken one below its group",
     "Code,Description,Unit,Quantity\n"
     "01,A,,\n"
     "01.02.03,B,,\n"
     "01.02.03.1,C,u,1\n",
     false, "G1 01|A\nG2 01.02.03|B\nI3 01.02.03.1|C|u|1|0"},
    {"notes by unit, by Hebrew unit and by type; a typed item without unit",
     "Code,Description,Unit,Quantity,Type\n"
     "01,Works,,,\n"
     ",Prices include transport,note,,\n"
     ",הערה כללית,הערה,,\n"
     ",Typed note,,,note\n"
     "01.9,Typed item,,,item\n",
     false,
     "G1 01|Works\nN2 |Prices include transport\nN2 |הערה כללית\nN2 |Typed note\n"
     "I2 01.9|Typed item||0|0"},
    {"long text, and prices left out without with_prices",
     "Code,Description,Long text,Unit,Quantity,Unit price\n"
     "1,Door,Door of oak 90 x 210,pcs,2,450.00\n",
     false, "I1 1|Door|pcs|2|0+Door of oak 90 x 210"},
    {"a semicolon file with a decimal point and a negative quantity",
     "Description;Unit;Quantity\nCredit;u;-1.250\n", false, "I1 |Credit|u|-1.25|0"},
    {"Hebrew header names",
     "קוד,תיאור,יח',כמות,מחיר יחידה\n"
     "01,עבודות עפר,,,\n"
     "01.001,חפירה,מ\"ק,100,25\n",
     true, "G1 01|עבודות עפר\nI2 01.001|חפירה|מ\"ק|100|25"},
    {"quotes inside unquoted Hebrew header names do not hide the separator",
     "מס\"ד;תיאור;יח';כמות;סה\"כ\n"
     "1;ריצוף;מ\"ר;12,5;\n",
     false, "I1 1|ריצוף|מ\"ר|12.5|0"},
    {"an export's rows: summary rows skipped, level column, guarded texts",
     "Code,Description,Unit,Quantity,Unit price,Amount,Type,Level,Total,Discount %,Net\n"
     "01,Earthworks,,,,,level,1,100.00,0.00,100.00\n"
     "01.001,'=SUM(A1),m3,2.000,50.00,100.00,item,,,,\n"
     ",Total before general discounts,,,,,subtotal,,,,100.00\n"
     ",General discount,,,,,discount,,,2.00,98.00\n"
     ",Grand total,,,,,total,,,,98.00\n",
     true, "G1 01|Earthworks\nI2 01.001|=SUM(A1)|m3|2|50"},
};

// Every good case must also set the format to "CSV" and take the bill name from the file name
// without ".csv", here "bill".
TEST(CsvRead, Cases)
{
    for (const ReadCase& c : read_cases) {
        ExBill bill;
        bill.with_prices = c.with_prices;
        QString error;
        const int rc = ex_read_csv(QByteArray(c.data), QStringLiteral("bill.csv"), &bill, &error);
        EXPECT_EQ(rc, 0) << c.what << ": " << error.toStdString();
        EXPECT_EQ(describe(bill).toStdString(), std::string(c.nodes)) << c.what;
        EXPECT_EQ(bill.format.toStdString(), "CSV");
        EXPECT_EQ(bill.name.toStdString(), "bill");
    }
}

// `line` is the line number the error message must begin with, counted in the file's own lines.
struct BadCase {
    const char* what;
    QByteArray data;
    bool with_prices;
    const char* piece; // a piece of the message after "bad.csv, line N: "
    int line;
};

// "Description" plus 64 named columns makes 65 columns, one more than the reader allows, followed
// by a single row so the header is the only problem.
QByteArray wide_header()
{
    QByteArray h = "Description";
    for (int i = 0; i < 64; ++i)
        h += ",x" + QByteArray::number(i);
    return h + "\nA\n";
}

const BadCase bad_cases[] = {
    {"empty file", "", false, "empty", 1},
    {"byte-order mark and blank lines only", "\xEF\xBB\xBF\n\n", false, "empty", 3},
    {"header only", "Code,Description\n\n", false, "no rows", 1},
    {"groups and notes but no item", "Code,Description,Unit\n01,A,\n,B,note\n", false,
     "no row after the header is an item", 1},
    {"no description column", "Code,Unit,Quantity\n1,m,2\n", false, "no description column", 1},
    {"unterminated quote", "Description,Unit\nA,m\n\"B,m\nC,m\n", false, "not closed", 3},
    {"text after a closing quote", "Description,Unit\n\"A\"x,m\n", false, "closing quote", 2},
    {"quantity not a number", "Description,Unit,Quantity\nA,m,1\nB,m,12 m\n", false,
     "quantity \"12 m\" is not a number", 3},
    {"thousands separator with comma", "Description,Unit,Quantity\nA,m,\"1,234.5\"\n", false,
     "thousands separator", 2},
    {"decimal comma in a comma file", "Description,Unit,Quantity\nA,m,\"12,5\"\n", false,
     "thousands separator", 2},
    {"thousands with semicolon", "Description;Unit;Quantity\nA;m;1.234,5\n", false,
     "thousands separator", 2},
    {"thousands by blank", "Description;Unit;Quantity\nA;m;1 234\n", false, "thousands separator",
     2},
    {"price not a number", "Description,Unit,Quantity,Price\nA,m,1,abc\n", true,
     "unit price \"abc\" is not a number", 2},
    {"level not a whole number", "Level,Description\n1.5,A\n", false, "level \"1.5\"", 2},
    {"level zero", "Level,Description\n0,A\n", false, "level \"0\"", 2},
    {"two quantity columns", "Description,Qty,Quantity\nA,1,2\n", false, "both name", 1},
    {"more than 64 columns", wide_header(), false, "more than 64 columns", 1},
    {"not UTF-8", "Description,Unit\nA,m\nCaf\xE9,m\n", false, "not UTF-8", 3},
    {"overlong UTF-8", "Description\nA\xC0\xAF\n", false, "not UTF-8", 2},
    {"truncated UTF-8 at the end", "Description\nA\xD7", false, "not UTF-8", 2},
    {"UTF-16",
     "\xFF\xFE"
     "D\0e\0",
     false, "UTF-16", 1},
    {"NUL byte", QByteArray("Description\nA\0B\n", 15), false, "NUL", 2},
};

// rfind(prefix, 0) == 0 checks that the message starts with "bad.csv, line N: ", and the piece may
// stand anywhere after it.
TEST(CsvRead, BadInput)
{
    for (const BadCase& c : bad_cases) {
        ExBill bill;
        bill.with_prices = c.with_prices;
        QString error;
        EXPECT_EQ(ex_read_csv(c.data, QStringLiteral("bad.csv"), &bill, &error), 1) << c.what;
        const std::string prefix = "bad.csv, line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(error.toStdString().rfind(prefix, 0), 0u)
            << c.what << ": " << error.toStdString();
        EXPECT_NE(error.toStdString().find(c.piece), std::string::npos)
            << c.what << ": " << error.toStdString();
    }
}

// Damaged copies of a good file: every one is read or refused with a
// message, never crashes, and a bill read has items.
TEST(CsvRead, DamagedFilesAreReadOrRefused)
{
    // A small file that uses a BOM, CRLF, a quoted field with doubled quotes, a decimal comma, a
    // level column and a note, so random edits hit each of these.
    const QByteArray good = "\xEF\xBB\xBF"
                            "Code;Description;Unit;Quantity;Level\r\n"
                            "01;\"Works; \"\"all\"\"\";;;1\r\n"
                            "01.1;Item;m2;1,5;\r\n;Note;note;;\r\n";
    // A fixed seed makes all 20000 rounds the same on every run, so a failure reproduces.
    std::mt19937 rng(11);
    // The replacement bytes are separators, quotes, line ends, a NUL, a UTF-8 lead byte with no
    // continuation, a digit, a point and a blank: the bytes the parser decides on.
    const char bytes[] = {'"', ';', ',', '\t', '\r', '\n', '\xD7', '\0', '1', '.', ' '};
    for (int round = 0; round < 20000; ++round) {
        QByteArray data = good;
        // Each round makes 1 to 4 edits. The file never shrinks below a few dozen bytes, so
        // `data.size()` stays above zero for the modulo.
        for (int k = 0, n = 1 + static_cast<int>(rng() % 4); k < n; ++k) {
            const int at = static_cast<int>(rng() % static_cast<unsigned>(data.size()));
            // An edit either replaces a byte, deletes it or inserts a new one at the chosen place.
            switch (rng() % 3) {
            case 0:
                data[at] = bytes[rng() % sizeof bytes];
                break;
            case 1:
                data.remove(at, 1);
                break;
            default:
                data.insert(at, bytes[rng() % sizeof bytes]);
            }
        }
        ExBill bill;
        QString error;
        const int rc = ex_read_csv(data, QStringLiteral("d.csv"), &bill, &error);
        // Any return other than 0 or 1 stops the test and prints the damaged bytes in hex so the
        // case can be rebuilt.
        ASSERT_TRUE(rc == 0 || rc == 1) << data.toHex().toStdString();
        // A bill that was read must have nodes, and a refusal must still carry the file name and
        // line prefix.
        if (rc == 0)
            EXPECT_FALSE(bill.nodes.empty()) << data.toHex().toStdString();
        else
            EXPECT_TRUE(error.startsWith(QStringLiteral("d.csv, line "))) << error.toStdString();
    }
}

// `where` must match exactly, while `what` only has to contain the piece.
bool has_report(const ExBill& bill, const char* where, const char* piece)
{
    for (const ExReport& r : bill.reports)
        if (r.where == QLatin1String(where) && r.what.contains(QString::fromUtf8(piece)))
            return true;
    return false;
}

// A header with an unknown column and a computed Amount column, then a row without a quantity, a
// repeated code and a row with one field too many. All of these are reported and still read.
TEST(CsvRead, Reports)
{
    ExBill bill;
    QString error;
    const QByteArray data = "Code,Description,Colour,Unit,Quantity,Unit price,Amount\n"
                            "01,Doors,,,,,\n"
                            "01.1,Door,red,pcs,,10,\n"
                            "01.1,Door again,,pcs,2,10,20,extra\n"
                            "01.2,Door,,pcs,2,10,20\n";
    // with_prices is left as constructed, and the price column then draws the "unit prices are not
    // taken" report.
    ASSERT_EQ(ex_read_csv(data, QStringLiteral("r.csv"), &bill, &error), 0) << error.toStdString();
    EXPECT_TRUE(has_report(bill, "line 1", "column 3 \"Colour\" is not a column"));
    EXPECT_TRUE(has_report(bill, "line 1", "\"Amount\" is computed by Pricora"));
    EXPECT_TRUE(has_report(bill, "line 1", "unit prices are not taken"));
    EXPECT_TRUE(has_report(bill, "line 3", "without a quantity"));
    EXPECT_TRUE(has_report(bill, "line 4", "code \"01.1\" is used again (first at line 3)"));
    EXPECT_TRUE(has_report(bill, "line 4", "beyond the header's 7 columns"));
    // The unknown column is reported once from the header, although every row has a field in it.
    int unknown = 0;
    for (const ExReport& r : bill.reports)
        unknown += r.what.contains(QStringLiteral("Colour")) ? 1 : 0;
    EXPECT_EQ(unknown, 1); // once, not per row
    ASSERT_EQ(bill.nodes.size(), 4u);
    EXPECT_EQ(bill.nodes[1].where.toStdString(), "line 3");
    EXPECT_FALSE(bill.rtl);
}

// A Hebrew header and two Hebrew rows make the bill right-to-left, even with one Latin row among
// them.
TEST(CsvRead, HebrewTextsMakeARightToLeftBill)
{
    ExBill bill;
    QString error;
    const QByteArray data = "תיאור,יחידה,כמות\nחפירה,מ\"ק,5\nמילוי,מ\"ק,6\nFill B,m3,1\n";
    ASSERT_EQ(ex_read_csv(data, QStringLiteral("h.csv"), &bill, &error), 0);
    EXPECT_TRUE(bill.rtl);
}

} // namespace

// A priced tender built by hand, with the program's arithmetic: two chapters,
// sub-chapters with a discount and a surcharge, a note, an item included in
// others, quantities and prices outside their ranges, two general discount
// lines. Shared with the XLSX tests.
ExPriced sample_priced(bool hebrew)
{
    // The same numbers serve both languages and only the texts change, so one expected table of
    // amounts fits both exports.
    ExPriced b;
    b.name = hebrew ? QString::fromUtf8("כביש גישה") : QStringLiteral("Access road");
    b.code = QStringLiteral("RW-7");
    b.line1 = QStringLiteral("Section 2");
    b.rtl = hebrew;
    // Marks levels 1 and 2 as the ones the rows use.
    b.levels_used[1] = b.levels_used[2] = 1;
    // Chooses the English or the Hebrew text; some titles stay English in both versions.
    auto tr = [hebrew](const char* en, const char* he) { return hebrew ? he : en; };
    auto level = [&](int l, const char* code, const char* title, double discount) {
        ExRow r;
        r.kind = ExRow::Level;
        r.level = l;
        r.code = QString::fromUtf8(code);
        r.title = QString::fromUtf8(title);
        r.discount = discount;
        b.rows.push_back(r);
    };
    // Every item sits at level 4. Notes and items flagged LM_ITEM_INCLUDED are not counted and get
    // amount 0. The export shows lm_item_amount rounding both factors to cents first: 310.125 t at
    // 7.005 gives 310.13 × 7.01 = 2174.0113, which rounds to 2174.01.
    auto item = [&](const char* code, const char* title, int unit, const char* unit_name, double q,
                    double p, unsigned char flags) {
        ExRow r;
        r.kind = ExRow::Item;
        r.level = 4;
        r.code = QString::fromUtf8(code);
        r.title = QString::fromUtf8(title);
        r.unit = unit;
        r.unit_name = QString::fromUtf8(unit_name);
        r.quantity = q;
        r.price = p;
        r.flags = flags;
        r.counted = unit != LM_UNIT_NOTE && !(flags & LM_ITEM_INCLUDED);
        r.amount = r.counted ? lm_item_amount(p, q) : 0;
        b.rows.push_back(r);
    };
    level(1, "01", hebrew ? "עבודות עפר" : "Earthworks", 0);
    level(2, "01.01", hebrew ? "חפירה" : "Excavation", 2.5);
    item("01.01.001", hebrew ? "חפירה בקרקע \"סוג א\"" : "Excavation in soil, \"type A\"", 1,
         hebrew ? "מ״ק" : "m3", 1150.5, 12.345, 0);
    item("01.01.002", tr("Loading and carting\naway to a tip", "העמסה ופינוי\nלאתר מורשה"), 4,
         "ton", 310.125, 7.005, 0);
    item("", hebrew ? "המחירים כוללים הובלה" : "Prices include transport", LM_UNIT_NOTE,
         hebrew ? "הערה" : "note", 0, 0, 0);
    item("01.01.003", "Dewatering", 31, "total", 1, 900, LM_ITEM_INCLUDED);
    level(2, "01.02", tr("Fill", "מילוי"), 0);
    // These cases have expected amounts of 0.00: 0.0004 m3 and a price of 2e9.
    item("01.02.001", "Tiny quantity", 1, "m3", 0.0004, 10, 0);
    item("01.02.002", "=SUM(A1) priced too high", 5, "unit", 3, 2e9, 0);
    item("01.02.003", tr("Sand fill", "מילוי חול"), 1, "m3", 77.777, 19.99, 0);
    level(1, "02", tr("Concrete", "בטון"), 0);
    level(2, "02.01", tr("Foundations", "יסודות"), -1.5);
    item("02.01.001", tr("Footings", "רגלי יסוד"), 1, "m3", 12.5, 100.005, 0);
    item("02.01.002", "Unpriced formwork", 2, "m2", 40, 0, 0);

    // Level totals as the bid computation closes them.
    for (std::size_t i = b.rows.size(); i-- > 0;) {
        ExRow& r = b.rows[i];
        if (r.kind != ExRow::Level)
            continue;
        double sum = 0;
        for (std::size_t k = i + 1; k < b.rows.size(); ++k) {
            const ExRow& c = b.rows[k];
            if (c.kind == ExRow::Level && c.level <= r.level)
                break;
            if (c.kind == ExRow::Level && c.level == r.level + 1)
                sum += c.net;
            else if (c.kind == ExRow::Item && r.level == 2)
                sum += c.amount;
        }
        r.total = sum;
        const double s = round2(sum);
        // A negative discount raises the net. Foundations at −1.5% goes from 1250.13 to 1268.88.
        r.net = round2(s - s * r.discount / 100);
    }
    for (const ExRow& r : b.rows)
        if (r.kind == ExRow::Level && r.level == 1)
            b.level_total += r.net;
    double t = b.level_total;
    // The running total is rounded to cents before each line, and each line's own amount is
    // rounded too. 18796.82 − 563.90 = 18232.92, then the −0.5% surcharge adds 91.16, giving
    // 18324.08.
    for (double p : {3.0, -0.5}) {
        ExDiscountLine d;
        d.label = QString::fromUtf8(p > 0 ? (hebrew ? "הנחה כללית" : "General discount")
                                          : (hebrew ? "תוספת" : "Surcharge"));
        d.percent = p;
        t = round2(t);
        t -= round2(t * p / 100);
        d.after = t;
        b.discounts.push_back(d);
    }
    b.grand_total = t;
    return b;
}

namespace
{

// Returns an empty array when the file cannot be opened, so the comparison that follows fails
// instead of the test stopping.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The export is compared byte for byte. It has a BOM and CRLF ends, quantities with three decimals
// and prices with two. A line break stays inside quotes, and text that looks like a formula gets a
// leading apostrophe. The included item's amount is empty, and the summary rows come last.
TEST(CsvWrite, PricedTender)
{
    const ExPriced bid = sample_priced(false);
    const QString path = QString::fromStdString(testsupport::temp_dir()) + "/bid.csv";
    QString error;
    ASSERT_EQ(ex_write_csv(bid, path, &error), 0) << error.toStdString();
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "Code,Description,Unit,Quantity,Unit price,Amount,Type,Level,Total,Discount %,Net\r\n"
        "01,Earthworks,,,,,level,1,17527.94,0.00,17527.94\r\n"
        "01.01,Excavation,,,,,level,2,16382.69,2.50,15973.12\r\n"
        "01.01.001,\"Excavation in soil, \"\"type A\"\"\",m3,1150.500,12.35,14208.68,item,,,,\r\n"
        "01.01.002,\"Loading and carting\naway to a tip\",ton,310.125,7.01,2174.01,item,,,,\r\n"
        ",Prices include transport,note,,,,note,,,,\r\n"
        "01.01.003,Dewatering,total,1.000,900.00,,item,,,,\r\n"
        "01.02,Fill,,,,,level,2,1554.82,0.00,1554.82\r\n"
        "01.02.001,Tiny quantity,m3,0.000,10.00,0.00,item,,,,\r\n"
        "01.02.002,'=SUM(A1) priced too high,unit,3.000,2000000000.00,0.00,item,,,,\r\n"
        "01.02.003,Sand fill,m3,77.777,19.99,1554.82,item,,,,\r\n"
        "02,Concrete,,,,,level,1,1268.88,0.00,1268.88\r\n"
        "02.01,Foundations,,,,,level,2,1250.13,-1.50,1268.88\r\n"
        "02.01.001,Footings,m3,12.500,100.01,1250.13,item,,,,\r\n"
        "02.01.002,Unpriced formwork,m2,40.000,0.00,0.00,item,,,,\r\n"
        ",Total before general discounts,,,,,subtotal,,,,18796.82\r\n"
        ",General discount,,,,,discount,,,3.00,18232.92\r\n"
        ",Surcharge,,,,,discount,,,-0.50,18324.08\r\n"
        ",Grand total,,,,,total,,,,18324.08\r\n";
    EXPECT_EQ(read_file(path).toStdString(), expected.toStdString());
}

// Each exported row must read back as one node in the same order, so the summary rows are dropped
// on reading. Items come back at depth 3, one below their level-2 groups. Quantity and price are
// compared after the three- and two-decimal rounding the export writes.
TEST(CsvWrite, ExportReadsBackAsTheSameBill)
{
    for (bool hebrew : {false, true}) {
        const ExPriced bid = sample_priced(hebrew);
        const QString path = QString::fromStdString(testsupport::temp_dir()) + "/back.csv";
        QString error;
        ASSERT_EQ(ex_write_csv(bid, path, &error), 0) << error.toStdString();
        ExBill bill;
        bill.with_prices = true;
        ASSERT_EQ(ex_read_csv(read_file(path), path, &bill, &error), 0) << error.toStdString();
        EXPECT_EQ(bill.rtl, hebrew);
        ASSERT_EQ(bill.nodes.size(), bid.rows.size()) << hebrew;
        for (std::size_t i = 0; i < bid.rows.size(); ++i) {
            const ExRow& r = bid.rows[i];
            const ExNode& n = bill.nodes[i];
            const std::string at = std::to_string(i) + (hebrew ? " he" : " en");
            EXPECT_EQ(n.code, r.code) << at;
            EXPECT_EQ(n.title, r.title) << at;
            if (r.kind == ExRow::Level) {
                EXPECT_EQ(n.kind, ExNode::Group) << at;
                EXPECT_EQ(n.depth, r.level) << at;
                continue;
            }
            EXPECT_EQ(n.kind, ExNode::Item) << at;
            EXPECT_EQ(n.depth, 3) << at;
            EXPECT_EQ(n.note, r.unit == LM_UNIT_NOTE) << at;
            EXPECT_EQ(n.unit, r.unit_name) << at;
            if (!n.note) {
                EXPECT_DOUBLE_EQ(n.quantity, std::round(r.quantity * 1000) / 1000) << at;
                EXPECT_DOUBLE_EQ(n.price, round2(r.price)) << at;
            }
        }
    }
}

TEST(CsvWrite, AnUnwritablePlaceIsReported)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    QString error;
    // The target directory does not exist, so the write returns 1 with "cannot write" in the
    // message.
    EXPECT_EQ(ex_write_csv(sample_priced(false), dir + "/missing/bid.csv", &error), 1);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write")));
}

} // namespace
