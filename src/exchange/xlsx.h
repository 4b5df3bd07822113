// The XLSX export of a priced tender: a worksheet whose formulas recompute
// the amounts, level totals and discounts as the program does, with the
// program's results stored beside them (docs/formats/csv.md).
#pragma once
#include "exchange/bill.h"

#include <QString>

// Writes the workbook at `path` through `path` + ".part", renamed into place
// once the workbook is complete. 0, or 1 with a message; a failure leaves
// any existing file at `path` as it was and no ".part" behind.
int ex_write_xlsx(const ExPriced& bid, const QString& path, QString* error);
