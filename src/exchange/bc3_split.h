// A FIEBDC-3 file cut into records, fields and sub-fields: byte ranges of
// the file, each with the physical line it starts on. Nothing is decoded.
#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

// Bytes [begin, end) of the file; line ends inside are still there.
struct Bc3Sub {
    int begin = 0;
    int end = 0;
    int line = 0;
};

// Sub-fields first .. first + count - 1 of Bc3File::subs.
struct Bc3Field {
    int first = 0;
    int count = 0;
    int line = 0;
};

struct Bc3Record {
    char kind = 0;      // the letter after '~'
    int line = 0;       // the line of its '~'
    int first = 0;      // fields first .. first + count - 1 of Bc3File::fields
    int count = 0;      // 0 for the kinds whose fields are not kept
    bool closed = true; // false: text after its last '|' was taken as a last field
};

struct Bc3File {
    const QByteArray* data = nullptr;
    int start = 0; // after a UTF-8 byte order mark
    bool bom = false;
    int lines = 0;
    std::vector<Bc3Record> records;
    std::vector<Bc3Field> fields;
    std::vector<Bc3Sub> subs;
};

// The longest field a record may hold.
enum { BC3_FIELD_MAX = 1024 * 1024 };

// Whether the fields of records of this kind are kept (the kinds the reader reads).
bool bc3_kept_kind(char kind);

// Cuts data into *f. Refuses (1, with "line N: what" in *error) NUL bytes,
// UTF-16, an empty file, a first record other than ~V, a field longer than
// BC3_FIELD_MAX and a last record cut off before its closing '|'.
int bc3_split(const QByteArray& data, Bc3File* f, QString* error);

// The line a sub-field's text starts on (after the line ends it begins with).
int bc3_sub_line(const Bc3File& f, const Bc3Sub& s);

// The sub-fields of field `i` of record r (empty when the record has fewer).
const Bc3Sub* bc3_subs(const Bc3File& f, const Bc3Record& r, int i, int* count);
