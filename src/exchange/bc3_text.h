// The texts and numbers of a FIEBDC-3 file: which character set its bytes
// are read in, and decoding of sub-fields.
#pragma once
#include "exchange/bc3_split.h"

#include <QString>

enum class Bc3Charset { Utf8, Cp1252, Cp850, Cp437 };

// Decides the character set from the ~V record's declaration and the bytes
// (valid UTF-8 with multi-byte sequences is read as UTF-8 whatever is
// declared). *note receives a decision worth reporting, or stays empty.
// Returns 1 with a message when the file declares UTF-8 but is not.
int bc3_charset(const Bc3File& f, const QString& declared, Bc3Charset* cs, QString* note,
                QString* error);

QString bc3_charset_name(Bc3Charset cs);

// A sub-field as text. Line ends are dropped, except in long texts
// (keep_lines), where they become "\n". Blanks at both ends are removed.
QString bc3_text(const Bc3File& f, Bc3Charset cs, const Bc3Sub& s, bool keep_lines = false);

// The declaration of the ~V record, read before the character set is known.
QString bc3_ascii(const Bc3File& f, const Bc3Sub& s);

// A number with '.' as decimal point. 0 when the text is empty, 1 with *v
// when it is a finite number, -1 when it is not a number.
int bc3_number(const QString& text, double* v);
