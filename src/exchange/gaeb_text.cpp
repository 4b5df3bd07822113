// GAEB texts as plain lines and GAEB decimals (see gaeb_text.h).
#include "exchange/gaeb_text.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

const char* const gaeb_note_mark = "gaeb";
const char* const gaeb_note_x83 = "X83";

namespace
{

// Block elements that close the line before them and end one of their own. Table cells (td, th)
// only owe a blank, and br is handled on its own.
bool is_paragraph(QStringView n)
{
    return n == u"p" || n == u"div" || n == u"li" || n == u"tr" || n == u"h1" || n == u"h2" ||
           n == u"h3";
}

// Plain lines built from the text's pieces.
struct Lines {
    // Finished lines, each trimmed. An empty string is an empty line, and runs of them are
    // collapsed only in text().
    QStringList done;
    // The line being built from character data.
    QString cur;
    bool blank = false; // a blank is owed before the next character
    // Splits s into runs of kept characters and runs of folding white space. A white-space run
    // only sets blank, so one blank is written before the next visible run and never at the start
    // of a line; blank also carries across calls. Example: "  a \n b" with an empty cur gives "a
    // b".
    void add(QStringView s)
    {
        // Runs of other characters are appended whole.
        qsizetype i = 0;
        while (i < s.size()) {
            qsizetype j = i;
            // Stops only at white space other than U+00A0, so a no-break space stays inside the
            // run.
            while (j < s.size() && !(s[j].isSpace() && s[j] != QChar(0xA0)))
                ++j;
            if (j > i) {
                if (blank && !cur.isEmpty())
                    cur += QLatin1Char(' ');
                blank = false;
                cur += s.mid(i, j - i);
            }
            // U+00A0 is a wanted blank, kept; other white space folds.
            while (j < s.size() && s[j].isSpace() && s[j] != QChar(0xA0)) {
                blank = true;
                ++j;
            }
            i = j;
        }
    }
    // Closes the line even when it is empty, which is how br produces empty lines. The owed blank
    // is dropped so that the next line does not open with one.
    void end_line()
    {
        done << cur.trimmed();
        cur.clear();
        blank = false;
    }
    // Closes a non-blank last line, then drops every empty line that opens the text or follows
    // another empty line, and finally the trailing ones. For example done ["", "a", "", "", "b",
    // ""] gives "a\n\nb".
    QString text()
    {
        if (!cur.trimmed().isEmpty())
            end_line();
        QStringList out;
        for (const QString& l : done) {
            if (l.isEmpty() && (out.isEmpty() || out.last().isEmpty()))
                continue;
            out << l;
        }
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out.join(QLatin1Char('\n'));
    }
};

} // namespace

// depth starts at 1 for the element the reader stands on and follows every start and end tag. The
// loop therefore stops on the matching end element and leaves the reader there. Comments and
// processing instructions are ignored.
bool gaeb_read_text(QXmlStreamReader& r, QString* out, int* bidder_parts)
{
    Lines lines;
    int depth = 1;
    // Lines already done when the innermost paragraph opened: an empty
    // paragraph is an empty line, a paragraph ending in br adds none.
    qsizetype para_start = -1;
    while (depth > 0 && !r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Two br in a row therefore give an empty line.
            if (r.name() == u"br") {
                lines.end_line();
            } else if (is_paragraph(r.name())) {
                // Text already on the line is closed first, so a paragraph never continues a line
                // begun before it.
                if (!lines.cur.trimmed().isEmpty())
                    lines.end_line();
                para_start = lines.done.size();
            } else if (r.name() == u"td" || r.name() == u"th") {
                // Cells of one row stay on one line, separated by a blank.
                lines.blank = true;
            } else if (bidder_parts && r.name() == u"TextComplement" &&
                       r.attributes().value(QLatin1String("Kind")) == u"Bidder") {
                // Counted on the start tag; the element's content is still read as text.
                ++*bidder_parts;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            // depth > 0 leaves out the end tag of the element being read, even when that element
            // is itself a p. After a nested paragraph ends, para_start is -1 and never equals
            // done.size(), so the outer paragraph adds a line only when text follows.
            if (depth > 0 && is_paragraph(r.name())) {
                if (!lines.cur.trimmed().isEmpty() || lines.done.size() == para_start)
                    lines.end_line();
                para_start = -1;
            }
            break;
        case QXmlStreamReader::Characters:
            lines.add(r.text());
            break;
        default:
            break;
        }
    }
    // On a reader error *out is left unchanged.
    if (r.hasError())
        return false;
    *out = lines.text();
    return true;
}

bool gaeb_parse_decimal(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return false;
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        ++i;
    int digits = 0;
    int points = 0;
    for (; i < t.size(); ++i) {
        if (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'))
            ++digits;
        else if (t[i] == QLatin1Char('.') && ++points == 1)
            continue;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

namespace
{

// The length of the UTF-8 sequence at data[i], or 0 when it is not one.
int utf8_length(const unsigned char* p, qsizetype left)
{
    // A byte below 0x80 is ASCII and stands alone.
    const unsigned c = p[0];
    if (c < 0x80)
        return 1;
    int n = 0;
    unsigned min = 0, cp = 0;
    // The lead byte gives the length and the smallest code point that length may encode. A
    // continuation byte, or 0xF8..0xFF, as lead falls to the else branch.
    if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data is invalid.
    if (left < n)
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    // Rejects overlong forms (C0 80 builds cp 0, below min 0x80), values past U+10FFFF and UTF-16
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

qsizetype gaeb_bad_utf8(const QByteArray& data, qint64* line, qint64* column)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return -1;
    if (data.startsWith("<?xml")) {
        // Only the declaration up to "?>" is searched, or the first 200 bytes when "?>" is
        // missing. A declaration without an encoding attribute lets the scan go on.
        static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const qsizetype end = data.indexOf("?>");
        const QString decl = QString::fromLatin1(data.left(end < 0 ? 200 : end));
        const QRegularExpressionMatch m = enc.match(decl);
        if (m.hasMatch()) {
            const QString e = m.captured(1).trimmed().toLower();
            if (e != QLatin1String("utf-8") && e != QLatin1String("utf8"))
                return -1;
        }
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype size = data.size();
    qint64 l = 1, col = 1;
    for (qsizetype i = 0; i < size;) {
        const int n = utf8_length(p + i, size - i);
        if (n == 0) {
            *line = l;
            *column = col;
            return i;
        }
        if (p[i] == '\n') {
            ++l;
            col = 1;
        } else {
            ++col;
        }
        i += n;
    }
    return -1;
}
