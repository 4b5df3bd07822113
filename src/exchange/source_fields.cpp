// Readers of a JSON source's fields with the ranges of their record bytes.
#include "exchange/source_fields.h"

#include "exchange/tender_json.h"
#include "shell/codepage.h"
#include "store/record_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cctype>
#include <cfloat>
#include <cmath>

// Exported copy of the record store's limit; tt_hex callers, apply_tail and take bound record
// lengths and byte offsets with it.
const int tt_record_max = LM_RECORD_MAX;

namespace
{

// Names the kind of a JSON value for refusal messages; undefined and null both read "nothing".
const char* type_name(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    default:
        return "nothing";
    }
}

// Builds a message such as "must be a string, not a number 12" from the wanted kind, the found
// kind and the value as the source wrote it.
QString not_a(const char* wanted, const QJsonValue& v)
{
    return QStringLiteral("must be %1, not %2 %3")
        .arg(QLatin1String(wanted), QLatin1String(type_name(v)), tt_shown(v));
}

// Every reader here treats absent and null alike: both give the field's default without a refusal.
bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

} // namespace

QString tt_shown(const QJsonValue& v)
{
    // QJsonDocument takes only an array or an object as its root, so the value is wrapped in a
    // one-element array and the brackets are cut off again.
    QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    text = text.mid(1, text.size() - 2); // the brackets
    // Caps the shown text at 40 bytes: the first 37 are kept and "..." is added, so a 100-byte
    // string shows as 37 bytes and the dots.
    if (text.size() > 40)
        text = text.left(37) + "...";
    return QString::fromUtf8(text);
}

bool tt_refuse(TtSrc& s, const QString& field, const QString& what)
{
    // Only the first refusal is kept; later calls leave the message as it is, so it names the
    // first bad field in reading order.
    if (!s.error->isEmpty())
        return false;
    // With where "items[3]" and field "unit" the message reads items[3]: "unit" must be ...; when
    // a whole section is wrong (where equals field) the prefix is left out.
    if (s.where == field) // a whole section
        *s.error = QStringLiteral("\"%1\" %2").arg(field, what);
    else
        *s.error = QStringLiteral("%1: \"%2\" %3").arg(s.where, field, what);
    // Always false, so a caller can return its result as a failure.
    return false;
}

int tt_whole_value(TtSrc& s, const QString& field, const QJsonValue& v, int lo, int hi, int def)
{
    if (absent(v))
        return def;
    if (!v.isDouble()) {
        tt_refuse(s, field, not_a("a whole number", v));
        return def;
    }
    double d = v.toDouble();
    // The range test is negated so that NaN, which fails every comparison, is refused as well; 2.5
    // fails the floor test, and 40000 fails the range when hi is TT_SHORT_MAX.
    if (!(d >= lo && d <= hi) || d != std::floor(d)) {
        tt_refuse(s, field,
                  QStringLiteral("must be a whole number from %1 to %2, not %3")
                      .arg(lo)
                      .arg(hi)
                      .arg(tt_shown(v)));
        return def;
    }
    // The value is integral and within an int range here, so the cast is exact.
    return static_cast<int>(d);
}

int tt_whole(TtSrc& s, const QJsonObject& o, const char* name, int lo, int hi, int def)
{
    return tt_whole_value(s, QLatin1String(name), o.value(QLatin1String(name)), lo, hi, def);
}

double tt_double(TtSrc& s, const QJsonObject& o, const char* name, double def)
{
    QJsonValue v = o.value(QLatin1String(name));
    if (absent(v))
        return def;
    // Non-numbers and non-finite numbers are both refused and give def.
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        tt_refuse(s, QLatin1String(name), not_a("a finite number", v));
        return def;
    }
    return v.toDouble();
}

float tt_float(TtSrc& s, const QJsonObject& o, const char* name, double def)
{
    // tt_double reports a refusal only through s.error, so comparing the message before and after
    // the call tells whether d came from a refused field; only an accepted value is range-checked
    // below.
    QString before = *s.error;
    double d = tt_double(s, o, name, def);
    // A double such as 1e39 passes tt_double but cannot be held by a float, so it is refused and
    // def is written instead.
    if (*s.error == before && std::fabs(d) > FLT_MAX) {
        tt_refuse(s, QLatin1String(name),
                  QStringLiteral("is beyond the range of a float (%1), not %2")
                      .arg(FLT_MAX)
                      .arg(tt_shown(o.value(QLatin1String(name)))));
        d = def;
    }
    return static_cast<float>(d);
}

bool tt_flag(TtSrc& s, const QJsonObject& o, const char* name)
{
    QJsonValue v = o.value(QLatin1String(name));
    if (v.isBool())
        return v.toBool();
    // An absent or null value converts to 0.0 and so reads as false; a number is taken only when
    // it is exactly 0 or 1.
    if (absent(v) || (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1)))
        return v.toDouble() != 0;
    tt_refuse(s, QLatin1String(name),
              QStringLiteral("must be true or false (or 1 or 0), not %1").arg(tt_shown(v)));
    return false;
}

QString tt_text(TtSrc& s, const QJsonObject& o, const char* name, int width, bool rtl)
{
    QJsonValue v = o.value(QLatin1String(name));
    if (absent(v))
        return {};
    if (!v.isString()) {
        tt_refuse(s, QLatin1String(name), not_a("a string", v));
        return {};
    }
    QString text = v.toString();
    // Each character at or above U+0020 needs a code page 862 byte; a literal '?' passes because
    // it is its own byte, and control characters are left to tt_text_to_stored, which stores them
    // as single bytes.
    for (QChar c : text) {
        // '?' is what the code page writes for a character it lacks.
        if (c != QLatin1Char('?') && c.unicode() >= 0x20 &&
            lm_unicode_to_cp862(c.unicode()) == '?') {
            tt_refuse(s, QLatin1String(name),
                      QStringLiteral("holds U+%1, which code page 862 has not")
                          .arg(c.unicode(), 4, 16, QLatin1Char('0')));
            return {};
        }
    }
    // The width is measured on the stored form, the bytes the record gives the field, not on the
    // QString; a width of -1 skips the check.
    if (width >= 0) {
        qsizetype stored = tt_text_to_stored(text, rtl).size();
        if (stored > width) {
            tt_refuse(
                s, QLatin1String(name),
                QStringLiteral("is %1 characters long; its field holds %2").arg(stored).arg(width));
            return {};
        }
    }
    return text;
}

std::vector<int> tt_wholes(TtSrc& s, const QJsonObject& o, const char* name, int count, int lo,
                           int hi, bool* given)
{
    // Filled with zeros first, so missing trailing entries and the entries of a refused array read
    // as 0.
    std::vector<int> out(static_cast<std::size_t>(count), 0);
    QJsonValue v = o.value(QLatin1String(name));
    // *given is true even when the value then turns out not to be an array.
    if (given)
        *given = !absent(v);
    if (absent(v))
        return out;
    if (!v.isArray()) {
        tt_refuse(s, QLatin1String(name), not_a("an array of numbers", v));
        return out;
    }
    QJsonArray a = v.toArray();
    // Fewer entries than count are allowed: [1, 2] with count 6 gives 1, 2, 0, 0, 0, 0.
    if (a.size() > count) {
        tt_refuse(s, QLatin1String(name),
                  QStringLiteral("has %1 numbers; at most %2").arg(a.size()).arg(count));
        return out;
    }
    // Each element is named "name[i]" in a refusal; a bad element reads as 0 and the following
    // ones are still read.
    for (int i = 0; i < a.size(); ++i)
        out[static_cast<std::size_t>(i)] = tt_whole_value(
            s, QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i), a.at(i), lo, hi, 0);
    return out;
}

QByteArray tt_hex(TtSrc& s, const QString& field, const QJsonValue& v, int max_bytes)
{
    if (absent(v))
        return {};
    if (!v.isString()) {
        tt_refuse(s, field, not_a("a string of hex digits", v));
        return {};
    }
    QString text = v.toString();
    // Measured before anything is allocated for it.
    if (text.size() / 2 > max_bytes) {
        tt_refuse(s, field,
                  QStringLiteral("holds %1 bytes; at most %2").arg(text.size() / 2).arg(max_bytes));
        return {};
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        // The code unit is tested below 128 first, so std::isxdigit only ever sees ASCII values.
        if (c >= 128 || !std::isxdigit(c)) {
            tt_refuse(s, field,
                      QStringLiteral("is not hex: character %1 is \"%2\"").arg(i).arg(text.at(i)));
            return {};
        }
    }
    // An odd count such as "abc" passes the length test (1 byte) and every digit test, so it is
    // refused here.
    if (text.size() % 2) {
        tt_refuse(s, field, QStringLiteral("has an odd number of hex digits"));
        return {};
    }
    // Every character has been checked to be an ASCII hex digit, so the Latin-1 conversion and
    // fromHex lose nothing.
    return QByteArray::fromHex(text.toLatin1());
}
