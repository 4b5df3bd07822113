// Tender pairs on disk for make and dump. make builds a temporary pair beside
// the target and puts it in place only once it is complete, so that a failed
// make leaves what was there. dump reads a private copy of the pair, so that
// it never writes the files it was given (the store rebuilds an index at
// open, and deletes a damaged one).
#include "exchange/tender_json.h"

#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using Bytes = QByteArray;
namespace fs = std::filesystem;

// Files and folders of this process's own that an early end must not leave.
std::vector<std::string> temporaries;

const char* const journal_suffixes[] = {"-journal", "-wal", "-shm"};

std::string local(const QString& path)
{
    return path.toLocal8Bit().toStdString();
}

void note_temporary(const QString& path)
{
    temporaries.push_back(local(path));
}

// Removes the temporaries from `first` on and forgets them.
void remove_temporaries_from(std::size_t first)
{
    std::error_code ec;
    for (std::size_t i = temporaries.size(); i > first; --i)
        fs::remove_all(temporaries[i - 1], ec);
    temporaries.resize(first);
}

lm_file_desc tool_desc;
char tool_fixed[1300];
char* tool_record = nullptr;

void select_tool_file(bool no_sync)
{
    lm_store_init();
    tool_desc = {-1,
                 -1,
                 tool_fixed,
                 &tool_record,
                 static_cast<unsigned char>(LM_DESC_VARIABLE | (no_sync ? LM_DESC_NO_SYNC : 0)),
                 0,
                 ".lrm",
                 ".lmx"};
    lm_curr_desc = &tool_desc;
}

QString key_text(const Bytes& r)
{
    LmTenderKey k;
    lm_key_get(reinterpret_cast<const unsigned char*>(r.constData()), &k);
    QString kind = k.kind >= 32 && k.kind < 127 ? QString(QChar(k.kind)) : QString::number(k.kind);
    return QStringLiteral("%1/%2 (%3 %4 %5 %6 %7 %8)")
        .arg(kind)
        .arg(k.sub)
        .arg(k.n[0])
        .arg(k.n[1])
        .arg(k.n[2])
        .arg(k.n[3])
        .arg(k.n[4])
        .arg(k.n[5]);
}

// A pair name in the folder of `base` that no file uses yet and that the
// store accepts (a long name leaves no room to add to it).
QString temporary_base(const QString& base)
{
    const QString dir = QFileInfo(base).path() + QLatin1Char('/');
    const qint64 pid = QCoreApplication::applicationPid();
    for (int n = 1;; ++n) {
        const QString forms[] = {QStringLiteral("%1.new%2-%3").arg(base).arg(pid).arg(n),
                                 QStringLiteral("%1~%2-%3").arg(dir).arg(pid).arg(n),
                                 QStringLiteral("%1~%2").arg(dir).arg(n)};
        bool fits = false;
        for (const QString& t : forms) {
            if (t.toLocal8Bit().size() > LM_NAME_MAX)
                continue;
            if (!QFileInfo::exists(t + ".lrm") && !QFileInfo::exists(t + ".lmx"))
                return t;
            fits = true;
            break; // taken: the next n
        }
        if (!fits)
            return forms[0]; // the store refuses it with a message
    }
}

// Writes the records as the new pair `base`; `shown` names the file in
// messages. 0, or 1 with a message (the caller removes what was written).
int write_pair(const std::vector<TtRecord>& records, bool raw_g, const QString& base,
               const QString& shown, QString* error)
{
    QByteArray b = base.toLocal8Bit();
    // Writing a new file: flushing every record would only slow it down.
    select_tool_file(true);
    if (lm_create_file(LM_DEF_TENDER, b.constData()) != 0) {
        *error = QStringLiteral("cannot create %1 (store code %2)").arg(shown).arg(isam_err);
        return 1;
    }
    // One transaction for all records: a statement of its own each would
    // write the journal and the pages again for every record.
    if (lm_store_begin() != 0) {
        *error = QStringLiteral("cannot write %1 (store code %2)").arg(shown).arg(isam_err);
        lm_close_file(LM_DEF_TENDER);
        return 1;
    }
    for (const TtRecord& r : records) {
        if (raw_g && &r == &records.back())
            break; // a given G goes last, durably, below
        int rc = lm_add_record(r.bytes.constData(), static_cast<int>(r.bytes.size()));
        if (rc != 0) {
            lm_store_rollback();
            *error = rc == LM_ERR_DUPLICATE
                         ? QStringLiteral("two records have the key %1").arg(key_text(r.bytes))
                         : QStringLiteral("cannot add record %1 (store code %2)")
                               .arg(key_text(r.bytes))
                               .arg(rc);
            lm_close_file(LM_DEF_TENDER);
            return 1;
        }
    }
    if (int rc = lm_store_commit(); rc != 0) {
        *error = QStringLiteral("cannot write %1 (store code %2)").arg(shown).arg(rc);
        lm_close_file(LM_DEF_TENDER);
        return 1;
    }
    // The last write is durable, which flushes everything written before it.
    lm_close_file(LM_DEF_TENDER);
    select_tool_file(false);
    if (lm_open_file(LM_DEF_TENDER, b.constData()) != 0) {
        *error = QStringLiteral("cannot open %1 again (store code %2)").arg(shown).arg(isam_err);
        return 1;
    }
    int rc = 0;
    if (!raw_g) {
        // Stamp G with the final size; rewriting it in place does not grow
        // the file, but measure again to be sure.
        Bytes g = tt_file_info_record(0);
        rc = lm_add_record(g.constData(), static_cast<int>(g.size()));
        unsigned char key[LM_TENDER_KEY_LEN];
        lm_make_key(key, LM_KIND_FILE_INFO, 0, nullptr);
        for (int tries = 0; rc == 0 && tries < 5; ++tries) {
            long long size = lm_file_size();
            g = tt_file_info_record(static_cast<int>(size));
            rc = lm_find_rewrite(key, g.constData(), static_cast<int>(g.size()));
            if (lm_file_size() == size)
                break;
        }
    } else {
        const Bytes& g = records.back().bytes;
        rc = lm_add_record(g.constData(), static_cast<int>(g.size()));
    }
    lm_close_file(LM_DEF_TENDER);
    if (rc != 0) {
        *error =
            rc == LM_ERR_DUPLICATE
                ? QStringLiteral("two records have the key of record G")
                : QStringLiteral("cannot write record G of %1 (store code %2)").arg(shown).arg(rc);
        return 1;
    }
    return 0;
}

// Puts the complete pair tmp_* in the place of data / index. 0, or 1 with a
// message.
int put_in_place(const QString& tmp_data, const QString& tmp_index, const QString& data,
                 const QString& index, QString* error)
{
    std::error_code ec;
    fs::rename(local(tmp_data), local(data), ec);
    if (ec) {
        *error = QStringLiteral("cannot replace %1: %2")
                     .arg(data, QString::fromLocal8Bit(ec.message().c_str()));
        return 1;
    }
    // SQLite would play the old pair's journals back into the new files.
    for (const char* suffix : journal_suffixes) {
        fs::remove(local(data + suffix), ec);
        fs::remove(local(index + suffix), ec);
    }
    fs::rename(local(tmp_index), local(index), ec);
    if (ec) {
        // The old index belongs to the old data file; without it the
        // store rebuilds one from the new data file.
        std::error_code ignored;
        fs::remove(local(index), ignored);
        *error = QStringLiteral("%1 is written, but its index could not be put in place (%2); "
                                "it is rebuilt at the next opening")
                     .arg(data, QString::fromLocal8Bit(ec.message().c_str()));
        return 1;
    }
    return 0;
}

// Why the store could not open a pair, for a message.
QString open_failure(int code)
{
    switch (code) {
    case LM_ERR_MISSING:
        return QStringLiteral("it is not a tender the store can read (damaged, or another kind "
                              "of file)");
    case LM_ERR_DAMAGED:
        return QStringLiteral("its index is damaged and cannot be rebuilt from the data file");
    case LM_ERR_DEFINITION:
        return QStringLiteral("it was made with another file definition");
    case LM_ERR_CANNOT_OPEN:
        return QStringLiteral("another program holds it");
    default:
        return QStringLiteral("it cannot be opened");
    }
}

// Copies `from` to `to` when it exists. false when it exists but cannot be
// copied.
bool copy_if_there(const QString& from, const QString& to)
{
    return !QFileInfo::exists(from) || QFile::copy(from, to);
}

} // namespace

void tt_remove_temporaries()
{
    remove_temporaries_from(0);
}

int tt_make(const QJsonObject& src, const QString& path, bool force, QString* error)
{
    std::vector<TtRecord> records;
    bool raw_g = false;
    if (!tt_records_from_json(src, &records, &raw_g, error))
        return 1;
    char base[265], data[265], index[265];
    QByteArray p = path.toLocal8Bit();
    lm_tender_paths(p.constData(), base, data, index);
    const QString d = QString::fromLocal8Bit(data), x = QString::fromLocal8Bit(index);
    auto pair_exists = [&]() { return QFileInfo::exists(d) || QFileInfo::exists(x); };
    if (pair_exists() && !force) {
        *error = QStringLiteral("%1 exists; give --force to overwrite it").arg(d);
        return 1;
    }
    const QString tmp = temporary_base(QString::fromLocal8Bit(base));
    const QString tmp_d = tmp + ".lrm", tmp_x = tmp + ".lmx";
    const std::size_t mark = temporaries.size();
    for (const QString& f : {tmp_d, tmp_x})
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            note_temporary(f + suffix);
    if (write_pair(records, raw_g, tmp, d, error) != 0) {
        remove_temporaries_from(mark);
        return 1;
    }
    if (pair_exists()) {
        if (!force) {
            remove_temporaries_from(mark);
            *error = QStringLiteral("%1 exists; give --force to overwrite it").arg(d);
            return 1;
        }
        // A pair another program holds is not pulled from under it: the
        // store's busy window ends the program here.
        select_tool_file(false);
        if (lm_open_file(LM_DEF_TENDER, base) == 0)
            lm_close_file(LM_DEF_TENDER);
    }
    if (put_in_place(tmp_d, tmp_x, d, x, error) != 0) {
        remove_temporaries_from(mark);
        return 1;
    }
    temporaries.resize(mark);
    return 0;
}

int tt_dump(const QString& path, QJsonObject* out, QString* error)
{
    char base[265], data[265], index[265];
    QByteArray p = path.toLocal8Bit();
    lm_tender_paths(p.constData(), base, data, index);
    const QString d = QString::fromLocal8Bit(data), x = QString::fromLocal8Bit(index);
    if (!QFileInfo(d).isFile()) {
        *error = QStringLiteral("%1 does not exist").arg(d);
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        *error = QStringLiteral("cannot make a temporary folder to read %1 in: %2")
                     .arg(d, dir.errorString());
        return 1;
    }
    const std::size_t mark = temporaries.size();
    note_temporary(dir.path());
    const QString copy = dir.filePath(QStringLiteral("t"));
    bool copied = QFile::copy(d, copy + ".lrm") && copy_if_there(x, copy + ".lmx");
    // A journal left beside a file belongs to it.
    for (const char* suffix : journal_suffixes) {
        copied = copied && copy_if_there(d + suffix, copy + ".lrm" + suffix) &&
                 copy_if_there(x + suffix, copy + ".lmx" + suffix);
    }
    if (!copied) {
        *error = QStringLiteral("%1 cannot be read").arg(d);
        remove_temporaries_from(mark);
        return 1;
    }
    select_tool_file(false);
    QByteArray c = copy.toLocal8Bit();
    int rc = lm_open_file(LM_DEF_TENDER, c.constData());
    if (rc != 0) {
        *error =
            QStringLiteral("cannot read %1: %2 (store code %3)").arg(d, open_failure(rc)).arg(rc);
        remove_temporaries_from(mark);
        return 1;
    }
    std::vector<QByteArray> records;
    for (rc = lm_first_record(); rc == 0; rc = lm_next_in_set())
        records.emplace_back(tool_record, tool_desc.var_len);
    long long size = lm_file_size();
    lm_close_file(LM_DEF_TENDER);
    remove_temporaries_from(mark);
    if (rc != LM_ERR_NOT_FOUND) {
        *error = rc == LM_ERR_READ_FAILED
                     ? QStringLiteral("cannot read %1: the data file is cut short or damaged "
                                      "(store code %2)")
                           .arg(d)
                           .arg(rc)
                     : QStringLiteral("cannot read %1: a record after %2 cannot be read "
                                      "(store code %3)")
                           .arg(d)
                           .arg(static_cast<qsizetype>(records.size()))
                           .arg(rc);
        return 1;
    }
    if (records.empty()) {
        *error = QStringLiteral("%1 holds no record that can be read").arg(d);
        return 1;
    }
    *out = tt_json_from_records(records, size);
    return 0;
}
