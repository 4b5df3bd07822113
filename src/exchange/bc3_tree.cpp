// Walking a FIEBDC-3 decomposition from the root: chapters to groups, their
// other members to items with quantities from measurements or yields.
#include "exchange/bc3_tree.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace
{

// Looks up s as a translation in the "bc3" context, so every report and error text below can be
// translated.
QString tr(const char* s)
{
    return QCoreApplication::translate("bc3", s);
}

// Shows up to 12 significant digits without trailing zeros: 7 gives "7", 2.5 gives "2.5" and 1e13
// gives "1e+13".
QString num(double v)
{
    return QString::number(v, 'g', 12);
}

// State shared by every level of the recursion. on_path and uses are indexed like c->list. on_path
// marks the chapters on the current chain from the root, path holds that chain in order for the
// cycle message, and uses counts how often each concept was placed in the bill.
struct Walk {
    const Bc3File* f = nullptr;
    Bc3Concepts* c = nullptr;
    bool prices = false;
    std::vector<ExNode>* nodes = nullptr;
    std::vector<ExReport>* reports = nullptr;
    QString* error = nullptr;
    std::vector<char> on_path;
    std::vector<int> path;
    std::vector<int> uses;
};

// Precondition: i must be an index into c->list. Children's indices and c->root are used here
// directly.
const Bc3Concept& concept_at(const Walk& w, int i)
{
    return w.c->list[size_t(i)];
}

// One place per use of a code: a code in two chapters is two lines of the bill.
QString place(const Bc3Concept& x, const Bc3Concept& parent, const Bc3Child& ch)
{
    return QStringLiteral("%1 in %2 (line %3)")
        .arg(bc3_key(x.code), bc3_key(parent.code))
        .arg(ch.line);
}

// Compact JSON such as {"code":"A1","parent":"CAP1"}. "factor" is only added when it is not 1, so
// the common case stays short.
QByteArray source(const Bc3Concept& x, const Bc3Concept& parent, const Bc3Child& ch)
{
    QJsonObject o;
    o.insert(QStringLiteral("code"), x.code);
    o.insert(QStringLiteral("parent"), parent.code);
    if (ch.factor != 1)
        o.insert(QStringLiteral("factor"), ch.factor);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The quantity of member ch of parent: the measured total, the sum of the
// measurement's lines when it gives no total, or factor times yield.
double quantity(Walk& w, const Bc3Concept& parent, const Bc3Child& ch, const QString& where)
{
    // Measurements are first looked up by "PARENT\CHILD" and then by "\CHILD". A measurement given
    // without a parent then applies to every use of the child that has no parent-specific one.
    const QString child = bc3_key(concept_at(w, ch.index).code);
    auto it = w.c->measures.find(bc3_key(parent.code) + u'\\' + child);
    if (it == w.c->measures.end())
        it = w.c->measures.find(u'\\' + child);
    // The decomposition's own quantity. For example, factor 2 and yield 3.5 give 7. It is the
    // result when no measurement exists.
    const double from_d = ch.factor * ch.yield;
    double q = from_d;
    if (it != w.c->measures.end()) {
        // Marks the measurement so the check in bc3_tree does not report it as unused. A "\CHILD"
        // entry can be marked by several uses.
        it->used = true;
        if (it->has_total) {
            q = it->total;
            // The tolerance is 0.05% of the total, with a floor of 0.0005. With q = 100 and from_d
            // = 100.04 the difference 0.04 is under 0.05, so there is no report. With q = 0.2 any
            // difference over 0.0005 is reported. When no yield was given, no comparison is made.
            if (ch.yield_given && std::fabs(q - from_d) > 0.0005 * std::max(1.0, std::fabs(q)))
                w.reports->push_back({where, tr("the measured total %1 (~M, line %2) differs "
                                                "from the decomposition's %3 (line %4): the "
                                                "measured total is used")
                                                 .arg(num(q))
                                                 .arg(it->line)
                                                 .arg(num(from_d))
                                                 .arg(ch.line)});
        } else {
            // The measurement has no total, so its lines are summed, and that sum is reported as
            // the chosen quantity.
            q = bc3_measure_lines(*w.f, *w.c, *it, where, w.reports);
            w.reports->push_back({where, tr("the measurement (~M, line %1) gives no total: "
                                            "the sum of its lines, %2, is used")
                                             .arg(it->line)
                                             .arg(num(q))});
        }
    } else if (!ch.yield_given) {
        w.reports->push_back({where, tr("no yield in the decomposition (line %1) and no "
                                        "measurement: the quantity is the factor, %2")
                                         .arg(ch.line)
                                         .arg(num(ch.factor))});
    }
    // Runs after every source has been chosen, so a NaN or infinite total, line sum or factor
    // product becomes 0 in every case.
    if (!std::isfinite(q)) {
        w.reports->push_back({where, tr("the quantity is not a finite number: 0 is used")});
        q = 0;
    }
    return q;
}

int too_many(Walk& w, int line)
{
    *w.error = tr("line %1: the bill grows beyond %2 lines (chapters used in many places)")
                   .arg(line)
                   .arg(int(BC3_NODES_MAX));
    return 1;
}

// Appends p's children in their ~D order and descends into chapters before moving on, so each
// group precedes everything it holds. Returns 1 with *w.error set, which stops the whole walk.
int walk(Walk& w, int parent, int depth)
{
    const Bc3Concept& p = concept_at(w, parent);
    for (const Bc3Child& ch : p.children) {
        // Checked before each node is added, so the bill never holds more than BC3_NODES_MAX
        // nodes. A chapter reached through two parents has its subtree counted twice.
        if (w.nodes->size() >= size_t(BC3_NODES_MAX))
            return too_many(w, ch.line);
        const Bc3Concept& x = concept_at(w, ch.index);
        const QString where = place(x, p, ch);
        ExNode n;
        n.depth = depth;
        n.code = bc3_key(x.code);
        n.where = where;
        n.source = source(x, p, ch);
        // c_line 0 means the code appears only in a decomposition. The node is still made, with
        // whatever summary, text and unit the concept has.
        if (!x.c_line)
            w.reports->push_back({where, tr("no ~C record for this code (in the decomposition "
                                            "of %1, line %2): kept with what is known, without "
                                            "unit or price")
                                             .arg(bc3_key(p.code))
                                             .arg(ch.line)});
        // Counted for chapters and items alike. The count later reports codes that land in more
        // than one place.
        w.uses[size_t(ch.index)]++;
        if (x.chapter) {
            // Only chapters on the current chain count. The same chapter under two sibling
            // branches is allowed; a chain such as ROOT > A > B > A is a cycle.
            if (w.on_path[size_t(ch.index)]) {
                QStringList names;
                for (int i : w.path)
                    names << bc3_key(concept_at(w, i).code);
                names << n.code;
                *w.error = tr("line %1: chapter %2 contains itself (%3): a decomposition cycle")
                               .arg(ch.line)
                               .arg(n.code, names.join(QStringLiteral(" > ")));
                return 1;
            }
            // Root children have depth 1, so a chapter at depth 33 or deeper is refused.
            if (depth > BC3_DEPTH_MAX) {
                *w.error = tr("line %1: chapter %2 is nested deeper than %3 chapter levels")
                               .arg(ch.line)
                               .arg(n.code)
                               .arg(int(BC3_DEPTH_MAX));
                return 1;
            }
            n.kind = ExNode::Group;
            // The title falls back from the summary to the text to the code. The long text is kept
            // only when a summary exists and the text differs from it.
            n.title = !x.summary.isEmpty() ? x.summary : !x.text.isEmpty() ? x.text : n.code;
            if (!x.summary.isEmpty() && x.text != x.summary)
                n.long_text = x.text; // a chapter's own text, for the writer to place
            // A chapter's factor times yield is reported but never applied. Its items keep their
            // own quantities.
            if (ch.factor * ch.yield != 1)
                w.reports->push_back({where, tr("the chapter counts %1 times in %2 (line %3): "
                                                "its items' quantities are taken as they are, "
                                                "not multiplied")
                                                 .arg(num(ch.factor * ch.yield))
                                                 .arg(bc3_key(p.code))
                                                 .arg(ch.line)});
            w.nodes->push_back(std::move(n));
            // The chapter is marked before descending and unmarked after, so only a chain back to
            // itself is a cycle. On an error return path and on_path are left as they are, since
            // the walk is abandoned.
            w.on_path[size_t(ch.index)] = 1;
            w.path.push_back(ch.index);
            if (walk(w, ch.index, depth + 1))
                return 1;
            w.path.pop_back();
            w.on_path[size_t(ch.index)] = 0;
            continue;
        }
        // Items are not descended into: their own decomposition is left out of the bill.
        n.kind = ExNode::Item;
        if (!x.summary.isEmpty()) {
            n.title = x.summary;
            n.long_text = x.text;
        } else {
            n.title = !x.text.isEmpty() ? x.text : n.code;
        }
        n.unit = x.unit;
        n.quantity = quantity(w, p, ch, where);
        // Without with_prices, price stays at ExNode's default of 0.
        if (w.prices)
            n.price = x.price;
        w.nodes->push_back(std::move(n));
    }
    return 0;
}

} // namespace

// The root is on the path from the start, so a chapter that contains the root is reported as a
// cycle. Nodes are appended to *nodes, and reports also go to *reports during the walk.
int bc3_tree(const Bc3File& f, Bc3Concepts* c, bool with_prices, std::vector<ExNode>* nodes,
             std::vector<ExReport>* reports, QString* error)
{
    Walk w;
    w.f = &f;
    w.c = c;
    w.prices = with_prices;
    w.nodes = nodes;
    w.reports = reports;
    w.error = error;
    w.on_path.assign(c->list.size(), 0);
    w.uses.assign(c->list.size(), 0);
    w.on_path[size_t(c->root)] = 1;
    w.path.push_back(c->root);
    if (walk(w, c->root, 1))
        return 1;

    // What the walk did not take, or took more than once.
    std::vector<std::pair<int, ExReport>> late;
    int unused = 0;
    for (size_t i = 0; i < c->list.size(); i++) {
        const Bc3Concept& x = c->list[i];
        // Concepts without a ~C record are placed by their ~D line instead.
        const int line = x.c_line ? x.c_line : x.d_line;
        if (w.uses[i] > 1)
            late.push_back({line,
                            {QStringLiteral("%1 (line %2)").arg(bc3_key(x.code)).arg(line),
                             tr("in %1 places of the bill: imported %1 times").arg(w.uses[i])}});
        // Counted only for codes with a ~C record that the walk never reached, the root excluded.
        // These are reported as one summary line rather than one line each.
        if (!w.uses[i] && int(i) != c->root && x.c_line)
            unused++;
    }
    for (auto it = c->measures.cbegin(); it != c->measures.cend(); ++it)
        if (!it->used)
            late.push_back({it->line,
                            {QStringLiteral("line %1").arg(it->line),
                             tr("the measurement of %1 is not of a member of a "
                                "chapter in the bill: not used")
                                 .arg(it.key())}});
    // A stable sort orders reports by source line. On equal lines, concept reports stay ahead of
    // measurement reports, in the order they were added.
    std::stable_sort(late.begin(), late.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& r : late)
        reports->push_back(r.second);
    if (unused)
        reports->push_back({QString(), tr("%1 codes described by ~C are not in the root's "
                                          "chapters (price breakdowns of the items, or unused): "
                                          "not imported")
                                           .arg(unused)});
    return 0;
}
