// Pieces of GAEB DA XML that the reader and the writer share: the formatted
// texts (p, span, br) as plain lines, the decimals of quantities and prices,
// and the names the source notes use.
#pragma once
#include <QString>
#include <QXmlStreamReader>

// Reads the content of the element the reader stands on (a StartElement) up
// to its end element as plain text: character data with every run of
// blanks made one blank (as the text's XHTML form means it), a line break
// for each br and between paragraphs (p, div, li, tr), each line trimmed,
// more than one empty line in a row made one, empty lines at both ends
// dropped. *bidder_parts (may be null) is raised by the TextComplement
// elements of kind Bidder: places the bidder is asked to fill in. false when
// the reader stopped on an error (r.hasError()).
bool gaeb_read_text(QXmlStreamReader& r, QString* out, int* bidder_parts = nullptr);

// A GAEB decimal: optional sign, digits with at most one "." and blanks
// around ("1250.500", "-3", ".5"). No exponent, no thousands separator, no
// decimal comma. true and *value when the text is one and finite.
bool gaeb_parse_decimal(const QString& text, double* value);

// Whether `data` must be UTF-8: no UTF-16 byte order mark and an XML
// declaration naming UTF-8 or no encoding. Then the offset of the first byte
// that is not well-formed UTF-8 (overlong forms, surrogates and code points
// past U+10FFFF included), with its line and column (characters, from 1);
// -1 when the bytes are all UTF-8 or another encoding is declared.
qsizetype gaeb_bad_utf8(const QByteArray& data, qint64* line, qint64* column);

// What the source notes of an X83 import hold (UTF-8 JSON, compact keys).
// The bill's note: {"gaeb": "X83", "ns", "version", "prj": {...},
// "award": {...}, "boq": {"id", "Name", "LblBoQ", "bkdn": [...]}}.
// A node's note: {"el": element, "rno", "idx", "id", "qu", "perf",
// "in": "list" | "body", "path": [[rno, id], ...] of the enclosing BoQCtgy}.
extern const char* const gaeb_note_mark; // "gaeb"
extern const char* const gaeb_note_x83;  // "X83"

// Most BoQCtgy nesting read (the format's own breakdown has at most 5 levels
// and a lot; anything deeper is a damaged or hostile file).
enum : int { GAEB_MAX_DEPTH = 32 };
