// JSON source <-> tender records. Every record kind has an encoder (source
// object -> bytes) and a decoder (bytes -> object); a decoder keeps the bytes
// its encoder would not give back in "extra" / "length", so that encoding a
// dump reproduces the record byte for byte.
#include "exchange/tender_json.h"

#include "exchange/source_fields.h"

#include "shell/codepage.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"

#include <QJsonArray>
#include <QJsonValue>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{

using Bytes = QByteArray;

// Byte view of a record for the lm_ helpers and single-byte writes; the non-const one goes through
// data(), which detaches a shared QByteArray before it is written.
unsigned char* u(Bytes& r)
{
    return reinterpret_cast<unsigned char*>(r.data());
}
const unsigned char* u(const Bytes& r)
{
    return reinterpret_cast<const unsigned char*>(r.constData());
}

// The same test as in source_fields.cpp: absent and null alike.
bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

// Missing key numbers are 0; an out-of-range one is refused and written as 0.
void key_from_json(const QJsonObject& o, LmTenderKey* k, TtSrc& s)
{
    std::vector<int> n = tt_wholes(s, o, "key", LM_LEVELS, TT_SHORT_MIN, TT_SHORT_MAX);
    for (int i = 0; i < LM_LEVELS; ++i)
        k->n[i] = static_cast<short>(n[static_cast<std::size_t>(i)]);
}

// A float as the shortest decimal that reads back as the same float.
QJsonValue float_value(float f)
{
    // JSON has no NaN or infinity, so such a float is written as null, which the encoder then
    // reads as the field's default.
    if (!std::isfinite(f))
        return QJsonValue(QJsonValue::Null);
    char buf[32];
    // to_chars with no precision gives the shortest text that reads back as the same float: 2.9f
    // gives "2.9", so the JSON shows 2.9 rather than 2.9000000953674316, and tt_float turns 2.9
    // back into the same 2.9f.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return QJsonValue(std::strtod(buf, nullptr));
}

QJsonValue double_value(double d)
{
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
}

// One number per key level, in order; key_from_json reads the same array back.
QJsonArray key_to_json(const LmTenderKey& k)
{
    QJsonArray a;
    for (int i = 0; i < LM_LEVELS; ++i)
        a.append(k.n[i]);
    return a;
}

// Returns len zero bytes with the key written at the start; kind and sub always come from the
// arguments and override those in numbers, and a null numbers gives all key numbers 0.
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
    // Cutting to width keeps the text from running into the next field, even for a text that was
    // never checked against that width.
    Bytes s = tt_text_to_stored(text, rtl).left(width);
    std::memcpy(r.data() + off, s.constData(), static_cast<std::size_t>(s.size()));
    // Header and submission texts are padded with blanks and read back trimmed; level titles and
    // the display code are padded with NUL, where get_text stops.
    for (int i = static_cast<int>(s.size()); i < width; ++i)
        r[off + i] = pad;
}

// Reads a text field up to NUL (or 127), trailing blanks dropped when trim.
QString get_text(const Bytes& r, int off, int width, bool rtl, bool stop127, bool trim)
{
    // n counts bytes up to the first NUL (or 127 when stop127), the field's width or the record's
    // end, whichever comes first; a 20-byte field holding "Roof" followed by NULs gives n 4.
    int n = 0;
    while (n < width && off + n < r.size()) {
        unsigned char c = u(r)[off + n];
        if (c == 0 || (stop127 && c == 127))
            break;
        ++n;
    }
    Bytes s = r.mid(off, n);
    // Only blanks are trimmed: "Roof      " gives "Roof".
    if (trim)
        while (!s.isEmpty() && s.endsWith(' '))
            s.chop(1);
    return tt_text_from_stored(s, rtl);
}

// "length" and "extra" of a source object over the canonical bytes. Both are
// bounded by the longest record before anything is allocated for them.
void apply_tail(Bytes& r, const QJsonObject& o, TtSrc& s)
{
    // -1 marks "length" as absent; the lower bound keeps the key, so a record is never cut shorter
    // than its key. Resizing drops bytes or adds zeros, which add_tail relies on.
    int len = tt_whole(s, o, "length", LM_TENDER_KEY_LEN, tt_record_max, -1);
    if (len >= 0)
        r.resize(len, '\0');
    // extra is applied after length, so its runs may lie past the canonical end and grow the
    // record again.
    QJsonValue ev = o.value(QLatin1String("extra"));
    if (absent(ev))
        return;
    if (!ev.isObject()) {
        tt_refuse(s, QStringLiteral("extra"),
                  QStringLiteral("must be an object of offsets, not %1").arg(tt_shown(ev)));
        return;
    }
    QJsonObject extra = ev.toObject();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        const QString key = it.key();
        // A key must be 1 to 9 decimal digits, so toInt cannot overflow, and signs, blanks and
        // "0x" forms are refused.
        bool digits = !key.isEmpty() && key.size() <= 9;
        for (QChar c : key)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        int off = digits ? key.toInt() : -1;
        if (off < 0 || off >= tt_record_max) {
            tt_refuse(s, QStringLiteral("extra"),
                      QStringLiteral("offset \"%1\" must be a whole number from 0 to %2")
                          .arg(key)
                          .arg(tt_record_max - 1));
            return;
        }
        // The byte limit is what remains of the longest record after the offset: at offset 100 at
        // most tt_record_max - 100 bytes, so off plus size never passes tt_record_max.
        Bytes b = tt_hex(s, QStringLiteral("extra.%1").arg(key), it.value(), tt_record_max - off);
        // Stops at the first refusal, so nothing more is written after it.
        if (!s.error->isEmpty())
            return;
        // Growing the record fills zeros between its old end and off.
        if (r.size() < off + b.size())
            r.resize(off + b.size(), '\0');
        std::memcpy(r.data() + off, b.constData(), static_cast<std::size_t>(b.size()));
    }
}

// Adds "length" / "extra" so that apply_tail(canonical) gives actual.
void add_tail(QJsonObject& o, const Bytes& canonical, const Bytes& actual)
{
    // length is given only when the sizes differ; apply_tail's resize then brings canonical to the
    // actual size.
    if (canonical.size() != actual.size())
        o.insert(QLatin1String("length"), static_cast<int>(actual.size()));
    QJsonObject extra;
    int n = static_cast<int>(actual.size());
    // Past the canonical end bytes are compared with 0, since apply_tail zero-fills when it
    // lengthens a record, so trailing zeros need no entry.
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
        // The hex holds the actual bytes of the whole run, the equal ones included, so
        // apply_tail's copy gives actual over that stretch.
        extra.insert(QString::number(start),
                     QString::fromLatin1(actual.mid(start, end - start).toHex()));
        // Scanning resumes just after the run's last differing byte; the equal bytes checked
        // beyond it are compared again.
        i = end;
    }
    if (!extra.isEmpty())
        o.insert(QLatin1String("extra"), extra);
}

// ---- encoders -----------------------------------------------------------------
// Each takes the fields its layout has room for; a field that does not fit is
// refused through s (and written as its default).

Bytes enc_header(const QJsonObject& o, TtSrc& s)
{
    // The direction is read first because the stored forms of the name and lines depend on it; the
    // code is always stored left to right.
    Bytes r = new_record(LM_HEADER_LEN, LM_KIND_HEADER, 0, nullptr);
    int direction = tt_whole(s, o, "text_direction", 0, TT_BYTE_MAX);
    bool rtl = direction != 0;
    put_text(r, LM_HEADER_NAME, LM_HEADER_NAME_LEN, tt_text(s, o, "name", LM_HEADER_NAME_LEN, rtl),
             rtl, ' ');
    put_text(r, LM_HEADER_LINE1, LM_HEADER_LINE_LEN,
             tt_text(s, o, "line1", LM_HEADER_LINE_LEN, rtl), rtl, ' ');
    put_text(r, LM_HEADER_LINE2, LM_HEADER_LINE_LEN,
             tt_text(s, o, "line2", LM_HEADER_LINE_LEN, rtl), rtl, ' ');
    put_text(r, LM_HEADER_CODE, LM_HEADER_CODE_LEN,
             tt_text(s, o, "code", LM_HEADER_CODE_LEN, false), false, ' ');
    lm_put_i16(u(r), LM_HEADER_NUMBER, tt_whole(s, o, "number", TT_SHORT_MIN, TT_SHORT_MAX));
    std::vector<int> flags = tt_wholes(s, o, "report_flags", 2, 0, TT_BYTE_MAX);
    u(r)[LM_HEADER_REPORT_FLAG1] = static_cast<unsigned char>(flags[0]);
    u(r)[LM_HEADER_REPORT_FLAG2] = static_cast<unsigned char>(flags[1]);
    u(r)[LM_HEADER_TEXT_DIRECTION] = static_cast<unsigned char>(direction);
    lm_put_float(u(r), LM_HEADER_LEVY, tt_float(s, o, "levy_percent"));
    lm_put_i16(u(r), LM_HEADER_FORMAT_LEVEL,
               tt_whole(s, o, "format_level", TT_SHORT_MIN, TT_SHORT_MAX));
    // In every encoder the tail comes last, so extra overwrites whatever the fields wrote.
    apply_tail(r, o, s);
    return r;
}

// Used for every level when "widths" is absent; a given but shorter array gets 0 for its missing
// entries instead.
const int default_widths[LM_LEVELS] = {0, 2, 2, 2, 3, 0};

// Four characters of one byte each, written as they are.
Bytes check_code(const QJsonObject& o, TtSrc& s)
{
    // A non-string value gives an empty code and leaves latin1 false, so it is refused below.
    QJsonValue v = o.value(QLatin1String("check_code"));
    if (absent(v))
        return {};
    QString code = v.toString();
    bool latin1 = v.isString();
    for (QChar c : code)
        latin1 = latin1 && c.unicode() <= 0xFF;
    if (!latin1 || code.size() > 4) {
        tt_refuse(s, QStringLiteral("check_code"),
                  QStringLiteral("must be a string of at most 4 one-byte characters, not %1")
                      .arg(tt_shown(v)));
        return {};
    }
    // Up to 4 bytes are copied as they are; with fewer, the rest of the 4 stay zero from
    // new_record, and dec_settings reads up to the first zero.
    return code.toLatin1();
}

Bytes enc_settings(const QJsonObject& o, TtSrc& s)
{
    Bytes r = new_record(LM_SET_LEN, LM_KIND_SETTINGS, 1, nullptr);
    bool has_w = false, has_f = false;
    // has_w and has_f tell absent from given, so a given array of zeros stays zeros and does not
    // take the defaults.
    std::vector<int> w = tt_wholes(s, o, "widths", LM_LEVELS, TT_SCHAR_MIN, TT_SCHAR_MAX, &has_w);
    std::vector<int> w2 = tt_wholes(s, o, "second_widths", LM_LEVELS, TT_SCHAR_MIN, TT_SCHAR_MAX);
    std::vector<int> f = tt_wholes(s, o, "flags", LM_LEVELS, 0, TT_BYTE_MAX, &has_f);
    for (std::size_t i = 0; i < LM_LEVELS; ++i) {
        // With both arrays absent this writes widths {0, 2, 2, 2, 3, 0} and flags {0, 3, 3, 3, 3,
        // 0}.
        int width = has_w ? w[i] : default_widths[i];
        u(r)[LM_SET_WIDTHS + i] = static_cast<unsigned char>(width);
        u(r)[LM_SET_SECOND_WIDTHS + i] = static_cast<unsigned char>(w2[i]);
        // Without flags a used level shows in both codes.
        int flags = has_f ? f[i] : (width ? 3 : 0);
        u(r)[LM_SET_FLAGS + i] = static_cast<unsigned char>(flags);
    }
    QString sep = tt_text(s, o, "separator", 1, false);
    // The one stored byte is the code page byte of the first character; tt_text has already
    // limited the stored form to 1 byte, and an empty separator writes 0.
    u(r)[LM_SET_SEPARATOR] = sep.isEmpty() ? 0 : lm_unicode_to_cp862(sep.at(0).unicode());
    lm_put_i16(u(r), LM_SET_LOCK, tt_whole(s, o, "lock", TT_SHORT_MIN, TT_SHORT_MAX));
    lm_put_i16(u(r), LM_SET_SUBMISSION_COUNT,
               tt_whole(s, o, "submission_count", TT_SHORT_MIN, TT_SHORT_MAX));
    lm_put_i16(u(r), LM_SET_CURRENT_SUBMISSION,
               tt_whole(s, o, "current_submission", TT_SHORT_MIN, TT_SHORT_MAX));
    Bytes check = check_code(o, s);
    std::memcpy(r.data() + LM_SET_CHECK_CODE, check.constData(),
                static_cast<std::size_t>(check.size()));
    lm_put_i16(u(r), LM_SET_UNPRICED, tt_whole(s, o, "unpriced", TT_SHORT_MIN, TT_SHORT_MAX));
    // min_version has a byte marking it as given, set to 1 only when the field is present and not
    // null; dec_settings writes null when that byte is not 1, so both states survive a round trip.
    if (!absent(o.value(QLatin1String("min_version")))) {
        u(r)[LM_SET_MIN_VERSION_GIVEN] = 1;
        lm_put_i16(u(r), LM_SET_MIN_VERSION,
                   tt_whole(s, o, "min_version", TT_SHORT_MIN, TT_SHORT_MAX));
    }
    // 2.90 is used only when the field is absent or null; the value is stored as a float.
    lm_put_float(u(r), LM_SET_ISSUING_VERSION, tt_float(s, o, "issuing_version", 2.90));
    lm_put_float(u(r), LM_SET_TEXT_METRIC, tt_float(s, o, "text_metric"));
    apply_tail(r, o, s);
    return r;
}

// A fixed-length settings record of sub 2 with the text NUL-padded; tt_json_from_records keeps a
// display code as text only when this function rebuilds its record exactly.
Bytes enc_display_code(const QString& code)
{
    Bytes r = new_record(LM_TENDER_FIXED_LEN, LM_KIND_SETTINGS, 2, nullptr);
    // The program reads it as a right-to-left line (see tender_file.cpp).
    put_text(r, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, code, true, '\0');
    return r;
}

int level_of_kind(QChar c)
{
    // strchr also finds the terminating NUL, so kind 0 (and any character outside Latin-1, which
    // toLatin1 turns into 0) is excluded by the second test and gives -1.
    const char* p = std::strchr(lm_level_letters, c.toLatin1());
    return (p && c.toLatin1()) ? static_cast<int>(p - lm_level_letters) : -1;
}

// Empty when the kind is not a level's.
Bytes enc_level(const QJsonObject& o, TtSrc& s)
{
    QJsonValue kv = o.value(QLatin1String("kind"));
    QString kind = kv.toString();
    int level = kind.size() == 1 ? level_of_kind(kind.at(0)) : -1;
    // Only the first four letters of lm_level_letters are taken as levels here.
    if (level < 0 || level > 3) {
        tt_refuse(s, QStringLiteral("kind"),
                  QStringLiteral("must be \"P\", \"M\", \"R\" or \"T\", not %1").arg(tt_shown(kv)));
        return {};
    }
    LmTenderKey k{};
    key_from_json(o, &k, s);
    // The key numbers come from the source and the kind from the letter; sub is 0.
    Bytes r = new_record(LM_LEVEL_LEN, lm_level_letters[level], 0, &k);
    // rtl is read before the title because the title's stored form depends on it.
    bool rtl = tt_flag(s, o, "rtl");
    lm_put_float(u(r), LM_LEVEL_DISCOUNT, tt_float(s, o, "discount"));
    u(r)[LM_LEVEL_RTL] = rtl ? 1 : 0;
    lm_put_double(u(r), LM_LEVEL_SECTION_TOTAL, tt_double(s, o, "section_total"));
    lm_put_double(u(r), LM_LEVEL_NET_TOTAL, tt_double(s, o, "net_total"));
    put_text(r, LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, tt_text(s, o, "title", LM_LEVEL_TITLE_LEN, rtl),
             rtl, '\0');
    apply_tail(r, o, s);
    return r;
}

Bytes enc_item(const QJsonObject& o, TtSrc& s)
{
    LmTenderKey k{};
    key_from_json(o, &k, s);
    bool rtl = tt_flag(s, o, "rtl");
    // Room for the key, the fixed part and the closing 127.
    const int room = tt_record_max - LM_ITEM_DESCRIPTION - 1;
    // tt_text converts the text once to check its width; this converts it again for the bytes
    // appended after the fixed part.
    Bytes desc = tt_text_to_stored(tt_text(s, o, "description", room, rtl), rtl);
    // The record starts as the fixed part only and grows by the description.
    Bytes r = new_record(LM_ITEM_DESCRIPTION, LM_KIND_ITEM, 0, &k);
    u(r)[LM_ITEM_FLAGS] = static_cast<unsigned char>(tt_whole(s, o, "flags", 0, TT_BYTE_MAX));
    u(r)[LM_ITEM_UNIT] = static_cast<unsigned char>(tt_whole(s, o, "unit", 0, TT_BYTE_MAX));
    u(r)[LM_ITEM_RTL] = rtl ? 1 : 0;
    lm_put_double(u(r), LM_ITEM_PRICE, tt_double(s, o, "price"));
    lm_put_double(u(r), LM_ITEM_QUANTITY, tt_double(s, o, "quantity"));
    r.append(desc);
    // 127 closes the description; dec_item reads up to the first 127 after the fixed part.
    r.append(char(127));
    apply_tail(r, o, s);
    return r;
}

Bytes enc_totals(const QJsonObject& o, TtSrc& s)
{
    LmTenderKey k{};
    key_from_json(o, &k, s);
    // The totals record's sub holds its "level"; dec_totals reads it back from the key.
    Bytes r =
        new_record(LM_TOTALS_LEN, LM_KIND_TOTALS, tt_whole(s, o, "level", 0, TT_BYTE_MAX), &k);
    u(r)[LM_TOTALS_STALE] = static_cast<unsigned char>(tt_whole(s, o, "stale", 0, TT_BYTE_MAX));
    lm_put_double(u(r), LM_TOTALS_AMOUNT, tt_double(s, o, "amount"));
    lm_put_double(u(r), LM_TOTALS_DISCOUNTS, tt_double(s, o, "discounts"));
    lm_put_double(u(r), LM_TOTALS_THIRD, tt_double(s, o, "third"));
    lm_put_double(u(r), LM_TOTALS_DISCOUNT, tt_double(s, o, "discount"));
    apply_tail(r, o, s);
    return r;
}

Bytes enc_submission(const QJsonObject& o, bool rtl, TtSrc& s)
{
    // The submission's "number" becomes its key sub and its key numbers stay 0, which
    // tt_json_from_records requires of a submission.
    Bytes r = new_record(LM_SUB_LEN, LM_KIND_SUBMISSION, tt_whole(s, o, "number", 0, TT_BYTE_MAX),
                         nullptr);
    lm_put_double(u(r), LM_SUB_REPORT_TOTAL, tt_double(s, o, "report_total"));
    lm_put_double(u(r), LM_SUB_TOTAL, tt_double(s, o, "total"));
    put_text(r, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN,
             tt_text(s, o, "identity", LM_SUB_IDENTITY_LEN, false), false, ' ');
    put_text(r, LM_SUB_NAME, LM_SUB_NAME_LEN, tt_text(s, o, "name", LM_SUB_NAME_LEN, rtl), rtl,
             ' ');
    put_text(r, LM_SUB_THIRD, LM_SUB_THIRD_LEN, tt_text(s, o, "third", LM_SUB_THIRD_LEN, rtl), rtl,
             ' ');
    u(r)[LM_SUB_DELIVERED] =
        static_cast<unsigned char>(tt_whole(s, o, "delivered", 0, TT_BYTE_MAX));
    apply_tail(r, o, s);
    return r;
}

// Lines 1 to 3 go into N/10, line 4 into N/11.
void enc_discounts(const QJsonArray& lines, bool rtl, Bytes* first, Bytes* second, TtSrc& s)
{
    *first = new_record(LM_DISC_LEN, LM_KIND_DISCOUNTS, LM_DISC_SUB_FIRST, nullptr);
    *second = new_record(LM_DISC_LEN, LM_KIND_DISCOUNTS, LM_DISC_SUB_SECOND, nullptr);
    // Lines past the fourth are ignored here; records_from_json refuses more than four before
    // calling.
    for (int i = 0; i < lines.size() && i < 4; ++i) {
        s.where = QStringLiteral("discount_lines[%1]").arg(i);
        if (!lines[i].isObject()) {
            tt_refuse(s, QStringLiteral("discount_lines"),
                      QStringLiteral("must hold objects, not %1").arg(tt_shown(lines[i])));
            return;
        }
        QJsonObject line = lines[i].toObject();
        Bytes& r = i < 3 ? *first : *second;
        int slot = i < 3 ? i : 0;
        // Each given line gets the line flag; slots without a line keep their zeros.
        u(r)[LM_DISC_FLAGS + slot] = LM_DISC_LINE_FLAG;
        lm_put_double(u(r), LM_DISC_PERCENTS + 8 * slot, tt_double(s, line, "percent"));
        put_text(r, LM_DISC_LABELS + LM_DISC_LABEL_LEN * slot, LM_DISC_LABEL_LEN,
                 tt_text(s, line, "label", LM_DISC_LABEL_LEN, rtl), rtl, ' ');
    }
}

// Empty when the kind is neither a one-byte character nor a byte's number.
Bytes enc_raw(const QJsonObject& o, TtSrc& s)
{
    QJsonValue kv = o.value(QLatin1String("kind"));
    int kind = 0;
    // A one-character string below U+0100 gives its own code ("G" gives 71); a number goes through
    // tt_whole's 0 to 255 check.
    if (kv.isString() && kv.toString().size() == 1 && kv.toString().at(0).unicode() <= 0xFF) {
        kind = kv.toString().at(0).unicode();
    } else if (kv.isDouble()) {
        kind = tt_whole(s, o, "kind", 0, TT_BYTE_MAX);
    } else {
        tt_refuse(s, QStringLiteral("kind"),
                  QStringLiteral("must be a letter or a number, not %1").arg(tt_shown(kv)));
        return {};
    }
    // The hex holds the whole record, key included; absent hex, or hex shorter than a key, is
    // zero-padded to the key's length so that lm_key_put has room.
    Bytes r = tt_hex(s, QStringLiteral("hex"), o.value(QLatin1String("hex")), tt_record_max);
    if (r.size() < LM_TENDER_KEY_LEN)
        r.resize(LM_TENDER_KEY_LEN, '\0');
    LmTenderKey k{};
    key_from_json(o, &k, s);
    k.kind = static_cast<unsigned char>(kind);
    // Key numbers come from "key", kind and sub from their own fields.
    k.sub = static_cast<unsigned char>(tt_whole(s, o, "sub", 0, TT_BYTE_MAX));
    lm_key_put(u(r), &k); // the key fields override the first 14 bytes of the hex
    return r;
}

} // namespace

// A fixed-length file info record holding stamp as a 32-bit number; tt_json_from_records leaves
// out a record equal to this one for the data size.
QByteArray tt_file_info_record(int stamp)
{
    Bytes r = new_record(LM_FILE_INFO_LEN, LM_KIND_FILE_INFO, 0, nullptr);
    lm_put_i32(u(r), LM_FILE_INFO_STAMP, stamp);
    return r;
}

namespace
{

// ---- decoders -------------------------------------------------------------------
// A decoded object's fields are in range by construction; encoding it again
// cannot be refused.

TtSrc& scratch()
{
    // One static TtSrc shared by every decoder, its error cleared on each call; decoders ignore
    // refusals, as their re-encoding serves only to give the canonical bytes add_tail compares
    // against.
    static QString ignored;
    static TtSrc s{QString(), &ignored};
    ignored.clear();
    return s;
}
// A copy at least `len` bytes long (zero-filled) to decode from.
Bytes padded(const Bytes& r, int len)
{
    // Decoding from a zero-padded copy lets a short record read its missing bytes as zeros;
    // add_tail still compares with the original, so "length" restores the short size.
    Bytes p = r;
    if (p.size() < len)
        p.resize(len, '\0');
    return p;
}

QJsonObject dec_header(const Bytes& rec)
{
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
    // Re-encoding the decoded fields gives the canonical bytes; add_tail notes where rec differs
    // from them, so encoding o reproduces rec.
    add_tail(o, enc_header(o, scratch()), rec);
    return o;
}

QJsonObject dec_settings(const Bytes& rec)
{
    Bytes r = padded(rec, LM_SET_LEN);
    QJsonObject o;
    QJsonArray w, w2, f;
    for (int i = 0; i < LM_LEVELS; ++i) {
        // Widths are read as signed chars to match the -128 to 127 range the encoder takes: byte
        // 0xFF gives -1, which encodes back as 0xFF.
        w.append(static_cast<signed char>(u(r)[LM_SET_WIDTHS + i]));
        w2.append(static_cast<signed char>(u(r)[LM_SET_SECOND_WIDTHS + i]));
        f.append(u(r)[LM_SET_FLAGS + i]);
    }
    o.insert("widths", w);
    o.insert("second_widths", w2);
    o.insert("flags", f);
    unsigned char sep = u(r)[LM_SET_SEPARATOR];
    // A zero byte gives "", which enc_settings writes back as 0.
    o.insert("separator", sep ? QString(QChar(lm_cp862_to_unicode(sep))) : QString());
    o.insert("lock", lm_get_i16(u(r), LM_SET_LOCK));
    o.insert("submission_count", lm_get_i16(u(r), LM_SET_SUBMISSION_COUNT));
    o.insert("current_submission", lm_get_i16(u(r), LM_SET_CURRENT_SUBMISSION));
    // The 4 bytes up to the first NUL: bytes "AB" followed by two zeros give "AB".
    o.insert("check_code",
             QString::fromLatin1(r.mid(LM_SET_CHECK_CODE, 4)).section(QChar(0), 0, 0));
    o.insert("unpriced", lm_get_i16(u(r), LM_SET_UNPRICED));
    if (u(r)[LM_SET_MIN_VERSION_GIVEN] == 1)
        o.insert("min_version", lm_get_i16(u(r), LM_SET_MIN_VERSION));
    else
        o.insert("min_version", QJsonValue(QJsonValue::Null));
    o.insert("issuing_version", float_value(lm_get_float(u(r), LM_SET_ISSUING_VERSION)));
    o.insert("text_metric", float_value(lm_get_float(u(r), LM_SET_TEXT_METRIC)));
    add_tail(o, enc_settings(o, scratch()), rec);
    return o;
}

QJsonObject dec_level(const Bytes& rec, const LmTenderKey& k)
{
    Bytes r = padded(rec, LM_LEVEL_LEN);
    QJsonObject o;
    bool rtl = u(r)[LM_LEVEL_RTL] != 0;
    o.insert("kind", QString(QChar(k.kind)));
    o.insert("key", key_to_json(k));
    // Titles are NUL-padded and may end at 127; they are not trimmed, so trailing blanks belong to
    // the title.
    o.insert("title", get_text(r, LM_LEVEL_TITLE, LM_LEVEL_TITLE_LEN, rtl, true, false));
    o.insert("rtl", rtl);
    o.insert("discount", float_value(lm_get_float(u(r), LM_LEVEL_DISCOUNT)));
    o.insert("section_total", double_value(lm_get_double(u(r), LM_LEVEL_SECTION_TOTAL)));
    o.insert("net_total", double_value(lm_get_double(u(r), LM_LEVEL_NET_TOTAL)));
    add_tail(o, enc_level(o, scratch()), rec);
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
    // The description runs from the fixed part to the first 127, or to the record's end when there
    // is none; a record shorter than the fixed part gives an empty text.
    int len = static_cast<int>(r.size()) - LM_ITEM_DESCRIPTION;
    int end = static_cast<int>(r.indexOf(char(127), LM_ITEM_DESCRIPTION));
    int n = end < 0 ? len : end - LM_ITEM_DESCRIPTION;
    o.insert("description", tt_text_from_stored(r.mid(LM_ITEM_DESCRIPTION, n), rtl));
    o.insert("rtl", rtl);
    add_tail(o, enc_item(o, scratch()), rec);
    return o;
}

QJsonObject dec_totals(const Bytes& rec, const LmTenderKey& k)
{
    Bytes r = padded(rec, LM_TOTALS_LEN);
    QJsonObject o;
    o.insert("level", k.sub);
    o.insert("key", key_to_json(k));
    o.insert("stale", u(r)[LM_TOTALS_STALE]);
    o.insert("amount", double_value(lm_get_double(u(r), LM_TOTALS_AMOUNT)));
    o.insert("discounts", double_value(lm_get_double(u(r), LM_TOTALS_DISCOUNTS)));
    o.insert("third", double_value(lm_get_double(u(r), LM_TOTALS_THIRD)));
    o.insert("discount", double_value(lm_get_double(u(r), LM_TOTALS_DISCOUNT)));
    add_tail(o, enc_totals(o, scratch()), rec);
    return o;
}

QJsonObject dec_submission(const Bytes& rec, const LmTenderKey& k, bool rtl)
{
    Bytes r = padded(rec, LM_SUB_LEN);
    QJsonObject o;
    o.insert("number", k.sub);
    o.insert("total", double_value(lm_get_double(u(r), LM_SUB_TOTAL)));
    o.insert("report_total", double_value(lm_get_double(u(r), LM_SUB_REPORT_TOTAL)));
    o.insert("identity", get_text(r, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, false, false, true));
    o.insert("name", get_text(r, LM_SUB_NAME, LM_SUB_NAME_LEN, rtl, false, true));
    o.insert("third", get_text(r, LM_SUB_THIRD, LM_SUB_THIRD_LEN, rtl, false, true));
    o.insert("delivered", u(r)[LM_SUB_DELIVERED]);
    add_tail(o, enc_submission(o, rtl, scratch()), rec);
    return o;
}

// The discount lines of N/10 and N/11; false when the records hold more than
// the lines describe (they then go out as raw records).
bool dec_discounts(const Bytes& first, const Bytes& second, bool rtl, QJsonArray* lines)
{
    // Copies padded for reading; the final comparison uses the originals, so a short record makes
    // this return false.
    Bytes recs[2] = {padded(first, LM_DISC_LEN), padded(second, LM_DISC_LEN)};
    for (int i = 0; i < 4; ++i) {
        const Bytes& r = recs[i < 3 ? 0 : 1];
        int slot = i < 3 ? i : 0;
        // A 0 percent line cannot be told from an empty slot: a source line of label "General
        // discount" and 0 percent encodes with its flag and label, decodes as no line, re-encodes
        // without them, and the pair goes out raw.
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
    // The lines are encoded again; they stand for the pair only if both records match exactly.
    enc_discounts(*lines, rtl, &a, &b, scratch());
    return a == first && b == second;
}

QJsonObject dec_raw(const Bytes& r, const LmTenderKey& k)
{
    QJsonObject o;
    // Kinds A to Z are written as letters, others as numbers; enc_raw accepts both forms.
    if (k.kind >= 'A' && k.kind <= 'Z')
        o.insert("kind", QString(QChar(k.kind)));
    else
        o.insert("kind", k.kind);
    o.insert("sub", k.sub);
    o.insert("key", key_to_json(k));
    // The hex includes the key bytes; enc_raw overwrites them with a key built from kind, sub and
    // key, which come from the same key here.
    o.insert("hex", QString::fromLatin1(r.toHex()));
    return o;
}

// True when every key level number is 0; the header, settings, display code, discount pair and
// submissions are recognised only with zero numbers.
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
    // Each run of characters at or above U+0020 is converted as one piece, so the right-to-left
    // conversion sees whole stretches of text between control characters.
    QByteArray out;
    QString piece;
    auto flush = [&]() {
        if (piece.isEmpty())
            return;
        if (rtl) {
            out.append(lm_display_to_dos(piece, LM_DIR_RTL));
        } else {
            // The UTF-16 units are copied into a u16string for lm_cp862_encode.
            std::u16string s(reinterpret_cast<const char16_t*>(piece.utf16()),
                             static_cast<std::size_t>(piece.size()));
            std::string b = lm_cp862_encode(s);
            out.append(b.data(), static_cast<qsizetype>(b.size()));
        }
        piece.clear();
    };
    for (QChar c : text) {
        // A control character ends the piece and is stored as one byte: "\n" as 0x10, any other as
        // its own code.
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

QString tt_text_from_stored(const QByteArray& stored, bool rtl)
{
    QString out;
    // start marks the first byte of the piece not yet converted.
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
        // Bytes below 0x20 split pieces as in tt_text_to_stored: 0x10 becomes "\n", and any other
        // becomes the character of that code.
        if (c < 0x20) {
            flush(i);
            out.append(c == 0x10 ? QChar(QLatin1Char('\n')) : QChar(c));
            start = i + 1;
        }
    }
    // Converts the piece after the last control byte.
    flush(n);
    return out;
}

// ---- whole tenders ----------------------------------------------------------------------

namespace
{

// The source's section `name`: an object, or null for none (*given false);
// absent gives an empty object (a record of defaults).
QJsonObject record_section(const QJsonObject& src, const char* name, TtSrc& s, bool* given)
{
    // An absent section counts as given and yields an empty object, so its record is written with
    // all defaults; only an explicit null leaves the record out.
    QJsonValue v = src.value(QLatin1String(name));
    *given = !v.isNull();
    if (v.isObject() || v.isUndefined() || v.isNull())
        return v.toObject();
    // where is set to the section's name so the refusal carries no record prefix.
    s.where = QLatin1String(name);
    tt_refuse(s, QLatin1String(name),
              QStringLiteral("must be an object or null, not %1").arg(tt_shown(v)));
    *given = false;
    return {};
}

// The source's array `name` (absent or null: empty).
QJsonArray list_section(const QJsonObject& src, const char* name, TtSrc& s)
{
    QJsonValue v = src.value(QLatin1String(name));
    if (absent(v))
        return {};
    if (!v.isArray()) {
        s.where = QLatin1String(name);
        tt_refuse(s, QLatin1String(name),
                  QStringLiteral("must be an array, not %1").arg(tt_shown(v)));
        return {};
    }
    return v.toArray();
}

// Element i of the array `name`, which must be an object; sets s.where.
QJsonObject element(const QJsonArray& a, const char* name, int i, TtSrc& s)
{
    // where is set before the check so a refusal, here or in the encoder, names the element; a
    // non-object still yields an empty object to encode, but the recorded refusal makes take
    // reject the result.
    s.where = QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(i);
    if (!a[i].isObject())
        tt_refuse(s, QLatin1String(name),
                  QStringLiteral("must hold objects, not %1").arg(tt_shown(a[i])));
    return a[i].toObject();
}

// Appends r unless a refusal is recorded or r is longer than a record may be.
bool take(std::vector<TtRecord>* out, const Bytes& r, TtSrc& s)
{
    // Tested before the length, so the first refusal is never replaced.
    if (!s.error->isEmpty())
        return false;
    // Set directly, as this refusal concerns the whole record rather than one field.
    if (r.size() > tt_record_max) {
        *s.error = QStringLiteral("%1: the record is %2 bytes long; a record holds at most %3")
                       .arg(s.where)
                       .arg(r.size())
                       .arg(tt_record_max);
        return false;
    }
    out->push_back({r});
    return true;
}

// Records come out in a fixed order: header, settings, display code, levels, items, the discount
// pair, submissions, totals, the other raw records and last a raw file info record; the first
// refusal stops it.
bool records_from_json(const QJsonObject& src, std::vector<TtRecord>* out, bool* raw_g, TtSrc& s)
{
    bool given = false;
    QJsonObject header = record_section(src, "header", s, &given);
    s.where = QStringLiteral("header");
    // The header's direction is read before the header is encoded because the discount lines and
    // submissions are encoded with it; a null header section gives 0.
    bool rtl = tt_whole(s, header, "text_direction", 0, TT_BYTE_MAX) != 0;
    if (given && !take(out, enc_header(header, s), s))
        return false;
    QJsonObject settings = record_section(src, "settings", s, &given);
    s.where = QStringLiteral("settings");
    if (given && !take(out, enc_settings(settings, s), s))
        return false;
    s.where = QStringLiteral("display_code");
    QJsonValue dc = src.value(QLatin1String("display_code"));
    if (dc.isString()) {
        // The width is checked against the right-to-left stored form, which is how
        // enc_display_code writes it.
        QString code = tt_text(s, src, "display_code", LM_DISPLAY_CODE_LEN, true);
        if (!take(out, enc_display_code(code), s))
            return false;
    } else if (!absent(dc)) {
        // This refusal does not return at once; the next take or the final check fails on it.
        tt_refuse(s, QStringLiteral("display_code"),
                  QStringLiteral("must be a string or null, not %1").arg(tt_shown(dc)));
    }
    QJsonArray levels = list_section(src, "levels", s);
    for (int i = 0; i < levels.size(); ++i)
        if (!take(out, enc_level(element(levels, "levels", i, s), s), s))
            return false;
    QJsonArray items = list_section(src, "items", s);
    for (int i = 0; i < items.size(); ++i)
        if (!take(out, enc_item(element(items, "items", i, s), s), s))
            return false;

    QJsonArray raws = list_section(src, "raw", s);
    std::vector<Bytes> raw_records;
    bool raw_n10 = false, raw_n11 = false;
    Bytes g;
    for (int i = 0; i < raws.size(); ++i) {
        Bytes r = enc_raw(element(raws, "raw", i, s), s);
        // Raw records skip take: enc_raw caps its hex at tt_record_max, so only the refusal needs
        // testing.
        if (!s.error->isEmpty())
            return false;
        LmTenderKey k;
        lm_key_get(u(r), &k);
        // A raw file info record is held back to go last, and raw_g tells the caller; a later one
        // replaces an earlier one.
        if (k.kind == LM_KIND_FILE_INFO && k.sub == 0 && zero_numbers(k)) {
            g = r;
            continue;
        }
        // A raw record of either discount sub replaces the record the lines would give for that
        // sub.
        if (k.kind == LM_KIND_DISCOUNTS && zero_numbers(k)) {
            raw_n10 |= k.sub == LM_DISC_SUB_FIRST;
            raw_n11 |= k.sub == LM_DISC_SUB_SECOND;
        }
        raw_records.push_back(r);
    }
    QJsonArray lines = list_section(src, "discount_lines", s);
    if (lines.size() > 4) {
        s.where = QStringLiteral("discount_lines");
        tt_refuse(s, QStringLiteral("discount_lines"),
                  QStringLiteral("has %1 lines; at most four").arg(lines.size()));
        return false;
    }
    Bytes n10, n11;
    // Both records are built even with no lines, so a source without discount_lines still gets a
    // zeroed pair.
    enc_discounts(lines, rtl, &n10, &n11, s);
    if (!s.error->isEmpty())
        return false;
    // Pushed without take: both are built at LM_DISC_LEN and get no tail.
    if (!raw_n10)
        out->push_back({n10});
    if (!raw_n11)
        out->push_back({n11});
    QJsonArray subs = list_section(src, "submissions", s);
    for (int i = 0; i < subs.size(); ++i)
        if (!take(out, enc_submission(element(subs, "submissions", i, s), rtl, s), s))
            return false;
    QJsonArray totals = list_section(src, "totals", s);
    for (int i = 0; i < totals.size(); ++i)
        if (!take(out, enc_totals(element(totals, "totals", i, s), s), s))
            return false;
    for (const Bytes& r : raw_records)
        out->push_back({r});
    if (!g.isEmpty()) {
        out->push_back({g});
        *raw_g = true;
    }
    // Catches refusals no later take saw, such as a wrong display_code type or a bad list section
    // that came out empty.
    return s.error->isEmpty();
}

} // namespace

bool tt_records_from_json(const QJsonObject& src, std::vector<TtRecord>* out, bool* raw_g,
                          QString* error)
{
    // out is cleared on entry and again on failure, so a caller never receives part of a tender.
    out->clear();
    *raw_g = false;
    QString refusal;
    TtSrc s{QString(), &refusal};
    if (records_from_json(src, out, raw_g, s))
        return true;
    out->clear();
    *error = refusal;
    return false;
}

QJsonObject tt_json_from_records(const std::vector<QByteArray>& records, long long data_size)
{
    QJsonObject o;
    QJsonArray levels, items, submissions, totals, raw;
    Bytes n10, n11;
    bool rtl = false;
    // A first pass finds the header's direction, since submissions and discount lines are decoded
    // with it wherever the header sits; with several headers the last one counts.
    for (const Bytes& r : records)
        if (r.size() > LM_HEADER_TEXT_DIRECTION && r[0] == 'A' && r[1] == 0)
            rtl = u(r)[LM_HEADER_TEXT_DIRECTION] != 0;
    bool header_set = false, settings_set = false, code_set = false;
    for (const Bytes& rec : records) {
        // Too short to hold a key: kept raw with a zero key, its hex taken from the zero-padded
        // copy.
        if (rec.size() < LM_TENDER_KEY_LEN) {
            raw.append(dec_raw(padded(rec, LM_TENDER_KEY_LEN), LmTenderKey{}));
            continue;
        }
        LmTenderKey k;
        lm_key_get(u(rec), &k);
        bool zeros = zero_numbers(k);
        int level = k.kind ? level_of_kind(QChar(k.kind)) : -1;
        // Only the first header, settings and display code fill their sections; a repeated one
        // falls through to the branches below.
        if (k.kind == LM_KIND_HEADER && k.sub == 0 && zeros && !header_set) {
            o.insert("header", dec_header(rec));
            header_set = true;
        } else if (k.kind == LM_KIND_SETTINGS && k.sub == 1 && zeros && !settings_set) {
            o.insert("settings", dec_settings(rec));
            settings_set = true;
        } else if (k.kind == LM_KIND_SETTINGS && k.sub == 2 && zeros && !code_set) {
            Bytes r = padded(rec, LM_TENDER_FIXED_LEN);
            QString code = get_text(r, LM_DISPLAY_CODE, LM_DISPLAY_CODE_LEN, true, false, false);
            // The display code is kept as text only if enc_display_code rebuilds the record byte
            // for byte; otherwise the record goes out raw.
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
            // Totals are taken whatever their key numbers and sub, as dec_totals keeps both.
            totals.append(dec_totals(rec, k));
        } else if (k.kind == LM_KIND_SUBMISSION && zeros) {
            submissions.append(dec_submission(rec, k, rtl));
        } else if (k.kind == LM_KIND_DISCOUNTS && zeros && k.sub == LM_DISC_SUB_FIRST) {
            n10 = rec;
        } else if (k.kind == LM_KIND_DISCOUNTS && zeros && k.sub == LM_DISC_SUB_SECOND) {
            n11 = rec;
        } else if (k.kind == LM_KIND_FILE_INFO && k.sub == 0 && zeros &&
                   rec == tt_file_info_record(static_cast<int>(data_size))) {
            // make writes it again with the new file's size
        } else {
            raw.append(dec_raw(rec, k));
        }
    }
    // A null section tells the encoder to write no record for it.
    if (!header_set)
        o.insert("header", QJsonValue(QJsonValue::Null));
    if (!settings_set)
        o.insert("settings", QJsonValue(QJsonValue::Null));
    // The N pair: as lines when they say it all, else as raw records.
    QJsonArray lines;
    // Both records must be present for the lines to stand for them.
    if (!n10.isEmpty() && !n11.isEmpty() && dec_discounts(n10, n11, rtl, &lines)) {
        o.insert("discount_lines", lines);
    } else {
        // Zero key numbers, as the pair was only matched with zero numbers.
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
    // raw is written only when it holds records; the encoder reads an absent raw as empty.
    if (!raw.isEmpty())
        o.insert("raw", raw);
    return o;
}
