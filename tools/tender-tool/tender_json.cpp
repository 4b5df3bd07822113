// JSON source <-> tender records. Every record kind has an encoder (source
// object -> bytes) and a decoder (bytes -> object); a decoder keeps the bytes
// its encoder would not give back in "extra" / "length", so that encoding a
// dump reproduces the record byte for byte.
#include "tender_json.h"

#include "records/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"
#include "textwin/codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{

using Bytes = QByteArray;

// Byte views of a record for the lm_* put and get helpers; the non-const view goes through data(),
// which detaches a shared QByteArray before it is written.
unsigned char* u(Bytes& r)
{
    return reinterpret_cast<unsigned char*>(r.data());
}
const unsigned char* u(const Bytes& r)
{
    return reinterpret_cast<const unsigned char*>(r.constData());
}

// JSON booleans read as 1 or 0 and numbers as themselves; a missing key, a string or null gives
// def. So "rtl": true and "rtl": 1 encode alike.
double num(const QJsonObject& o, const char* name, double def = 0)
{
    QJsonValue v = o.value(QLatin1String(name));
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return v.isDouble() ? v.toDouble() : def;
}

// Rounds to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int inum(const QJsonObject& o, const char* name, int def = 0)
{
    return static_cast<int>(std::lround(num(o, name, def)));
}

// A missing or non-string value gives an empty string.
QString str(const QJsonObject& o, const char* name)
{
    return o.value(QLatin1String(name)).toString();
}

// A float as the shortest decimal that reads back as the same float.
QJsonValue float_value(float f)
{
    // NaN and infinity have no JSON form and go out as null, which num reads back as its default.
    if (!std::isfinite(f))
        return QJsonValue(QJsonValue::Null);
    char buf[32];
    // to_chars without a precision gives the shortest digits that read back as this float, so 0.1f
    // becomes 0.1 instead of the 0.100000001490116 that a plain widening to double would show.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return QJsonValue(std::strtod(buf, nullptr));
}

QJsonValue double_value(double d)
{
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
}

// Entries missing from "key" become 0, and entries past LM_LEVELS are ignored; each value is
// narrowed to short.
void key_from_json(const QJsonObject& o, LmTenderKey* k)
{
    QJsonArray a = o.value(QLatin1String("key")).toArray();
    for (int i = 0; i < LM_LEVELS; ++i)
        k->n[i] = static_cast<short>(i < a.size() ? a.at(i).toInt() : 0);
}

QJsonArray key_to_json(const LmTenderKey& k)
{
    QJsonArray a;
    for (int i = 0; i < LM_LEVELS; ++i)
        a.append(k.n[i]);
    return a;
}

// Makes a zero-filled record of len bytes with its key at the front; kind and sub are set after
// the copy, so they override whatever numbers held.
Bytes new_record(int len, int kind, int sub, const LmTenderKey* numbers)
{
    Bytes r(len, '\0');
    LmTenderKey k{};
    if (numbers)
        k = *numbers;
    k.kind = static_cast<unsigned char>(kind);
    k.sub = static_cast<unsigned char>(sub);
    lm_key_put(u(r), &k);
    return r;
}

// Writes a text field: stored form cut to width, the rest filled with pad.
void put_text(Bytes& r, int off, int width, const QString& text, bool rtl, char pad)
{
    // The width counts stored bytes, so text longer than the field is cut after conversion, and
    // shorter text is filled with pad to the full width.
    Bytes s = tt_text_to_stored(text, rtl).left(width);
    std::memcpy(r.data() + off, s.constData(), static_cast<std::size_t>(s.size()));
    for (int i = static_cast<int>(s.size()); i < width; ++i)
        r[off + i] = pad;
}

// Reads a text field up to NUL (or 127), trailing blanks dropped when trim.
QString get_text(const Bytes& r, int off, int width, bool rtl, bool stop127, bool trim)
{
    // Reading stops at width, at the record's end, at a NUL, or at 127 when stop127 is set; trim
    // then drops trailing blanks only, so "AB  " reads as "AB".
    int n = 0;
    while (n < width && off + n < r.size()) {
        unsigned char c = u(r)[off + n];
        if (c == 0 || (stop127 && c == 127))
            break;
        ++n;
    }
    Bytes s = r.mid(off, n);
    if (trim)
        while (!s.isEmpty() && s.endsWith(' '))
            s.chop(1);
    return tt_text_from_stored(s, rtl);
}

// "length" and "extra" of a source object over the canonical bytes.
void apply_tail(Bytes& r, const QJsonObject& o)
{
    // A non-negative "length" truncates or zero-extends the canonical bytes before the patches are
    // applied, and a patch beyond that length grows the record again.
    if (o.contains(QLatin1String("length"))) {
        int len = inum(o, "length");
        if (len >= 0)
            r.resize(len, '\0');
    }
    QJsonObject extra = o.value(QLatin1String("extra")).toObject();
    // Each "extra" entry maps a decimal byte offset to hex bytes copied there; keys that are not
    // non-negative integers are skipped.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        bool ok = false;
        int off = it.key().toInt(&ok);
        if (!ok || off < 0)
            continue;
        Bytes b = Bytes::fromHex(it.value().toString().toLatin1());
        if (r.size() < off + b.size())
            r.resize(off + b.size(), '\0');
        std::memcpy(r.data() + off, b.constData(), static_cast<std::size_t>(b.size()));
    }
}

// Adds "length" / "extra" so that apply_tail(canonical) gives actual.
void add_tail(QJsonObject& o, const Bytes& canonical, const Bytes& actual)
{
    // Bytes of actual beyond the end of canonical are compared with 0, because apply_tail
    // zero-extends when "length" grows the record.
    if (canonical.size() != actual.size())
        o.insert(QLatin1String("length"), static_cast<int>(actual.size()));
    QJsonObject extra;
    int n = static_cast<int>(actual.size());
    for (int i = 0; i < n;) {
        char c = i < canonical.size() ? canonical[i] : '\0';
        if (actual[i] == c) {
            ++i;
            continue;
        }
        // A run of differing bytes; short equal stretches are taken along.
        int start = i, end = i + 1, same = 0;
        for (int j = i + 1; j < n && same <= 4; ++j) {
            char cj = j < canonical.size() ? canonical[j] : '\0';
            if (actual[j] == cj) {
                ++same;
            } else {
                same = 0;
                end = j + 1;
            }
        }
        // The bridged equal bytes go into the hex too; writing them over canonical changes
        // nothing.
        extra.insert(QString::number(start),
                     QString::fromLatin1(actual.mid(start, end - start).toHex()));
        i = end;
    }
    if (!extra.isEmpty())
        o.insert(QLatin1String("extra"), extra);
}

// ---- encoders -----------------------------------------------------------------

Bytes enc_header(const QJsonObject& o)
{
    // The header's own text direction decides how the name and lines are stored; the code is
    // always stored left to right, and the blank padding matches the trimming in dec_header.
    Bytes r = new_record(LM_HEADER_LEN, LM_KIND_HEADER, 0, nullptr);
    bool rtl = num(o, "text_direction") != 0;
    put_text(r, LM_HEADER_NAME, LM_HEADER_NAME_LEN, str(o, "name"), rtl, ' ');
    put_text(r, LM_HEADER_LINE1, LM_HEADER_LINE_LEN, str(o, "line1"), rtl, ' ');
    put_text(r, LM_HEADER_LINE2, LM_HEADER_LINE_LEN, str(o, "line2"), rtl, ' ');
    put_text(r, LM_HEADER_CODE, LM_HEADER_CODE_LEN, str(o, "code"), false, ' ');
    lm_put_i16(u(r), LM_HEADER_NUMBER, inum(o, "number"));
    // Only the first two entries of "report_flags" are kept; a missing entry is 0.
    QJsonArray flags = o.value(QLatin1String("report_flags")).toArray();
    u(r)[LM_HEADER_REPORT_FLAG1] =
        static_cast<unsigned char>(flags.size() > 0 ? flags[0].toInt() : 0);
    u(r)[LM_HEADER_REPORT_FLAG2] =
        static_cast<unsigned char>(flags.size() > 1 ? flags[1].toInt() : 0);
    u(r)[LM_HEADER_TEXT_DIRECTION] = static_cast<unsigned char>(inum(o, "text_direction"));
    lm_put_float(u(r), LM_HEADER_LEVY, static_cast<float>(num(o, "levy_percent")));
    lm_put_i16(u(r), LM_HEADER_FORMAT_LEVEL, inum(o, "format_level"));
    apply_tail(r, o);
    return r;
}

// Widths used when the source has no "widths" key: 2, 2, 2 and 3 for the four middle levels, and
// none for the first and last.
const int default_widths[LM_LEVELS] = {0, 2, 2, 2, 3, 0};

Bytes enc_settings(const QJsonObject& o)
{
    Bytes r = new_record(LM_SET_LEN, LM_KIND_SETTINGS, 1, nullptr);
    QJsonArray w = o.value(QLatin1String("widths")).toArray();
    QJsonArray w2 = o.value(QLatin1String("second_widths")).toArray();
    QJsonArray f = o.value(QLatin1String("flags")).toArray();
    bool has_w = o.contains(QLatin1String("widths"));
    bool has_f = o.contains(QLatin1String("flags"));
    // An absent "widths" falls back to default_widths, but a short array that is present gives 0
    // for the rest; second widths always default to 0.
    for (int i = 0; i < LM_LEVELS; ++i) {
        int width = has_w ? (i < w.size() ? w[i].toInt() : 0) : default_widths[i];
        u(r)[LM_SET_WIDTHS + i] = static_cast<unsigned char>(width);
        u(r)[LM_SET_SECOND_WIDTHS + i] =
            static_cast<unsigned char>(i < w2.size() ? w2[i].toInt() : 0);
        // Without flags a used level shows in both codes.
        int flags = has_f ? (i < f.size() ? f[i].toInt() : 0) : (width ? 3 : 0);
        u(r)[LM_SET_FLAGS + i] = static_cast<unsigned char>(flags);
    }
    QString sep = str(o, "separator");
    // Only the first character of "separator" is stored, converted to code page 862; an empty
    // separator stores 0, which dec_settings turns back into an empty string.
    u(r)[LM_SET_SEPARATOR] = sep.isEmpty() ? 0 : lm_unicode_to_cp862(sep.at(0).unicode());
    lm_put_i16(u(r), LM_SET_LOCK, inum(o, "lock"));
    lm_put_i16(u(r), LM_SET_SUBMISSION_COUNT, inum(o, "submission_count"));
    lm_put_i16(u(r), LM_SET_CURRENT_SUBMISSION, inum(o, "current_submission"));
    // Takes up to four Latin-1 bytes; a shorter code leaves the rest of the field zero.
    Bytes check = str(o, "check_code").toLatin1().left(4);
    std::memcpy(r.data() + LM_SET_CHECK_CODE, check.constData(),
                static_cast<std::size_t>(check.size()));
    lm_put_i16(u(r), LM_SET_UNPRICED, inum(o, "unpriced"));
    // The version and its marker byte are written only for a JSON number; null or a missing key
    // leaves both zero, which dec_settings reads back as null.
    QJsonValue mv = o.value(QLatin1String("min_version"));
    if (mv.isDouble()) {
        u(r)[LM_SET_MIN_VERSION_GIVEN] = 1;
        lm_put_i16(u(r), LM_SET_MIN_VERSION, mv.toInt());
    }
    // A missing "issuing_version" is written as 2.90.
    lm_put_float(u(r), LM_SET_ISSUING_VERSION, static_cast<float>(num(o, "issuing_version", 2.90)));
    lm_put_float(u(r), LM_SET_TEXT_METRIC, static_cast<float>(num(o, "text_metric")));
    apply_tail(r, o);
    return r;
}

Bytes enc_display_code(const QString& code)
{
    // Settings kind with sub 2 at fixed length; only the code is set, NUL-padded to its field.
    Bytes r = new_record(LM_TENDER_FIXED_LEN, LM_KIND_SETTINGS, 2, nullptr);
    // The program reads it as a right-to-left line (see tender_file.cpp).
    put_text(r, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, code, true, '\0');
    return r;
}

// Returns the position of c in lm_level_letters, or -1. The check on toLatin1() is needed because
// strchr also finds the terminating NUL, and a character outside Latin-1 converts to 0.
int level_of_kind(QChar c)
{
    const char* p = std::strchr(lm_level_letters, c.toLatin1());
    return (p && c.toLatin1()) ? static_cast<int>(p - lm_level_letters) : -1;
}

Bytes enc_level(const QJsonObject& o, QString* error)
{
    QString kind = str(o, "kind");
    int level = kind.size() == 1 ? level_of_kind(kind.at(0)) : -1;
    // Only the first four letters are level kinds here; the empty record tells
    // tt_records_from_json that error was set.
    if (level < 0 || level > 3) {
        *error =
            QStringLiteral("a level's \"kind\" must be \"P\", \"M\", \"R\" or \"T\", not \"%1\"")
                .arg(kind);
        return {};
    }
    LmTenderKey k{};
    key_from_json(o, &k);
    // The kind byte is the level's letter itself.
    Bytes r = new_record(LM_LEVEL_LEN, lm_level_letters[level], 0, &k);
    bool rtl = num(o, "rtl") != 0;
    lm_put_float(u(r), LM_LEVEL_DISCOUNT, static_cast<float>(num(o, "discount")));
    u(r)[LM_LEVEL_RTL] = rtl ? 1 : 0;
    lm_put_double(u(r), LM_LEVEL_SECTION_TOTAL, num(o, "section_total"));
    lm_put_double(u(r), LM_LEVEL_NET_TOTAL, num(o, "net_total"));
    put_text(r, LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, str(o, "title"), rtl, '\0');
    apply_tail(r, o);
    return r;
}

// Items have no fixed length: the fields end at LM_ITEM_DESCRIPTION, followed by the stored
// description and a 127 end byte. apply_tail runs last, so "length" and "extra" can reach into the
// description.
Bytes enc_item(const QJsonObject& o)
{
    LmTenderKey k{};
    key_from_json(o, &k);
    bool rtl = num(o, "rtl") != 0;
    Bytes desc = tt_text_to_stored(str(o, "description"), rtl);
    Bytes r = new_record(LM_ITEM_DESCRIPTION, LM_KIND_ITEM, 0, &k);
    u(r)[LM_ITEM_FLAGS] = static_cast<unsigned char>(inum(o, "flags"));
    u(r)[LM_ITEM_UNIT] = static_cast<unsigned char>(inum(o, "unit"));
    u(r)[LM_ITEM_RTL] = rtl ? 1 : 0;
    lm_put_double(u(r), LM_ITEM_PRICE, num(o, "price"));
    lm_put_double(u(r), LM_ITEM_QUANTITY, num(o, "quantity"));
    r.append(desc);
    r.append(char(127));
    apply_tail(r, o);
    return r;
}

Bytes enc_totals(const QJsonObject& o)
{
    LmTenderKey k{};
    key_from_json(o, &k);
    // The sub byte carries the level of the totals.
    Bytes r = new_record(LM_TOTALS_LEN, LM_KIND_TOTALS, inum(o, "level"), &k);
    u(r)[LM_TOTALS_STALE] = static_cast<unsigned char>(inum(o, "stale"));
    lm_put_double(u(r), LM_TOTALS_AMOUNT, num(o, "amount"));
    lm_put_double(u(r), LM_TOTALS_DISCOUNTS, num(o, "discounts"));
    lm_put_double(u(r), LM_TOTALS_THIRD, num(o, "third"));
    lm_put_double(u(r), LM_TOTALS_DISCOUNT, num(o, "discount"));
    apply_tail(r, o);
    return r;
}

Bytes enc_submission(const QJsonObject& o, bool rtl)
{
    // The sub byte carries the submission's number; identity is always stored left to right, while
    // name and third follow the header direction passed in.
    Bytes r = new_record(LM_SUB_LEN, LM_KIND_SUBMISSION, inum(o, "number"), nullptr);
    lm_put_double(u(r), LM_SUB_REPORT_TOTAL, num(o, "report_total"));
    lm_put_double(u(r), LM_SUB_TOTAL, num(o, "total"));
    put_text(r, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, str(o, "identity"), false, ' ');
    put_text(r, LM_SUB_NAME, LM_SUB_NAME_LEN, str(o, "name"), rtl, ' ');
    put_text(r, LM_SUB_THIRD, LM_SUB_THIRD_LEN, str(o, "third"), rtl, ' ');
    u(r)[LM_SUB_DELIVERED] = static_cast<unsigned char>(inum(o, "delivered"));
    apply_tail(r, o);
    return r;
}

// Lines 1 to 3 go into N/10, line 4 into N/11.
void enc_discounts(const QJsonArray& lines, bool rtl, Bytes* first, Bytes* second)
{
    *first = new_record(LM_DISC_LEN, LM_KIND_DISCOUNTS, LM_DISC_SUB_FIRST, nullptr);
    *second = new_record(LM_DISC_LEN, LM_KIND_DISCOUNTS, LM_DISC_SUB_SECOND, nullptr);
    for (int i = 0; i < lines.size() && i < 4; ++i) {
        QJsonObject line = lines[i].toObject();
        Bytes& r = i < 3 ? *first : *second;
        int slot = i < 3 ? i : 0;
        u(r)[LM_DISC_FLAGS + slot] = LM_DISC_LINE_FLAG;
        lm_put_double(u(r), LM_DISC_PERCENTS + 8 * slot, num(line, "percent"));
        put_text(r, LM_DISC_LABELS + LM_DISC_LABEL_LEN * slot, LM_DISC_LABEL_LEN,
                 str(line, "label"), rtl, ' ');
    }
}

Bytes enc_raw(const QJsonObject& o, QString* error)
{
    // A one-letter string gives that letter's code and a number gives itself; anything else fails
    // with an empty record.
    QJsonValue kv = o.value(QLatin1String("kind"));
    int kind = 0;
    if (kv.isString() && kv.toString().size() == 1)
        kind = kv.toString().at(0).toLatin1();
    else if (kv.isDouble())
        kind = kv.toInt();
    else {
        *error = QStringLiteral("a raw record's \"kind\" must be a letter or a number");
        return {};
    }
    // Padded to the key length so that a key can always be read from the record and written into
    // it.
    Bytes r = Bytes::fromHex(str(o, "hex").toLatin1());
    if (r.size() < LM_TENDER_KEY_LEN)
        r.resize(LM_TENDER_KEY_LEN, '\0');
    LmTenderKey k{};
    key_from_json(o, &k);
    k.kind = static_cast<unsigned char>(kind);
    k.sub = static_cast<unsigned char>(inum(o, "sub"));
    // Key fields given override the first 14 bytes of the hex.
    if (o.contains(QLatin1String("key")) || o.contains(QLatin1String("sub")) || kv.isString() ||
        kv.isDouble())
        lm_key_put(u(r), &k);
    return r;
}

// Record G: the file-info kind with a 32-bit stamp, which tt_make sets to the data file's size.
Bytes file_info_record(int stamp)
{
    Bytes r = new_record(LM_FILE_INFO_LEN, LM_KIND_FILE_INFO, 0, nullptr);
    lm_put_i32(u(r), LM_FILE_INFO_STAMP, stamp);
    return r;
}

// ---- decoders -------------------------------------------------------------------

// A copy at least `len` bytes long (zero-filled) to decode from.
Bytes padded(const Bytes& r, int len)
{
    // Decoders read fixed offsets, so a short record is read from a zero-extended copy; add_tail
    // still compares against the original and so records the true length.
    Bytes p = r;
    if (p.size() < len)
        p.resize(len, '\0');
    return p;
}

QJsonObject dec_header(const Bytes& rec)
{
    // Each decoder reads the fields, encodes them again, and lets add_tail keep whatever that
    // encoding does not reproduce, such as bytes after a text's NUL or non-blank padding.
    Bytes r = padded(rec, LM_HEADER_LEN);
    QJsonObject o;
    bool rtl = u(r)[LM_HEADER_TEXT_DIRECTION] != 0;
    o.insert("name", get_text(r, LM_HEADER_NAME, LM_HEADER_NAME_LEN, rtl, false, true));
    o.insert("line1", get_text(r, LM_HEADER_LINE1, LM_HEADER_LINE_LEN, rtl, false, true));
    o.insert("line2", get_text(r, LM_HEADER_LINE2, LM_HEADER_LINE_LEN, rtl, false, true));
    o.insert("code", get_text(r, LM_HEADER_CODE, LM_HEADER_CODE_LEN, false, false, true));
    o.insert("number", lm_get_i16(u(r), LM_HEADER_NUMBER));
    o.insert("report_flags",
             QJsonArray{u(r)[LM_HEADER_REPORT_FLAG1], u(r)[LM_HEADER_REPORT_FLAG2]});
    o.insert("text_direction", u(r)[LM_HEADER_TEXT_DIRECTION]);
    o.insert("levy_percent", float_value(lm_get_float(u(r), LM_HEADER_LEVY)));
    o.insert("format_level", lm_get_i16(u(r), LM_HEADER_FORMAT_LEVEL));
    add_tail(o, enc_header(o), rec);
    return o;
}

QJsonObject dec_settings(const Bytes& rec)
{
    Bytes r = padded(rec, LM_SET_LEN);
    QJsonObject o;
    QJsonArray w, w2, f;
    for (int i = 0; i < LM_LEVELS; ++i) {
        // Widths are read as signed char, so a stored 255 shows as -1; enc_settings casts back to
        // unsigned char and writes 255 again.
        w.append(static_cast<signed char>(u(r)[LM_SET_WIDTHS + i]));
        w2.append(static_cast<signed char>(u(r)[LM_SET_SECOND_WIDTHS + i]));
        f.append(u(r)[LM_SET_FLAGS + i]);
    }
    o.insert("widths", w);
    o.insert("second_widths", w2);
    o.insert("flags", f);
    unsigned char sep = u(r)[LM_SET_SEPARATOR];
    o.insert("separator", sep ? QString(QChar(lm_cp862_to_unicode(sep))) : QString());
    o.insert("lock", lm_get_i16(u(r), LM_SET_LOCK));
    o.insert("submission_count", lm_get_i16(u(r), LM_SET_SUBMISSION_COUNT));
    o.insert("current_submission", lm_get_i16(u(r), LM_SET_CURRENT_SUBMISSION));
    // The check code ends at its first NUL.
    o.insert("check_code",
             QString::fromLatin1(r.mid(LM_SET_CHECK_CODE, 4)).section(QChar(0), 0, 0));
    o.insert("unpriced", lm_get_i16(u(r), LM_SET_UNPRICED));
    // Only a marker of exactly 1 gives a number; any other marker value is left to "extra", since
    // enc_settings writes either 1 or nothing.
    if (u(r)[LM_SET_MIN_VERSION_GIVEN] == 1)
        o.insert("min_version", lm_get_i16(u(r), LM_SET_MIN_VERSION));
    else
        o.insert("min_version", QJsonValue(QJsonValue::Null));
    o.insert("issuing_version", float_value(lm_get_float(u(r), LM_SET_ISSUING_VERSION)));
    o.insert("text_metric", float_value(lm_get_float(u(r), LM_SET_TEXT_METRIC)));
    add_tail(o, enc_settings(o), rec);
    return o;
}

QJsonObject dec_level(const Bytes& rec, const LmTenderKey& k)
{
    Bytes r = padded(rec, LM_LEVEL_LEN);
    QJsonObject o;
    bool rtl = u(r)[LM_LEVEL_RTL] != 0;
    // The kind is taken from the key, and enc_level turns it back into the level.
    o.insert("kind", QString(QChar(k.kind)));
    o.insert("key", key_to_json(k));
    // enc_level pads titles with NUL, so they stop at NUL or 127 and are not trimmed.
    o.insert("title", get_text(r, LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, rtl, true, false));
    o.insert("rtl", rtl);
    o.insert("discount", float_value(lm_get_float(u(r), LM_LEVEL_DISCOUNT)));
    o.insert("section_total", double_value(lm_get_double(u(r), LM_LEVEL_SECTION_TOTAL)));
    o.insert("net_total", double_value(lm_get_double(u(r), LM_LEVEL_NET_TOTAL)));
    QString unused;
    // dec_level is only called for keys whose kind is one of the four level letters, so this
    // encoding does not fail and its error text is not needed.
    add_tail(o, enc_level(o, &unused), rec);
    return o;
}

QJsonObject dec_item(const Bytes& rec, const LmTenderKey& k)
{
    Bytes r = padded(rec, LM_ITEM_DESCRIPTION);
    QJsonObject o;
    bool rtl = u(r)[LM_ITEM_RTL] != 0;
    o.insert("key", key_to_json(k));
    o.insert("unit", u(r)[LM_ITEM_UNIT]);
    o.insert("flags", u(r)[LM_ITEM_FLAGS]);
    o.insert("quantity", double_value(lm_get_double(u(r), LM_ITEM_QUANTITY)));
    o.insert("price", double_value(lm_get_double(u(r), LM_ITEM_PRICE)));
    // The description runs from LM_ITEM_DESCRIPTION to the first 127 byte, or to the record's end
    // when there is none. enc_item always appends 127, so a record without one comes back a byte
    // longer, and add_tail stores the shorter "length".
    int len = static_cast<int>(r.size()) - LM_ITEM_DESCRIPTION;
    int end = static_cast<int>(r.indexOf(char(127), LM_ITEM_DESCRIPTION));
    int n = end < 0 ? len : end - LM_ITEM_DESCRIPTION;
    o.insert("description", tt_text_from_stored(r.mid(LM_ITEM_DESCRIPTION, n), rtl));
    o.insert("rtl", rtl);
    add_tail(o, enc_item(o), rec);
    return o;
}

QJsonObject dec_totals(const Bytes& rec, const LmTenderKey& k)
{
    Bytes r = padded(rec, LM_TOTALS_LEN);
    QJsonObject o;
    // The level comes from the sub byte, where enc_totals puts it back.
    o.insert("level", k.sub);
    o.insert("key", key_to_json(k));
    o.insert("stale", u(r)[LM_TOTALS_STALE]);
    o.insert("amount", double_value(lm_get_double(u(r), LM_TOTALS_AMOUNT)));
    o.insert("discounts", double_value(lm_get_double(u(r), LM_TOTALS_DISCOUNTS)));
    o.insert("third", double_value(lm_get_double(u(r), LM_TOTALS_THIRD)));
    o.insert("discount", double_value(lm_get_double(u(r), LM_TOTALS_DISCOUNT)));
    add_tail(o, enc_totals(o), rec);
    return o;
}

QJsonObject dec_submission(const Bytes& rec, const LmTenderKey& k, bool rtl)
{
    Bytes r = padded(rec, LM_SUB_LEN);
    QJsonObject o;
    // The submission number is the key's sub byte.
    o.insert("number", k.sub);
    o.insert("total", double_value(lm_get_double(u(r), LM_SUB_TOTAL)));
    o.insert("report_total", double_value(lm_get_double(u(r), LM_SUB_REPORT_TOTAL)));
    o.insert("identity", get_text(r, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, false, false, true));
    o.insert("name", get_text(r, LM_SUB_NAME, LM_SUB_NAME_LEN, rtl, false, true));
    o.insert("third", get_text(r, LM_SUB_THIRD, LM_SUB_THIRD_LEN, rtl, false, true));
    o.insert("delivered", u(r)[LM_SUB_DELIVERED]);
    add_tail(o, enc_submission(o, rtl), rec);
    return o;
}

// The discount lines of N/10 and N/11; false when the records hold more than
// the lines describe (they then go out as raw records).
bool dec_discounts(const Bytes& first, const Bytes& second, bool rtl, QJsonArray* lines)
{
    // Lines are read in slot order until a zero percent, so a line with percent 0 cannot be
    // described and makes the pair go out raw. The re-encoding is compared with the original
    // records, not the padded copies, so a short or over-long record also fails.
    Bytes recs[2] = {padded(first, LM_DISC_LEN), padded(second, LM_DISC_LEN)};
    for (int i = 0; i < 4; ++i) {
        const Bytes& r = recs[i < 3 ? 0 : 1];
        int slot = i < 3 ? i : 0;
        double p = lm_get_double(u(r), LM_DISC_PERCENTS + 8 * slot);
        if (p == 0)
            break; // the first 0 ends the list
        QJsonObject line;
        line.insert("label", get_text(r, LM_DISC_LABELS + LM_DISC_LABEL_LEN * slot,
                                      LM_DISC_LABEL_LEN, rtl, false, true));
        line.insert("percent", double_value(p));
        lines->append(line);
    }
    Bytes a, b;
    enc_discounts(*lines, rtl, &a, &b);
    return a == first && b == second;
}

QJsonObject dec_raw(const Bytes& r, const LmTenderKey& k)
{
    QJsonObject o;
    // Capital letters go out as a string and other kinds as a number; enc_raw accepts both forms.
    if (k.kind >= 'A' && k.kind <= 'Z')
        o.insert("kind", QString(QChar(k.kind)));
    else
        o.insert("kind", k.kind);
    o.insert("sub", k.sub);
    o.insert("key", key_to_json(k));
    // The hex holds the whole record, key included; the key fields given beside it carry the same
    // values.
    o.insert("hex", QString::fromLatin1(r.toHex()));
    return o;
}

// True when every key number is zero; header, settings, discounts, submissions and G are
// recognised only with such keys.
bool zero_numbers(const LmTenderKey& k)
{
    for (short n : k.n)
        if (n)
            return false;
    return true;
}

} // namespace

// ---- texts --------------------------------------------------------------------------

// Line breaks and formatting codes stay where they are; the text between
// them is converted piece by piece ("\n" is written as the break byte 0x10).
QByteArray tt_text_to_stored(const QString& text, bool rtl)
{
    // Bytes below 0x20 pass through one by one, with a newline becoming 0x10, and the text between
    // them is converted as one piece in the given direction: "ab\ncd" stored left to right gives
    // the code page 862 bytes of "ab", then 0x10, then those of "cd".
    QByteArray out;
    QString piece;
    auto flush = [&]() {
        if (piece.isEmpty())
            return;
        if (rtl) {
            out.append(lm_display_to_dos(piece, LM_DIR_RTL));
        } else {
            std::u16string s(reinterpret_cast<const char16_t*>(piece.utf16()),
                             static_cast<std::size_t>(piece.size()));
            std::string b = lm_cp862_encode(s);
            out.append(b.data(), static_cast<qsizetype>(b.size()));
        }
        piece.clear();
    };
    for (QChar c : text) {
        if (c.unicode() < 0x20) {
            flush();
            out.append(c == QLatin1Char('\n') ? char(0x10) : static_cast<char>(c.unicode()));
        } else {
            piece.append(c);
        }
    }
    flush();
    return out;
}

// The reverse of tt_text_to_stored: every byte below 0x20 closes a piece and becomes that
// character, with 0x10 becoming a newline, and each piece in between is converted in the given
// direction.
QString tt_text_from_stored(const QByteArray& stored, bool rtl)
{
    QString out;
    int start = 0;
    auto flush = [&](int end) {
        if (end <= start)
            return;
        if (rtl) {
            out.append(lm_dos_to_display(stored.constData() + start, end - start, LM_DIR_RTL));
        } else {
            std::u16string s = lm_cp862_decode(std::string_view(
                stored.constData() + start, static_cast<std::size_t>(end - start)));
            out.append(QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())));
        }
    };
    int n = static_cast<int>(stored.size());
    for (int i = 0; i < n; ++i) {
        auto c = static_cast<unsigned char>(stored[i]);
        if (c < 0x20) {
            flush(i);
            out.append(c == 0x10 ? QChar(QLatin1Char('\n')) : QChar(c));
            start = i + 1;
        }
    }
    flush(n);
    return out;
}

// ---- whole tenders ----------------------------------------------------------------------

bool tt_records_from_json(const QJsonObject& src, std::vector<TtRecord>* out, bool* raw_g,
                          QString* error)
{
    // Records come out in a fixed order: header, settings, display code, levels, items, the
    // discount pair unless it was given raw, submissions, totals, the other raw records, and a raw
    // G last.
    out->clear();
    *raw_g = false;
    QJsonValue hv = src.value(QLatin1String("header"));
    QJsonObject header = hv.toObject();
    bool rtl = num(header, "text_direction") != 0;
    // Only an explicit null leaves the header out; a missing key is not null, so an empty header
    // is encoded. Settings behave the same way.
    if (!hv.isNull())
        out->push_back({enc_header(header)});
    QJsonValue sv = src.value(QLatin1String("settings"));
    if (!sv.isNull())
        out->push_back({enc_settings(sv.toObject())});
    QJsonValue dc = src.value(QLatin1String("display_code"));
    if (dc.isString())
        out->push_back({enc_display_code(dc.toString())});
    for (const QJsonValue& v : src.value(QLatin1String("levels")).toArray()) {
        // A level with a bad kind stops the whole conversion, with error set.
        Bytes r = enc_level(v.toObject(), error);
        if (r.isEmpty())
            return false;
        out->push_back({r});
    }
    for (const QJsonValue& v : src.value(QLatin1String("items")).toArray())
        out->push_back({enc_item(v.toObject())});

    QJsonArray raws = src.value(QLatin1String("raw")).toArray();
    std::vector<Bytes> raw_records;
    bool raw_n10 = false, raw_n11 = false;
    Bytes g;
    for (const QJsonValue& v : raws) {
        Bytes r = enc_raw(v.toObject(), error);
        if (r.isEmpty())
            return false;
        LmTenderKey k;
        lm_key_get(u(r), &k);
        // A raw G with zero numbers is held back to be written last and reported through raw_g, so
        // tt_make writes it as given instead of stamping one.
        if (k.kind == LM_KIND_FILE_INFO && k.sub == 0 && zero_numbers(k)) {
            g = r;
            continue;
        }
        // A raw N/10 or N/11 replaces the record that the discount lines would produce.
        if (k.kind == LM_KIND_DISCOUNTS && zero_numbers(k)) {
            raw_n10 |= k.sub == LM_DISC_SUB_FIRST;
            raw_n11 |= k.sub == LM_DISC_SUB_SECOND;
        }
        raw_records.push_back(r);
    }
    QJsonArray lines = src.value(QLatin1String("discount_lines")).toArray();
    // More than four lines is an error here, although enc_discounts would simply ignore the rest.
    if (lines.size() > 4) {
        *error = QStringLiteral("at most four \"discount_lines\"");
        return false;
    }
    Bytes n10, n11;
    enc_discounts(lines, rtl, &n10, &n11);
    // Without raw ones, the discount pair is always written, holding just its keys when there are
    // no lines.
    if (!raw_n10)
        out->push_back({n10});
    if (!raw_n11)
        out->push_back({n11});
    for (const QJsonValue& v : src.value(QLatin1String("submissions")).toArray())
        out->push_back({enc_submission(v.toObject(), rtl)});
    for (const QJsonValue& v : src.value(QLatin1String("totals")).toArray())
        out->push_back({enc_totals(v.toObject())});
    for (const Bytes& r : raw_records)
        out->push_back({r});
    if (!g.isEmpty()) {
        out->push_back({g});
        *raw_g = true;
    }
    return true;
}

namespace
{

// Deletes the data file, the index and the data file's journal; a file that is not there is simply
// not removed.
void remove_pair(const QString& data, const QString& index)
{
    QFile::remove(data);
    QFile::remove(index);
    QFile::remove(data + QStringLiteral("-journal"));
}

// The descriptor the store works through: tool_fixed is its fixed buffer, and tool_record is the
// pointer through which the store hands back the current variable-length record.
lm_file_desc tool_desc;
char tool_fixed[1300];
char* tool_record = nullptr;

// Resets the store and makes tool_desc current; it has to run before each create or open. no_sync
// sets LM_DESC_NO_SYNC.
void select_tool_file(bool no_sync)
{
    lm_store_init();
    tool_desc = {-1,
                 -1,
                 tool_fixed,
                 &tool_record,
                 static_cast<unsigned char>(LM_DESC_VARIABLE | (no_sync ? LM_DESC_NO_SYNC : 0)),
                 0,
                 ".lrm",
                 ".lmx"};
    lm_curr_desc = &tool_desc;
}

// Formats the key as "kind/sub (numbers)" for messages; a kind outside printable ASCII shows as
// its number.
QString key_text(const Bytes& r)
{
    LmTenderKey k;
    lm_key_get(u(r), &k);
    QString kind = k.kind >= 32 && k.kind < 127 ? QString(QChar(k.kind)) : QString::number(k.kind);
    return QStringLiteral("%1/%2 (%3 %4 %5 %6 %7 %8)")
        .arg(kind)
        .arg(k.sub)
        .arg(k.n[0])
        .arg(k.n[1])
        .arg(k.n[2])
        .arg(k.n[3])
        .arg(k.n[4])
        .arg(k.n[5]);
}

} // namespace

// All records are encoded before any file is touched, so bad JSON leaves no pair. The pair is then
// created without syncing, filled, closed, opened again with syncing, and given its G.
int tt_make(const QJsonObject& src, const QString& path, bool force, QString* error)
{
    std::vector<TtRecord> records;
    bool raw_g = false;
    if (!tt_records_from_json(src, &records, &raw_g, error))
        return 1;
    char base[265], data[265], index[265];
    QByteArray p = path.toLocal8Bit();
    lm_tender_paths(p.constData(), base, data, index);
    const QString d = QString::fromLocal8Bit(data), x = QString::fromLocal8Bit(index);
    // Either file of an existing pair blocks the make unless force is given, in which case the
    // pair is removed first.
    if (QFileInfo::exists(d) || QFileInfo::exists(x)) {
        if (!force) {
            *error = QStringLiteral("%1 exists; give --force to overwrite it").arg(d);
            return 1;
        }
        remove_pair(d, x);
    }
    // Writing a new file: flushing every record would only slow it down.
    select_tool_file(true);
    if (lm_create_file(LM_DEF_TENDER, base) != 0) {
        *error = QStringLiteral("cannot create %1 (store code %2)").arg(d).arg(isam_err);
        return 1;
    }
    for (const TtRecord& r : records) {
        // With raw_g, the last record is the given G; it is written after the reopen below.
        if (raw_g && &r == &records.back())
            break; // a given G goes last, durably, below
        int rc = lm_add_record(r.bytes.constData(), static_cast<int>(r.bytes.size()));
        // A failed add closes and deletes the partial pair; a duplicate key is reported by the
        // key's text.
        if (rc != 0) {
            *error = rc == LM_ERR_DUPLICATE
                         ? QStringLiteral("two records have the key %1").arg(key_text(r.bytes))
                         : QStringLiteral("cannot add record %1 (store code %2)")
                               .arg(key_text(r.bytes))
                               .arg(rc);
            lm_close_file(LM_DEF_TENDER);
            remove_pair(d, x);
            return 1;
        }
    }
    // The last write is durable, which flushes everything written before it.
    lm_close_file(LM_DEF_TENDER);
    select_tool_file(false);
    if (lm_open_file(LM_DEF_TENDER, base) != 0) {
        *error = QStringLiteral("cannot open %1 again (store code %2)").arg(d).arg(isam_err);
        remove_pair(d, x);
        return 1;
    }
    // G is added with stamp 0 and then rewritten with the measured size until a measurement stays
    // the same, at most five times: measuring 4096, rewriting, and measuring 4096 again stops
    // after one try.
    if (!raw_g) {
        // Stamp G with the final size; rewriting it in place does not grow
        // the file, but measure again to be sure.
        Bytes g = file_info_record(0);
        lm_add_record(g.constData(), static_cast<int>(g.size()));
        unsigned char key[LM_TENDER_KEY_LEN];
        lm_make_key(key, LM_KIND_FILE_INFO, 0, nullptr);
        for (int tries = 0; tries < 5; ++tries) {
            long long size = lm_file_size();
            g = file_info_record(static_cast<int>(size));
            lm_find_rewrite(key, g.constData(), static_cast<int>(g.size()));
            if (lm_file_size() == size)
                break;
        }
    } else {
        // A given G is written as it is and not stamped.
        const Bytes& g = records.back().bytes;
        lm_add_record(g.constData(), static_cast<int>(g.size()));
    }
    lm_close_file(LM_DEF_TENDER);
    return 0;
}

QJsonObject tt_json_from_records(const std::vector<QByteArray>& records, long long data_size)
{
    QJsonObject o;
    QJsonArray levels, items, submissions, totals, raw;
    Bytes n10, n11;
    bool rtl = false;
    // The header's direction is found before decoding, because submissions and discount labels use
    // it and may come before the header. A long-enough record whose first two bytes are 'A' and 0
    // counts, and the last such record wins.
    for (const Bytes& r : records)
        if (r.size() > LM_HEADER_TEXT_DIRECTION && r[0] == 'A' && r[1] == 0)
            rtl = u(r)[LM_HEADER_TEXT_DIRECTION] != 0;
    bool header_set = false, settings_set = false, code_set = false;
    for (const Bytes& rec : records) {
        // A record too short for a key goes out raw with a zero key.
        if (rec.size() < LM_TENDER_KEY_LEN) {
            raw.append(dec_raw(padded(rec, LM_TENDER_KEY_LEN), LmTenderKey{}));
            continue;
        }
        LmTenderKey k;
        lm_key_get(u(rec), &k);
        bool zeros = zero_numbers(k);
        int level = k.kind ? level_of_kind(QChar(k.kind)) : -1;
        // Only the first header, settings and display code become fields; a repeat falls through
        // to the later tests and ends up raw unless one of them takes it.
        if (k.kind == LM_KIND_HEADER && k.sub == 0 && zeros && !header_set) {
            o.insert("header", dec_header(rec));
            header_set = true;
        } else if (k.kind == LM_KIND_SETTINGS && k.sub == 1 && zeros && !settings_set) {
            o.insert("settings", dec_settings(rec));
            settings_set = true;
        } else if (k.kind == LM_KIND_SETTINGS && k.sub == 2 && zeros && !code_set) {
            Bytes r = padded(rec, LM_TENDER_FIXED_LEN);
            QString code = get_text(r, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, true, false, false);
            // display_code has no "extra", so it is kept as a field only when encoding it gives
            // back the record exactly.
            if (enc_display_code(code) == rec) {
                o.insert("display_code", code);
                code_set = true;
            } else {
                raw.append(dec_raw(rec, k));
            }
        } else if (level >= 0 && level <= 3 && k.sub == 0) {
            levels.append(dec_level(rec, k));
        } else if (k.kind == LM_KIND_ITEM && k.sub == 0) {
            items.append(dec_item(rec, k));
        } else if (k.kind == LM_KIND_TOTALS) {
            totals.append(dec_totals(rec, k));
        } else if (k.kind == LM_KIND_SUBMISSION && zeros) {
            submissions.append(dec_submission(rec, k, rtl));
        } else if (k.kind == LM_KIND_DISCOUNTS && zeros && k.sub == LM_DISC_SUB_FIRST) {
            n10 = rec;
        } else if (k.kind == LM_KIND_DISCOUNTS && zeros && k.sub == LM_DISC_SUB_SECOND) {
            n11 = rec;
        } else if (k.kind == LM_KIND_FILE_INFO && k.sub == 0 && zeros &&
                   rec == file_info_record(static_cast<int>(data_size))) {
            // make writes it again with the new file's size
        } else {
            raw.append(dec_raw(rec, k));
        }
    }
    if (!header_set)
        o.insert("header", QJsonValue(QJsonValue::Null));
    if (!settings_set)
        o.insert("settings", QJsonValue(QJsonValue::Null));
    // The N pair: as lines when they say it all, else as raw records.
    QJsonArray lines;
    // Both records must exist and be fully described by the lines.
    if (!n10.isEmpty() && !n11.isEmpty() && dec_discounts(n10, n11, rtl, &lines)) {
        o.insert("discount_lines", lines);
    } else {
        LmTenderKey k{};
        k.kind = LM_KIND_DISCOUNTS;
        // A missing one is left out of the new file only if the lines write it,
        // so give both as they are.
        Bytes pair[2] = {n10, n11};
        for (int i = 0; i < 2; ++i) {
            k.sub = static_cast<unsigned char>(i == 0 ? LM_DISC_SUB_FIRST : LM_DISC_SUB_SECOND);
            if (!pair[i].isEmpty())
                raw.append(dec_raw(pair[i], k));
        }
    }
    o.insert("levels", levels);
    o.insert("items", items);
    o.insert("submissions", submissions);
    o.insert("totals", totals);
    if (!raw.isEmpty())
        o.insert("raw", raw);
    return o;
}

int tt_dump(const QString& path, QJsonObject* out, QString* error)
{
    char base[265], data[265], index[265];
    QByteArray p = path.toLocal8Bit();
    lm_tender_paths(p.constData(), base, data, index);
    // A missing data file is reported by name before the store is opened.
    if (!QFileInfo::exists(QString::fromLocal8Bit(data))) {
        *error = QStringLiteral("%1 does not exist").arg(QString::fromLocal8Bit(data));
        return 1;
    }
    // The pair is opened with syncing and only read.
    select_tool_file(false);
    int rc = lm_open_file(LM_DEF_TENDER, base);
    if (rc != 0) {
        *error = QStringLiteral("cannot open %1 (store code %2)")
                     .arg(QString::fromLocal8Bit(data))
                     .arg(rc);
        return 1;
    }
    std::vector<QByteArray> records;
    // Records are read in set order; one reported as LM_ERR_UNREADABLE is skipped, and any other
    // code ends the loop. Each record is copied out of tool_record with length var_len.
    for (rc = lm_first_record(); rc == 0 || rc == LM_ERR_UNREADABLE; rc = lm_next_in_set())
        if (rc == 0)
            records.emplace_back(tool_record, tool_desc.var_len);
    // The size is measured while the file is still open, so a G stamped with it is recognised by
    // tt_json_from_records.
    long long size = lm_file_size();
    lm_close_file(LM_DEF_TENDER);
    *out = tt_json_from_records(records, size);
    return 0;
}
