// The records that describe a FIEBDC-3 bill: ~C concepts, ~D decompositions,
// ~T long texts and ~M measurements, gathered by code.
#include "exchange/bc3_concepts.h"

#include <QCoreApplication>

namespace
{

// Walks a split FIEBDC-3 file's records in order and gathers them into Bc3Concepts. ~C records
// fill a concept's unit, summary, price, date and type, ~D records its children, ~T records its
// long text, and ~M records a measurement keyed by parent and child. Codes are matched through
// bc3_key, so '#' signs only flag chapters and the root. A concept can be created by a child
// reference before its own ~C appears. A repeated record replaces the earlier one with a report,
// while a missing code or an unreadable number stops reading with an error.
QString tr(const char* s)
{
    return QCoreApplication::translate("bc3", s);
}

QString at(const QString& code, int line)
{
    return QStringLiteral("%1 (line %2)").arg(code).arg(line);
}

// The whole field as one text: a '\' inside a text field is data.
QString field_text(const Bc3File& f, Bc3Charset cs, const Bc3Record& r, int i, bool lines)
{
    // One span runs from the first sub-field's start to the last one's end, so the '\' separators
    // between them stay in the text. A field with no sub-fields gives an empty string.
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, i, &n);
    if (!n)
        return QString();
    Bc3Sub all{s[0].begin, s[n - 1].end, s[0].line};
    return bc3_text(f, cs, all, lines);
}

QString sub_text(const Bc3File& f, Bc3Charset cs, const Bc3Record& r, int i, int k)
{
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, i, &n);
    // Gives an empty string when the field has fewer than k+1 sub-fields.
    return k < n ? bc3_text(f, cs, s[k]) : QString();
}

// The offending text is cut to 40 characters, and the function always returns 1 so that callers
// can return its result directly.
int not_a_number(QString* error, int line, const QString& what, const QString& text)
{
    *error = tr("line %1: the %2 \"%3\" is not a number (the decimal point is '.')")
                 .arg(line)
                 .arg(what, text.left(40));
    return 1;
}

// Reads a number sub-field; empty leaves *v. 1 with a message when it is not one.
int number(const Bc3File& f, const Bc3Concepts* c, const Bc3Sub& s, const QString& what, double* v,
           bool* given, QString* error)
{
    const QString t = bc3_text(f, c->cs, s);
    // A negative result is an error. A positive one means a number was given. Zero, for an empty
    // sub-field, leaves *v untouched.
    const int r = bc3_number(t, v);
    if (r < 0)
        return not_a_number(error, bc3_sub_line(f, s), what, t);
    if (given)
        *given = r > 0;
    return 0;
}

int concept_of(Bc3Concepts* c, const QString& code)
{
    // An existing concept only gains flags: a concept first met as "01" becomes a chapter when
    // "01#" appears later. Indexes stay valid because list is only appended to.
    const QString k = bc3_key(code);
    const auto it = c->by_key.constFind(k);
    if (it != c->by_key.constEnd()) {
        Bc3Concept& x = c->list[size_t(*it)];
        x.chapter = x.chapter || code.contains(u'#');
        x.root = x.root || code.contains(QStringLiteral("##"));
        return *it;
    }
    Bc3Concept x;
    x.code = code;
    x.chapter = code.contains(u'#');
    x.root = code.contains(QStringLiteral("##"));
    c->list.push_back(std::move(x));
    const int i = int(c->list.size()) - 1;
    c->by_key.insert(k, i);
    return i;
}

int no_code(QString* error, const Bc3Record& r)
{
    *error = tr("line %1: a ~%2 record without a code").arg(r.line).arg(QLatin1Char(r.kind));
    return 1;
}

void twice(std::vector<ExReport>* reports, const QString& code, int line, char kind, int first)
{
    reports->push_back({at(code, line), tr("given twice by ~%1 (lines %2 and %3): the later "
                                           "one is used")
                                            .arg(QLatin1Char(kind))
                                            .arg(first)
                                            .arg(line)});
}

int read_c(const Bc3File& f, const Bc3Record& r, Bc3Concepts* c, std::vector<ExReport>* reports,
           QString* error)
{
    // Only the first sub-field of the code field is used.
    const QString code = sub_text(f, c->cs, r, 0, 0); // further codes are synonyms
    if (bc3_key(code).isEmpty())
        return no_code(error, r);
    const int i = concept_of(c, code);
    Bc3Concept& x = c->list[size_t(i)];
    // The earlier ~C is reported, and each of its fields is then overwritten.
    if (x.c_line)
        twice(reports, code, r.line, 'C', x.c_line);
    x.code = code;
    x.c_line = r.line;
    x.unit = sub_text(f, c->cs, r, 1, 0);
    x.summary = field_text(f, c->cs, r, 2, false);
    // The price is reset so that a later ~C without a price does not keep the earlier one.
    x.price = 0;
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, 3, &n);
    if (n && number(f, c, s[0], tr("price of %1").arg(code), &x.price, nullptr, error))
        return 1;
    x.date = sub_text(f, c->cs, r, 4, 0);
    x.type = sub_text(f, c->cs, r, 5, 0);
    return 0;
}

int read_d(const Bc3File& f, const Bc3Record& r, Bc3Concepts* c, std::vector<ExReport>* reports,
           QString* error)
{
    const QString code = sub_text(f, c->cs, r, 0, 0);
    if (bc3_key(code).isEmpty())
        return no_code(error, r);
    const int parent = concept_of(c, code);
    // The new children replace the earlier ~D's children as a whole.
    if (c->list[size_t(parent)].d_line)
        twice(reports, code, r.line, 'D', c->list[size_t(parent)].d_line);
    std::vector<Bc3Child> children;
    // The children with factor and yield; the later form of the field adds
    // percentage codes as a fourth sub-field and stands in the third field.
    int field = 1, width = 3;
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, 1, &n);
    // When field 1 is empty, groups of four are read from field 2. "A\2\1\P\B\3\\\" gives A with
    // factor 2, yield 1 and percentage code P, then B with factor 3.
    if (field_text(f, c->cs, r, 1, false).isEmpty()) {
        field = 2;
        width = 4;
        s = bc3_subs(f, r, 2, &n);
    }
    for (int i = 0; i < n; i += width) {
        Bc3Child ch;
        ch.code = bc3_text(f, c->cs, s[i]);
        ch.line = bc3_sub_line(f, s[i]);
        if (bc3_key(ch.code).isEmpty()) {
            // An empty code followed only by empty sub-fields ends the list; otherwise just that
            // group is skipped.
            bool rest_blank = true;
            for (int k = i; k < n && rest_blank; k++)
                rest_blank = bc3_text(f, c->cs, s[k]).isEmpty();
            if (rest_blank)
                break; // the '\' that ends the last child
            reports->push_back(
                {at(code, ch.line), tr("a member without a code in the decomposition (field %1): "
                                       "skipped")
                                        .arg(field + 1)});
            continue;
        }
        const QString what = tr("factor of %1 in %2").arg(ch.code, code);
        // A missing factor or yield keeps the default of 1, and yield_given is set only when a
        // yield is written.
        if (i + 1 < n && number(f, c, s[i + 1], what, &ch.factor, nullptr, error))
            return 1;
        const QString ywhat = tr("yield of %1 in %2").arg(ch.code, code);
        if (i + 2 < n && number(f, c, s[i + 2], ywhat, &ch.yield, &ch.yield_given, error))
            return 1;
        ch.index = concept_of(c, ch.code);
        children.push_back(ch);
    }
    // The concept is fetched again by index because concept_of may have grown the list for the
    // children, which can leave an earlier reference stale.
    Bc3Concept& x = c->list[size_t(parent)];
    x.children = std::move(children);
    x.d_line = r.line;
    return 0;
}

int read_t(const Bc3File& f, const Bc3Record& r, Bc3Concepts* c, std::vector<ExReport>* reports,
           QString* error)
{
    const QString code = sub_text(f, c->cs, r, 0, 0);
    if (bc3_key(code).isEmpty())
        return no_code(error, r);
    Bc3Concept& x = c->list[size_t(concept_of(c, code))];
    if (x.t_line)
        twice(reports, code, r.line, 'T', x.t_line);
    x.text = field_text(f, c->cs, r, 1, true);
    x.t_line = r.line;
    return 0;
}

int read_m(const Bc3File& f, int index, Bc3Concepts* c, std::vector<ExReport>* reports,
           QString* error)
{
    const Bc3Record& r = f.records[size_t(index)];
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, 0, &n);
    // The last sub-field is the child and the first is the parent when there are two or more, so
    // "P\C" gives parent P and child C, while a lone "C" has no parent.
    const QString child = n ? bc3_text(f, c->cs, s[n - 1]) : QString();
    const QString parent = n > 1 ? bc3_text(f, c->cs, s[0]) : QString();
    if (bc3_key(child).isEmpty())
        return no_code(error, r);
    Bc3Measure m;
    m.record = index;
    m.line = r.line;
    const Bc3Sub* t = bc3_subs(f, r, 2, &n);
    const QString code = parent.isEmpty() ? child : parent + u'\\' + child;
    if (n &&
        number(f, c, t[0], tr("measured total of %1").arg(code), &m.total, &m.has_total, error))
        return 1;
    // Both parts go through bc3_key, so "P#\C" and "P\C" share one entry, and a measurement
    // without a parent gets the key "\C".
    const QString key = bc3_key(parent) + u'\\' + bc3_key(child);
    const auto it = c->measures.constFind(key);
    if (it != c->measures.constEnd())
        twice(reports, code, r.line, 'M', it->line);
    c->measures.insert(key, m);
    return 0;
}

} // namespace

QString bc3_key(const QString& code)
{
    QString k = code;
    k.remove(u'#');
    return k;
}

int bc3_read_concepts(const Bc3File& f, Bc3Concepts* c, std::vector<ExReport>* reports,
                      QString* error)
{
    // Records are read in file order. The first error stops reading, but reports gathered so far
    // are kept.
    for (size_t i = 0; i < f.records.size(); i++) {
        const Bc3Record& r = f.records[i];
        int rc = 0;
        switch (r.kind) {
        case 'C':
            rc = read_c(f, r, c, reports, error);
            break;
        case 'D':
            rc = read_d(f, r, c, reports, error);
            break;
        case 'T':
            rc = read_t(f, r, c, reports, error);
            break;
        case 'M':
            rc = read_m(f, int(i), c, reports, error);
            break;
        default:
            break;
        }
        if (rc)
            return 1;
        if (!r.closed)
            reports->push_back({QStringLiteral("line %1").arg(r.line),
                                tr("the ~%1 record ends without '|' before the next record: "
                                   "the text after its last '|' is read as its last field")
                                    .arg(QLatin1Char(r.kind))});
    }
    // The root is the first concept in list order flagged as root, and it is set only while none
    // is set yet.
    for (size_t i = 0; i < c->list.size(); i++)
        if (c->list[i].root && c->root < 0)
            c->root = int(i);
    return 0;
}

double bc3_measure_lines(const Bc3File& f, const Bc3Concepts& c, const Bc3Measure& m,
                         const QString& where, std::vector<ExReport>* reports)
{
    const Bc3Record& r = f.records[size_t(m.record)];
    int n = 0;
    const Bc3Sub* s = bc3_subs(f, r, 3, &n);
    // Old lines hold five sub-fields with the comment first. Newer ones hold six, with the type
    // before the comment. Only complete groups are read, and leftover sub-fields are ignored.
    const int width = c.old_lines ? 5 : 6;
    const int first = c.old_lines ? 0 : 1; // the comment; the type before it
    double sum = 0;
    int number = 0;
    for (int i = 0; i + width <= n; i += width) {
        // The count includes skipped subtotal lines, so the numbers in reports match the lines'
        // positions.
        number++;
        const QString type = c.old_lines ? QString() : bc3_text(f, c.cs, s[i]);
        const QString comment = bc3_text(f, c.cs, s[i + first]);
        const int line = bc3_sub_line(f, s[i]);
        if (type == u"1" || type == u"2")
            continue; // subtotals
        // For type 3, the comment holds the expression, which counts only when it reads as a
        // number.
        if (type == u"3") {
            double v = 0;
            if (bc3_number(comment, &v) > 0)
                sum += v;
            else
                reports->push_back({where, tr("measurement line %1 (line %2): the expression "
                                              "\"%3\" is not evaluated: not counted")
                                               .arg(number)
                                               .arg(line)
                                               .arg(comment.left(40))});
            continue;
        }
        // The sub-fields after the comment are multiplied, with empty ones passed over: 2, empty,
        // 3 and 4 give 24. A line with no numbers adds nothing, and a line with one unreadable
        // number is reported and adds nothing.
        double product = 1;
        bool any = false, bad = false;
        for (int k = first + 1; k < width; k++) {
            double v = 0;
            const QString t = bc3_text(f, c.cs, s[i + k]);
            const int got = bc3_number(t, &v);
            if (got < 0) {
                reports->push_back({where, tr("measurement line %1 (line %2): \"%3\" is not a "
                                              "number: the line is not counted")
                                               .arg(number)
                                               .arg(line)
                                               .arg(t.left(40))});
                bad = true;
                break;
            }
            if (got > 0) {
                product *= v;
                any = true;
            }
        }
        if (!bad && any)
            sum += product;
    }
    return sum;
}
