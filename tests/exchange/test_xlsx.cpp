// The XLSX export: the sheet is unpacked, its formulas evaluated by a small
// spreadsheet evaluator from the input cells alone, and the results compared
// with the program's amounts and totals to the cent; then whole round trips
// from a CSV file through a priced tender to both exports.
#include "exchange/csv.h"
#include "exchange/tender_json.h"
#include "exchange/xlsx.h"
#include "platform/rounding.h"
#include "tender/tender_records.h"
#include "test_support.h"

#include "tool_run.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>
#include <map>
#include <set>

ExPriced sample_priced(bool hebrew); // test_csv.cpp

namespace
{

struct Cell {
    std::string formula; // without "="
    double value = 0;    // the stored number or cached result
    // has_value tells a stored 0 apart from a cell without <v>; check_sheet requires a cached
    // value on every formula cell.
    bool has_value = false;
    QString text; // an inline or shared string
};

using Sheet = std::map<std::string, Cell>;

QByteArray unzip(const QString& file, const char* member)
{
    // unzip -p writes the member to standard output. If the process does not finish within 60 s,
    // the result is empty, and read_sheet then sees an empty sheet.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(member)});
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

// The cells of the first worksheet.
Sheet read_sheet(const QString& file, bool* rtl)
{
    // Walks sheet1.xml once. at holds the reference of the last <c>, and the f, v and t elements
    // that follow are stored on that cell. rtl is written only when a sheetView appears; otherwise
    // the caller's value stays.
    Sheet cells;
    const QByteArray xml = unzip(file, "xl/worksheets/sheet1.xml");
    QXmlStreamReader x(xml);
    std::string at;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("sheetView") && rtl)
            *rtl = x.attributes().value(QLatin1String("rightToLeft")) == QLatin1String("1");
        if (x.name() == QLatin1String("c"))
            at = x.attributes().value(QLatin1String("r")).toString().toStdString();
        else if (x.name() == QLatin1String("f"))
            cells[at].formula = x.readElementText().toStdString();
        else if (x.name() == QLatin1String("v")) {
            cells[at].value = x.readElementText().toDouble();
            cells[at].has_value = true;
        } else if (x.name() == QLatin1String("t"))
            cells[at].text = x.readElementText();
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return cells;
}

// ROUND as spreadsheets do it: on the value's 15 significant decimal digits,
// half away from zero.
double sheet_round(double v, int decimals)
{
    // Zero and non-finite values pass through unchanged.
    if (v == 0 || !std::isfinite(v))
        return v;
    char buf[64];
    // %.14e prints |v| with 15 significant digits as d.dddddddddddddde±XX. digits joins the
    // leading digit and the 14 after the point, without the dot.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // Example: 1256.255 is stored just below itself but prints as 1.25625500000000e+03. With exp 3
    // and decimals 2, keep is 6 and n is 125625. The seventh digit is 5, so n becomes 125626 and
    // the result 1256.26.
    const int keep = exp + 1 + decimals; // digits before the rounding place
    // With 15 or more digits before the rounding place, there is nothing to round at this
    // precision.
    if (keep >= 15)
        return v;
    // keep < 0 means the first significant digit lies two or more places past the rounding place:
    // 0.0004 to 2 decimals gives keep −1 and so 0. With keep 0, only the first digit decides:
    // 0.006 gives 0.01.
    if (keep < 0)
        return 0;
    long long n = keep == 0 ? 0 : std::stoll(digits.substr(0, static_cast<std::size_t>(keep)));
    if (digits[static_cast<std::size_t>(keep)] >= '5')
        ++n;
    const double r = static_cast<double>(n) / std::pow(10.0, decimals);
    // Rounding the magnitude and then restoring the sign sends halves away from zero, so −2.5 to 0
    // decimals gives −3.
    return v < 0 ? -r : r;
}

// A recursive evaluator of the formulas the export writes: numbers, cell
// references, ranges inside SUM, + - * /, unary minus, < >, ROUND, SUM, IF,
// ABS. Formula cells are evaluated from their formulas, never from their
// cached values.
struct Eval {
    const Sheet& sheet;
    // Caches each evaluated formula cell for the life of this Eval, so a later change to the sheet
    // is not seen. The half-cent test builds a new Eval after its edit for this reason.
    std::map<std::string, double> done;
    // The formula cells being evaluated right now; meeting one of them again is a cycle.
    std::set<std::string> busy;
    // The formula text being parsed, with p as the position in it.
    std::string s;
    std::size_t p = 0;
    // Set by any syntax error, unknown function, wrong argument count, bad range or cycle, and
    // never cleared.
    bool bad = false;

    explicit Eval(const Sheet& sh) : sheet(sh) {}

    // A cell without an entry counts as 0, like an empty cell in a spreadsheet. A cell without a
    // formula gives its stored number or 0. A formula cell is evaluated once and cached.
    double cell(const std::string& ref)
    {
        auto d = done.find(ref);
        if (d != done.end())
            return d->second;
        auto it = sheet.find(ref);
        if (it == sheet.end())
            return 0;
        if (it->second.formula.empty())
            return it->second.has_value ? it->second.value : 0;
        if (!busy.insert(ref).second) {
            bad = true; // a cycle
            return 0;
        }
        const double v = formula(it->second.formula);
        busy.erase(ref);
        done[ref] = v;
        return v;
    }

    double formula(const std::string& f)
    {
        // A reference inside a formula evaluates another formula through cell(), so the outer text
        // and position are saved and restored around it. Parsing goes by precedence: compare,
        // additive, term, unary, primary. Characters left over, spaces included, mark the formula
        // bad.
        const std::string saved = s;
        const std::size_t saved_p = p;
        s = f;
        p = 0;
        const double v = compare();
        if (p != s.size())
            bad = true;
        s = saved;
        p = saved_p;
        return v;
    }

    bool eat(char c)
    {
        if (p < s.size() && s[p] == c) {
            ++p;
            return true;
        }
        return false;
    }

    double compare()
    {
        // At most one comparison (=, < or >) between two sums, giving 1 or 0.
        const double a = additive();
        if (eat('='))
            return a == additive() ? 1 : 0;
        if (eat('<'))
            return a < additive() ? 1 : 0;
        if (eat('>'))
            return a > additive() ? 1 : 0;
        return a;
    }

    double additive()
    {
        // Left to right, so 10-3-2 gives 5.
        double v = term();
        for (;;) {
            if (eat('+'))
                v += term();
            else if (eat('-'))
                v -= term();
            else
                return v;
        }
    }

    double term()
    {
        double v = unary();
        for (;;) {
            if (eat('*'))
                v *= unary();
            else if (eat('/'))
                v /= unary();
            else
                return v;
        }
    }

    // Unary minus repeats and binds tighter than * and /, so -2*3 is (-2)*3.
    double unary() { return eat('-') ? -unary() : primary(); }

    std::string word()
    {
        // A run of letters, digits and dots: a number such as 0.001, a reference such as F8, or a
        // function name. A sign inside an exponent ends the run; primary carries on past it.
        const std::size_t b = p;
        while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '.'))
            ++p;
        return s.substr(b, p - b);
    }

    // The values a SUM argument stands for (a range gives several).
    void values(std::vector<double>* out)
    {
        // Tries a range first: a word starting with a letter, followed by ':'. Only a one-letter
        // column is read. Both ends must share it, and the second row must not come before the
        // first; F9:F10 gives F9 and F10. Otherwise the position is reset and the argument is
        // parsed as an expression.
        const std::size_t b = p;
        const std::string w = word();
        if (!w.empty() && std::isalpha(static_cast<unsigned char>(w[0])) && eat(':')) {
            const std::string w2 = word();
            const char col = w[0];
            const int r1 = std::atoi(w.c_str() + 1), r2 = std::atoi(w2.c_str() + 1);
            if (w2.empty() || w2[0] != col || r2 < r1)
                bad = true;
            for (int r = r1; r <= r2; ++r)
                out->push_back(cell(col + std::to_string(r)));
            return;
        }
        p = b;
        out->push_back(compare());
    }

    double primary()
    {
        if (eat('(')) {
            const double v = compare();
            if (!eat(')'))
                bad = true;
            return v;
        }
        if (p < s.size() && (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.')) {
            std::string w = word();
            // A word ending in E followed by a sign continues as an exponent, as in 1E-9.
            if (!w.empty() && w.back() == 'E' && p < s.size() && (s[p] == '-' || s[p] == '+')) {
                w += s[p++]; // an exponent: 1E-9
                w += word();
            }
            return std::strtod(w.c_str(), nullptr);
        }
        const std::string w = word();
        // A word followed by '(' is a call. SUM arguments may be ranges, while other functions
        // take expressions. Every argument is evaluated, so IF computes both branches before
        // choosing.
        if (eat('(')) {
            std::vector<double> args;
            if (w == "SUM") {
                do
                    values(&args);
                while (eat(','));
            } else {
                do
                    args.push_back(compare());
                while (eat(','));
            }
            if (!eat(')'))
                bad = true;
            if (w == "SUM") {
                double t = 0;
                for (double a : args)
                    t += a;
                return t;
            }
            if (w == "ROUND" && args.size() == 2)
                return sheet_round(args[0], static_cast<int>(args[1]));
            if (w == "ABS" && args.size() == 1)
                return std::fabs(args[0]);
            // AND gives 1 only when no argument is 0.
            if (w == "AND" && !args.empty()) {
                for (double a : args)
                    if (a == 0)
                        return 0;
                return 1;
            }
            if (w == "IF" && args.size() == 3)
                return args[0] != 0 ? args[1] : args[2];
            // Any other name, or a known one with the wrong number of arguments, is bad.
            bad = true;
            return 0;
        }
        // A word of at least two characters starting with a letter is a cell reference; a lone
        // letter is bad.
        if (w.size() >= 2 && std::isalpha(static_cast<unsigned char>(w[0])))
            return cell(w);
        bad = true;
        return 0;
    }
};

bool cents(double a, double b)
{
    // Equal to the cent: any difference below half a cent passes.
    return std::fabs(a - b) < 0.005;
}

QString temp_file(const char* name)
{
    return QString::fromStdString(testsupport::temp_dir()) + QLatin1Char('/') + QLatin1String(name);
}

// Checks the sheet of `bid` at `file`: every formula evaluates to its cached
// value, and the cells of the amounts, levels, discounts and grand total
// hold the program's numbers. Returns the number of formulas checked.
int check_sheet(const ExPriced& bid, const QString& file)
{
    // rtl starts false, so a sheet without a sheetView counts as left to right.
    bool rtl = false;
    const Sheet sheet = read_sheet(file, &rtl);
    EXPECT_EQ(rtl, bid.rtl);
    Eval ev(sheet);
    int formulas = 0;
    // Every formula cell is evaluated from the inputs alone and must match its cached value within
    // half a cent. Because bad is never cleared, one failing formula is also reported for the
    // formulas evaluated after it.
    for (const auto& [ref, c] : sheet) {
        if (c.formula.empty())
            continue;
        ++formulas;
        const double v = ev.cell(ref);
        EXPECT_FALSE(ev.bad) << ref << ": " << c.formula;
        EXPECT_TRUE(c.has_value) << ref;
        EXPECT_TRUE(cents(v, c.value))
            << ref << ": " << c.formula << " gives " << v << ", cached " << c.value;
    }
    auto num = [&](const std::string& ref) { return ev.cell(ref); };
    // Returns a copy, or an empty Cell for a reference not in the sheet, so its text and formula
    // compare as empty.
    auto at_cell = [&](const std::string& ref) {
        static const Cell none;
        auto it = sheet.find(ref);
        return it == sheet.end() ? none : it->second;
    };
    int row = 7; // the first row of the bill
    // Each row of the bid takes one sheet row, in order: B holds the title, F the amount or level
    // total, and H a level's net.
    for (const ExRow& r : bid.rows) {
        const std::string n = std::to_string(row++);
        const std::string at = n + " " + r.code.toStdString();
        EXPECT_EQ(at_cell("B" + n).text, r.title) << at;
        if (r.kind == ExRow::Level) {
            EXPECT_TRUE(cents(num("F" + n), r.total)) << at;
            EXPECT_TRUE(cents(num("H" + n), r.net)) << at;
            EXPECT_EQ(at_cell("F" + n).formula.rfind("ROUND(SUM(", 0), 0u) << at;
        } else if (r.counted) {
            EXPECT_TRUE(cents(num("F" + n), r.amount)) << at;
            // Item amounts come in one of two formula forms; the IF(AND( form is the one the
            // half-cent test expects.
            const std::string& f = at_cell("F" + n).formula;
            EXPECT_TRUE(f.rfind("ROUND(IF(ABS(E" + n + ")<0.001", 0) == 0 ||
                        f.rfind("IF(AND(ABS(E" + n, 0) == 0)
                << at << ": " << f;
        } else {
            // A row that is not counted, such as a note, has no F cell at all.
            EXPECT_EQ(sheet.count("F" + n), 0u) << at << ": no amount";
        }
    }
    // After the loop, row is one past the last bill row. The subtotal sits one row further on,
    // then the discount lines, then the grand total; in the sample the first discount at H24
    // refers to the subtotal in H23.
    const std::string sub = std::to_string(row + 1);
    EXPECT_TRUE(cents(num("H" + sub), bid.level_total));
    for (std::size_t i = 0; i < bid.discounts.size(); ++i) {
        const std::string n = std::to_string(row + 2 + static_cast<int>(i));
        EXPECT_TRUE(cents(num("H" + n), bid.discounts[i].after)) << n;
        EXPECT_EQ(at_cell("B" + n).text, bid.discounts[i].label);
    }
    const std::string grand = std::to_string(row + 2 + static_cast<int>(bid.discounts.size()));
    EXPECT_TRUE(cents(num("H" + grand), bid.grand_total))
        << num("H" + grand) << " " << bid.grand_total;
    EXPECT_EQ(at_cell("B1").text, bid.name);
    EXPECT_EQ(at_cell("B2").text, bid.code);
    return formulas;
}

TEST(XlsxWrite, FormulasRecomputeTheProgramsNumbers)
{
    // The same bid with English and with Hebrew labels; the header in A6 follows the language.
    for (bool hebrew : {false, true}) {
        const ExPriced bid = sample_priced(hebrew);
        const QString path = temp_file(hebrew ? "bid-he.xlsx" : "bid.xlsx");
        QString error;
        ASSERT_EQ(ex_write_xlsx(bid, path, &error), 0) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path + ".part"));
        // 7 counted items, 5 levels of two formulas, subtotal, 2 discounts, grand total.
        EXPECT_EQ(check_sheet(bid, path), 7 + 10 + 4) << hebrew;
        const Sheet sheet = read_sheet(path, nullptr);
        // A level total sums its child levels' nets (H8, H13) or its items' amounts (F9:F10). A
        // net is the total less G percent, rounded once. A discount line takes the rounded
        // subtotal less its rounded percentage.
        EXPECT_EQ(sheet.at("F7").formula, "ROUND(SUM(H8,H13),2)");
        EXPECT_EQ(sheet.at("F8").formula, "ROUND(SUM(F9:F10),2)");
        EXPECT_EQ(sheet.at("H8").formula, "ROUND(F8-F8*G8/100,2)");
        EXPECT_EQ(sheet.at("H24").formula, "ROUND(H23,2)-ROUND(ROUND(H23,2)*G24/100,2)");
        EXPECT_EQ(sheet.at("A6").text, hebrew ? QString::fromUtf8("קוד") : QStringLiteral("Code"));
    }
}

// 125.5 * 10.01 is stored just below 1256.255: the program rounds it to
// 1256.25, a spreadsheet's ROUND to 1256.26. The cell keeps the program's
// cent while the inputs stay and recomputes once they change.
TEST(XlsxWrite, HalfCentsRoundAsTheProgramRoundsThem)
{
    ExPriced bid;
    bid.levels_used[1] = 1;
    ExRow l;
    l.kind = ExRow::Level;
    l.level = 1;
    l.code = QStringLiteral("01");
    ExRow it;
    it.code = QStringLiteral("01.001");
    it.unit = 1;
    it.quantity = 125.5;
    it.price = 10.005;
    it.counted = true;
    // The program's amount must be 1256.25, while ROUND on the same product gives 1256.26, as
    // traced in sheet_round.
    it.amount = lm_item_amount(it.price, it.quantity);
    ASSERT_DOUBLE_EQ(it.amount, 1256.25);
    l.total = l.net = it.amount;
    bid.rows = {l, it};
    bid.level_total = bid.grand_total = it.amount;
    const QString path = temp_file("half.xlsx");
    QString error;
    ASSERT_EQ(ex_write_xlsx(bid, path, &error), 0) << error.toStdString();
    // Five formulas: the level's F and H in row 7, the item's F in row 8, the subtotal in row 10
    // and the grand total in row 11.
    EXPECT_EQ(check_sheet(bid, path), 5);
    Sheet sheet = read_sheet(path, nullptr);
    EXPECT_EQ(sheet.at("F8").formula.rfind("IF(AND(", 0), 0u) << sheet.at("F8").formula;
    // E8 is the item's price. At 20, the formula recomputes 20 × 125.5 = 2510, and the grand total
    // follows it. A new Eval is built because the old one would keep its cached results.
    sheet["E8"].value = 20; // the bidder changes the price in the sheet
    Eval ev(sheet);
    EXPECT_DOUBLE_EQ(ev.cell("F8"), 2510);
    EXPECT_DOUBLE_EQ(ev.cell("H11"), 2510);
    EXPECT_FALSE(ev.bad);
}

// A cell holds 32,767 bytes: a longer description is cut at a character,
// the workbook still written.
TEST(XlsxWrite, OverlongTextsAreCut)
{
    ExPriced bid = sample_priced(true);
    // rows[2] lands in sheet row 9.
    bid.rows[2].title = QString(20000, QChar(0x05D0)); // 40,000 bytes of UTF-8
    const QString path = temp_file("long.xlsx");
    QString error;
    ASSERT_EQ(ex_write_xlsx(bid, path, &error), 0) << error.toStdString();
    const QString cut = read_sheet(path, nullptr).at("B9").text;
    // 16383 two-byte characters make 32,766 bytes, and one more would make 32,768. The cut
    // therefore falls on a whole character.
    EXPECT_EQ(cut, QString(16383, QChar(0x05D0)));
}

TEST(XlsxWrite, ReplacesAnOldFileAndFailsCleanly)
{
    const QString path = temp_file("old.xlsx");
    {
        // A file that is not a workbook stands at the target.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    QString error;
    ASSERT_EQ(ex_write_xlsx(sample_priced(false), path, &error), 0);
    // The old bytes are replaced by a workbook whose workbook.xml contains Bid.
    EXPECT_TRUE(unzip(path, "xl/workbook.xml").contains("Bid"));
    const QString bad = temp_file("no-such-folder/bid.xlsx");
    EXPECT_EQ(ex_write_xlsx(sample_priced(false), bad, &error), 1);
    // A failed write must leave no path + ".part" file behind.
    EXPECT_FALSE(QFile::exists(bad + ".part"));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write")));
}

// ---- round trips: CSV -> tender -> priced -> CSV and XLSX -------------------

// Gives every item of the tender at `path` a price from `price_of(index)`,
// as a bidder would, through the tender's JSON source.
void price_tender(const QString& path, const std::function<double(int)>& price_of)
{
    QJsonObject src;
    QString error;
    ASSERT_EQ(tt_dump(path, &src, &error), 0) << error.toStdString();
    QJsonArray items = src.value(QStringLiteral("items")).toArray();
    // Item i gets price_of(i), counted in the dump's order.
    for (int i = 0; i < items.size(); ++i) {
        QJsonObject it = items[i].toObject();
        it[QStringLiteral("price")] = price_of(i);
        items[i] = it;
    }
    src[QStringLiteral("items")] = items;
    QJsonArray levels = src.value(QStringLiteral("levels")).toArray();
    for (int i = 0; i < levels.size(); ++i) {
        QJsonObject l = levels[i].toObject();
        // Levels of kind R get discounts alternating by index: 2.5% on odd and −1.25% on even. A
        // negative percentage raises the net, since total − total × (−1.25)/100 exceeds the total.
        if (l.value(QStringLiteral("kind")).toString() == QLatin1String("R"))
            l[QStringLiteral("discount")] = i % 2 ? 2.5 : -1.25;
        levels[i] = l;
    }
    src[QStringLiteral("levels")] = levels;
    src[QStringLiteral("discount_lines")] =
        QJsonArray{QJsonObject{{"label", "General discount"}, {"percent", 4.5}}};
    // The true flag replaces the tender with the priced source.
    ASSERT_EQ(tt_make(src, path, true, &error), 0) << error.toStdString();
}

QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives empty bytes, which the CSV reader then has to reject.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Net column of the CSV export's last row (the grand total).
double csv_grand_total(const QString& path)
{
    // trimmed drops the final newline, so the last line is the grand-total row; its last
    // comma-separated field is the Net.
    const QList<QByteArray> lines = file_bytes(path).trimmed().split('\n');
    const QList<QByteArray> cells = lines.last().trimmed().split(',');
    return cells.last().toDouble();
}

TEST(CsvRoundTrip, ImportPriceExport)
{
    for (const char* fixture : {"bill-en.csv", "bill-he.csv"}) {
        const QString csv = QStringLiteral(EXCHANGE_DATA "/") + QLatin1String(fixture);
        ExBill bill;
        QString error;
        ASSERT_EQ(ex_read_csv(file_bytes(csv), QFileInfo(csv).fileName(), &bill, &error), 0)
            << error.toStdString();
        const QString tender = temp_file(fixture) + ".tender";
        std::vector<ExReport> reports;
        ASSERT_EQ(ex_write_tender(bill, tender, false, &reports, &error), 0) << error.toStdString();
        // The first price, 10.005, lies on a half cent, so rounding enters the amounts.
        price_tender(tender, [](int i) { return 10.005 + 3.37 * i; });
        ExPriced priced;
        ASSERT_EQ(ex_read_priced(tender, &priced, &error), 0) << error.toStdString();
        EXPECT_GT(priced.grand_total, 0) << fixture;

        const QString out_csv = temp_file(fixture) + ".out.csv";
        ASSERT_EQ(ex_write_csv(priced, out_csv, &error), 0) << error.toStdString();
        EXPECT_TRUE(cents(csv_grand_total(out_csv), priced.grand_total)) << fixture;
        ExBill back;
        ASSERT_EQ(ex_read_csv(file_bytes(out_csv), QStringLiteral("out.csv"), &back, &error), 0)
            << error.toStdString();
        // Re-importing the export gives one node per exported row.
        EXPECT_EQ(back.nodes.size(), priced.rows.size()) << fixture;
        EXPECT_EQ(back.rtl, bill.rtl) << fixture;
        // The issuer's codes go back in the export.
        QStringList sent, returned;
        // The import's codes are collected. Those of the export's codes that belong to them must
        // come back in the same order, while codes the export adds are ignored.
        for (const ExNode& n : bill.nodes)
            if (!n.code.isEmpty())
                sent << n.code;
        for (const ExNode& n : back.nodes)
            if (!n.code.isEmpty() && sent.contains(n.code))
                returned << n.code;
        EXPECT_EQ(returned, sent) << fixture;

        const QString out_xlsx = temp_file(fixture) + ".out.xlsx";
        ASSERT_EQ(ex_write_xlsx(priced, out_xlsx, &error), 0) << error.toStdString();
        EXPECT_GT(check_sheet(priced, out_xlsx), 0) << fixture;
    }
}

// ---- the same through tender-tool, as a user does it ------------------------

using exchange_test::ToolRun;

ToolRun tool(const QStringList& args)
{
    return exchange_test::tender_tool(args);
}

TEST(CsvTool, ImportPriceExportBothWays)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    for (const char* fixture : {"bill-en.csv", "bill-he.csv"}) {
        const QString tender = dir + "/" + QLatin1String(fixture) + ".t";
        ToolRun r =
            tool({"import", QStringLiteral(EXCHANGE_DATA "/") + QLatin1String(fixture), tender});
        ASSERT_EQ(r.code, 0) << fixture << ": " << r.err.toStdString();
        // The bidder prices it: dump, edit, make again.
        r = tool({"dump", tender});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QJsonObject src = QJsonDocument::fromJson(r.out).object();
        QJsonArray items = src.value(QStringLiteral("items")).toArray();
        for (int i = 0; i < items.size(); ++i) {
            QJsonObject it = items[i].toObject();
            // As above, the first price lies on a half cent; here no level discounts are set.
            it[QStringLiteral("price")] = 7.005 + 1.25 * i;
            items[i] = it;
        }
        src[QStringLiteral("items")] = items;
        src[QStringLiteral("discount_lines")] =
            QJsonArray{QJsonObject{{"label", "General discount"}, {"percent", 2.5}}};
        const QString json = dir + "/priced.json";
        {
            QFile f(json);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(src).toJson());
        }
        r = tool({"make", "--force", json, tender});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ExPriced priced;
        QString error;
        ASSERT_EQ(ex_read_priced(tender, &priced, &error), 0) << error.toStdString();

        const QString csv = tender + ".out.csv", xlsx = tender + ".out.xlsx";
        // The same export command gets a .csv target and then an .xlsx target.
        r = tool({"export", tender, csv});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(cents(csv_grand_total(csv), priced.grand_total)) << fixture;
        r = tool({"export", tender, xlsx});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_GT(check_sheet(priced, xlsx), 0) << fixture;
    }
    // A broken file: a message naming the line, and no tender.
    const QString bad = dir + "/bad.csv";
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Description,Unit,Quantity\nA,m,1\nB,m,twelve\n");
    }
    const ToolRun r = tool({"import", bad, dir + "/bad"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains("line 3")) << r.err.toStdString();
    // The refused import must leave no dir/bad.lrm behind.
    EXPECT_FALSE(QFile::exists(dir + "/bad.lrm"));
}

} // namespace
