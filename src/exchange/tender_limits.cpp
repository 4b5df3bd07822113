// Texts, units and numbers from other programs fitted to a tender.
#include "exchange/tender_limits.h"
#include "shell/codepage.h"

#include <QHash>
#include <cmath>

namespace
{

// Replacements for characters code page 862 lacks that have a usual
// spelling in plain letters or signs.
const struct {
    char16_t from;
    const char* to;
} spelled[] = {
    // German umlauts as German writes them without the marks.
    {u'ä', "ae"},     {u'ö', "oe"},  {u'ü', "ue"}, {u'Ä', "Ae"}, {u'Ö', "Oe"},   {u'Ü', "Ue"},
    {u'ß', "ss"},     {u'Æ', "AE"},  {u'æ', "ae"}, {u'Œ', "OE"}, {u'œ', "oe"},   {u'Ø', "O"},
    {u'ø', "o"},      {u'Đ', "D"},   {u'đ', "d"},  {u'Ł', "L"},  {u'ł', "l"},    {u'€', "EUR"},
    {u'‘', "'"},      {u'’', "'"},   {u'‚', ","},  {u'“', "\""}, {u'”', "\""},   {u'„', "\""},
    {u'«', "\""},     {u'»', "\""},  {u'–', "-"},  {u'—', "-"},  {u'‑', "-"},    {u'…', "..."},
    {u'\u00A0', " "}, {u'²', "2"},   {u'³', "3"},  {u'×', "x"},  {u'‰', "o/oo"}, {u'™', "TM"},
    {u'©', "(C)"},    {u'®', "(R)"}, {u'´', "'"},  {u'`', "'"},
};

bool in_codepage(char16_t c)
{
    // A code unit below 0x80 counts as present without calling the converter, so a literal '?'
    // passes here; above it, the converter answering '?' is read as the character being absent.
    return c < 0x80 || lm_unicode_to_cp862(c) != '?';
}

QString spell(char16_t c)
{
    // The table wins over decomposition, so 'ü' gives "ue", not the "u" its base letter would
    // give.
    for (const auto& s : spelled)
        if (s.from == c)
            return QString::fromUtf8(s.to);
    // A letter with marks: its base letter when the code page has that.
    const QString d = QString(QChar(c)).normalized(QString::NormalizationForm_D);
    QString base;
    for (QChar b : d)
        if (b.category() != QChar::Mark_NonSpacing)
            base.append(b);
    // A size below that of the decomposition means at least one mark was dropped. A character that
    // does not decompose, such as 'ß' without its table entry, fails here and becomes '?'.
    // Example: 'é' decomposes to 'e' plus U+0301, so base is "e".
    if (!base.isEmpty() && base.size() < d.size()) {
        bool all = true;
        for (QChar b : base)
            all = all && in_codepage(b.unicode());
        if (all)
            return base;
    }
    return QStringLiteral("?");
}

} // namespace

QString ex_fit_codepage(const QString& text, bool keep_breaks, QString* replaced)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        // A carriage return is dropped rather than blanked, so CR LF turns into one break, or one
        // blank.
        if (c == u'\r')
            continue;
        if (c == u'\n') {
            out.append(keep_breaks ? c : QChar(u' '));
            continue;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out.append(u' ');
            continue;
        }
        // A pair outside the Basic Multilingual Plane becomes a single '?', and *replaced records
        // both units of the pair together.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (replaced && !replaced->contains(text.mid(i, 2)))
                replaced->append(text.mid(i, 2));
            out.append(u'?');
            ++i;
            continue;
        }
        if (in_codepage(c.unicode())) {
            out.append(c);
            continue;
        }
        if (replaced && !replaced->contains(c))
            replaced->append(c);
        // The output can be longer than the input: "Müller" gives "Mueller", and "…" gives three
        // characters.
        out.append(spell(c.unicode()));
    }
    return out;
}

QString ex_cut_text(const QString& text, int bytes)
{
    // Each QChar is counted as one stored byte, which holds only for text already passed through
    // ex_fit_codepage.
    if (text.size() <= bytes)
        return text;
    QString cut = text.left(bytes);
    const int blank = static_cast<int>(cut.lastIndexOf(u' '));
    // A blank in the first half is ignored, so a long first word is cut inside it instead of
    // wasting most of the room. Example: "alpha beta gamma" with bytes 10 gives "alpha beta"; the
    // blank at 5 is at least 10/2, so "alpha".
    if (blank >= bytes / 2)
        cut.truncate(blank);
    // Blanks and breaks left at the end are chopped, so the result can be shorter than the cut
    // point.
    while (cut.endsWith(u' ') || cut.endsWith(u'\n'))
        cut.chop(1);
    return cut;
}

int ex_unit_code(const QString& unit)
{
    // The table is built once, on the first call. Names must be written lower case and without
    // blanks to ever match the normalized input. A name listed under two codes would keep the
    // later one, since insert replaces.
    static const QHash<QString, int> codes = [] {
        // Spellings of English, Spanish, German and Hebrew bills.
        const struct {
            int code;
            const char* names;
        } table[] = {
            {1, "m3 cbm cum cu.m mc מ\"ק"},
            {2, "m2 qm sqm sq.m mq מ\"ר"},
            {3, "m ml lm lfm rm mtr metre meter מטר מ' מ\"א"},
            {4, "t to tn tm ton tons tonne tonnes טון"},
            {5, "u ud uds un unit units ea each no nr nos pc pcs piece pieces st stk stck stück "
                "stueck item items unidad unidades יח יח' יחידה"},
            {7, "h hr hrs hour hours std stunde stunden hora horas ש\"ע"},
            {8, "% pct percent"},
            {9, "kg kgs kilogram kilogramo kilogramos ק\"ג"},
            {10, "psch pa ps ls lump lumpsum lump-sum lumpsum. pauschal pauschale comp complete "
                 "קומפ קומפ' קומפלט"},
            {11, "d day days tag tage dia días dias jornada י\"ע"},
            {12, "point points pt pts punto puntos נק נק'"},
            {13, "kwh"},
            {15, "sys system sistema מערכת"},
            {16, "asmbl assembly מכלול"},
            {17, "inch in zoll pulgada אינץ"},
            {18, "dunam דונם"},
            {19, "month months mon mo mes meses monat monate חודש"},
            {20, "tree trees árbol arbol baum עץ"},
            {21, "plant plants planta pflanze שתיל"},
            {23, "l lt ltr liter litre litro litros ליטר"},
            {24, "cm ס\"מ"},
            {25, "km ק\"מ"},
            {34, "set sets juego satz ערכה"},
            {35, "g gr gram grams gramo gramm גרם"},
            {36, "year years yr año años ano jahr jahre שנה"},
            {37, "mm מ\"מ"},
            {38, "pair pairs par paar זוג"},
            {39, "room rooms habitación raum חדר"},
        };
        QHash<QString, int> h;
        for (const auto& t : table)
            for (const QString& n : QString::fromUtf8(t.names).split(u' ', Qt::SkipEmptyParts))
                h.insert(n, t.code);
        return h;
    }();
    QString u = unit.trimmed().toLower();
    u.replace(u'²', u'2')
        .replace(u'³', u'3')
        .replace(QStringLiteral("^2"), QStringLiteral("2"))
        .replace(QStringLiteral("^3"), QStringLiteral("3"))
        .replace(u'׳', u'\'')
        .replace(u'״', u'"');
    // Removing blanks lets "lump sum" match "lumpsum" and "Sq M" match "sqm".
    u.remove(u' ');
    if (auto it = codes.find(u); it != codes.end())
        return it.value();
    // Exact lookup comes first, so "lumpsum." still matches its own entry. Only after a miss are
    // trailing dots stripped, so "Stk." then finds "stk", code 5.
    while (u.endsWith(u'.'))
        u.chop(1);
    return codes.value(u, 0);
}

bool ex_quantity_in_range(double q)
{
    // NaN and infinities fail, zero falls below the bound, and the sign is ignored, so -5 counts
    // while 0.0005 does not.
    return std::isfinite(q) && std::fabs(q) >= 0.001 && std::fabs(q) <= 1e8;
}

bool ex_price_in_range(double p)
{
    return std::isfinite(p) && std::fabs(p) >= 0.001 && std::fabs(p) <= 1e9;
}
