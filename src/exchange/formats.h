// The formats of other programs a tender is imported from and exported to,
// chosen by a file's content and name.
#pragma once
#include "exchange/bill.h"

#include <QString>

// The longest file an import reads.
constexpr qint64 EX_IMPORT_MAX = 64LL * 1024 * 1024;

// Reads `file` as a bill: FIEBDC-3 (starts with "~V"), GAEB DA XML (an XML
// document) or CSV, told by the content and then by the name's extension.
// with_prices keeps the file's unit prices. 0, or 1 with a message naming
// the file and the place in it.
int ex_import_file(const QString& file, bool with_prices, ExBill* out, QString* error);

// Writes the priced tender as `out_path`, its format by the extension:
// ".csv", ".xlsx" or ".x84". 0, or 1 with a message.
int ex_export_file(const ExPriced& bid, const QString& out_path, QString* error);
