// The XLSX export through libxlsxwriter. The sheet is laid out first (rows,
// what each level adds up), then written row by row in constant-memory
// mode so that a tender of 100,000 items stays small in memory.
#include "exchange/csv_columns.h"
#include "exchange/xlsx.h"
#include "platform/rounding.h"
#include "tender/tender_records.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace
{

// Columns of the sheet (0-based) and their letters in formulas.
enum { COL_CODE, COL_TEXT, COL_UNIT, COL_QTY, COL_PRICE, COL_AMOUNT, COL_DISCOUNT, COL_NET };
const char letters[] = "ABCDEFGH";

constexpr int heading_row = 5;            // the column headings; the bill starts below
constexpr std::size_t formula_max = 8000; // spreadsheets refuse formulas over 8192 characters
constexpr int sum_args_max = 255;         // nor more arguments to one function
constexpr int cell_text_max = 32767;      // bytes of a string cell

std::string ref(int col, int row)
{
    return letters[col] + std::to_string(row + 1);
}

// A cell whose value adds into a level: an item's amount or a level's net.
struct Part {
    int col, row;
};

// "F7:F12,H13,H20" with the runs of one column joined; nested SUMs keep each
// call within the argument limit.
std::string sum_of(const std::vector<Part>& parts)
{
    std::vector<std::string> args;
    for (std::size_t i = 0; i < parts.size();) {
        std::size_t j = i;
        while (j + 1 < parts.size() && parts[j + 1].col == parts[i].col &&
               parts[j + 1].row == parts[j].row + 1)
            ++j;
        args.push_back(j == i ? ref(parts[i].col, parts[i].row)
                              : ref(parts[i].col, parts[i].row) + ":" +
                                    ref(parts[j].col, parts[j].row));
        i = j + 1;
    }
    if (args.empty())
        return "0";
    while (args.size() > static_cast<std::size_t>(sum_args_max)) {
        std::vector<std::string> outer;
        for (std::size_t i = 0; i < args.size(); i += sum_args_max) {
            std::string s = "SUM(";
            for (std::size_t k = i; k < args.size() && k < i + sum_args_max; ++k)
                s += (k > i ? "," : "") + args[k];
            outer.push_back(s + ")");
        }
        args.swap(outer);
    }
    std::string s = "SUM(";
    for (std::size_t k = 0; k < args.size(); ++k)
        s += (k > 0 ? "," : "") + args[k];
    return s + ")";
}

// What the layout decides for one row of the bid.
struct Laid {
    int row = 0;             // sheet row
    std::vector<Part> parts; // levels: what adds into them
};

// ROUND as spreadsheets compute it: on the value's 15 significant decimal
// digits, half away from zero. The program rounds the binary value instead,
// so the two part where a result shows as an exact half cent but is stored
// just below it (125.5 * 10.01 = 1256.2549999999998818: the program 1256.25,
// a spreadsheet 1256.26).
double sheet_round(double v, int decimals)
{
    if (v == 0 || !std::isfinite(v))
        return v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    const std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
    const int keep = std::atoi(std::strchr(buf, 'e') + 1) + 1 + decimals;
    if (keep >= 15)
        return v;
    if (keep < 0)
        return 0;
    long long n = keep == 0 ? 0 : std::stoll(digits.substr(0, static_cast<std::size_t>(keep)));
    if (digits[static_cast<std::size_t>(keep)] >= '5')
        ++n;
    const double r = static_cast<double>(n) / std::pow(10.0, decimals);
    return v < 0 ? -r : r;
}

// A number as a formula writes it: the shortest form that reads back as v.
std::string literal(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toUpper().toStdString();
}

// "ABS(E9-(10.005))<1E-9": true while the cell still holds v (a tolerance,
// since spreadsheets read formula numbers to 15 digits only).
std::string holds(int col, int row, double v)
{
    return "ABS(" + ref(col, row) + "-(" + literal(v) + "))<1E-9";
}

// `formula` (with its "="), or, where a spreadsheet would round the cell's
// inputs to another cent than the program did, the program's result for as
// long as the inputs are unchanged and the formula once they change.
std::string pinned(const std::string& formula, double sheet, double program,
                   const std::string& cond)
{
    if (std::fabs(sheet - program) < 0.005)
        return formula;
    return "=IF(AND(" + cond + ")," + literal(program) + "," + formula.substr(1) + ")";
}

std::string amount_formula(int r, const ExRow& row)
{
    const std::string p = ref(COL_PRICE, r), q = ref(COL_QTY, r);
    const std::string f = "=ROUND(IF(ABS(" + p + ")<0.001,0,IF(ABS(" + p + ")>1000000000,0,ROUND(" +
                          p + ",2)))*IF(ABS(" + q + ")<0.001,0,IF(ABS(" + q +
                          ")>100000000,0,ROUND(" + q + ",2))),2)";
    const double sheet = sheet_round(sheet_round(lm_price_value(row.price), 2) *
                                         sheet_round(lm_quantity_value(row.quantity), 2),
                                     2);
    return pinned(f, sheet, row.amount,
                  holds(COL_PRICE, r, row.price) + "," + holds(COL_QTY, r, row.quantity));
}

struct Formats {
    lxw_format *bold, *head, *wrap, *wrap_bold, *qty, *money, *money_bold, *pct, *pct_bold;
};

Formats make_formats(lxw_workbook* wb)
{
    Formats f;
    auto make = [wb](bool bold, const char* num, bool wrap) {
        lxw_format* x = workbook_add_format(wb);
        if (bold)
            format_set_bold(x);
        if (num)
            format_set_num_format(x, num);
        if (wrap)
            format_set_text_wrap(x);
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
        return x;
    };
    f.bold = make(true, nullptr, false);
    f.head = make(true, nullptr, true);
    format_set_bottom(f.head, LXW_BORDER_THIN);
    f.wrap = make(false, nullptr, true);
    f.wrap_bold = make(true, nullptr, true);
    f.qty = make(false, "#,##0.000", false);
    f.money = make(false, "#,##0.00", false);
    f.money_bold = make(true, "#,##0.00", false);
    f.pct = make(false, "0.00", false);
    f.pct_bold = make(true, "0.00", false);
    return f;
}

// Collects the first failure of the writing calls.
struct Out {
    lxw_worksheet* ws;
    lxw_error err = LXW_NO_ERROR;
    void check(lxw_error e)
    {
        if (err == LXW_NO_ERROR && e != LXW_NO_ERROR)
            err = e;
    }
    // A cell holds at most 32,767 bytes: a longer text is cut at a
    // character's start rather than failing the whole export.
    void text(int row, int col, const QString& s, lxw_format* f)
    {
        if (s.isEmpty())
            return;
        QByteArray b = s.toUtf8();
        if (b.size() > cell_text_max) {
            qsizetype n = cell_text_max;
            while (n > 0 && (static_cast<unsigned char>(b[n]) & 0xC0) == 0x80)
                --n;
            b.truncate(n);
        }
        check(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                     b.constData(), f));
    }
    void number(int row, int col, double v, lxw_format* f)
    {
        check(worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                     v, f));
    }
    // A formula with the program's result; a formula a spreadsheet would
    // refuse for its length is written as the result alone.
    void formula(int row, int col, const std::string& f, double v, lxw_format* fmt)
    {
        if (f.size() > formula_max)
            return number(row, col, v, fmt);
        check(worksheet_write_formula_num(ws, static_cast<lxw_row_t>(row),
                                          static_cast<lxw_col_t>(col), f.c_str(), fmt, v));
    }
};

} // namespace

int ex_write_xlsx(const ExPriced& bid, const QString& path, QString* error)
{
    const bool he = bid.rtl;
    // Layout: every row's sheet row and what adds into each level.
    std::vector<Laid> laid(bid.rows.size());
    std::vector<Part> top;
    std::vector<std::size_t> open; // the levels enclosing the current row
    int row = heading_row + 1;
    for (std::size_t i = 0; i < bid.rows.size(); ++i) {
        const ExRow& r = bid.rows[i];
        laid[i].row = row++;
        if (r.kind == ExRow::Level) {
            while (!open.empty() && bid.rows[open.back()].level >= r.level)
                open.pop_back();
            Part p{COL_NET, laid[i].row};
            (open.empty() ? top : laid[open.back()].parts).push_back(p);
            open.push_back(i);
        } else if (r.counted) {
            Part p{COL_AMOUNT, laid[i].row};
            (open.empty() ? top : laid[open.back()].parts).push_back(p);
        }
    }

    const QString part_path = path + QStringLiteral(".part");
    const QByteArray part_name = QFile::encodeName(part_path);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(part_name.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("%1: cannot write the workbook").arg(path);
        return 1;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Bid");
    const Formats f = make_formats(wb);
    Out o{ws};
    if (he)
        worksheet_right_to_left(ws);
    o.check(worksheet_set_column(ws, COL_CODE, COL_CODE, 14, nullptr));
    o.check(worksheet_set_column(ws, COL_TEXT, COL_TEXT, 60, nullptr));
    o.check(worksheet_set_column(ws, COL_UNIT, COL_UNIT, 8, nullptr));
    o.check(worksheet_set_column(ws, COL_QTY, COL_NET, 15, nullptr));

    o.text(0, COL_CODE, he ? QString::fromUtf8("מכרז") : QStringLiteral("Tender"), f.bold);
    o.text(0, COL_TEXT, bid.name, f.bold);
    o.text(1, COL_CODE, csv_column_name(CSV_CODE, he), f.bold);
    o.text(1, COL_TEXT, bid.code, nullptr);
    o.text(2, COL_TEXT, bid.line1, nullptr);
    o.text(3, COL_TEXT, bid.line2, nullptr);
    const int head_cols[] = {CSV_CODE,  CSV_DESCRIPTION, CSV_UNIT,     CSV_QUANTITY,
                             CSV_PRICE, CSV_AMOUNT,      CSV_DISCOUNT, CSV_NET};
    for (int c = 0; c < 8; ++c)
        o.text(heading_row, c, csv_column_name(head_cols[c], he), f.head);

    for (std::size_t i = 0; i < bid.rows.size(); ++i) {
        const ExRow& r = bid.rows[i];
        const int sr = laid[i].row;
        // The issuer's own code goes back to the issuer.
        const QString& code = r.source_code.isEmpty() ? r.code : r.source_code;
        if (r.kind == ExRow::Level) {
            o.text(sr, COL_CODE, code, f.bold);
            o.text(sr, COL_TEXT, r.title, f.wrap_bold);
            o.formula(sr, COL_AMOUNT, "=ROUND(" + sum_of(laid[i].parts) + ",2)", round2(r.total),
                      f.money_bold);
            o.number(sr, COL_DISCOUNT, r.discount, f.pct_bold);
            const std::string s = ref(COL_AMOUNT, sr), d = ref(COL_DISCOUNT, sr);
            const double sv = round2(r.total);
            o.formula(sr, COL_NET,
                      pinned("=ROUND(" + s + "-" + s + "*" + d + "/100,2)",
                             sheet_round(sv - sv * r.discount / 100, 2), r.net,
                             holds(COL_AMOUNT, sr, sv) + "," + holds(COL_DISCOUNT, sr, r.discount)),
                      r.net, f.money_bold);
            continue;
        }
        o.text(sr, COL_CODE, code, nullptr);
        o.text(sr, COL_TEXT, r.title, f.wrap);
        o.text(sr, COL_UNIT, r.unit_name, nullptr);
        if (r.unit == 6)
            continue; // a note: text only
        o.number(sr, COL_QTY, r.quantity, f.qty);
        o.number(sr, COL_PRICE, r.price, f.money);
        if (r.counted)
            o.formula(sr, COL_AMOUNT, amount_formula(sr, r), r.amount, f.money);
    }

    row += 1;
    o.text(row, COL_TEXT,
           he ? QString::fromUtf8("סה\"כ לפני הנחות כלליות")
              : QStringLiteral("Total before general discounts"),
           f.bold);
    o.formula(row, COL_NET, "=" + sum_of(top), bid.level_total, f.money_bold);
    double before = bid.level_total;
    for (const ExDiscountLine& d : bid.discounts) {
        const std::string t = "ROUND(" + ref(COL_NET, row) + ",2)";
        const std::string cond = holds(COL_NET, row, before);
        ++row;
        o.text(row, COL_TEXT, d.label, nullptr);
        o.number(row, COL_DISCOUNT, d.percent, f.pct);
        const double tv = sheet_round(before, 2);
        o.formula(row, COL_NET,
                  pinned("=" + t + "-ROUND(" + t + "*" + ref(COL_DISCOUNT, row) + "/100,2)",
                         tv - sheet_round(tv * d.percent / 100, 2), d.after,
                         cond + "," + holds(COL_DISCOUNT, row, d.percent)),
                  d.after, f.money);
        before = d.after;
    }
    const int last = row;
    ++row;
    o.text(row, COL_TEXT, he ? QString::fromUtf8("סה\"כ להצעה") : QStringLiteral("Grand total"),
           f.bold);
    o.formula(row, COL_NET, "=" + ref(COL_NET, last), bid.grand_total, f.money_bold);

    const lxw_error closed = workbook_close(wb);
    if (o.err != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(part_path);
        if (error)
            *error =
                QStringLiteral("%1: cannot write the workbook: %2")
                    .arg(path,
                         QString::fromUtf8(lxw_strerror(o.err != LXW_NO_ERROR ? o.err : closed)));
        return 1;
    }
    // rename(2) replaces an existing file in one step.
    if (std::rename(part_name.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part_path);
        if (error)
            *error = QStringLiteral("%1: cannot put the workbook in place").arg(path);
        return 1;
    }
    return 0;
}
