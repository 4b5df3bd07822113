// The X83 reader: GAEB DA XML 3.x, data phase 83, into a bill. One pass of
// QXmlStreamReader (no external entities, no DTD entities: a file never
// makes the reader fetch or expand anything); the BoQCtgy nesting is
// followed by descent bounded at GAEB_MAX_DEPTH.
#include "exchange/gaeb.h"
#include "exchange/gaeb_items.h"
#include "exchange/gaeb_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

// read_gaeb stores this string as ExBill::format.
const char* const ex_gaeb_x83_format = "GAEB DA XML X83";

namespace
{

// The leaf children of an element (name: text), for the header facts kept
// for the way back. At most 40; elements with children are skipped.
int read_leaves(GaebCtx& c, QJsonObject* o)
{
    // Each child is read as text whatever its name. Children from other namespaces are taken too,
    // since gaeb_mine is not checked here.
    while (c.r.readNextStartElement()) {
        const QString n = c.r.name().toString();
        QString text;
        if (!gaeb_read_text(c.r, &text))
            return gaeb_xml_fail(c);
        // Entries stop at 40; empty and multi-line texts are dropped. A repeated name overwrites
        // the earlier entry.
        if (o->size() < 40 && !text.isEmpty() && !text.contains(QLatin1Char('\n')))
            o->insert(n, text);
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

// Known phases get a readable name for the refusal message; any other phase is shown as "data
// phase" with its text.
QString phase_name(const QString& dp)
{
    if (dp == QLatin1String("81"))
        return QStringLiteral("a bill of quantities for information (DP 81)");
    if (dp == QLatin1String("84"))
        return QStringLiteral("a priced bid (DP 84, X84)");
    if (dp == QLatin1String("86"))
        return QStringLiteral("a contract award (DP 86, X86)");
    if (dp == QLatin1String("83Z"))
        return QStringLiteral("a request for percentage bids on time-contract work (DP 83Z)");
    return QStringLiteral("data phase %1").arg(dp);
}

int read_boq_info(GaebCtx& c, QJsonObject* boq)
{
    // At most 8 breakdown entries are kept in the note, but every BoQLevel is counted, so
    // bkdn_levels stays exact however many there are.
    QJsonArray bkdn;
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"BoQBkdn") {
            QJsonObject b;
            if (read_leaves(c, &b) != 0)
                return 1;
            if (bkdn.size() < 8)
                bkdn.append(b);
            if (b.value(QLatin1String("Type")).toString() == QLatin1String("BoQLevel"))
                ++c.bkdn_levels;
        } else if (c.r.name() == u"Name" || c.r.name() == u"LblBoQ" || c.r.name() == u"Date") {
            const QString n = c.r.name().toString();
            QString text;
            if (!gaeb_read_text(c.r, &text))
                return gaeb_xml_fail(c);
            // A repeated Name, LblBoQ or Date overwrites the earlier one.
            boq->insert(n, text.simplified());
        } else {
            c.r.skipCurrentElement();
        }
    }
    // "bkdn" is inserted even when empty.
    boq->insert(QLatin1String("bkdn"), bkdn);
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

int read_boq(GaebCtx& c, QJsonObject* boq)
{
    const QString id = c.r.attributes().value(QLatin1String("ID")).toString();
    if (!id.isEmpty())
        boq->insert(QLatin1String("id"), id);
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"BoQInfo") {
            if (read_boq_info(c, boq) != 0)
                return 1;
        } else if (c.r.name() == u"BoQBody") {
            // The bill's own body is read at depth 0, so its top categories get depth 1.
            if (gaeb_read_body(c, 0) != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

int read_award(GaebCtx& c, QJsonObject* award, QJsonObject* boq)
{
    // DP must come before BoQ, only one BoQ is taken, and AwardInfo's leaves go to the "award"
    // note.
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"DP") {
            QString dp;
            if (!gaeb_read_text(c.r, &dp))
                return gaeb_xml_fail(c);
            dp = dp.simplified();
            // Any text but exactly "83" is refused at once, including "83Z".
            if (dp != QLatin1String("83"))
                return gaeb_fail(c, QStringLiteral("the file is %1, not a request for prices "
                                                   "(DP 83, X83): only X83 files are imported")
                                        .arg(phase_name(dp)));
            c.dp_seen = true;
        } else if (c.r.name() == u"AwardInfo") {
            if (read_leaves(c, award) != 0)
                return 1;
        } else if (c.r.name() == u"BoQ") {
            // The phase must be known before any node is read, and a second BoQ is refused rather
            // than merged into the bill.
            if (!c.dp_seen)
                return gaeb_fail(c, QStringLiteral("Award: BoQ before the data phase (DP)"));
            if (c.boq_seen)
                return gaeb_fail(c, QStringLiteral("Award: a second BoQ"));
            c.boq_seen = true;
            if (read_boq(c, boq) != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

// The root element, with the refusals of what is not an X83 of version 3.
int check_root(GaebCtx& c, QString* version)
{
    // The first form captures the data phase and the 3.x version. The second form captures
    // nothing, so its version falls back to "3.0" and it has no phase to check.
    static const QRegularExpression gaeb_ns(
        QStringLiteral("^http://www\\.gaeb\\.de/GAEB_DA_XML/(?:DA(\\d\\d)/(3\\.\\d+)|200407)$"));
    const QString ns = c.r.namespaceUri().toString();
    // A loose test of the name and prefix comes first, so a file from elsewhere gets a "not GAEB"
    // message instead of a version message.
    if (c.r.name() != u"GAEB" || !ns.startsWith(QLatin1String("http://www.gaeb.de/GAEB_DA_XML")))
        return gaeb_fail(c, QStringLiteral("not a GAEB DA XML file: the root element is <%1>%2")
                                .arg(c.r.qualifiedName().toString(),
                                     ns.isEmpty() ? QString() : QStringLiteral(" in ") + ns));
    const QRegularExpressionMatch m = gaeb_ns.match(ns);
    if (!m.hasMatch())
        return gaeb_fail(c, QStringLiteral("GAEB DA XML namespace %1 is not of version 3; "
                                           "only GAEB DA XML 3.x is read")
                                .arg(ns));
    // A phase written in the namespace must be 83, just like the DP element checked later.
    if (!m.captured(1).isEmpty() && m.captured(1) != QLatin1String("83"))
        return gaeb_fail(c, QStringLiteral("the file is %1 (namespace %2), not a request for "
                                           "prices (DP 83, X83): only X83 files are imported")
                                .arg(phase_name(m.captured(1)), ns));
    *version = m.captured(2).isEmpty() ? QStringLiteral("3.0") : m.captured(2);
    // gaeb_mine compares every later element against this namespace.
    c.ns = ns;
    return 0;
}

int read_document(GaebCtx& c, QJsonObject* note)
{
    // Up to the root: a DTD is let through only without entity declarations.
    while (!c.r.atEnd() && c.r.readNext() != QXmlStreamReader::StartElement) {
        // Tokens before the root are read one by one. A DTD is allowed, but one that declares
        // entities or notations fails the import.
        if (c.r.tokenType() == QXmlStreamReader::DTD &&
            (!c.r.entityDeclarations().isEmpty() || !c.r.notationDeclarations().isEmpty()))
            return gaeb_fail(c, QStringLiteral("a DOCTYPE with entity declarations is refused"));
    }
    if (c.r.hasError())
        return gaeb_xml_fail(c);
    // The loop ends at the end of data without an error when the file has no element at all, such
    // as a prolog or comments only.
    if (c.r.tokenType() != QXmlStreamReader::StartElement)
        return gaeb_fail(c, QStringLiteral("no XML element in the file"));
    QString version;
    if (check_root(c, &version) != 0)
        return 1;
    QJsonObject info, prj, award, boq;
    bool award_seen = false;
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"GAEBInfo") {
            if (read_leaves(c, &info) != 0)
                return 1;
        } else if (c.r.name() == u"PrjInfo") {
            if (read_leaves(c, &prj) != 0)
                return 1;
        } else if (c.r.name() == u"Award" && !award_seen) {
            award_seen = true;
            if (read_award(c, &award, &boq) != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    // Read to the end: content after the root and bad bytes late in the
    // file are errors too.
    while (!c.r.hasError() && !c.r.atEnd())
        c.r.readNext();
    if (c.r.hasError())
        return gaeb_xml_fail(c);
    // These checks run only after the whole file has parsed: an Award with its DP, exactly one
    // BoQ, and at least one Item.
    if (!award_seen || !c.dp_seen)
        return gaeb_fail(c, QStringLiteral("no Award with its data phase (DP)"));
    if (!c.boq_seen)
        return gaeb_fail(c, QStringLiteral("no bill of quantities (Award/BoQ)"));
    if (c.items == 0)
        return gaeb_fail(c, QStringLiteral("the bill of quantities holds no Item"));
    note->insert(QLatin1String(gaeb_note_mark), QLatin1String(gaeb_note_x83));
    note->insert(QLatin1String("ns"), c.ns);
    // GAEBInfo's Version wins. Without it, the version from the namespace is used.
    note->insert(QLatin1String("version"), info.value(QLatin1String("Version")).toString(version));
    note->insert(QLatin1String("prj"), prj);
    note->insert(QLatin1String("award"), award);
    note->insert(QLatin1String("boq"), boq);
    ExBill& b = *c.out;
    b.name = prj.value(QLatin1String("NamePrj")).toString();
    b.line1 = prj.value(QLatin1String("LblPrj")).toString();
    b.line2 = boq.value(QLatin1String("LblBoQ")).toString();
    b.code = boq.value(QLatin1String("Name")).toString();
    // Only a UPFracDig of exactly "3" is reported; it does not change the import.
    if (prj.value(QLatin1String("UPFracDig")).toString() == QLatin1String("3"))
        gaeb_report(c, QStringLiteral("PrjInfo"),
                    QStringLiteral("the file asks for unit prices with 3 decimals (UPFracDig 3); "
                                   "Pricora prices with 2"));
    return 0;
}

} // namespace

int gaeb_fail(GaebCtx& c, const QString& what)
{
    // The error pointer may be null. The return value is always 1, so callers can return it
    // directly.
    if (c.error)
        *c.error = QStringLiteral("%1, line %2: %3").arg(c.name).arg(c.r.lineNumber()).arg(what);
    return 1;
}

int gaeb_xml_fail(GaebCtx& c)
{
    if (c.error) {
        // A file cut off inside the document gets its own wording; every other reader error is
        // reported as broken XML.
        const QString what = c.r.error() == QXmlStreamReader::PrematureEndOfDocumentError
                                 ? QStringLiteral("the file ends inside the XML document (%1)")
                                       .arg(c.r.errorString())
                                 : QStringLiteral("broken XML: %1").arg(c.r.errorString());
        *c.error = QStringLiteral("%1, line %2, column %3: %4")
                       .arg(c.name)
                       .arg(c.r.lineNumber())
                       .arg(c.r.columnNumber())
                       .arg(what);
    }
    return 1;
}

bool gaeb_mine(const GaebCtx& c)
{
    // The comparison is exact. Before check_root sets ns, it is compared against an empty
    // namespace.
    return c.r.namespaceUri() == c.ns;
}

void gaeb_report(GaebCtx& c, const QString& where, const QString& what)
{
    // Reports are only appended, in the order they were found.
    c.out->reports.push_back(ExReport{where, what});
}

int ex_read_gaeb(const QByteArray& data, const QString& name, ExBill* out, QString* error)
{
    // with_prices is saved across the reset because the Item reader decides on UP from
    // out->with_prices.
    const bool with_prices = out->with_prices;
    *out = ExBill();
    out->with_prices = with_prices;
    out->format = QLatin1String(ex_gaeb_x83_format);
    // Data that is empty or only white space is refused before any parsing.
    if (data.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: the file is empty").arg(name);
        return 1;
    }
    qint64 line = 0, column = 0;
    // Encoding is checked before parsing. A non-negative result is the offset of the bad byte,
    // shown in the message as two hex digits with its line and column.
    const qsizetype bad = gaeb_bad_utf8(data, &line, &column);
    if (bad >= 0) {
        if (error)
            *error = QStringLiteral("%1, line %2, column %3: byte 0x%4 is not UTF-8, the "
                                    "encoding the file declares (or means by declaring none): "
                                    "a file in another encoding?")
                         .arg(name)
                         .arg(line)
                         .arg(column)
                         .arg(uint(uchar(data[bad])), 2, 16, QLatin1Char('0'));
        return 1;
    }
    GaebCtx c;
    // The whole file is given to the reader at once, so it never runs short of data in the middle
    // of parsing.
    c.r.addData(data);
    c.name = name;
    c.out = out;
    c.error = error;
    QJsonObject note;
    // On failure the half-filled bill is cleared again, keeping only with_prices, so the caller
    // never sees nodes from a refused file.
    if (read_document(c, &note) != 0) {
        const bool keep = out->with_prices;
        *out = ExBill();
        out->with_prices = keep;
        return 1;
    }
    // This one summary report replaces one report per skipped UP, and it is added only when the
    // import succeeds.
    if (c.prices_skipped > 0)
        gaeb_report(c, QStringLiteral("the file"),
                    QStringLiteral("%1 unit prices (UP) in the file not taken: prices are "
                                   "imported only when asked for")
                        .arg(c.prices_skipped));
    out->source = QJsonDocument(note).toJson(QJsonDocument::Compact);
    return 0;
}
