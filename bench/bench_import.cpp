// Speed of the CSV import on a generated bill of 100,000 items in three
// grouping levels: reading the file into a bill, writing the bill as a
// tender, and, on the priced tender read back, the CSV and XLSX exports.
// Usage: bench_import [ITEMS]  (default 100000)
#include "exchange/bill.h"
#include "exchange/csv.h"
#include "exchange/xlsx.h"
#include "shell/state.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Median of `rounds` timings.
double measure(int rounds, const std::function<void()>& timed)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        auto t = Clock::now();
        timed();
        ms.push_back(ms_since(t));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A bill as an issuer's spreadsheet gives it: chapters, sub-chapters and
// sections by dotted codes, items with descriptions of realistic lengths
// (some quoted, over two lines, with commas), a note now and then.
QByteArray make_csv(int items, unsigned seed)
{
    std::mt19937 rng(seed);
    const char* verbs[] = {"Supply and install",   "Excavate for",    "Cast in place", "Demolish",
                           "Paint with two coats", "Lay and compact", "Fix and seal"};
    const char* things[] = {"reinforced concrete C30 footings",
                            "precast kerb stones",
                            "PVC drainage pipes 160 mm",
                            "steel handrails",
                            "ceramic floor tiles",
                            "gypsum board partitions",
                            "asphalt wearing course 50 mm"};
    const char* details[] = {"including formwork and curing", "to the engineer's approval",
                             "complete with all fittings, fixings and sealants",
                             "measured net as laid", "of any depth, in any soil, carting away"};
    const char* units[] = {"m3", "m2", "m", "ton", "unit", "kg", "hour"};
    QByteArray out = "Code,Description,Unit,Quantity\n";
    out.reserve(items * 110);
    int made = 0;
    for (int c = 1; made < items; ++c) {
        out += QByteArray::number(c).rightJustified(2, '0') + ",Chapter " + QByteArray::number(c) +
               " works,,\n";
        for (int s = 1; s <= 10 && made < items; ++s) {
            const QByteArray sub = QByteArray::number(c).rightJustified(2, '0') + "." +
                                   QByteArray::number(s).rightJustified(2, '0');
            out += sub + ",Sub-chapter " + QByteArray::number(s) + ",,\n";
            for (int t = 1; t <= 10 && made < items; ++t) {
                const QByteArray sec = sub + "." + QByteArray::number(t).rightJustified(2, '0');
                out += sec + ",Section " + QByteArray::number(t) + ",,\n";
                for (int i = 1; i <= 50 && made < items; ++i, ++made) {
                    QByteArray text = QByteArray(verbs[rng() % 7]) + " " + things[rng() % 7];
                    if (rng() % 3 == 0)
                        text = "\"" + text + ", " + details[rng() % 5] + "\"";
                    else if (rng() % 10 == 0)
                        text = "\"" + text + "\n" + details[rng() % 5] + "\"";
                    out += sec + "." + QByteArray::number(i).rightJustified(3, '0') + "," + text +
                           "," + units[rng() % 7] + "," + QByteArray::number(rng() % 100000 / 8.0) +
                           "\n";
                    if (i % 25 == 0)
                        out += ",All prices include transport to the site.,note,\n";
                }
            }
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    lm_state_create();
    const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QByteArray csv = make_csv(items, 7);
    std::printf("generated CSV: %d items, %.1f MB\n", items, csv.size() / 1e6);

    ExBill bill;
    QString error;
    const double read_ms = measure(5, [&] {
        bill = ExBill();
        if (ex_read_csv(csv, QStringLiteral("bench.csv"), &bill, &error) != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
    });
    std::printf("ex_read_csv:       %8.1f ms  (%zu nodes, %zu reports)\n", read_ms,
                bill.nodes.size(), bill.reports.size());

    const QString tender = dir.path() + QStringLiteral("/bench");
    std::vector<ExReport> reports;
    const double write_ms = measure(1, [&] {
        if (ex_write_tender(bill, tender, true, &reports, &error) != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
    });
    std::printf("ex_write_tender:   %8.1f ms  (%zu reports)\n", write_ms, reports.size());
    for (std::size_t i = 0; i < reports.size() && i < 3; ++i)
        std::printf("  e.g. %s: %s\n", qPrintable(reports[i].where), qPrintable(reports[i].what));

    ExPriced priced;
    const double priced_ms = measure(1, [&] {
        if (ex_read_priced(tender, &priced, &error) != 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::exit(1);
        }
    });
    std::printf("ex_read_priced:    %8.1f ms  (%zu rows)\n", priced_ms, priced.rows.size());

    const double csv_ms = measure(3, [&] {
        if (ex_write_csv(priced, dir.path() + QStringLiteral("/out.csv"), &error) != 0)
            std::exit(1);
    });
    std::printf("ex_write_csv:      %8.1f ms\n", csv_ms);
    const double xlsx_ms = measure(3, [&] {
        if (ex_write_xlsx(priced, dir.path() + QStringLiteral("/out.xlsx"), &error) != 0)
            std::exit(1);
    });
    std::printf("ex_write_xlsx:     %8.1f ms  (%.1f MB)\n", xlsx_ms,
                QFile(dir.path() + QStringLiteral("/out.xlsx")).size() / 1e6);
    return 0;
}
