// The CSV import: bytes checked as UTF-8, records split as RFC 4180 says,
// columns found by their header names, rows turned into groups, items and
// notes of a bill.
#include "exchange/csv.h"
#include "exchange/csv_columns.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Caps on the fields of one record and on the level column's value; a record with more fields
// fails the import instead of growing further.
constexpr int max_columns = 64;
constexpr int max_level = 99;

// Offset of the first byte that is not part of well-formed UTF-8 (overlong
// forms, surrogates and values above U+10FFFF included), or -1.
qsizetype bad_utf8(const QByteArray& data, qsizetype from)
{
    // Walks from `from` one sequence at a time; a continuation byte in lead position, C0, C1 and
    // F5 to FF are refused at once, since they can only start malformed, overlong or out-of-range
    // sequences.
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = from;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned int min = 0, cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, min = 0x80, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, min = 0x800, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the data is refused at its lead byte.
        if (i + more >= n)
            return i;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms show up as a value below the least their length may carry: E0 80 80
        // decodes to 0 against a minimum of 0x800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

// The line (1-based) of byte `offset`: "\r\n", "\n" and a lone "\r" each end
// a line, as the record reader counts them.
int line_of(const QByteArray& data, qsizetype offset)
{
    // Counts over the raw bytes, with the byte-order mark adding no line; a CR LF pair counts
    // once, at its LF.
    int line = 1;
    for (qsizetype i = 0; i < offset && i < data.size(); ++i) {
        if (data[i] == '\n' || (data[i] == '\r' && (i + 1 >= data.size() || data[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Splits the text into records one at a time.
struct Reader {
    QStringView text;
    qsizetype pos = 0;
    QChar sep = QChar(',');
    int line = 1;       // the physical line at pos
    int start_line = 1; // where the record last read began
    QString what;       // why the last read failed
};

bool line_end(QChar c)
{
    return c == QChar('\n') || c == QChar('\r');
}

// Takes one line end at r.pos (CR LF, LF or CR).
void take_line_end(Reader& r)
{
    // Callers leave r.pos on a CR or LF inside the text; a CR LF pair moves two characters but
    // counts as one line.
    if (r.text[r.pos] == QChar('\r') && r.pos + 1 < r.text.size() &&
        r.text[r.pos + 1] == QChar('\n'))
        ++r.pos;
    ++r.pos;
    ++r.line;
}

// Reads the next record into *fields. 0 with a record, 1 at the end of the
// text, -1 with r.what (the record's line in r.start_line).
int next_record(Reader& r, std::vector<QString>* fields)
{
    fields->clear();
    const qsizetype n = r.text.size();
    if (r.pos >= n)
        return 1;
    r.start_line = r.line;
    for (;;) {
        if (fields->size() >= max_columns) {
            r.what = QStringLiteral("more than %1 columns").arg(max_columns);
            return -1;
        }
        QString field;
        // Blanks, and tabs unless tab is the separator, are skipped only to find an opening quote;
        // for an unquoted field p is dropped and the blanks stay in the value, which the callers
        // trim.
        qsizetype p = r.pos;
        while (p < n &&
               (r.text[p] == QChar(' ') || (r.text[p] == QChar('\t') && r.sep != QChar('\t'))))
            ++p;
        if (p < n && r.text[p] == QChar('"')) {
            // Kept so that an unclosed quote is reported on the line where it opened, not at the
            // end of the text.
            const int open_line = r.line;
            r.pos = p + 1;
            for (;;) {
                if (r.pos >= n) {
                    r.start_line = open_line;
                    r.what = QStringLiteral("a quoted value is not closed (its quote opens on this "
                                            "line and no closing quote follows)");
                    return -1;
                }
                const QChar c = r.text[r.pos];
                if (c == QChar('"')) {
                    if (r.pos + 1 < n && r.text[r.pos + 1] == QChar('"')) {
                        field += QChar('"');
                        r.pos += 2;
                        continue;
                    }
                    ++r.pos;
                    break;
                }
                // A line end inside quotes belongs to the value and is stored as one "\n" whatever
                // its form, while r.line still advances so that later line numbers stay right.
                if (line_end(c)) {
                    take_line_end(r);
                    field += QChar('\n');
                    continue;
                }
                // Copy the run up to the next quote or line end at once.
                qsizetype e = r.pos;
                while (e < n && r.text[e] != QChar('"') && !line_end(r.text[e]))
                    ++e;
                field += r.text.mid(r.pos, e - r.pos);
                r.pos = e;
            }
            // Blanks after the closing quote are dropped; anything else before the separator or
            // line end fails, so "a"b,c fails in column 1.
            while (r.pos < n && (r.text[r.pos] == QChar(' ') ||
                                 (r.text[r.pos] == QChar('\t') && r.sep != QChar('\t'))))
                ++r.pos;
            if (r.pos < n && r.text[r.pos] != r.sep && !line_end(r.text[r.pos])) {
                r.what = QStringLiteral("text follows a closing quote in column %1 (a quote "
                                        "inside a quoted value must be doubled)")
                             .arg(fields->size() + 1);
                return -1;
            }
        } else {
            // An unquoted field runs to the separator or the line end; a quote inside it is kept
            // as plain text.
            qsizetype e = r.pos;
            while (e < n && r.text[e] != r.sep && !line_end(r.text[e]))
                ++e;
            field = r.text.mid(r.pos, e - r.pos).toString();
            r.pos = e;
        }
        fields->push_back(field);
        if (r.pos >= n)
            return 0;
        // A separator always means another field follows, so "a,\n" gives the two fields "a" and
        // "".
        if (r.text[r.pos] == r.sep) {
            ++r.pos;
            continue;
        }
        take_line_end(r);
        return 0;
    }
}

// The separator the header line uses most outside quotes: tab, semicolon or
// comma (ties in that order; comma when it has none).
QChar detect_separator(QStringView text, qsizetype from)
{
    // Counts only up to the first line end outside quotes; a line end inside a quoted header name
    // does not stop the count.
    int tabs = 0, semis = 0, commas = 0;
    bool quoted = false;
    bool field_start = true; // only blanks since the last separator
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            quoted = c != QChar('"'); // a doubled quote closes and opens again
            continue;
        }
        if (line_end(c))
            break;
        // A quote opens a quoted value only at its start: "מ"ק" inside a
        // value is a Hebrew abbreviation.
        if (c == QChar('"') && field_start) {
            quoted = true;
            continue;
        }
        if (c == QChar('\t'))
            ++tabs;
        else if (c == QChar(';'))
            ++semis;
        else if (c == QChar(','))
            ++commas;
        // A field starts after a separator or after blanks that follow one, so a quote after ", "
        // still opens a quoted value.
        field_start = c == QChar('\t') || c == QChar(';') || c == QChar(',') ||
                      (field_start && c == QChar(' '));
    }
    // Two tabs, two semicolons and one comma give tab; no tabs, one semicolon and one comma give
    // semicolon.
    if (tabs > 0 && tabs >= semis && tabs >= commas)
        return QChar('\t');
    if (semis > 0 && semis >= commas)
        return QChar(';');
    return QChar(',');
}

// A record of empty or blank fields, such as a line of separators only, counts as blank and is
// skipped by the callers.
bool blank_record(const std::vector<QString>& fields)
{
    for (const QString& f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

// A number cell: 0 with *out, 1 when empty, -1 with *why. With a comma
// separator the decimal point is ".", otherwise "." or "," (one of them,
// once); anything that looks like a thousands separator is refused.
int parse_number(const QString& cell, QChar sep, double* out, QString* why)
{
    const QString s = cell.trimmed();
    if (s.isEmpty())
        return 1;
    int points = 0, commas = 0, digits = 0;
    bool grouped = false, junk = false;
    // Blanks, no-break spaces and apostrophes count as grouping only inside the value; a sign is
    // allowed only as the first character, and any other character makes the cell no number.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QChar('.'))
            ++points;
        else if (c == QChar(','))
            ++commas;
        else if ((c == QChar(' ') || c == QChar(0x00A0) || c == QChar(0x202F) ||
                  c == QChar('\'')) &&
                 i > 0 && i + 1 < s.size())
            grouped = true;
        else if (!(i == 0 && (c == QChar('-') || c == QChar('+'))))
            junk = true;
    }
    // With a semicolon separator "1,5" is 1.5, while "1.234,5" and "1 234" are refused as grouped;
    // with a comma separator "1,5" is refused too, as a comma there can only be grouping. "12,5kg"
    // has junk, so it is reported as no number instead.
    if (!junk && digits > 0 &&
        (grouped || points + commas > 1 || (sep == QChar(',') && commas > 0))) {
        *why = QStringLiteral("\"%1\" has a thousands separator or more than one decimal point; "
                              "write numbers without thousands separators")
                   .arg(s);
        return -1;
    }
    if (junk || digits == 0 || digits > 40) {
        *why = QStringLiteral("\"%1\" is not a number").arg(s);
        return -1;
    }
    QString plain = s;
    plain.replace(QChar(','), QChar('.'));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *why = QStringLiteral("\"%1\" is not a number").arg(s);
        return -1;
    }
    *out = v;
    return 0;
}

// The export guards texts a spreadsheet would run as formulas with a leading
// apostrophe; it comes off here.
QString text_cell(const QString& cell)
{
    // Only an apostrophe before = + - or @ comes off, so "'=A1" reads as "=A1" while "'abc" keeps
    // its apostrophe.
    QString s = cell.trimmed();
    if (s.size() >= 2 && s[0] == QChar('\'') && QStringLiteral("=+-@").contains(s[1]))
        s.remove(0, 1);
    return s;
}

bool hebrew(const QString& s)
{
    // Only the Hebrew letters U+05D0 to U+05EA count.
    for (QChar c : s)
        if (c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA)
            return true;
    return false;
}

bool latin(const QString& s)
{
    for (QChar c : s)
        if ((c >= QChar('a') && c <= QChar('z')) || (c >= QChar('A') && c <= QChar('Z')))
            return true;
    return false;
}

// A group's depth from its code: the number of its parts separated by ".",
// "-", "/" or blanks (0 for no code).
int code_depth(const QString& code)
{
    // A run of separators counts once and outer ones add nothing: "1.2.3" is 3, "A-01 / 2" is 3,
    // "..7" is 1.
    int parts = 0;
    bool in_part = false;
    for (QChar c : code) {
        const bool sep = c == QChar('.') || c == QChar('-') || c == QChar('/') || c.isSpace();
        if (!sep && !in_part)
            ++parts;
        in_part = !sep;
    }
    return parts;
}

// Puts "name, line N: what" into *error when one is given and returns 1, so each failure path can
// return the call directly; name is held by reference and must outlive the object.
struct Fail {
    const QString& name;
    QString* error;
    int operator()(int line, const QString& what) const
    {
        if (error)
            *error = QStringLiteral("%1, line %2: %3").arg(name).arg(line).arg(what);
        return 1;
    }
};

} // namespace

int ex_read_csv(const QByteArray& data, const QString& name, ExBill* out, QString* error)
{
    // with_prices is the one input field of *out; it is saved before the reset so that the
    // caller's choice survives.
    const bool with_prices = out->with_prices;
    *out = ExBill();
    out->with_prices = with_prices;
    out->format = QStringLiteral("CSV");
    out->name = QFileInfo(name).completeBaseName();
    Fail fail{name, error};

    qsizetype from = 0;
    // A UTF-8 byte-order mark is skipped, but the offsets given in messages still count from the
    // start of the data.
    if (data.startsWith("\xEF\xBB\xBF"))
        from = 3;
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return fail(1, QStringLiteral("the file is in UTF-16; save it as CSV in UTF-8"));
    if (const qsizetype bad = bad_utf8(data, from); bad >= 0)
        return fail(line_of(data, bad),
                    QStringLiteral("byte %1 is not UTF-8 (a wrong encoding); save the file as "
                                   "CSV in UTF-8")
                        .arg(bad + 1));
    // NUL is well-formed UTF-8, so the check above lets it through and it needs a test of its own.
    if (const qsizetype nul = data.indexOf('\0', from); nul >= 0)
        return fail(line_of(data, nul),
                    QStringLiteral("a NUL byte: this is not a text file; save it as CSV in UTF-8"));
    const QString text = QString::fromUtf8(data.constData() + from, data.size() - from);

    Reader r;
    r.text = text;
    std::vector<QString> fields;
    // The header: the first record that is not blank.
    int rc = 0;
    for (;;) {
        // Separators are decided on the header line before it is split.
        qsizetype p = r.pos;
        // Blank lines before the header are passed over, so the separator is judged on the header
        // line and not on an empty line, which would give comma.
        while (p < text.size() && line_end(text[p]))
            ++p;
        // Judged again on each try, so a blank record such as ";;" before the header does not fix
        // the separator; the one chosen for the header holds for every later row.
        r.sep = detect_separator(text, p);
        rc = next_record(r, &fields);
        if (rc != 0 || !blank_record(fields))
            break;
    }
    if (rc == 1)
        return fail(r.line, QStringLiteral("the file is empty"));
    if (rc < 0)
        return fail(r.start_line, r.what);
    const int header_line = r.start_line;
    const QString header_where = QStringLiteral("line %1").arg(header_line);

    // col[c] is the field index of column c, or -1 when the header does not name it.
    int col[CSV_COLUMN_COUNT];
    std::fill(std::begin(col), std::end(col), -1);
    QStringList ignored_export;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const QString h = fields[static_cast<std::size_t>(i)].trimmed();
        const int c = csv_column_of(h);
        if (c < 0) {
            out->reports.push_back(
                {header_where, QStringLiteral("column %1 \"%2\" is not a column Pricora reads: "
                                              "ignored")
                                   .arg(i + 1)
                                   .arg(h)});
            continue;
        }
        // Two headers that fold to the same column, such as "Qty" and "Quantity", fail the import
        // rather than one hiding the other.
        if (col[c] >= 0)
            return fail(header_line, QStringLiteral("columns %1 and %2 both name the %3 column")
                                         .arg(col[c] + 1)
                                         .arg(i + 1)
                                         .arg(csv_column_name(c, false)));
        col[c] = i;
        // Computed columns still take their slot in col, so a second header naming one fails as a
        // duplicate, but their cells are never read.
        if (c == CSV_AMOUNT || c == CSV_TOTAL || c == CSV_DISCOUNT || c == CSV_NET)
            ignored_export << QStringLiteral("\"%1\"").arg(h);
    }
    if (col[CSV_DESCRIPTION] < 0)
        return fail(header_line,
                    QStringLiteral("the header line has no description column; the first line "
                                   "must name the columns (Code, Description, Unit, Quantity, "
                                   "Unit price...)"));
    if (!ignored_export.isEmpty())
        out->reports.push_back(
            {header_where,
             QStringLiteral("column %1 is computed by Pricora from the prices: ignored")
                 .arg(ignored_export.join(QStringLiteral(", ")))});
    // Without with_prices the price column is mapped but never parsed, so bad price cells do not
    // fail the import.
    if (col[CSV_PRICE] >= 0 && !with_prices)
        out->reports.push_back(
            {header_where, QStringLiteral("the unit prices are not taken (import with prices to "
                                          "keep them)")});
    if (col[CSV_CODE] < 0 && col[CSV_LEVEL] < 0)
        out->reports.push_back({header_where, QStringLiteral("no code and no level column: every "
                                                             "group is a first-level group")});

    // Rows shorter than the header give empty cells for the missing columns, so a short row is no
    // error.
    const auto cell = [&](int c) -> QString {
        const int i = col[c];
        return i >= 0 && i < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(i)]
                                                             : QString();
    };
    const int header_size = static_cast<int>(fields.size());

    // Each code, mapped to the line where it first appeared, for the duplicate report.
    QHash<QString, int> codes;
    int group_depth = 0; // the depth of the last group, 0 before the first
    int hebrew_texts = 0, latin_texts = 0;
    for (;;) {
        rc = next_record(r, &fields);
        if (rc == 1)
            break;
        if (rc < 0)
            return fail(r.start_line, r.what);
        if (blank_record(fields))
            continue;
        const int line = r.start_line;
        const QString where = QStringLiteral("line %1").arg(line);
        int extra = 0;
        // Only non-empty cells beyond the header count, so a row that merely has trailing
        // separators is not reported.
        for (int i = header_size; i < static_cast<int>(fields.size()); ++i)
            if (!fields[static_cast<std::size_t>(i)].trimmed().isEmpty())
                ++extra;
        if (extra > 0)
            out->reports.push_back(
                {where, QStringLiteral("%1 value(s) beyond the header's %2 columns: ignored")
                            .arg(extra)
                            .arg(header_size)});

        ExNode node;
        node.where = where;
        node.code = text_cell(cell(CSV_CODE));
        node.title = text_cell(cell(CSV_DESCRIPTION));
        node.unit = text_cell(cell(CSV_UNIT));
        const QString long_text = text_cell(cell(CSV_LONG_TEXT));
        const QString type_text = cell(CSV_TYPE).trimmed();
        int type = csv_row_type_of(type_text);
        if (type < 0) {
            out->reports.push_back(
                {where, QStringLiteral("type \"%1\" is not a row type Pricora knows: taken from "
                                       "the unit and quantity")
                            .arg(type_text)});
            type = CSV_ROW_NONE;
        }
        // The subtotal, discount and grand total rows that the export appends all carry summary
        // type words, so reading an export back drops them instead of taking them as items.
        if (type == CSV_ROW_SUMMARY) {
            out->reports.push_back(
                {where, QStringLiteral("a %1 row of an export (\"%2\"): not part of the bill, "
                                       "skipped")
                            .arg(type_text, node.title)});
            continue;
        }
        QString why;
        double quantity = 0;
        // has_quantity and has_price keep parse_number's codes: 0 for a number, 1 for an empty
        // cell; -1 fails the import here.
        const int has_quantity = parse_number(cell(CSV_QUANTITY), r.sep, &quantity, &why);
        if (has_quantity < 0)
            return fail(line, QStringLiteral("the quantity %1").arg(why));
        double price = 0;
        // Stays 1, as for an empty cell, when prices are not imported, so price cells then neither
        // fail nor count.
        int has_price = 1;
        if (with_prices) {
            has_price = parse_number(cell(CSV_PRICE), r.sep, &price, &why);
            if (has_price < 0)
                return fail(line, QStringLiteral("the unit price %1").arg(why));
        }
        int level = 0;
        const QString level_text = cell(CSV_LEVEL).trimmed();
        if (!level_text.isEmpty()) {
            bool ok = false;
            level = level_text.toInt(&ok);
            if (!ok || level < 1 || level > max_level)
                return fail(line, QStringLiteral("the level \"%1\" is not a whole number from 1 "
                                                 "to %2")
                                      .arg(level_text)
                                      .arg(max_level));
        }

        // With no type stated, the cells decide: a note unit makes a note, an empty unit with an
        // empty quantity makes a group, and anything else makes an item. Code "2.1" with empty
        // unit and quantity gives a group of depth 2; unit "m" gives an item.
        const bool note =
            type == CSV_ROW_NOTE || (type == CSV_ROW_NONE && csv_is_note_unit(node.unit));
        const bool group = type == CSV_ROW_GROUP ||
                           (type == CSV_ROW_NONE && !note && node.unit.isEmpty() && has_quantity);
        if (group) {
            node.kind = ExNode::Group;
            node.unit.clear();
            // The level column wins over the code; a group with neither gets depth 1.
            int depth = level > 0 ? level : code_depth(node.code);
            if (depth < 1)
                depth = 1;
            // A group goes at most one deeper than the last one: after a depth-1 group, code
            // "1.2.3" (depth 3) is reported and taken as depth 2. Going back up is always allowed.
            if (depth > group_depth + 1) {
                out->reports.push_back(
                    {where, QStringLiteral("a group of depth %1 without a group of depth %2 "
                                           "above it: taken as depth %3")
                                .arg(depth)
                                .arg(depth - 1)
                                .arg(group_depth + 1)});
                depth = group_depth + 1;
            }
            node.depth = depth;
            group_depth = depth;
            // A price of 0 on a group is not reported, only a non-zero one.
            if (has_quantity == 0 || (has_price == 0 && price != 0))
                out->reports.push_back(
                    {where, QStringLiteral("a group has no quantity or price: ignored")});
            if (!long_text.isEmpty())
                out->reports.push_back(
                    {where, QStringLiteral("the long text of a group is not kept")});
        } else {
            node.kind = ExNode::Item;
            // Items and notes sit one below the last group, or at depth 1 before any group.
            node.depth = group_depth + 1;
            node.long_text = long_text;
            if (note) {
                node.note = true;
                if (has_quantity == 0 || (has_price == 0 && price != 0))
                    out->reports.push_back(
                        {where, QStringLiteral("a note has no quantity or price: ignored")});
            } else {
                // An empty price gives 0 silently; an empty quantity gives 0 with a report.
                node.quantity = has_quantity == 0 ? quantity : 0;
                node.price = has_price == 0 ? price : 0;
                if (has_quantity != 0)
                    out->reports.push_back({where, QStringLiteral("an item without a quantity: "
                                                                  "quantity 0")});
            }
        }
        // Empty codes are not checked; only the first row with a code is stored, so each later
        // repeat names that first line.
        if (!node.code.isEmpty()) {
            auto it = codes.constFind(node.code);
            if (it != codes.constEnd())
                out->reports.push_back({where, QStringLiteral("code \"%1\" is used again (first "
                                                              "at line %2): both rows kept")
                                                   .arg(node.code)
                                                   .arg(it.value())});
            else
                codes.insert(node.code, line);
        }
        // A title counts as Hebrew if it has any Hebrew letter, else as Latin if it has an ASCII
        // letter; the majority sets rtl below, and a tie leaves it false.
        if (hebrew(node.title))
            ++hebrew_texts;
        else if (latin(node.title))
            ++latin_texts;
        out->nodes.push_back(std::move(node));
    }
    if (out->nodes.empty())
        return fail(header_line, QStringLiteral("the file has a header line but no rows of a "
                                                "bill after it"));
    // Groups and notes alone fail the import; untyped rows with neither a unit nor a quantity all
    // become groups, which this catches.
    const bool has_item = std::any_of(out->nodes.begin(), out->nodes.end(), [](const ExNode& n) {
        return n.kind == ExNode::Item && !n.note;
    });
    if (!has_item)
        return fail(header_line, QStringLiteral("no row after the header is an item (an item has "
                                                "a unit or a quantity); is the header right?"));
    out->rtl = hebrew_texts > latin_texts;
    return 0;
}
