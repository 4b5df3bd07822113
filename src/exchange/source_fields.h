// Reading the fields of a JSON source. A field is taken only when it fits
// the bytes its layout gives it; otherwise the first refusal is recorded,
// naming the record and the field, and the field reads as its default, so
// that a caller may carry on (decoding uses the encoders that way).
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <vector>

// The longest record make writes: what the record store accepts.
extern const int tt_record_max;

// Ranges of the field widths.
enum : int {
    TT_SHORT_MIN = -32768,
    TT_SHORT_MAX = 32767,
    TT_BYTE_MAX = 255,
    TT_SCHAR_MIN = -128,
    TT_SCHAR_MAX = 127,
};

// Where in the source the fields being read sit, and the first refusal.
struct TtSrc {
    QString where;  // the record's place: "header", "items[3]"
    QString* error; // stays empty while every field was right
};

// Records `what` about `field` unless a refusal is recorded already.
// Returns false.
bool tt_refuse(TtSrc& s, const QString& field, const QString& what);

// A whole number from lo to hi. Absent or null: def.
int tt_whole(TtSrc& s, const QJsonObject& o, const char* name, int lo, int hi, int def = 0);
int tt_whole_value(TtSrc& s, const QString& field, const QJsonValue& v, int lo, int hi, int def);

// A finite number (a double). Absent or null: def.
double tt_double(TtSrc& s, const QJsonObject& o, const char* name, double def = 0);

// A finite number within a float's range. Absent or null: def.
float tt_float(TtSrc& s, const QJsonObject& o, const char* name, double def = 0);

// true / false (or 1 / 0). Absent or null: false.
bool tt_flag(TtSrc& s, const QJsonObject& o, const char* name);

// A text whose stored form (tt_text_to_stored) fits `width` bytes (-1: any
// length) and whose characters code page 862 holds. Absent or null: "".
QString tt_text(TtSrc& s, const QJsonObject& o, const char* name, int width, bool rtl);

// An array of at most `count` whole numbers from lo to hi, the missing ones
// 0. *given (may be null) tells whether the field was there at all.
std::vector<int> tt_wholes(TtSrc& s, const QJsonObject& o, const char* name, int count, int lo,
                           int hi, bool* given = nullptr);

// Bytes written as hex digits (pairs, no separators), at most max_bytes.
// Absent or null: empty.
QByteArray tt_hex(TtSrc& s, const QString& field, const QJsonValue& v, int max_bytes);

// The value as the source writes it, cut short, for messages.
QString tt_shown(const QJsonValue& v);
