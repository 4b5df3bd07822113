// tender-tool's import and export: a bill of another program made into a
// tender, and a priced tender written for other programs.
#include "exchange_commands.h"

#include "exchange/bill.h"
#include "exchange/formats.h"

#include <QFileInfo>
#include <cstdio>

namespace
{

// Prints the message with the tool's prefix on stderr, in the local 8-bit encoding, and returns 2,
// the exit code of every failed import or export.
int fail(const QString& message)
{
    std::fprintf(stderr, "tender-tool: %s\n", message.toLocal8Bit().constData());
    return 2;
}

void print(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

} // namespace

int tt_cmd_import(const QStringList& args, const char* usage)
{
    bool force = false, with_prices = false;
    QStringList pos;
    // Options may stand anywhere among the arguments; any other word starting with "--" ends the
    // command, and every remaining word is positional.
    for (const QString& a : args) {
        if (a == "--force")
            force = true;
        else if (a == "--with-prices")
            with_prices = true;
        else if (a.startsWith("--"))
            return fail(QString("import: unknown option %1\n%2").arg(a, usage));
        else
            pos << a;
    }
    if (pos.size() != 2)
        return fail(QString("import needs FILE and TENDER\n") + usage);
    ExBill bill;
    QString error;
    // A failed read returns before the writer is called, so no tender is written.
    if (ex_import_file(pos[0], with_prices, &bill, &error) != 0)
        return fail(error + "\nno tender was made");
    // The writer gets a copy of the importer's reports through a pointer, so the printed list can
    // carry the writer's decisions as well.
    std::vector<ExReport> reports = bill.reports;
    if (ex_write_tender(bill, pos[1], force, &reports, &error) != 0)
        return fail(error + "\nno tender was made");
    int groups = 0, items = 0;
    // Every node that is not a Group counts as an item.
    for (const ExNode& n : bill.nodes)
        (n.kind == ExNode::Group ? groups : items) += 1;
    print(QString("%1 (%2): %3 groups and %4 items made into %5")
              .arg(QFileInfo(pos[0]).fileName(), bill.format)
              .arg(groups)
              .arg(items)
              .arg(pos[1]));
    if (reports.empty()) {
        print("nothing had to be changed to fit the tender");
    } else {
        print(QString("%1 decisions (see docs/tender-format.md, \"Importing and exporting\"):")
                  .arg(reports.size()));
        for (const ExReport& r : reports)
            print("  " + r.where + ": " + r.what);
    }
    // A failed flush of stdout turns the exit code into 2, so output lost on the way out is not
    // reported as success.
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int tt_cmd_export(const QStringList& args, const char* usage)
{
    if (args.size() != 2)
        return fail(QString("export needs TENDER and OUT\n") + usage);
    ExPriced bid;
    QString error;
    if (ex_read_priced(args[0], &bid, &error) != 0)
        return fail(error);
    if (ex_export_file(bid, args[1], &error) != 0)
        return fail(error);
    int items = 0;
    // Only Item rows are counted; the grand total is printed with two decimals.
    for (const ExRow& r : bid.rows)
        items += r.kind == ExRow::Item;
    print(QString("%1: %2 items, total %3 written to %4")
              .arg(args[0])
              .arg(items)
              .arg(bid.grand_total, 0, 'f', 2)
              .arg(args[1]));
    return std::fflush(stdout) == 0 ? 0 : 2;
}
