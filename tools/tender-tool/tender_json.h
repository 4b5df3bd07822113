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
// Returns false with a message when the source is wrong.
bool tt_records_from_json(const QJsonObject& src, std::vector<TtRecord>* out, bool* raw_g,
                          QString* error);

// Writes the source as the pair `path`.lrm / `path`.lmx (path may end in
// ".lrm"). Refuses an existing pair unless force. Record G comes last with
// the data file's final size as its stamp. 0, or 1 with a message.
int tt_make(const QJsonObject& src, const QString& path, bool force, QString* error);

// Reads the pair at `path` into a source in key order; bytes no field
// describes go into "extra" (and "length"), records no section describes
// into "raw". 0, or 1 with a message.
int tt_dump(const QString& path, QJsonObject* out, QString* error);

// The source of a whole tender read record by record (for tests: the same
// conversion dump uses, without a file).
QJsonObject tt_json_from_records(const std::vector<QByteArray>& records, long long data_size);

// Stored text <-> reading-order UTF-8 (code page 862; visual order when rtl).
QByteArray tt_text_to_stored(const QString& text, bool rtl);
QString tt_text_from_stored(const QByteArray& stored, bool rtl);

// A synthetic tender source of `items` items.
QJsonObject tt_generate(int items, int levels, unsigned seed, bool hebrew);
