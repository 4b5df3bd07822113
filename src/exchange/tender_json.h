// Tender files <-> their JSON description: the records a source describes,
// writing them as a tender pair, and reading a pair back as a source.
#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <vector>

// One record in the order the source gives it.
struct TtRecord {
    QByteArray bytes;
};

// Builds every record of the source except record G (unless the source gives
// G as a raw record, in which case it comes last and is kept as given).
// Returns false with a message naming the record and the field when the
// source is wrong: a field of the wrong type, a number outside what its bytes
// hold, a text longer than its field, bad hex (out is then empty).
bool tt_records_from_json(const QJsonObject& src, std::vector<TtRecord>* out, bool* raw_g,
                          QString* error);

// Writes the source as the pair `path`.lrm / `path`.lmx (path may end in
// ".lrm"). Refuses an existing pair unless force. Record G comes last with
// the data file's final size as its stamp. The pair is built under a
// temporary name beside it and renamed into place when complete. 0, or 1
// with a message; an existing pair is then left as it was.
int tt_make(const QJsonObject& src, const QString& path, bool force, QString* error);

// Reads the pair at `path` into a source in key order; bytes no field
// describes go into "extra" (and "length"), records no section describes
// into "raw". Reads a copy of the pair: the files at `path` are never
// written. 0, or 1 with a message (also for a pair without a readable
// record).
int tt_dump(const QString& path, QJsonObject* out, QString* error);

// The source of a whole tender read record by record (for tests: the same
// conversion dump uses, without a file).
QJsonObject tt_json_from_records(const std::vector<QByteArray>& records, long long data_size);

// Removes the temporary files of a make or dump under way (for a program
// that ends early).
void tt_remove_temporaries();

// Record G with `stamp`, as make writes it.
QByteArray tt_file_info_record(int stamp);

// Stored text <-> reading-order UTF-8 (code page 862; visual order when rtl).
QByteArray tt_text_to_stored(const QString& text, bool rtl);
QString tt_text_from_stored(const QByteArray& stored, bool rtl);

// A synthetic tender source of `items` items.
QJsonObject tt_generate(int items, int levels, unsigned seed, bool hebrew);
