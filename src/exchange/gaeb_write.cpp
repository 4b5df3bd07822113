// The X84 writer: the priced bid as GAEB DA XML 3.2, data phase 84. The
// BoQCtgy tree is rebuilt from the reference numbers the X83 import left in
// each row's note, not from the tender's levels, so that a tree the tender
// had to flatten goes back as the issuer wrote it. Elements and their order
// follow the DA84 schema of 3.2: no texts and no units (the issuer has
// them), Totals in every BoQCtgy and in BoQInfo.
#include "exchange/gaeb.h"
#include "exchange/gaeb_text.h"
#include "platform/rounding.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>
#include <cmath>

namespace
{

const char* const x84_ns = "http://www.gaeb.de/GAEB_DA_XML/DA84/3.2";

// One element of the BoQ tree to write.
struct WNode {
    enum Kind { Ctgy, Item, Text } kind = Ctgy;
    QString el, rno, id, perf; // el: Item, Remark, MarkupItem, PerfDescr
    bool in_list = true;       // a text inside an Itemlist (else in the BoQBody)
    const ExRow* row = nullptr;
    std::vector<int> children;
    double total = 0, net = 0, discount = 0; // BoQCtgy
};

struct Tree {
    std::vector<WNode> nodes{WNode()}; // [0]: the BoQ's own body
    QHash<QString, int> ctgy;          // "rno\x1fid\x1f..." of the chain -> node
    QSet<QString> ids;
};

// A text from the tender's notes as XML may hold it: characters XML 1.0
// does not allow (a damaged or crafted note) are dropped.
QString clean(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if ((u >= 0x20 && u != 0xFFFE && u != 0xFFFF) || u == 0x09 || u == 0x0A || u == 0x0D)
            out += ch;
    }
    return out;
}

QString num(double v, int decimals)
{
    QString s = QString::number(v, 'f', decimals);
    bool zero = true;
    for (QChar ch : s)
        zero = zero && (ch == QLatin1Char('-') || ch == QLatin1Char('0') || ch == QLatin1Char('.'));
    if (zero && s.startsWith(QLatin1Char('-')))
        s.remove(0, 1);
    return s;
}

// The BoQCtgy node of the chain `path` (created in order of first mention).
int ctgy_node(Tree& t, const QJsonArray& path, int count)
{
    int parent = 0;
    QString key;
    for (int i = 0; i < count; ++i) {
        const QJsonArray p = path.at(i).toArray();
        const QString rno = clean(p.at(0).toString()), id = clean(p.at(1).toString());
        key += rno + QChar(0x1f) + id + QChar(0x1f);
        auto it = t.ctgy.find(key);
        if (it == t.ctgy.end()) {
            WNode n;
            n.kind = WNode::Ctgy;
            n.rno = rno;
            n.id = id;
            t.nodes.push_back(n);
            const int at = int(t.nodes.size()) - 1;
            t.nodes[parent].children.push_back(at);
            it = t.ctgy.insert(key, at);
        }
        parent = *it;
    }
    return parent;
}

int build_tree(const ExPriced& bid, Tree* t, QString* error)
{
    for (const ExRow& row : bid.rows) {
        const QJsonObject o = QJsonDocument::fromJson(row.source).object();
        const QString el = o.value(QLatin1String("el")).toString();
        if (el.isEmpty()) {
            if (row.kind == ExRow::Level)
                continue; // a level the tender added: not part of the X83's tree
            *error = QStringLiteral("item %1 has no GAEB reference number from the X83 import: "
                                    "an X84 cannot hold it")
                         .arg(row.code);
            return 1;
        }
        static const QStringList known = {QStringLiteral("BoQCtgy"), QStringLiteral("Item"),
                                          QStringLiteral("Remark"), QStringLiteral("MarkupItem"),
                                          QStringLiteral("PerfDescr")};
        if (!known.contains(el)) {
            *error = QStringLiteral("%1: the import's note names an element %2 that an X84 "
                                    "does not hold (a damaged tender?)")
                         .arg(row.code, el.left(40));
            return 1;
        }
        QJsonArray path = o.value(QLatin1String("path")).toArray();
        if (el == QLatin1String("BoQCtgy"))
            path.append(QJsonArray{o.value(QLatin1String("rno")), o.value(QLatin1String("id"))});
        if (path.size() > GAEB_MAX_DEPTH) {
            *error = QStringLiteral("%1 %2: its reference number nests deeper than %3 levels")
                         .arg(row.kind == ExRow::Level ? QStringLiteral("level")
                                                       : QStringLiteral("item"),
                              row.code)
                         .arg(GAEB_MAX_DEPTH);
            return 1;
        }
        const int parent = ctgy_node(*t, path, int(path.size()));
        if (el == QLatin1String("BoQCtgy")) {
            // A BoQCtgy deeper than the tender's levels came back as a note:
            // it still places the tree, its total is then summed.
            WNode& c = t->nodes[parent];
            if (row.kind == ExRow::Level)
                c.row = &row;
            t->ids.insert(c.id);
            continue;
        }
        WNode n;
        n.kind = el == QLatin1String("Item") ? WNode::Item : WNode::Text;
        n.el = el;
        n.rno = clean(o.value(QLatin1String("rno")).toString());
        n.id = clean(o.value(QLatin1String("id")).toString());
        n.perf = clean(o.value(QLatin1String("perf")).toString());
        n.in_list = o.value(QLatin1String("in")).toString() != QLatin1String("body");
        n.row = &row;
        t->ids.insert(n.id);
        t->nodes.push_back(n);
        t->nodes[parent].children.push_back(int(t->nodes.size()) - 1);
    }
    return 0;
}

// IDs the X83 did not give (required in an X84): unused ones made up.
void fill_ids(Tree* t)
{
    int next = 1;
    for (WNode& n : t->nodes) {
        if (&n == &t->nodes[0] || !n.id.isEmpty())
            continue;
        QString id;
        do
            id = QStringLiteral("PRICORA_%1").arg(next++);
        while (t->ids.contains(id));
        t->ids.insert(id);
        n.id = id;
    }
}

// Totals of every BoQCtgy: the tender level's own figures; a BoQCtgy the
// tender had no level for (a tree flattened beyond its depth) sums what it
// holds, as the program sums a level without a discount.
void totals(Tree* t, int at, int depth)
{
    WNode& n = t->nodes[at];
    double sum = 0;
    for (int ch : n.children) {
        if (t->nodes[ch].kind == WNode::Ctgy && depth <= GAEB_MAX_DEPTH) {
            totals(t, ch, depth + 1);
            sum += t->nodes[ch].net;
        } else if (t->nodes[ch].kind == WNode::Item && t->nodes[ch].row->counted) {
            sum += t->nodes[ch].row->amount;
        }
    }
    WNode& m = t->nodes[at];
    if (m.row) {
        m.total = m.row->total;
        m.net = m.row->net;
        m.discount = m.row->discount;
    } else {
        m.total = m.net = round2(sum);
    }
}

void write_totals(QXmlStreamWriter& w, double total, double percent, double after)
{
    w.writeStartElement(QStringLiteral("Totals"));
    w.writeTextElement(QStringLiteral("Total"), num(total, 2));
    if (std::fabs(percent) >= 0.0000005) {
        w.writeTextElement(QStringLiteral("DiscountPcnt"), num(percent, 6));
        w.writeTextElement(QStringLiteral("TotAfterDisc"), num(after, 2));
    }
    w.writeEndElement();
}

void write_body(QXmlStreamWriter& w, const Tree& t, int at, int depth);

void write_child(QXmlStreamWriter& w, const Tree& t, int at, int depth)
{
    const WNode& n = t.nodes[at];
    if (n.kind == WNode::Ctgy) {
        w.writeStartElement(QStringLiteral("BoQCtgy"));
        w.writeAttribute(QStringLiteral("ID"), n.id);
        w.writeAttribute(QStringLiteral("RNoPart"), n.rno);
        if (!n.children.empty() && depth <= GAEB_MAX_DEPTH)
            write_body(w, t, at, depth + 1);
        write_totals(w, n.total, n.discount, n.net);
        w.writeEndElement();
        return;
    }
    w.writeStartElement(n.el);
    w.writeAttribute(QStringLiteral("ID"), n.id);
    if (!n.rno.isEmpty() && n.el != QLatin1String("Remark") && n.el != QLatin1String("PerfDescr"))
        w.writeAttribute(QStringLiteral("RNoPart"), n.rno);
    if (n.kind == WNode::Item) {
        const QJsonObject o = QJsonDocument::fromJson(n.row->source).object();
        const QString idx = clean(o.value(QLatin1String("idx")).toString());
        if (!idx.isEmpty())
            w.writeAttribute(QStringLiteral("RNoIndex"), idx);
        w.writeTextElement(QStringLiteral("Qty"), num(n.row->quantity, 3));
        w.writeTextElement(QStringLiteral("UP"), num(round2(n.row->price), 2));
        w.writeTextElement(QStringLiteral("IT"), num(n.row->amount, 2));
    } else if (n.el == QLatin1String("PerfDescr")) {
        w.writeTextElement(QStringLiteral("PerfNo"), n.perf);
    }
    w.writeEndElement();
}

// A BoQBody holds BoQCtgy and texts, or one Itemlist: runs of items and
// list texts go into an Itemlist each.
void write_body(QXmlStreamWriter& w, const Tree& t, int at, int depth)
{
    w.writeStartElement(QStringLiteral("BoQBody"));
    bool in_list = false;
    for (int ch : t.nodes[at].children) {
        const WNode& c = t.nodes[ch];
        const bool list = c.kind == WNode::Item || (c.kind == WNode::Text && c.in_list);
        if (list != in_list) {
            if (in_list)
                w.writeEndElement();
            else
                w.writeStartElement(QStringLiteral("Itemlist"));
            in_list = list;
        }
        write_child(w, t, ch, depth);
    }
    if (in_list)
        w.writeEndElement();
    w.writeEndElement();
}

void write_leaf(QXmlStreamWriter& w, const QJsonObject& o, const char* name)
{
    const QString v = clean(o.value(QLatin1String(name)).toString());
    if (!v.isEmpty())
        w.writeTextElement(QLatin1String(name), v);
}

// The general discount lines as one percentage: each line applies to the
// total after the one before it.
double combined_percent(const ExPriced& bid)
{
    double keep = 1;
    for (const ExDiscountLine& l : bid.discounts)
        keep *= 1 - l.percent / 100;
    return (1 - keep) * 100;
}

void write_document(QXmlStreamWriter& w, const ExPriced& bid, const QJsonObject& note,
                    const Tree& t)
{
    const QJsonObject prj = note.value(QLatin1String("prj")).toObject();
    const QJsonObject award = note.value(QLatin1String("award")).toObject();
    const QJsonObject boq = note.value(QLatin1String("boq")).toObject();
    const QDateTime now = QDateTime::currentDateTime();
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeDefaultNamespace(QLatin1String(x84_ns));
    w.writeStartElement(QLatin1String(x84_ns), QStringLiteral("GAEB"));
    w.writeStartElement(QStringLiteral("GAEBInfo"));
    w.writeTextElement(QStringLiteral("Version"), QStringLiteral("3.2"));
    w.writeTextElement(QStringLiteral("VersDate"), QStringLiteral("2013-10"));
    w.writeTextElement(QStringLiteral("Date"), now.toString(QStringLiteral("yyyy-MM-dd")));
    w.writeTextElement(QStringLiteral("Time"), now.toString(QStringLiteral("HH:mm:ss")));
    w.writeTextElement(QStringLiteral("ProgSystem"), QStringLiteral("Pricora"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("PrjInfo"));
    const QString name_prj = clean(prj.value(QLatin1String("NamePrj")).toString());
    w.writeTextElement(QStringLiteral("NamePrj"), name_prj.isEmpty() ? bid.name : name_prj);
    write_leaf(w, prj, "LblPrj");
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Award"));
    w.writeTextElement(QStringLiteral("DP"), QStringLiteral("84"));
    QString cur = clean(award.value(QLatin1String("Cur")).toString());
    QString cur_lbl = clean(award.value(QLatin1String("CurLbl")).toString());
    if (cur.isEmpty()) {
        cur = clean(prj.value(QLatin1String("Cur")).toString());
        cur_lbl = clean(prj.value(QLatin1String("CurLbl")).toString());
    }
    const QString boq_id = clean(award.value(QLatin1String("BoQID")).toString());
    if (!boq_id.isEmpty() || !cur.isEmpty()) {
        w.writeStartElement(QStringLiteral("AwardInfo"));
        if (!boq_id.isEmpty())
            w.writeTextElement(QStringLiteral("BoQID"), boq_id);
        if (!cur.isEmpty()) {
            w.writeTextElement(QStringLiteral("Cur"), cur);
            if (!cur_lbl.isEmpty())
                w.writeTextElement(QStringLiteral("CurLbl"), cur_lbl);
        }
        w.writeEndElement();
    }
    // The bidder: required, but the tender holds no address to fill it with.
    w.writeStartElement(QStringLiteral("CTR"));
    w.writeStartElement(QStringLiteral("Address"));
    for (const char* f : {"Name1", "Street", "PCode", "City"})
        w.writeTextElement(QLatin1String(f), QString());
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("BoQ"));
    const QString id = clean(boq.value(QLatin1String("id")).toString());
    w.writeAttribute(QStringLiteral("ID"), id.isEmpty() ? QStringLiteral("PRICORA_BOQ") : id);
    w.writeStartElement(QStringLiteral("BoQInfo"));
    const QString boq_name = clean(boq.value(QLatin1String("Name")).toString());
    w.writeTextElement(QStringLiteral("Name"), boq_name.isEmpty() ? bid.code : boq_name);
    for (const QJsonValue& v : boq.value(QLatin1String("bkdn")).toArray()) {
        const QJsonObject b = v.toObject();
        w.writeStartElement(QStringLiteral("BoQBkdn"));
        for (const char* f : {"Type", "LblBoQBkdn", "Length", "Num", "Alignment"})
            write_leaf(w, b, f);
        w.writeEndElement();
    }
    write_totals(w, bid.level_total, bid.discounts.empty() ? 0 : combined_percent(bid),
                 bid.grand_total);
    w.writeEndElement(); // BoQInfo
    write_body(w, t, 0, 1);
    w.writeEndElement(); // BoQ
    w.writeEndElement(); // Award
    w.writeEndElement(); // GAEB
    w.writeEndDocument();
}

bool finite_figures(const ExPriced& bid)
{
    if (!std::isfinite(bid.level_total) || !std::isfinite(bid.grand_total))
        return false;
    for (const ExRow& r : bid.rows)
        if (!std::isfinite(r.price) || !std::isfinite(r.quantity) || !std::isfinite(r.amount) ||
            !std::isfinite(r.total) || !std::isfinite(r.net) || !std::isfinite(r.discount))
            return false;
    for (const ExDiscountLine& l : bid.discounts)
        if (!std::isfinite(l.percent))
            return false;
    return true;
}

} // namespace

int ex_write_x84(const ExPriced& bid, const QString& path, QString* error)
{
    QString dummy;
    QString* err = error ? error : &dummy;
    const QJsonObject note = QJsonDocument::fromJson(bid.source).object();
    if (note.value(QLatin1String(gaeb_note_mark)).toString() != QLatin1String(gaeb_note_x83)) {
        *err = QStringLiteral("%1: X84 is written only for a tender imported from a GAEB DA XML "
                              "X83 file; this tender was not")
                   .arg(path);
        return 1;
    }
    if (!finite_figures(bid)) {
        *err = QStringLiteral("%1: the priced tender holds a figure that is not a finite number")
                   .arg(path);
        return 1;
    }
    Tree t;
    QString what;
    if (build_tree(bid, &t, &what) != 0) {
        *err = QStringLiteral("%1: %2").arg(path, what);
        return 1;
    }
    fill_ids(&t);
    totals(&t, 0, 1);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *err = QStringLiteral("%1: cannot be written: %2").arg(path, f.errorString());
        return 1;
    }
    QXmlStreamWriter w(&f);
    write_document(w, bid, note, t);
    if (w.hasError() || !f.commit()) {
        *err = QStringLiteral("%1: writing failed: %2").arg(path, f.errorString());
        return 1;
    }
    return 0;
}
