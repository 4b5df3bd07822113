// A bill read from another program's file written as a tender: its groups
// become levels M, R and T, its items numbered within their section, every
// text, unit and number fitted to what a tender holds, and every decision
// reported.
#include "exchange/bill.h"
#include "exchange/tender_json.h"
#include "exchange/tender_limits.h"
#include "platform/rounding.h"
#include "tender/tender_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace
{

// Level and item numbers are stored in shorts, so 32767 is the highest number a counter may hand
// out.
constexpr int number_max = 32767; // a level or item number is a short
constexpr int note_max = 60000;   // longest import note kept for the way back
// Indexed by level: kinds[1] to kinds[3] name levels M, R and T.
const char* const kinds[] = {"P", "M", "R", "T"};

// Holds all state between calls to group and item, which must come in bill order. path[1..3] hold
// the numbers of the open levels and path[4] holds the last item's number; path[0] and path[5]
// stay 0. counts[L] counts the levels made at L under the open level above, and counts[0] counts
// the items in the current section.
struct Writer {
    Writer(const ExBill& b, std::vector<ExReport>* r) : bill(b), reports(r) {}
    const ExBill& bill;
    std::vector<ExReport>* reports;
    int deepest = 2;           // 2 or 3
    bool used[4] = {};         // levels 1..3
    short path[6] = {};        // numbers of the open levels, the last item's number
    bool open[4] = {};         // level L is open under the levels above it
    // Set to -1 by ex_write_tender before any node is handled.
    int synthetic_for[4] = {}; // -1: a level of the bill; else the level it stands in for
    QString titles[4];         // titles of the open levels
    int counts[4] = {};        // children made under the open level above
    int max_number[5] = {};    // per level 1..4, for the widths
    QJsonArray levels, items, raw;
    QString error;

    // Uses n.where, falling back to the code when the node has no place text.
    void report(const ExNode& n, const QString& what)
    {
        reports->push_back({n.where.isEmpty() ? n.code : n.where, what});
    }
    void report(const QString& where, const QString& what) { reports->push_back({where, what}); }

    // The bill's group depth d (1, 2, ...) as our level.
    int level_of_depth(int d) const
    {
        if (d <= 0)
            return 0;
        if (deepest == 3)
            return std::min(d, 3);
        if (used[1])
            return std::min(d, 2);
        return 2;
    }

    // All six entries of path, giving the key of the level or item just made.
    QJsonArray key() const
    {
        QJsonArray k;
        for (short v : path)
            k.append(v);
        return k;
    }

    // Keeps what an export back to the source needs in a record beside the
    // level or item (kind X, sub-code its level; sub-code 0 for the bill).
    void keep_note(int sub, const QJsonArray& k, const ExNode* n, const QByteArray& source)
    {
        QJsonObject o;
        if (n) {
            o.insert("code", n->code);
            if (n->kind == ExNode::Item)
                o.insert("unit", n->unit);
        } else {
            o.insert("format", bill.format);
        }
        if (!source.isEmpty())
            o.insert("source", QString::fromUtf8(source));
        QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
        // An oversized note loses only its "source". The code, unit or format are kept. The
        // whole-bill note (n null) drops it without a report.
        if (bytes.size() > note_max) {
            if (n)
                report(*n, QStringLiteral("what the file says besides the bill (%1 bytes) is "
                                          "too long to keep; an export back to its format "
                                          "cannot refer to it")
                               .arg(source.size()));
            o.remove("source");
            bytes = QJsonDocument(o).toJson(QJsonDocument::Compact);
        }
        raw.append(QJsonObject{
            {"kind", "X"},
            {"sub", sub},
            {"key", k},
            {"hex", QString::fromLatin1((QByteArray(LM_TENDER_KEY_LEN, '\0') + bytes).toHex())}});
    }

    QString fit_title(const ExNode* n, const QString& title)
    {
        QString replaced;
        QString t = ex_fit_codepage(title, false, &replaced).simplified();
        if (n && !replaced.isEmpty())
            report(*n,
                   QStringLiteral("characters the tender cannot hold replaced: %1").arg(replaced));
        QString cut = ex_cut_text(t, LM_LEVEL_TITLE_LEN);
        if (n && cut.size() < t.size())
            report(*n, QStringLiteral("title cut to %1 characters; in full: \"%2\"")
                           .arg(LM_LEVEL_TITLE_LEN)
                           .arg(t));
        return cut;
    }

    // Opens level L with the next number under the level above.
    bool open_level(int L, const QString& title, const ExNode* n, int synthetic)
    {
        if (counts[L] >= number_max) {
            error = QStringLiteral("%1: more than %2 groups in one group")
                        .arg(n ? (n->where.isEmpty() ? n->code : n->where) : QString())
                        .arg(number_max);
            return false;
        }
        path[L] = static_cast<short>(++counts[L]);
        max_number[L] = std::max(max_number[L], static_cast<int>(path[L]));
        for (int below = L + 1; below <= 3; ++below) {
            path[below] = 0;
            open[below] = false;
            counts[below] = 0;
        }
        path[4] = 0;
        // Items are numbered per section, so a newly opened level restarts them at 1.
        counts[0] = 0; // items of the section
        open[L] = true;
        synthetic_for[L] = synthetic;
        titles[L] = title;
        levels.append(
            QJsonObject{{"kind", kinds[L]}, {"key", key()}, {"title", title}, {"rtl", bill.rtl}});
        keep_note(L, key(), n, n ? n->source : QByteArray());
        return true;
    }

    // Makes sure every used level from parent+1 to the deepest is open for
    // what comes under level `parent`, standing in levels of the parent's
    // title where the bill has none.
    bool open_down_to_section(int parent, const ExNode& n)
    {
        bool reuse = true;
        for (int L = parent + 1; L <= deepest; ++L)
            if (used[L] && (!open[L] || synthetic_for[L] != parent))
                reuse = false;
        if (reuse)
            return true;
        for (int L = parent + 1; L <= 3; ++L)
            open[L] = false;
        const QString title =
            parent > 0
                ? titles[parent]
                : fit_title(nullptr, bill.name.isEmpty() ? QStringLiteral("Items") : bill.name);
        for (int L = parent + 1; L <= deepest; ++L) {
            if (!used[L])
                continue;
            if (!open_level(L, title, nullptr, parent))
                return false;
        }
        report(n, parent > 0 ? QStringLiteral("items directly under \"%1\" are put in a section "
                                              "of the same title")
                                   .arg(title)
                             : QStringLiteral("items outside every group are put in a section "
                                              "titled \"%1\"")
                                   .arg(title));
        return true;
    }

    bool group(const ExNode& n)
    {
        const int L = level_of_depth(n.depth);
        if (n.depth > 3 || (deepest == 2 && used[1] && n.depth > 2)) {
            // Deeper than our levels: a note in the section it falls into.
            report(n, QStringLiteral("group of depth %1 is deeper than the tender's %2 grouping "
                                     "levels: its title is written as a note")
                          .arg(n.depth)
                          .arg(deepest == 3 ? 3 : (used[1] ? 2 : 1)));
            ExNode note = n;
            note.kind = ExNode::Item;
            note.note = true;
            note.title = n.code.isEmpty() ? n.title : n.code + QStringLiteral(" ") + n.title;
            note.long_text.clear();
            return item(note, deepest);
        }
        // A group whose parent level is missing gets stand-ins above it.
        for (int above = 1; above < L; ++above)
            if (used[above] && !open[above]) {
                if (!open_down_to_section_upto(above - 1, L - 1, n))
                    return false;
                break;
            }
        // Levels hold titles only, so the long text is dropped. The report quotes its first 200
        // characters.
        if (!n.long_text.trimmed().isEmpty())
            report(n, QStringLiteral("the group's long text has no place in a tender's level "
                                     "(a title only): not kept: \"%1\"")
                          .arg(n.long_text.simplified().left(200)));
        return open_level(L, fit_title(&n, n.title), &n, -1);
    }

    // Opens only the used levels down to `last` that are not already open, titled after the parent
    // or after the bill's name. That name may be empty here.
    bool open_down_to_section_upto(int parent, int last, const ExNode& n)
    {
        const QString title = parent > 0 ? titles[parent] : fit_title(nullptr, bill.name);
        for (int L = parent + 1; L <= last; ++L)
            if (used[L] && !open[L] && !open_level(L, title, nullptr, parent))
                return false;
        report(n, QStringLiteral("the group has no group above it at level %1: one of the title "
                                 "\"%2\" stands in")
                      .arg(parent + 1)
                      .arg(title));
        return true;
    }

    // When the long text begins with the title (whitespace collapsed), it replaces the title;
    // otherwise it follows on a new line. Title "Wall" with long text "Wall of brick, 25 cm" gives
    // just the long text.
    QString description(const ExNode& n)
    {
        QString d = n.title.trimmed();
        const QString lt = n.long_text.trimmed();
        if (!lt.isEmpty()) {
            if (d.isEmpty() || lt.simplified().startsWith(d.simplified()))
                d = lt;
            else
                d += QStringLiteral("\n") + lt;
        }
        QString replaced;
        d = ex_fit_codepage(d, true, &replaced);
        if (!replaced.isEmpty())
            report(n,
                   QStringLiteral("characters the tender cannot hold replaced: %1").arg(replaced));
        return d;
    }

    bool item(const ExNode& n, int parent_override = -1)
    {
        int parent = parent_override >= 0 ? parent_override : level_of_depth(n.depth - 1);
        // Under a level not open: under the deepest one that is.
        while (parent > 0 && !open[parent])
            --parent;
        // Items always sit at the deepest used level, so a shallower parent needs a section opened
        // or reused below it.
        if (parent < deepest && !open_down_to_section(parent, n))
            return false;
        if (counts[0] >= number_max) {
            const QString title = titles[deepest];
            const int keep = synthetic_for[deepest];
            if (!open_level(deepest, ex_cut_text(title, LM_LEVEL_TITLE_LEN - 12) + " (continued)",
                            nullptr, keep))
                return false;
            report(n, QStringLiteral("more than %1 items in one section: a section \"%2 "
                                     "(continued)\" holds the rest")
                          .arg(number_max)
                          .arg(title));
        }
        path[4] = static_cast<short>(++counts[0]);
        max_number[4] = std::max(max_number[4], static_cast<int>(path[4]));

        QString desc = description(n);
        // 6 is the unit code of a note. A note gets no quantity or price.
        int unit = 6;
        double quantity = 0, price = 0;
        if (!n.note) {
            unit = ex_unit_code(n.unit);
            // Code 0 means the unit has no code. A named unit is appended to the description,
            // after "יחידה" in right-to-left bills.
            if (unit == 0) {
                if (n.unit.trimmed().isEmpty()) {
                    report(n, QStringLiteral("no unit of measure"));
                } else {
                    report(n, QStringLiteral("unit \"%1\" has no code in the tender: the unit "
                                             "column stays blank and the description ends with it")
                                  .arg(n.unit.trimmed()));
                    desc += QStringLiteral("\n(%1: %2)")
                                .arg(bill.rtl ? QStringLiteral("יחידה") : QStringLiteral("unit"),
                                     ex_fit_codepage(n.unit.trimmed(), false, nullptr));
                }
            }
            quantity = n.quantity;
            // A quantity outside the range is reported but written as given. Only a non-finite one
            // is replaced, by 0. The decimals check allows a difference of up to 1e-9 from round2.
            if (!std::isfinite(quantity)) {
                report(n, QStringLiteral("quantity is not a number: 0 written"));
                quantity = 0;
            } else if (quantity != 0 && !ex_quantity_in_range(quantity)) {
                report(n, QStringLiteral("quantity %1 is outside 0.001 to 100,000,000: the "
                                         "program counts it as 0")
                              .arg(quantity, 0, 'g', 12));
            } else if (round2(quantity) != quantity &&
                       std::fabs(round2(quantity) - quantity) > 1e-9) {
                report(n, QStringLiteral("quantity %1 has more than two decimals: the program "
                                         "computes the amount with %2")
                              .arg(quantity, 0, 'g', 12)
                              .arg(round2(quantity), 0, 'f', 2));
            }
            // A non-finite price becomes 0 without a report. Without with_prices, price stays 0.
            if (bill.with_prices) {
                price = std::isfinite(n.price) ? n.price : 0;
                if (price != 0 && !ex_price_in_range(price))
                    report(n, QStringLiteral("unit price %1 is outside 0.001 to 1,000,000,000: "
                                             "the program counts it as 0")
                                  .arg(price, 0, 'g', 12));
                else if (std::fabs(round2(price) - price) > 1e-9)
                    report(n, QStringLiteral("unit price %1 has more than two decimals: the "
                                             "program computes with %2")
                                  .arg(price, 0, 'g', 12)
                                  .arg(round2(price), 0, 'f', 2));
            }
        } else if (n.quantity != 0) {
            report(n, QStringLiteral("a text line: its quantity %1 is not kept")
                          .arg(n.quantity, 0, 'g', 12));
        }
        // The cut comes after the unit may have been appended, so that appended text can be lost.
        if (desc.size() > EX_DESCRIPTION_MAX) {
            report(n, QStringLiteral("description of %1 characters cut to %2")
                          .arg(desc.size())
                          .arg(EX_DESCRIPTION_MAX));
            desc = ex_cut_text(desc, EX_DESCRIPTION_MAX);
        }
        // Quantity and price are left out when they are 0.
        QJsonObject o{{"key", key()}, {"unit", unit}, {"description", desc}, {"rtl", bill.rtl}};
        if (quantity != 0)
            o.insert("quantity", quantity);
        if (price != 0)
            o.insert("price", price);
        items.append(o);
        keep_note(4, key(), &n, n.source);
        return true;
    }
};

// Counts decimal digits of a non-negative number: 0 and 9 give 1, 10 gives 2 and 32767 gives 5.
int digits(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Used for the four header fields. Each is fitted, whitespace collapsed and cut to its width, and
// every change is reported under "header".
QString header_text(Writer& w, const QString& what, const QString& text, int width)
{
    QString replaced;
    QString t = ex_fit_codepage(text, false, &replaced).simplified();
    if (!replaced.isEmpty())
        w.report(QStringLiteral("header"),
                 QStringLiteral("%1: characters the tender cannot hold replaced: %2")
                     .arg(what, replaced));
    QString cut = ex_cut_text(t, width);
    if (cut.size() < t.size())
        w.report(
            QStringLiteral("header"),
            QStringLiteral("%1 cut to %2 characters; in full: \"%3\"").arg(what).arg(width).arg(t));
    return cut;
}

} // namespace

// A first pass finds the deepest group and counts the items. The depth fixes which levels are used
// before any node is placed. Level 2 is always used, level 1 from depth 2 and level 3 from depth
// 3. A bill of depth-1 groups thus puts every group at R.
int ex_write_tender(const ExBill& bill, const QString& path, bool force,
                    std::vector<ExReport>* reports, QString* error)
{
    Writer w(bill, reports);
    int depth = 0, item_count = 0;
    for (const ExNode& n : bill.nodes) {
        if (n.kind == ExNode::Group)
            depth = std::max(depth, n.depth);
        else
            ++item_count;
    }
    if (item_count == 0) {
        *error = QStringLiteral("the bill has no item: no tender made");
        return 1;
    }
    w.deepest = depth >= 3 ? 3 : 2;
    w.used[1] = depth >= 2;
    w.used[2] = true;
    w.used[3] = depth >= 3;
    for (int L = 0; L < 4; ++L)
        w.synthetic_for[L] = -1;

    // Nodes are placed in bill order, and the first failure stops with the Writer's message. The
    // later nodes are not placed.
    for (const ExNode& n : bill.nodes) {
        if (!(n.kind == ExNode::Group ? w.group(n) : w.item(n))) {
            *error = w.error;
            return 1;
        }
    }

    // Indexed like the key: 1 to 3 for levels, 4 for items. Used levels get flag 3 and at least 2
    // digits; items get at least 3. For example, 1200 items in one section need width 4.
    QJsonArray widths{0, 0, 0, 0, 0, 0}, flags{0, 0, 0, 0, 3, 0};
    for (int L = 1; L <= 3; ++L)
        if (w.used[L]) {
            widths[L] = std::max(2, digits(w.max_number[L]));
            flags[L] = 3;
        }
    widths[4] = std::max(3, digits(w.max_number[4]));

    QJsonObject src;
    src.insert("header",
               QJsonObject{{"name", header_text(w, "name", bill.name, LM_HEADER_NAME_LEN)},
                           {"line1", header_text(w, "first line", bill.line1, LM_HEADER_LINE_LEN)},
                           {"line2", header_text(w, "second line", bill.line2, LM_HEADER_LINE_LEN)},
                           {"code", header_text(w, "code", bill.code, LM_HEADER_CODE_LEN)},
                           {"report_flags", QJsonArray{1, 0}},
                           {"text_direction", bill.rtl ? 1 : 0},
                           {"format_level", 3}});
    src.insert("settings", QJsonObject{{"widths", widths},
                                       {"second_widths", widths},
                                       {"flags", flags},
                                       {"separator", "."},
                                       {"issuing_version", 2.90},
                                       {"text_metric", 7.0}});
    src.insert("levels", w.levels);
    src.insert("items", w.items);
    // The whole-bill note has sub-code 0 and an all-zero key. It is added after every level and
    // item, so it is the last raw record.
    w.keep_note(0, QJsonArray{0, 0, 0, 0, 0, 0}, nullptr, bill.source);
    src.insert("raw", w.raw);
    // The writing, including refusing an existing pair without force, is left to tt_make, and its
    // message stays in *error.
    if (tt_make(src, path, force, error) != 0)
        return 1;
    return 0;
}
