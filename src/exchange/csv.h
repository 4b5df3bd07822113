// CSV bills of quantities: the import of a bill whose columns are named by
// its header line, and the export of a priced tender (docs/formats/csv.md).
#pragma once
#include "exchange/bill.h"

#include <QByteArray>
#include <QString>

// Reads a CSV bill (RFC 4180; comma, semicolon or tab as the header line
// shows; UTF-8 with or without a byte-order mark) into *out, keeping what
// out->with_prices asks for. Every decision goes into out->reports. 0, or 1
// with a message naming `name` and the line (out is then unusable).
int ex_read_csv(const QByteArray& data, const QString& name, ExBill* out, QString* error);

// Writes the priced tender as CSV (UTF-8 with a byte-order mark, comma
// separator) at `path`, through a temporary file renamed into place. 0, or 1
// with a message; a failure leaves any existing file at `path` as it was.
int ex_write_csv(const ExPriced& bid, const QString& path, QString* error);
