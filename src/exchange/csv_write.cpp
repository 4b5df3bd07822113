// The CSV export of a priced tender: one row per level and item with the
// program's own amounts and totals, then the general discount lines and the
// grand total.
#include "exchange/csv.h"
#include "exchange/csv_columns.h"
#include "platform/rounding.h"

#include <QSaveFile>

namespace
{

// `value` with `decimals` decimals and "." as the decimal point, rounded as
// the program rounds money (7.005 is 7.01, as its amounts take it).
QString fixed(double value, int decimals)
{
    round_double(&value, decimals);
    LmFcvt f;
    if (lm_fcvt(value, decimals, &f) != 0)
        return QString();
    std::string digits = f.digits;
    if (digits.empty())
        digits = "0";
    const int dp = static_cast<int>(digits.size()) - decimals;
    std::string whole, frac;
    if (dp <= 0) {
        whole = "0";
        frac = std::string(static_cast<std::size_t>(-dp), '0') + digits;
        frac = frac.substr(frac.size() - static_cast<std::size_t>(decimals));
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(dp));
        frac = digits.substr(static_cast<std::size_t>(dp));
    }
    std::string s = (f.neg && !f.digits.empty()) ? "-" : "";
    s += whole;
    if (decimals > 0)
        s += "." + frac;
    return QString::fromStdString(s);
}

// A text cell: quoted when it holds a separator, a quote, a line end or
// outer blanks; a text a spreadsheet would run as a formula (= + - @) gets a
// leading apostrophe, which the import takes off again.
QString text(const QString& value)
{
    QString s = value;
    if (!s.isEmpty() && QStringLiteral("=+-@").contains(s[0]))
        s.prepend(QChar('\''));
    if (s.contains(QChar(',')) || s.contains(QChar('"')) || s.contains(QChar('\n')) ||
        s.contains(QChar('\r')) || (!s.isEmpty() && (s.front().isSpace() || s.back().isSpace()))) {
        s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        s = QChar('"') + s + QChar('"');
    }
    return s;
}

struct Line {
    QString cells[CSV_LONG_TEXT]; // the export writes the columns before the long text
};

const int order[] = {CSV_CODE, CSV_DESCRIPTION, CSV_UNIT,  CSV_QUANTITY, CSV_PRICE, CSV_AMOUNT,
                     CSV_TYPE, CSV_LEVEL,       CSV_TOTAL, CSV_DISCOUNT, CSV_NET};

void put(QByteArray* out, const Line& line)
{
    QString s;
    for (int i = 0; i < static_cast<int>(std::size(order)); ++i) {
        if (i > 0)
            s += QChar(',');
        s += line.cells[order[i]];
    }
    s += QStringLiteral("\r\n");
    out->append(s.toUtf8());
}

// The depth of a level among the levels the tender uses (1 = its outermost).
int depth_of(const ExPriced& bid, int level)
{
    int depth = 0;
    for (int l = 1; l <= level && l <= 3; ++l)
        depth += bid.levels_used[l] ? 1 : 0;
    return depth > 0 ? depth : level;
}

} // namespace

int ex_write_csv(const ExPriced& bid, const QString& path, QString* error)
{
    const bool he = bid.rtl;
    QByteArray out("\xEF\xBB\xBF");
    Line head;
    for (int c : order)
        head.cells[c] = text(csv_column_name(c, he));
    put(&out, head);
    for (const ExRow& row : bid.rows) {
        Line l;
        l.cells[CSV_CODE] = text(row.source_code.isEmpty() ? row.code : row.source_code);
        l.cells[CSV_DESCRIPTION] = text(row.title);
        if (row.kind == ExRow::Level) {
            l.cells[CSV_TYPE] = csv_row_type_name(CSV_ROW_GROUP, he);
            l.cells[CSV_LEVEL] = QString::number(depth_of(bid, row.level));
            l.cells[CSV_TOTAL] = fixed(row.total, 2);
            l.cells[CSV_DISCOUNT] = fixed(row.discount, 2);
            l.cells[CSV_NET] = fixed(row.net, 2);
        } else {
            const bool note = row.unit == 6;
            l.cells[CSV_TYPE] = csv_row_type_name(note ? CSV_ROW_NOTE : CSV_ROW_ITEM, he);
            l.cells[CSV_UNIT] = text(row.unit_name);
            if (!note) {
                l.cells[CSV_QUANTITY] = fixed(row.quantity, 3);
                l.cells[CSV_PRICE] = fixed(row.price, 2);
                if (row.counted)
                    l.cells[CSV_AMOUNT] = fixed(row.amount, 2);
            }
        }
        put(&out, l);
    }
    Line sub;
    sub.cells[CSV_DESCRIPTION] = text(he ? QString::fromUtf8("סה\"כ לפני הנחות כלליות")
                                         : QStringLiteral("Total before "
                                                          "general discounts"));
    sub.cells[CSV_TYPE] = text(he ? QString::fromUtf8("סיכום") : QStringLiteral("subtotal"));
    sub.cells[CSV_NET] = fixed(bid.level_total, 2);
    put(&out, sub);
    for (const ExDiscountLine& d : bid.discounts) {
        Line l;
        l.cells[CSV_DESCRIPTION] = text(d.label);
        l.cells[CSV_TYPE] = he ? QString::fromUtf8("הנחה") : QStringLiteral("discount");
        l.cells[CSV_DISCOUNT] = fixed(d.percent, 2);
        l.cells[CSV_NET] = fixed(d.after, 2);
        put(&out, l);
    }
    Line total;
    total.cells[CSV_DESCRIPTION] =
        text(he ? QString::fromUtf8("סה\"כ להצעה") : QStringLiteral("Grand total"));
    total.cells[CSV_TYPE] = text(csv_row_type_name(CSV_ROW_SUMMARY, he));
    total.cells[CSV_NET] = fixed(bid.grand_total, 2);
    put(&out, total);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: cannot write: %2").arg(path, file.errorString());
        return 1;
    }
    return 0;
}
