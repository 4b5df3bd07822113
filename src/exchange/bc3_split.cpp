// Cutting a FIEBDC-3 file into records ('~' and a letter), fields ('|') and
// sub-fields ('\'), one pass over the bytes. Only offsets are kept, so that
// a 64 MB file costs a few small tables.
#include "exchange/bc3_split.h"

#include <QCoreApplication>
#include <cstring>

namespace
{

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int refuse(QString* error, int line, const QString& what)
{
    *error = QStringLiteral("line %1: %2").arg(line).arg(what);
    return 1;
}

QString kind_name(char kind)
{
    return QStringLiteral("~") + QLatin1Char(kind);
}

// The state of the one pass.
struct Cut {
    // f receives the tables and p is the file's bytes.
    Bc3File* f = nullptr;
    const char* p = nullptr;
    bool in_record = false;
    bool in_field = false; // false: between "~X" and its first '|'
    bool keep = false;
    Bc3Record rec;
    // field_begin and sub_begin are offsets just after the '|' or '\' that opened them. For kinds
    // that are not kept they are still tracked, for the length check and for finish, though
    // nothing is stored.
    int field_begin = 0, field_line = 0;
    int sub_begin = 0, sub_line = 0;
};

// at is the offset after the '|'. A kept field starts with no sub-fields, and close_sub adds them.
void open_field(Cut& c, int at, int line)
{
    c.in_field = true;
    c.field_begin = c.sub_begin = at;
    c.field_line = c.sub_line = line;
    if (c.keep) {
        Bc3Field fl;
        fl.first = int(c.f->subs.size());
        fl.line = line;
        c.f->fields.push_back(fl);
    }
}

void close_sub(Cut& c, int at)
{
    if (c.keep) {
        c.f->subs.push_back(Bc3Sub{c.sub_begin, at, c.sub_line});
        c.f->fields.back().count++;
    }
}

// Closes the field that ends at `at`; refuses one longer than BC3_FIELD_MAX.
int close_field(Cut& c, int at, QString* error)
{
    close_sub(c, at);
    // The check runs for skipped kinds too, so a field over 1 MB in a record of any kind refuses
    // the whole file.
    if (at - c.field_begin > BC3_FIELD_MAX)
        return refuse(error, c.field_line,
                      QCoreApplication::translate("bc3", "a field of the %1 record is longer "
                                                         "than 1 MB")
                          .arg(kind_name(c.rec.kind)));
    return 0;
}

bool is_blank(const char* p, int begin, int end)
{
    for (int i = begin; i < end; i++)
        if (!blank(p[i]))
            return false;
    return true;
}

// Ends the record at `at`: the text after its last '|' is blank, or is
// taken as a last field (closed = false).
int finish(Cut& c, int at, QString* error)
{
    // The text after a record's last '|' was opened as a field. When it is blank, as with the line
    // end before the next '~', the kept field and its sub-fields are taken back and the record
    // stays closed. Example: "~V|a|b\c|" and a line end give two fields, the second with
    // sub-fields b and c.
    if (close_field(c, at, error))
        return 1;
    if (is_blank(c.p, c.field_begin, at)) {
        if (c.keep) {
            c.f->subs.resize(c.f->fields.back().first);
            c.f->fields.pop_back();
        }
    } else {
        c.rec.closed = false;
    }
    // Only kept kinds get a count and others keep 0. Every record is still pushed, which lets
    // ex_read_bc3 report the skipped kinds.
    if (c.keep)
        c.rec.count = int(c.f->fields.size()) - c.rec.first;
    c.f->records.push_back(c.rec);
    c.in_record = false;
    return 0;
}

} // namespace

bool bc3_kept_kind(char kind)
{
    // strchr also matches the terminating NUL, so kind 0 is excluded explicitly.
    return std::strchr("VKCDTM", kind) != nullptr && kind != 0;
}

int bc3_split(const QByteArray& data, Bc3File* f, QString* error)
{
    f->data = &data;
    // Offsets are ints; the caller refuses files over 64 MB long before this.
    if (data.size() > (qsizetype(1) << 30))
        return refuse(error, 1, QCoreApplication::translate("bc3", "the file is over 1 GB"));
    const char* p = data.constData();
    int n = int(data.size());
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // Checked before the NUL scan, so UTF-16 with a byte order mark gets its own message.
    if (n >= 2 && ((u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF)))
        return refuse(error, 1,
                      QCoreApplication::translate("bc3", "UTF-16 text (byte order mark): a "
                                                         "FIEBDC-3 file is single-byte or "
                                                         "UTF-8 text"));
    if (const void* z = std::memchr(p, 0, size_t(n))) {
        const char* zp = static_cast<const char*>(z);
        // The line of the first NUL byte is one more than the number of line ends before it.
        int line = 1;
        for (const char* q = p; q < zp; q++)
            line += *q == '\n';
        return refuse(error, line,
                      QCoreApplication::translate("bc3", "a NUL byte: the file is not "
                                                         "FIEBDC-3 text (UTF-16 or a binary "
                                                         "file?)"));
    }
    int i = 0;
    if (n >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) {
        i = 3;
        f->bom = true;
    }
    // start lets bc3_charset look only at the bytes after a UTF-8 byte order mark.
    f->start = i;
    // A DOS end-of-file mark and blanks at the end are not data.
    while (n > i && (p[n - 1] == 0x1A || blank(p[n - 1])))
        n--;
    // Line ends among the leading blanks are counted, so the first record gets its true line.
    int line = 1;
    while (i < n && blank(p[i]))
        line += p[i++] == '\n';
    if (i >= n)
        return refuse(error, 1, QCoreApplication::translate("bc3", "the file is empty"));
    if (!(p[i] == '~' && i + 1 < n && p[i + 1] == 'V'))
        return refuse(error, line,
                      QCoreApplication::translate("bc3", "the file does not start with a ~V "
                                                         "record: not a FIEBDC-3 file"));
    // Room for every record and sub-field at once: a 64 MB file would
    // otherwise be copied over and over while its tables grow.
    const qsizetype tildes = data.count('~');
    // The counts are upper bounds. Each record starts at a '~', each field after a '|', and each
    // sub-field ends at a '\' or with its field.
    f->records.reserve(size_t(tildes));
    f->fields.reserve(size_t(data.count('|')));
    f->subs.reserve(size_t(data.count('|') + data.count('\\')));
    Cut c;
    c.f = f;
    c.p = p;
    while (i < n) {
        const char ch = p[i];
        // Only '~' followed by a letter starts a record. Inside a field, any other '~' is plain
        // data.
        if (ch == '~' && i + 1 < n && letter(p[i + 1])) {
            if (c.in_record) {
                // A record that never reached its first '|' is refused when the next record
                // starts.
                if (!c.in_field)
                    return refuse(error, c.rec.line,
                                  QCoreApplication::translate("bc3", "the %1 record has no "
                                                                     "fields ('|' missing)")
                                      .arg(kind_name(c.rec.kind)));
                if (finish(c, i, error))
                    return 1;
            }
            c.rec = Bc3Record();
            c.rec.kind = p[i + 1];
            c.rec.line = line;
            c.rec.first = int(f->fields.size());
            c.keep = bc3_kept_kind(c.rec.kind);
            c.in_record = true;
            c.in_field = false;
            i += 2;
            continue;
        }
        // Line ends are counted before the state checks, so they count both inside fields and
        // between records.
        if (ch == '\n')
            line++;
        // Between "~X" and its first '|' only blanks may appear.
        if (!c.in_field) {
            if (ch == '|')
                open_field(c, i + 1, line);
            else if (!blank(ch))
                return refuse(error, line,
                              QCoreApplication::translate("bc3", "%1 must be followed by '|'")
                                  .arg(kind_name(c.rec.kind)));
        } else if (ch == '|') {
            if (close_field(c, i, error))
                return 1;
            open_field(c, i + 1, line);
        } else if (ch == '\\') {
            // A '\' ends a sub-field within the same field, and the next sub-field starts after
            // it.
            close_sub(c, i);
            c.sub_begin = i + 1;
            c.sub_line = line;
        }
        i++;
    }
    f->lines = line;
    // A last record with no '|' at all, such as a file ending in "~C", is refused here.
    if (!c.in_field)
        return refuse(error, c.rec.line,
                      QCoreApplication::translate("bc3", "the last record (%1) is cut off: it "
                                                         "has no fields")
                          .arg(kind_name(c.rec.kind)));
    // The trailing blanks and 0x1A bytes are already cut off, so a last record that ends in its
    // '|' leaves an empty last field and stays closed.
    if (finish(c, n, error))
        return 1;
    if (!f->records.back().closed)
        return refuse(error, line,
                      QCoreApplication::translate("bc3", "the last record (%1, line %2) ends "
                                                         "without its closing '|': the file "
                                                         "looks cut off")
                          .arg(kind_name(c.rec.kind))
                          .arg(c.rec.line));
    return 0;
}

int bc3_sub_line(const Bc3File& f, const Bc3Sub& s)
{
    const char* p = f.data->constData();
    int line = s.line;
    // Steps over the leading blanks only, counting their line ends. The result is the line of the
    // first non-blank byte, or the line after all the blanks when the sub-field is blank.
    for (int i = s.begin; i < s.end && blank(p[i]); i++)
        line += p[i] == '\n';
    return line;
}

const Bc3Sub* bc3_subs(const Bc3File& f, const Bc3Record& r, int i, int* count)
{
    // An index past the record's fields gives count 0 and null; for skipped kinds that is every
    // index.
    if (i < 0 || i >= r.count) {
        *count = 0;
        return nullptr;
    }
    const Bc3Field& fl = f.fields[size_t(r.first + i)];
    *count = fl.count;
    return fl.count ? &f.subs[size_t(fl.first)] : nullptr;
}
