// Seed maker for the fuzz corpora: reads tender sources (the demo JSON
// files) and writes, per source, the records of the whole tender and of a
// small cut of it in the record fuzzer's input form, and the dump of the
// small cut as JSON for the JSON fuzzer. The cut also carries a record of an
// unknown kind, an item with bytes past its description and a short level,
// so that the dump's "raw", "extra" and "length" are in the seeds.
// Usage: fuzz_make_seeds OUTDIR SOURCE.json...
#include "exchange/tender_json.h"
#include "record_input.h"

#include "tender/tender_records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>
#include <vector>

namespace
{

int write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}

QByteArray file_info(long long data_size)
{
    QByteArray r(LM_FILE_INFO_LEN, '\0');
    auto* u = reinterpret_cast<unsigned char*>(r.data());
    LmTenderKey k{};
    k.kind = LM_KIND_FILE_INFO;
    lm_key_put(u, &k);
    lm_put_i32(u, LM_FILE_INFO_STAMP, static_cast<std::int32_t>(data_size));
    return r;
}

// The first two records of every kind, and the odd records described above.
std::vector<QByteArray> small_cut(const std::vector<QByteArray>& all)
{
    std::vector<QByteArray> out;
    int seen[256] = {};
    for (const QByteArray& r : all) {
        auto kind = static_cast<unsigned char>(r.isEmpty() ? 0 : r[0]);
        if (seen[kind]++ < 2)
            out.push_back(r);
    }
    QByteArray unknown(LM_TENDER_FIXED_LEN, '\x5a');
    unknown[1] = 3;
    out.push_back(unknown);
    for (const QByteArray& r : all) {
        if (!r.isEmpty() && r[0] == LM_KIND_ITEM) {
            out.push_back(r + QByteArray("\x01\x02\x03", 3));
            break;
        }
    }
    for (const QByteArray& r : all) {
        if (!r.isEmpty() && r[0] == 'M') {
            out.push_back(r.left(LM_LEVEL_TITLE + 4));
            break;
        }
    }
    return out;
}

int make(const QString& source, const QString& outdir)
{
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
        return 1;
    }
    QJsonParseError perr;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    std::vector<TtRecord> records;
    bool raw_g = false;
    QString error;
    if (!doc.isObject() || !tt_records_from_json(doc.object(), &records, &raw_g, &error)) {
        std::fprintf(stderr, "%s: %s%s\n", qPrintable(source), qPrintable(perr.errorString()),
                     qPrintable(error));
        return 1;
    }
    std::vector<QByteArray> all;
    long long size = 0;
    for (const TtRecord& r : records) {
        all.push_back(r.bytes);
        size += r.bytes.size();
    }
    all.push_back(file_info(size));
    const std::vector<QByteArray> cut = small_cut(all);
    const QString base = QFileInfo(source).completeBaseName();
    const QJsonObject dump = tt_json_from_records(cut, size);
    int rc = 0;
    rc |= write_file(outdir + "/fuzz_records/" + base + "-all.bin", fuzz_join_records(all, size));
    rc |= write_file(outdir + "/fuzz_records/" + base + "-cut.bin", fuzz_join_records(cut, size));
    rc |= write_file(outdir + "/fuzz_tender_json/" + base + "-cut.json",
                     QJsonDocument(dump).toJson(QJsonDocument::Compact));
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SOURCE.json...\n", argv[0]);
        return 2;
    }
    const QString outdir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outdir + "/fuzz_records");
    QDir().mkpath(outdir + "/fuzz_tender_json");
    int rc = 0;
    for (int i = 2; i < argc; ++i)
        rc |= make(QString::fromLocal8Bit(argv[i]), outdir);
    return rc;
}
