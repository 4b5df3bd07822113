// The X83 reader's body: the BoQCtgy tree as groups, Items as items, the
// text elements (Remark, PerfDescr, MarkupItem) as notes, each with the
// note the X84 writer needs to put it back in its place.
#include "exchange/gaeb_items.h"
#include "exchange/gaeb_text.h"

#include <QJsonDocument>

namespace
{

// Units that mean a lump sum ("pauschal").
bool lump_sum_unit(const QString& qu)
{
    // The unit is trimmed and lower-cased first, so "Psch" and " LS " count as lump sums too.
    const QString u = qu.trimmed().toLower();
    return u == QLatin1String("psch") || u == QLatin1String("pausch") ||
           u == QLatin1String("pauschal") || u == QLatin1String("ls") ||
           u == QLatin1String("psch.");
}

// The path of open BoQCtgy ([rno, id] pairs) is added only inside a category, so a node directly
// in the bill's own body carries no "path" key.
QByteArray node_note(const GaebCtx& c, QJsonObject o)
{
    if (!c.path.isEmpty())
        o.insert(QLatin1String("path"), c.path);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Example: rno_path ["01", "02"], rno "0010" and idx "A" give "01.02.0010.A"; with an empty index
// the result is "01.02.0010".
QString full_code(const GaebCtx& c, const QString& rno, const QString& idx)
{
    QStringList parts = c.rno_path;
    parts << rno;
    QString code = parts.join(QLatin1Char('.'));
    if (!idx.isEmpty())
        code += QLatin1Char('.') + idx;
    return code;
}

QString where(const QString& what, const QString& code, qint64 line)
{
    return code.isEmpty() ? QStringLiteral("%1 (line %2)").arg(what).arg(line)
                          : QStringLiteral("%1 %2 (line %3)").arg(what, code).arg(line);
}

// OutlineText: its OutlTxt (with TextOutlTxt inside, or the text itself).
int read_outline(GaebCtx& c, QString* outline, int* bidder)
{
    // Each child that is not an OutlTxt of the file's namespace is skipped whole. This keeps the
    // reader at the right nesting, so the loop ends at OutlineText's own end element.
    while (c.r.readNextStartElement()) {
        if (gaeb_mine(c) && c.r.name() == u"OutlTxt") {
            if (!gaeb_read_text(c.r, outline, bidder))
                return gaeb_xml_fail(c);
        } else {
            c.r.skipCurrentElement();
        }
    }
    // readNextStartElement returns false both at the end element and on an XML error, and hasError
    // tells the two apart.
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

// Description: CompleteText (DetailTxt and OutlineText) or OutlineText alone.
int read_description(GaebCtx& c, QString* outline, QString* detail, int* bidder = nullptr)
{
    // Description holds CompleteText or OutlineText directly, and both forms are accepted. The
    // bidder counter is passed on only when the caller gives one.
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"CompleteText") {
            while (c.r.readNextStartElement()) {
                if (gaeb_mine(c) && c.r.name() == u"DetailTxt") {
                    if (!gaeb_read_text(c.r, detail, bidder))
                        return gaeb_xml_fail(c);
                } else if (gaeb_mine(c) && c.r.name() == u"OutlineText") {
                    if (read_outline(c, outline, bidder) != 0)
                        return 1;
                } else {
                    c.r.skipCurrentElement();
                }
            }
            // The inner loop also stops on an error, which must be caught here before the outer
            // loop carries on.
            if (c.r.hasError())
                return gaeb_xml_fail(c);
        } else if (c.r.name() == u"OutlineText") {
            if (read_outline(c, outline, bidder) != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

// The short text becomes the title. Without one, the long text becomes the title and long_text is
// left as it was. With outline "Wall" and detail "Wall", long_text is not set, so the same text is
// not kept twice.
void set_texts(ExNode* n, const QString& outline, const QString& detail)
{
    n->title = outline.isEmpty() ? detail : outline;
    if (!outline.isEmpty() && detail != outline)
        n->long_text = detail;
}

// Remark, PerfDescr and MarkupItem: texts without a price in Pricora.
int read_text_element(GaebCtx& c, int depth, bool in_list)
{
    // The element's name, line and attributes are taken before its children are read, because
    // reading moves the reader past the start element.
    const QString el = c.r.name().toString();
    const qint64 line = c.r.lineNumber();
    const QXmlStreamAttributes at = c.r.attributes();
    const QString rno = at.value(QLatin1String("RNoPart")).toString().trimmed();
    const QString id = at.value(QLatin1String("ID")).toString();
    const bool markup = el == QLatin1String("MarkupItem");
    // A MarkupItem's code is built from its RNoPart, so one without it is refused. Remark and
    // PerfDescr may lack it and then get an empty code.
    if (markup && rno.isEmpty())
        return gaeb_fail(c, QStringLiteral("a MarkupItem without RNoPart"));
    QString outline, detail, label, perf_no, markup_type;
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"Description") {
            // Each Description is read into fresh strings, so that several can be merged below.
            QString o, d;
            if (read_description(c, &o, &d) != 0)
                return 1;
            // PerfDescr may hold several descriptions: one after the other
            // (appended in place: a file may hold very many).
            if (outline.isEmpty())
                outline = o;
            // Long texts are joined by line breaks, and empty ones add no blank line: "a", "" and
            // "b" give "a\nb". The first non-empty outline is kept.
            if (!detail.isEmpty() && !d.isEmpty())
                detail += QLatin1Char('\n');
            detail += d;
        } else if (c.r.name() == u"PerfLbl" || c.r.name() == u"PerfNo" ||
                   c.r.name() == u"MarkupType") {
            const QString n = c.r.name().toString();
            QString text;
            if (!gaeb_read_text(c.r, &text))
                return gaeb_xml_fail(c);
            if (n == QLatin1String("PerfLbl"))
                label = text.simplified();
            else if (n == QLatin1String("PerfNo"))
                perf_no = text.simplified();
            else
                markup_type = text.simplified();
        } else {
            c.r.skipCurrentElement();
        }
    }
    if (c.r.hasError())
        return gaeb_xml_fail(c);
    // A text element becomes an Item node flagged as a note, one level below its category, the
    // same depth an Item there gets.
    ExNode n;
    n.kind = ExNode::Item;
    n.note = true;
    n.depth = depth + 1;
    n.code = markup ? full_code(c, rno, QString()) : QString();
    // A PerfLbl label wins as the title; its long text is then the detail, or the outline when
    // there is no detail.
    if (!label.isEmpty()) {
        n.title = label;
        n.long_text = detail.isEmpty() ? outline : detail;
    } else {
        set_texts(&n, outline, detail);
    }
    n.where = where(el, n.code, line);
    // "in" records whether the element stood in an Itemlist or directly in a BoQBody, so the
    // writer can put it back in the same kind of place.
    QJsonObject o{{QLatin1String("el"), el}, {QLatin1String("in"), in_list ? "list" : "body"}};
    if (!id.isEmpty())
        o.insert(QLatin1String("id"), id);
    if (!rno.isEmpty())
        o.insert(QLatin1String("rno"), rno);
    if (!perf_no.isEmpty())
        o.insert(QLatin1String("perf"), perf_no);
    n.source = node_note(c, o);
    // A MarkupItem is kept as a plain note, and the report names its MarkupType ("?" when it had
    // none).
    if (markup)
        gaeb_report(c, n.where,
                    QStringLiteral("markup item (MarkupType %1): Pricora has no percentage "
                                   "markups; kept as a note, written back without a markup")
                        .arg(markup_type.isEmpty() ? QStringLiteral("?") : markup_type));
    c.out->nodes.push_back(n);
    return 0;
}

int read_item(GaebCtx& c, int depth)
{
    // The line and attributes are captured on the Item's start element, before its children move
    // the reader on.
    const qint64 line = c.r.lineNumber();
    const QXmlStreamAttributes at = c.r.attributes();
    const QString rno = at.value(QLatin1String("RNoPart")).toString().trimmed();
    const QString idx = at.value(QLatin1String("RNoIndex")).toString().trimmed();
    const QString id = at.value(QLatin1String("ID")).toString();
    // The code, the duplicate check and the X84 write-back all depend on RNoPart, so an Item
    // without one fails the whole import.
    if (rno.isEmpty())
        return gaeb_fail(c, QStringLiteral("an Item without RNoPart (its reference number)"));
    ExNode n;
    n.kind = ExNode::Item;
    n.depth = depth + 1;
    n.code = full_code(c, rno, idx);
    n.where = where(QStringLiteral("Item"), n.code, line);
    // These flags and fields are only gathered in the loop. The quantity and the reports are
    // decided after the whole Item is read, because the children may come in any order.
    bool has_qty = false, qty_tbd = false, lump = false;
    QString qu, provis, aln_group, aln_ser, outline, detail;
    int sub_descr = 0, bidder = 0;
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
            continue;
        }
        const QString el = c.r.name().toString();
        if (el == QLatin1String("Description")) {
            if (read_description(c, &outline, &detail, &bidder) != 0)
                return 1;
            continue;
        }
        if (el == QLatin1String("SubDescr")) {
            // SubDescr elements are only counted and skipped whole; the count is reported once the
            // Item is read.
            ++sub_descr;
            c.r.skipCurrentElement();
            continue;
        }
        // Children outside this list are skipped whole. The static list is built once and shared
        // by every Item.
        static const QStringList fields = {
            QStringLiteral("Qty"),         QStringLiteral("QU"),       QStringLiteral("UP"),
            QStringLiteral("Provis"),      QStringLiteral("QtyTBD"),   QStringLiteral("ALNGroupNo"),
            QStringLiteral("LumpSumItem"), QStringLiteral("ALNSerNo"),
        };
        if (!fields.contains(el)) {
            c.r.skipCurrentElement();
            continue;
        }
        // The field's own line is kept for the number error, since reading the text moves the
        // reader to its end.
        const qint64 el_line = c.r.lineNumber();
        QString text;
        if (!gaeb_read_text(c.r, &text))
            return gaeb_xml_fail(c);
        text = text.simplified();
        // The message names the Item's code and at most 40 characters of the bad text. It returns
        // 1 even when no error string was given.
        auto bad_number = [&](const char* what) {
            if (!c.error)
                return 1;
            *c.error = QStringLiteral("%1, line %2: Item %3: %4 \"%5\" is not a number")
                           .arg(c.name)
                           .arg(el_line)
                           .arg(n.code, QLatin1String(what), text.left(40));
            return 1;
        };
        if (el == QLatin1String("Qty")) {
            // A Qty that does not parse fails the whole import, with the message built by
            // bad_number.
            if (!gaeb_parse_decimal(text, &n.quantity))
                return bad_number("Qty");
            has_qty = true;
        } else if (el == QLatin1String("UP")) {
            // Without with_prices a UP is only counted and never parsed, so a malformed price
            // cannot fail an import that does not take prices.
            if (!c.out->with_prices) {
                ++c.prices_skipped;
            } else if (!gaeb_parse_decimal(text, &n.price)) {
                return bad_number("UP");
            }
        } else if (el == QLatin1String("QU")) {
            qu = text;
        } else if (el == QLatin1String("Provis")) {
            provis = text;
        } else if (el == QLatin1String("QtyTBD")) {
            // Only the exact text "Yes" sets these flags; "yes" or "true" leave them false.
            qty_tbd = text == QLatin1String("Yes");
        } else if (el == QLatin1String("LumpSumItem")) {
            lump = text == QLatin1String("Yes");
        } else if (el == QLatin1String("ALNGroupNo")) {
            aln_group = text;
        } else {
            // Every other name has been matched above, so this branch is ALNSerNo.
            aln_ser = text;
        }
    }
    if (c.r.hasError())
        return gaeb_xml_fail(c);
    n.unit = qu;
    set_texts(&n, outline, detail);
    // An explicit Qty always wins. Without one: QtyTBD keeps quantity 0, a lump sum (LumpSumItem
    // "Yes" or a lump-sum unit) gets 1, and anything else keeps 0. Example: QU "psch" and no Qty
    // give quantity 1.
    if (!has_qty) {
        if (qty_tbd) {
            gaeb_report(c, n.where,
                        QStringLiteral("free quantity (QtyTBD): the bidder states the quantity; "
                                       "imported with quantity 0"));
        } else if (lump || lump_sum_unit(qu)) {
            n.quantity = 1;
            gaeb_report(c, n.where, QStringLiteral("lump sum without a quantity: quantity 1"));
        } else {
            gaeb_report(c, n.where, QStringLiteral("no quantity (Qty): imported with quantity 0"));
        }
    }
    if (qu.isEmpty())
        gaeb_report(c, n.where, QStringLiteral("no unit (QU)"));
    if (n.title.isEmpty())
        gaeb_report(c, n.where, QStringLiteral("no short or long text"));
    if (provis == QLatin1String("WithoutTotal"))
        gaeb_report(c, n.where,
                    QStringLiteral("provisional item (Provis WithoutTotal): GAEB leaves its "
                                   "amount out of the total; Pricora counts it like any item"));
    // An empty ALNSerNo or "0" does not mark an alternative item.
    if (!aln_ser.isEmpty() && aln_ser != QLatin1String("0"))
        gaeb_report(c, n.where,
                    QStringLiteral("alternative item (ALNGroupNo %1, ALNSerNo %2): GAEB leaves "
                                   "it out of the total; Pricora counts it like any item")
                        .arg(aln_group, aln_ser));
    if (bidder > 0)
        gaeb_report(c, n.where,
                    QStringLiteral("%1 text complements for the bidder (TextComplement Kind "
                                   "Bidder): Pricora has no place for the bidder's entries; the "
                                   "X84 goes without them")
                        .arg(bidder));
    if (sub_descr > 0)
        gaeb_report(c, n.where,
                    QStringLiteral("%1 sub-descriptions (SubDescr) not read").arg(sub_descr));
    // A reused reference number is only reported, and both nodes are kept. The set is filled after
    // the check, so the second use is the one reported.
    if (c.codes.contains(n.code))
        gaeb_report(c, n.where, QStringLiteral("reference number used twice in the file"));
    c.codes.insert(n.code);
    // "qu" is written even when empty, so the writer can give the unit back exactly as the file
    // had it.
    QJsonObject o{{QLatin1String("el"), QLatin1String("Item")}, {QLatin1String("rno"), rno}};
    if (!idx.isEmpty())
        o.insert(QLatin1String("idx"), idx);
    if (!id.isEmpty())
        o.insert(QLatin1String("id"), id);
    o.insert(QLatin1String("qu"), qu);
    if (!provis.isEmpty())
        o.insert(QLatin1String("provis"), provis);
    n.source = node_note(c, o);
    c.out->nodes.push_back(n);
    // read_document refuses a file whose count stays at zero.
    ++c.items;
    return 0;
}

int read_itemlist(GaebCtx& c, int depth)
{
    // Elements from other namespaces are skipped silently. Unknown elements in the file's own
    // namespace are reported before they are skipped.
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"Item") {
            if (read_item(c, depth) != 0)
                return 1;
        } else if (c.r.name() == u"Remark" || c.r.name() == u"PerfDescr" ||
                   c.r.name() == u"MarkupItem") {
            if (read_text_element(c, depth, true) != 0)
                return 1;
        } else {
            gaeb_report(c, QStringLiteral("line %1").arg(c.r.lineNumber()),
                        QStringLiteral("element %1 in an Itemlist skipped: not an item or text "
                                       "this import knows")
                            .arg(c.r.name().toString()));
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

int read_ctgy(GaebCtx& c, int depth)
{
    // The check comes before anything else is read. It bounds the recursion read_ctgy →
    // gaeb_read_body → read_ctgy, with depth 1 for a category in the bill's own body.
    if (depth > GAEB_MAX_DEPTH)
        return gaeb_fail(
            c, QStringLiteral("BoQCtgy nested deeper than %1 levels: refused").arg(GAEB_MAX_DEPTH));
    const qint64 line = c.r.lineNumber();
    const QXmlStreamAttributes at = c.r.attributes();
    const QString rno = at.value(QLatin1String("RNoPart")).toString().trimmed();
    const QString id = at.value(QLatin1String("ID")).toString();
    if (rno.isEmpty())
        return gaeb_fail(c, QStringLiteral("a BoQCtgy without RNoPart (its reference number)"));
    ExNode g;
    g.kind = ExNode::Group;
    g.depth = depth;
    g.code = full_code(c, rno, QString());
    g.where = where(QStringLiteral("BoQCtgy"), g.code, line);
    QJsonObject o{{QLatin1String("el"), QLatin1String("BoQCtgy")}, {QLatin1String("rno"), rno}};
    if (!id.isEmpty())
        o.insert(QLatin1String("id"), id);
    g.source = node_note(c, o);
    // Only the first category deeper than the BoQBkdn levels is reported. The flag makes later
    // ones silent for the rest of the file.
    if (depth > c.bkdn_levels && !c.depth_reported) {
        c.depth_reported = true;
        gaeb_report(c, g.where,
                    QStringLiteral("BoQCtgy at depth %1 while the breakdown (BoQBkdn) names %2 "
                                   "levels: read by its nesting")
                        .arg(depth)
                        .arg(c.bkdn_levels));
    }
    // An index is kept, not a reference: the body below pushes more nodes and may move the vector,
    // but a later LblTx must still reach this group.
    const size_t at_node = c.out->nodes.size();
    c.out->nodes.push_back(g);
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"LblTx") {
            QString title;
            if (!gaeb_read_text(c.r, &title))
                return gaeb_xml_fail(c);
            c.out->nodes[at_node].title = title;
        } else if (c.r.name() == u"BoQBody") {
            // The category's [rno, id] and RNoPart are pushed only while its body is read, and
            // popped before the return code is checked. This way the lists always match the
            // categories still open.
            c.path.append(QJsonArray{rno, id});
            c.rno_path << rno;
            const int rc = gaeb_read_body(c, depth);
            c.path.removeLast();
            c.rno_path.removeLast();
            if (rc != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}

} // namespace

// Categories go one level deeper, while Itemlist and text elements stay at this depth, so their
// nodes land one below the enclosing category. A MarkupItem directly in a body falls to the skip.
int gaeb_read_body(GaebCtx& c, int depth)
{
    while (c.r.readNextStartElement()) {
        if (!gaeb_mine(c)) {
            c.r.skipCurrentElement();
        } else if (c.r.name() == u"BoQCtgy") {
            if (read_ctgy(c, depth + 1) != 0)
                return 1;
        } else if (c.r.name() == u"Itemlist") {
            if (read_itemlist(c, depth) != 0)
                return 1;
        } else if (c.r.name() == u"Remark" || c.r.name() == u"PerfDescr") {
            if (read_text_element(c, depth, false) != 0)
                return 1;
        } else {
            c.r.skipCurrentElement();
        }
    }
    return c.r.hasError() ? gaeb_xml_fail(c) : 0;
}
