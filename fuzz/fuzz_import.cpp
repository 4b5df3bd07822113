// Fuzz target: a bill of another program as tender-tool import reads it.
// The first byte chooses the reader (FIEBDC-3, GAEB DA XML, CSV), the rest
// is the file; a bill the reader accepts is also read with prices.
#include "exchange/bc3.h"
#include "exchange/csv.h"
#include "exchange/gaeb.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    using Reader = int (*)(const QByteArray&, const QString&, ExBill*, QString*);
    static const Reader readers[] = {ex_read_bc3, ex_read_gaeb, ex_read_csv};
    const Reader read = readers[data[0] % 3];
    const QByteArray file(reinterpret_cast<const char*>(data) + 1,
                          static_cast<qsizetype>(size) - 1);
    for (bool prices : {false, true}) {
        ExBill bill;
        bill.with_prices = prices;
        QString error;
        if (read(file, QStringLiteral("fuzz"), &bill, &error) != 0)
            break;
    }
    return 0;
}
