// ex_read_bc3: a FIEBDC-3 file to a bill. The ~V and ~K facts go into the
// bill's source so that an export can write them back; record kinds that
// hold no part of a bill of quantities are skipped, one report per kind.
#include "exchange/bc3.h"
#include "exchange/bc3_concepts.h"
#include "exchange/bc3_split.h"
#include "exchange/bc3_text.h"
#include "exchange/bc3_tree.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

namespace
{

// Translates s in the "bc3" context that the other FIEBDC-3 files use as well.
QString tr(const char* s)
{
    return QCoreApplication::translate("bc3", s);
}

// The decoded text of sub-field sub of the given field of r, or an empty string when there are
// fewer sub-fields.
QString text_of(const Bc3File& f, Bc3Charset cs, const Bc3Record& r, int field, int sub)
{
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, field, &n);
    return sub < n ? bc3_text(f, cs, s[sub]) : QString();
}

// All sub-fields of a field as strings, with trailing empty ones dropped: sub-fields "2", "2" and
// "" give ["2", "2"]. Empty ones between others stay.
QJsonArray subs_of(const Bc3File& f, Bc3Charset cs, const Bc3Record& r, int field)
{
    QJsonArray a;
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, field, &n);
    for (int i = 0; i < n; i++)
        a.append(bc3_text(f, cs, s[i]));
    while (!a.isEmpty() && a.last().toString().isEmpty())
        a.removeLast();
    return a;
}

// Why a record kind holds nothing for the bill.
QString skipped_why(char kind)
{
    switch (kind) {
    case 'L':
    case 'Q':
    case 'J':
        return tr("contract condition texts");
    case 'G':
        return tr("pictures and drawings");
    case 'E':
        return tr("companies and bodies");
    case 'X':
        return tr("technical information");
    case 'A':
        return tr("search keywords");
    case 'B':
        return tr("code changes, not applied");
    case 'F':
        return tr("attached files");
    case 'R':
        return tr("residual decompositions (price breakdowns)");
    case 'W':
        return tr("geographic areas");
    case 'O':
        return tr("commercial codes");
    case 'P':
        return tr("parametric descriptions");
    case 'Y':
        return tr("additions to decompositions, not applied");
    case 'N':
        return tr("additions to measurements, not applied");
    case 'V':
    case 'K':
        return tr("a second file or settings record, the first one counts");
    default:
        return tr("a record kind this reader does not know");
    }
}

// The ~K facts: decimal places and currency, as the file gives them.
QJsonObject settings(const Bc3File& f, Bc3Charset cs, const Bc3Record& k)
{
    QJsonObject o;
    o.insert(QStringLiteral("line"), k.line);
    o.insert(QStringLiteral("decimals"), subs_of(f, cs, k, 0));
    o.insert(QStringLiteral("percentages"), subs_of(f, cs, k, 1));
    o.insert(QStringLiteral("decimals_2007"), subs_of(f, cs, k, 2));
    QString currency;
    // The currency is the last sub-field that is not a number. The 2007 field is searched first,
    // and field 0 only when that gives none. Empty sub-fields never count, because bc3_number
    // gives 0 for them.
    for (int field : {2, 0}) {
        const QJsonArray a = subs_of(f, cs, k, field);
        for (const QJsonValue& v : a) {
            double d = 0;
            const QString t = v.toString();
            if (bc3_number(t, &d) < 0)
                currency = t;
        }
        if (!currency.isEmpty())
            break;
    }
    o.insert(QStringLiteral("currency"), currency);
    return o;
}

} // namespace

// On success *out is replaced by the new bill. On failure it is left as it was and *error reads
// "name: reason". out->with_prices is read first, so the caller sets it before the call.
int ex_read_bc3(const QByteArray& data, const QString& name, ExBill* out, QString* error)
{
    QString why;
    auto fail = [&]() {
        *error = QStringLiteral("%1: %2").arg(name, why);
        return 1;
    };
    Bc3File f;
    if (bc3_split(data, &f, &why))
        return fail();

    ExBill bill;
    bill.format = QStringLiteral("FIEBDC-3");
    bill.with_prices = out->with_prices;
    // bc3_split refuses files whose first record is not ~V, so front() is that record.
    const Bc3Record& v = f.records.front();
    Bc3Concepts c;
    QString note;
    // The declared name is read before the set is known. Read as Windows-1252, the ASCII names
    // that bc3_charset compares it with come out unchanged.
    const QString declared = text_of(f, Bc3Charset::Cp1252, v, 4, 0);
    if (bc3_charset(f, declared, &c.cs, &note, &why))
        return fail();
    if (!note.isEmpty())
        bill.reports.push_back({QStringLiteral("line %1").arg(v.line), note});
    const QString version = text_of(f, c.cs, v, 1, 0);
    // Set before bc3_read_concepts, which gets it through c.
    c.old_lines =
        version.contains(QStringLiteral("/95")) || version.contains(QStringLiteral("/98"));
    if (bc3_read_concepts(f, &c, &bill.reports, &why))
        return fail();

    if (c.root < 0) {
        why = tr("lines 1 to %1: no root code (a code ending in '##')").arg(f.lines);
        return fail();
    }
    // Every root code other than the chosen one is reported and not read.
    for (size_t i = 0; i < c.list.size(); i++)
        if (c.list[i].root && int(i) != c.root)
            bill.reports.push_back(
                {QStringLiteral("%1 (line %2)").arg(c.list[i].code).arg(c.list[i].c_line),
                 tr("a second root code: only the first, %1, is read")
                     .arg(c.list[size_t(c.root)].code)});
    const Bc3Concept& root = c.list[size_t(c.root)];
    if (root.children.empty()) {
        // When the root has no ~C line (c_line 0), its ~D line is named instead.
        why = tr("line %1: the root %2 has no decomposition (~D): the file holds no bill")
                  .arg(root.c_line ? root.c_line : root.d_line)
                  .arg(root.code);
        return fail();
    }
    if (bc3_tree(f, &c, bill.with_prices, &bill.nodes, &bill.reports, &why))
        return fail();

    // Record kinds not read, one report each, in the order of the letters.
    std::map<char, std::pair<int, int>> skipped; // kind -> count, first line
    const Bc3Record* k = nullptr;
    // Starts after the ~V record read above. Later ~V records, and every ~K after the first, count
    // as skipped.
    for (size_t i = 1; i < f.records.size(); i++) {
        const Bc3Record& r = f.records[i];
        if (r.kind == 'K' && !k) {
            k = &r;
            continue;
        }
        // These four kinds are the ones bc3_kept_kind keeps, so they are not reported.
        if (r.kind == 'C' || r.kind == 'D' || r.kind == 'T' || r.kind == 'M')
            continue;
        auto& s = skipped[r.kind];
        // s.first is the count, so only the first record of a kind sets the line that is reported.
        if (!s.first)
            s.second = r.line;
        s.first++;
    }
    for (const auto& [kind, s] : skipped)
        bill.reports.push_back(
            {QStringLiteral("line %1").arg(s.second), tr("%1 ~%2 record(s) skipped: %3")
                                                          .arg(s.first)
                                                          .arg(QLatin1Char(kind))
                                                          .arg(skipped_why(kind))});

    // The summary names the bill, and the text is used only when the summary is empty.
    bill.name = !root.summary.isEmpty() ? root.summary : root.text;
    bill.line1 = text_of(f, c.cs, v, 0, 0);
    bill.line2 = text_of(f, c.cs, v, 5, 0);
    bill.code = bc3_key(root.code);

    QJsonObject src;
    src.insert(QStringLiteral("format"), QStringLiteral("FIEBDC-3"));
    src.insert(QStringLiteral("owner"), bill.line1);
    src.insert(QStringLiteral("version"),
               QJsonArray::fromStringList({version, text_of(f, c.cs, v, 1, 1)}));
    src.insert(QStringLiteral("program"), text_of(f, c.cs, v, 2, 0));
    src.insert(QStringLiteral("header"), subs_of(f, c.cs, v, 3));
    src.insert(QStringLiteral("charset"), declared);
    src.insert(QStringLiteral("read_as"), bc3_charset_name(c.cs));
    src.insert(QStringLiteral("comment"), bill.line2);
    src.insert(QStringLiteral("info_type"), text_of(f, c.cs, v, 6, 0));
    src.insert(QStringLiteral("certification"),
               QJsonArray::fromStringList({text_of(f, c.cs, v, 7, 0), text_of(f, c.cs, v, 8, 0)}));
    src.insert(QStringLiteral("root"), root.code);
    // The settings entry is written only when the file has a ~K record.
    if (k)
        src.insert(QStringLiteral("settings"), settings(f, c.cs, *k));
    // The source facts are stored as compact JSON text.
    bill.source = QJsonDocument(src).toJson(QJsonDocument::Compact);

    *out = std::move(bill);
    return 0;
}
