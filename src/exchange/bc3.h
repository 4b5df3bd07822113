// Reading FIEBDC-3 (.bc3) bills of quantities: the chapters of the root's
// decomposition become groups, their other members items
// (docs/formats/fiebdc3.md).
#pragma once
#include "exchange/bill.h"

#include <QByteArray>
#include <QString>

// Reads the file's bytes into *out. `name` names the file in messages.
// Fills prices only when out->with_prices is set. Returns 0, or 1 with a
// message naming the file, the line and what is wrong; *out is then left as
// it was.
int ex_read_bc3(const QByteArray& data, const QString& name, ExBill* out, QString* error);
