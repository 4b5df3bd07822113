// Header names and row-type words of CSV bills, one table for the import and
// the export so that an exported file always reads back.
#include "exchange/csv_columns.h"

#include <QHash>
#include <QStringList>

namespace
{

// One row per column: the English and Hebrew names are what the export writes and are also import
// keys, while the aliases only widen what the import accepts.
struct Names {
    int column;
    const char* english; // what the export writes
    const char* hebrew;  // what the export of a Hebrew tender writes
    const char* aliases; // further names the import accepts, "|" between them
};

// UTF-8 literals: Hebrew in reading order.
const Names names[] = {
    {CSV_CODE, "Code", "קוד",
     "no|no.|number|item no|item no.|item number|ref|reference|pos|position|מספר|מס'|מס\"ד|מספר "
     "סעיף"},
    {CSV_DESCRIPTION, "Description", "תיאור",
     "desc|title|text|short text|item description|תאור|תיאור הסעיף|כותרת"},
    {CSV_UNIT, "Unit", "יחידה", "units|uom|unit of measure|יח'|יחידת מידה"},
    {CSV_QUANTITY, "Quantity", "כמות", "qty|qty.|quant"},
    {CSV_PRICE, "Unit price", "מחיר יחידה", "price|rate|unit rate|מחיר"},
    {CSV_AMOUNT, "Amount", "סכום", "line total"},
    {CSV_TYPE, "Type", "סוג", "kind|row type"},
    {CSV_LEVEL, "Level", "רמה", "depth"},
    {CSV_TOTAL, "Total", "סה\"כ", "subtotal|section total"},
    {CSV_DISCOUNT, "Discount %", "אחוז הנחה", "discount|discount percent|הנחה"},
    {CSV_NET, "Net", "נטו", "net total|after discount"},
    {CSV_LONG_TEXT, "Long text", "תיאור מלא", "long description|details|טקסט ארוך"},
};

// Folds a header, type or unit cell to its lookup key: blanks trimmed and collapsed, case folded,
// Hebrew gershayim and geresh turned into the ASCII quote and apostrophe, and one trailing colon
// dropped, so "  Item   No.: " becomes "item no.".
QString normal(const QString& text)
{
    QString s = text.simplified().toCaseFolded();
    s.replace(QChar(0x05F4), QChar('"'));  // gershayim
    s.replace(QChar(0x05F3), QChar('\'')); // geresh
    if (s.endsWith(QChar(':')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

struct TypeWord {
    int type;
    const char* english;
    const char* hebrew;
    const char* aliases;
};

const TypeWord type_words[] = {
    {CSV_ROW_GROUP, "level", "רמה", "group|chapter|heading|קבוצה|פרק|כותרת"},
    {CSV_ROW_ITEM, "item", "סעיף", "position"},
    {CSV_ROW_NOTE, "note", "הערה", "text|comment"},
    {CSV_ROW_SUMMARY, "total", "סה\"כ", "subtotal|discount|grand total|הנחה|סיכום"},
};

// Every accepted spelling, normalised, with what it stands for.
template <typename T, std::size_t N> QHash<QString, int> lookup(const T (&table)[N], int T::*what)
{
    // Table entries go through normal() as the cells do, so case and spacing never stop a match;
    // an entry later in the table replaces an earlier one that folds to the same key.
    QHash<QString, int> out;
    for (const T& t : table) {
        out.insert(normal(QString::fromUtf8(t.english)), t.*what);
        out.insert(normal(QString::fromUtf8(t.hebrew)), t.*what);
        for (const QString& a : QString::fromUtf8(t.aliases).split(QChar('|')))
            out.insert(normal(a), t.*what);
    }
    return out;
}

} // namespace

int csv_column_of(const QString& header)
{
    // Built once, on first use; a header outside the table gives -1.
    static const QHash<QString, int> known = lookup(names, &Names::column);
    return known.value(normal(header), -1);
}

QString csv_column_name(int column, bool hebrew)
{
    // A linear search; a column that is not in the table gives an empty name.
    for (const Names& n : names)
        if (n.column == column)
            return QString::fromUtf8(hebrew ? n.hebrew : n.english);
    return QString();
}

int csv_row_type_of(const QString& cell)
{
    const QString v = normal(cell);
    // An empty cell is answered before the lookup, so it means that no type was stated rather than
    // an unknown word.
    if (v.isEmpty())
        return CSV_ROW_NONE;
    static const QHash<QString, int> known = lookup(type_words, &TypeWord::type);
    return known.value(v, -1);
}

QString csv_row_type_name(int type, bool hebrew)
{
    // CSV_ROW_NONE has no entry in the table, so it gives an empty word.
    for (const TypeWord& t : type_words)
        if (t.type == type)
            return QString::fromUtf8(hebrew ? t.hebrew : t.english);
    return QString();
}

bool csv_is_note_unit(const QString& unit)
{
    // Normalised as the headers are, so "Note:" or " NOTE " also marks a note.
    const QString u = normal(unit);
    return u == QStringLiteral("note") || u == QString::fromUtf8("הערה");
}
