// Choosing the reader or writer of a file, and reading it within bounds.
#include "exchange/formats.h"
#include "exchange/bc3.h"
#include "exchange/csv.h"
#include "exchange/gaeb.h"
#include "exchange/xlsx.h"

#include <QFile>
#include <QFileInfo>

namespace
{

using Reader = int (*)(const QByteArray&, const QString&, ExBill*, QString*);

// The first bytes that are not a byte-order mark or white space.
QByteArray opening(const QByteArray& data)
{
    // A UTF-8 byte-order mark is skipped first, then spaces, tabs and line breaks, so a file that
    // opens with blank lines is still told by its content.
    int i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    // At most five bytes are returned, and mid stops at the end of the data, so an empty or
    // all-blank file gives an empty result that none of the content tests below match.
    return data.mid(i, 5);
}

Reader reader_for(const QByteArray& data, const QString& suffix)
{
    // Content is tested before the name. A .txt file that starts with "~V" goes to the bc3 reader,
    // and a file named .csv that starts with "<?xml" goes to the GAEB reader.
    const QByteArray start = opening(data);
    if (start.startsWith("~V"))
        return ex_read_bc3;
    if (start.startsWith("<?xml") || start.startsWith("<GAEB"))
        return ex_read_gaeb;
    // The lower-cased suffix decides only when the opening bytes match neither mark.
    if (suffix == "bc3")
        return ex_read_bc3;
    if (suffix == "x83" || suffix == "xml")
        return ex_read_gaeb;
    if (suffix == "csv" || suffix == "txt" || suffix == "tsv")
        return ex_read_csv;
    // An unknown suffix gives no reader, and ex_import_file turns that into its error message.
    return nullptr;
}

} // namespace

int ex_import_file(const QString& file, bool with_prices, ExBill* out, QString* error)
{
    const QFileInfo info(file);
    if (!info.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(file);
        return 1;
    }
    // A pipe or a device could be endless: only a regular file is read.
    if (!info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file").arg(file);
        return 1;
    }
    // The size is checked before the file is opened, so an oversized file is refused with its size
    // in MB and is never read.
    if (info.size() > EX_IMPORT_MAX) {
        *error = QStringLiteral("%1 is %2 MB; the import reads files of at most %3 MB")
                     .arg(file)
                     .arg(static_cast<double>(info.size()) / (1024 * 1024), 0, 'f', 1)
                     .arg(EX_IMPORT_MAX / (1024 * 1024));
        return 1;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(file, f.errorString());
        return 1;
    }
    // One byte more than the limit is asked for, so a file that grew after the size check is
    // refused instead of being cut off at the limit.
    const QByteArray data = f.read(EX_IMPORT_MAX + 1);
    if (data.size() > EX_IMPORT_MAX) {
        *error = QStringLiteral("%1 grew past %2 MB while being read")
                     .arg(file)
                     .arg(EX_IMPORT_MAX / (1024 * 1024));
        return 1;
    }
    Reader read = reader_for(data, info.suffix().toLower());
    if (!read) {
        *error = QStringLiteral("%1: not a bill of quantities this tool reads (FIEBDC-3 .bc3, "
                                "GAEB DA XML .x83, CSV .csv)")
                     .arg(file);
        return 1;
    }
    *out = ExBill();
    // with_prices is set after the reset because the readers decide on prices from
    // out->with_prices. ex_read_gaeb keeps it across its own reset.
    out->with_prices = with_prices;
    if (read(data, info.fileName(), out, error) != 0)
        return 1;
    // A bill without a name of its own (a CSV file) is named by its file.
    if (out->name.trimmed().isEmpty())
        out->name = info.completeBaseName();
    return 0;
}

int ex_export_file(const ExPriced& bid, const QString& out_path, QString* error)
{
    // Only the extension chooses the writer, lower-cased, so "bid.CSV" is written as CSV.
    const QString suffix = QFileInfo(out_path).suffix().toLower();
    if (suffix == "csv")
        return ex_write_csv(bid, out_path, error);
    if (suffix == "xlsx")
        return ex_write_xlsx(bid, out_path, error);
    if (suffix == "x84")
        return ex_write_x84(bid, out_path, error);
    *error = QStringLiteral("%1: the export writes .csv, .xlsx or .x84 (GAEB DA XML, for a tender "
                            "imported from .x83)")
                 .arg(out_path);
    return 1;
}
