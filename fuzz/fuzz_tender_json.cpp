// Fuzz target: a tender's JSON source as tender-tool make reads it, turned
// into records, and those records dumped back to a source (the round trip
// of make and dump, without files).
#include "exchange/tender_json.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!doc.isObject())
        return 0;
    std::vector<TtRecord> records;
    bool raw_g = false;
    QString error;
    if (!tt_records_from_json(doc.object(), &records, &raw_g, &error))
        return 0;
    std::vector<QByteArray> bytes;
    long long data_size = 0;
    for (const TtRecord& r : records) {
        bytes.push_back(r.bytes);
        data_size += r.bytes.size();
    }
    tt_json_from_records(bytes, data_size);
    return 0;
}
