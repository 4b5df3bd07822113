// Character sets of FIEBDC-3 files: Windows-1252 ("ANSI"), code pages 850
// (the format's default) and 437, and UTF-8 found in practice.
#include "exchange/bc3_text.h"

#include <QCoreApplication>
#include <cmath>
#include <cstring>

namespace
{

// Upper halves of the code pages (0x80 to 0xFF).
const char16_t cp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

const char16_t cp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F; its five unused
// bytes read as the control characters of the same number, as Windows does.
const char16_t cp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Maps a byte of 0x80 or above to its character. Only decode calls this, and only for such bytes,
// so the index is 0 to 127. UTF-8 never gets here because decode handles it first. Windows-1252
// falls to the default branch, where bytes from 0xA0 up are the Latin-1 characters of the same
// number.
char16_t upper(Bc3Charset cs, unsigned char b)
{
    switch (cs) {
    case Bc3Charset::Cp850:
        return cp850[b - 0x80];
    case Bc3Charset::Cp437:
        return cp437[b - 0x80];
    default:
        return b < 0xA0 ? cp1252[b - 0x80] : char16_t(b);
    }
}

// Only space, tab and line feed count. QString::trimmed would also strip other Unicode spaces,
// such as a no-break space, from the decoded text.
bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

QString trimmed(QString s)
{
    int b = 0, e = int(s.size());
    while (b < e && blank(s[b]))
        b++;
    while (e > b && blank(s[e - 1]))
        e--;
    return s.mid(b, e - b);
}

} // namespace

namespace
{

// The offset of the first byte that is not part of a well-formed UTF-8
// sequence, or -1 when all are.
qsizetype utf8_error(const unsigned char* p, qsizetype n)
{
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            i++;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
        // Lead bytes C2 to DF take one continuation byte. C0 and C1, which can only start overlong
        // forms, and F5 to FF are refused, as are stray continuation bytes 80 to BF.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80; // no overlong forms
            hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        // i + more >= n means the sequence runs past the end: E2 as the last byte is an error at
        // its own offset.
        if (i + more >= n || p[i + 1] < lo || p[i + 1] > hi)
            return i;
        // The bytes after the second need only be continuation bytes. The special ranges apply to
        // the second byte alone.
        for (int k = 2; k <= more; k++)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return i;
        i += more + 1;
    }
    return -1;
}

} // namespace

// Picks UTF-8 when the file has a byte order mark, or has bytes of 0x80 or above that all form
// valid UTF-8, whatever ~V declares, and adds a note when it declares something else. Otherwise
// the declared name decides, compared trimmed and upper-cased. Plain ASCII passes every check, so
// for it the declaration always decides.
int bc3_charset(const Bc3File& f, const QString& declared, Bc3Charset* cs, QString* note,
                QString* error)
{
    const QByteArray& d = *f.data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(d.constData()) + f.start;
    const qsizetype n = d.size() - f.start;
    const QString decl = declared.trimmed().toUpper();
    bool high = false;
    // Stops at the first high byte, so a file of ASCII alone is never scanned for UTF-8.
    for (qsizetype i = 0; i < n && !high; i++)
        high = bytes[i] >= 0x80;
    const qsizetype bad = high ? utf8_error(bytes, n) : -1;
    const bool utf8 = f.bom || (high && bad < 0);
    const bool says_utf8 = decl == u"UTF-8" || decl == u"UTF8";
    if (utf8) {
        *cs = Bc3Charset::Utf8;
        if (!says_utf8)
            *note = QCoreApplication::translate("bc3", "~V declares the character set \"%1\" "
                                                       "but the file's bytes are UTF-8 text: "
                                                       "read as UTF-8")
                        .arg(declared.trimmed());
        return 0;
    }
    // Declared UTF-8 with only ASCII bytes reads as UTF-8 with no note. High bytes here are not
    // valid UTF-8, and the error names the line of the first bad one.
    if (says_utf8) {
        if (!high) {
            *cs = Bc3Charset::Utf8;
            return 0;
        }
        int line = 1;
        for (qsizetype i = 0; i < bad; i++)
            line += bytes[i] == '\n';
        *error = QCoreApplication::translate("bc3", "line %1: the ~V record declares UTF-8 "
                                                    "but the bytes are not UTF-8 text (wrong "
                                                    "encoding)")
                     .arg(line);
        return 1;
    }
    // An empty declaration means code page 850 with no note. An unknown name also gets 850, with a
    // note.
    if (decl == u"ANSI" || decl == u"1252" || decl == u"WINDOWS-1252" || decl == u"CP1252")
        *cs = Bc3Charset::Cp1252;
    else if (decl == u"437" || decl == u"CP437")
        *cs = Bc3Charset::Cp437;
    else if (decl.isEmpty() || decl == u"850" || decl == u"CP850")
        *cs = Bc3Charset::Cp850;
    else {
        *cs = Bc3Charset::Cp850;
        *note = QCoreApplication::translate("bc3", "~V declares an unknown character set "
                                                   "\"%1\": read as code page 850, the "
                                                   "format's default")
                    .arg(declared.trimmed());
    }
    return 0;
}

QString bc3_charset_name(Bc3Charset cs)
{
    switch (cs) {
    case Bc3Charset::Utf8:
        return QStringLiteral("UTF-8");
    case Bc3Charset::Cp1252:
        return QStringLiteral("Windows-1252");
    case Bc3Charset::Cp850:
        return QStringLiteral("850");
    case Bc3Charset::Cp437:
        return QStringLiteral("437");
    }
    return QString();
}

namespace
{

// Single-byte sets map each byte to one UTF-16 unit, so out has exactly n units. Bytes below 0x80
// are ASCII in all three sets.
QString decode(const char* p, qsizetype n, Bc3Charset cs)
{
    if (cs == Bc3Charset::Utf8)
        return QString::fromUtf8(p, n);
    QString out(n, Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; i++) {
        const auto u = static_cast<unsigned char>(p[i]);
        o[i] = u < 0x80 ? char16_t(u) : upper(cs, u);
    }
    return out;
}

} // namespace

// Blanks are cut as bytes first. Text with no CR or LF is decoded straight from the file.
// Otherwise a copy is made with the line ends dropped, or, when keep_lines is set, with each CR
// LF, lone CR or LF turned into one '\n'. Without keep_lines the lines are joined with nothing
// between: "ab", CR LF, "cd" gives "abcd".
QString bc3_text(const Bc3File& f, Bc3Charset cs, const Bc3Sub& s, bool keep_lines)
{
    const char* p = f.data->constData();
    int b = s.begin, e = s.end;
    // Blanks at the ends go first: most fields then need no copy of their bytes.
    auto blank_byte = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (b < e && blank_byte(p[b]))
        b++;
    while (e > b && blank_byte(p[e - 1]))
        e--;
    const char* cr = static_cast<const char*>(std::memchr(p + b, '\r', size_t(e - b)));
    const char* lf = static_cast<const char*>(std::memchr(p + b, '\n', size_t(e - b)));
    if (!cr && !lf)
        return trimmed(decode(p + b, e - b, cs));
    QByteArray bytes;
    bytes.reserve(e - b);
    for (int i = b; i < e; i++) {
        const char c = p[i];
        if (c == '\r') {
            // CR LF or a lone CR: one line end
            if (keep_lines && !(i + 1 < e && p[i + 1] == '\n'))
                bytes.append('\n');
        } else if (c == '\n') {
            if (keep_lines)
                bytes.append('\n');
        } else {
            bytes.append(c);
        }
    }
    return trimmed(decode(bytes.constData(), bytes.size(), cs));
}

// Decodes as Windows-1252 whatever the file's set. Bytes below 0x80 come out the same in every set
// this reader knows.
QString bc3_ascii(const Bc3File& f, const Bc3Sub& s)
{
    return bc3_text(f, Bc3Charset::Cp1252, s);
}

// Returns 0 for empty or blank text, -1 for text that is not a plain decimal number, and 1 with *v
// set. Examples: " 1.5e3 " gives 1500, while "1,5", ".", "1e" and "1.2.3" give -1.
int bc3_number(const QString& text, double* v)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // sign, digits with at most one '.', at least one digit, an optional exponent
    qsizetype i = 0, n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        i++;
    int digits = 0, dots = 0;
    // isDigit also accepts digits of other scripts, which are refused here rather than counted.
    for (; i < n && (t[i].isDigit() || t[i] == u'.'); i++) {
        if (t[i] == u'.')
            dots++;
        else if (t[i].unicode() < 128)
            digits++;
        else
            return -1;
    }
    if (!digits || dots > 1)
        return -1;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        i++;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            i++;
        const qsizetype e0 = i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            i++;
        if (i == e0)
            return -1;
    }
    if (i != n)
        return -1;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return -1;
    *v = d;
    return 1;
}
