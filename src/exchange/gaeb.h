// GAEB DA XML 3.x, the German exchange format of bills of quantities: the
// request for prices (X83, data phase 83) read into a bill, and the priced
// bid (X84, data phase 84) written from a tender that came from an X83.
#pragma once
#include "exchange/bill.h"

#include <QByteArray>
#include <QString>

// The format name an X83 import gives the bill (ExBill::format).
extern const char* const ex_gaeb_x83_format;

// Reads an X83 file's bytes into *out (cleared first, except with_prices):
// the project and bill of quantities header, the BoQCtgy tree as groups, the
// items with quantity, unit and texts, remarks as notes, unit prices only
// when out->with_prices. Every node keeps in its `source` what the X84
// writer needs to give it back (the reference numbers, the IDs, the unit as
// written); the bill's `source` keeps the file's header facts. What the
// reader had to decide goes into out->reports. 0, or 1 with a message that
// names `name`, the line and the element (broken XML, not GAEB DA XML 3.x,
// another data phase, an Item without RNoPart, a quantity that is no number,
// BoQCtgy nested deeper than 32, an entity declaration, an empty file...).
int ex_read_gaeb(const QByteArray& data, const QString& name, ExBill* out, QString* error);

// Writes the priced bid as GAEB DA XML 3.2, data phase 84, at `path`: the
// X83's project, bill header and tree, every item's quantity, unit price and
// amount and every BoQCtgy's total as the program computed them, the whole
// bill's total with the general discount and the total after it. Refuses a
// bid whose source is not an X83 import. Written to a temporary file and put
// in place when complete. 0, or 1 with a message (nothing written then).
int ex_write_x84(const ExPriced& bid, const QString& path, QString* error);
