// Speed and memory of the full report (bill of quantities, summary and
// totals) to PDF on generated tenders of 1,000 to 50,000 items: time, pages,
// pages per second and peak memory, each size in a child process of its own
// so that peaks do not mix; next to plain QPdfWriter drawing as many text
// lines per page, next to LibreOffice converting the same bill (when
// `soffice` is installed), and the time to the preview's first page.
// Usage: bench_report [SIZES...]   (default 1000 5000 20000 50000)
// "prepare s": a second pass of the line loop alone, nothing painted (the
// producers' and measures' share of "report s").
// The report's pass is the one the engine runs for a PDF: every page
// prepared once by the line loop and painted from its draw operations.
#include "exchange/tender_json.h"
#include "reports/preview_window.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_lines.h"
#include "reports/report_paint.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

long peak_kb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int make_tender(int items, const QString& path, QJsonObject* source)
{
    *source = tt_generate(items, 3, 7, false);
    // Every item priced, as a bid ready to print.
    QJsonArray priced;
    int i = 0;
    for (const QJsonValue& v : source->value("items").toArray()) {
        QJsonObject o = v.toObject();
        if (!o.contains("price"))
            o.insert("price", (++i * 3719 % 500000) / 100.0);
        priced.append(o);
    }
    source->insert("items", priced);
    QString error;
    if (tt_make(*source, path, true, &error) != 0) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return -1;
    }
    return 0;
}

// Sets up a report of the open tender as the engine does; -1 when it cannot run.
int report_begin()
{
    lm_report = LmReportRun();
    lm_report.kind = LM_REPORT_KIND_FULL;
    lm_report.rtl = LmBiDiMode;
    if (lm_report_fonts_create() != 0)
        return -1;
    lm_labels_create(6);
    if (lm_boq_build_descriptor() != 0 || lm_work_create() != 0)
        return -1;
    lm_report_compute_geometry(0);
    if (lm_boq_first_item() != 0 || lm_report_pass_start() != 0)
        return -1;
    return 0;
}

void report_end()
{
    lm_work_delete();
    lm_boq_free_descriptor();
    lm_labels_destroy();
    lm_report_fonts_destroy();
}

QPdfWriter* new_writer(const QString& path)
{
    auto* w = new QPdfWriter(path);
    w->setResolution(LM_REPORT_DPI * 3);
    w->setPageSize(QPageSize(QPageSize::A4));
    w->setPageMargins(QMarginsF(0, 0, 0, 0));
    return w;
}

// The report to PDF: pages, text lines drawn.
int report_to_pdf(const QString& pdf, int* pages, long* lines)
{
    if (report_begin() != 0)
        return -1;
    QPdfWriter* writer = new_writer(pdf);
    QPainter painter(writer);
    const double scale = writer->resolution() / static_cast<double>(LM_REPORT_DPI);
    LmReportPage page;
    *pages = 0;
    *lines = 0;
    while (lm_report_next_page(&page)) {
        if (*pages > 0)
            writer->newPage();
        painter.save();
        painter.translate(lm_report.paper.left * scale, lm_report.paper.top * scale);
        lm_report_paint_page(&painter, page, scale);
        painter.restore();
        std::set<int> ys;
        for (const LmReportOp& op : page.ops)
            if (op.kind == LM_OP_TEXT)
                ys.insert(op.y);
        *lines += static_cast<long>(ys.size());
        ++*pages;
    }
    painter.end();
    delete writer;
    report_end();
    return 0;
}

// The pages prepared by the line loop and nothing painted: the producers'
// and the measures' share of the report's time.
int prepare_only()
{
    if (report_begin() != 0)
        return -1;
    LmReportPage page;
    int pages = 0;
    while (lm_report_next_page(&page))
        ++pages;
    report_end();
    return pages;
}

// Plain QPdfWriter: the same pages with as many lines of six texts each.
void plain_pdf(const QString& pdf, int pages, long lines)
{
    QPdfWriter* writer = new_writer(pdf);
    QPainter painter(writer);
    QFont font("Liberation Sans");
    font.setPixelSize(36);
    painter.setFont(font);
    const int per_page = static_cast<int>((lines + pages - 1) / std::max(1, pages));
    long left = lines;
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            writer->newPage();
        for (int l = 0; l < per_page && left > 0; ++l, --left) {
            int y = 120 + l * 48;
            painter.drawText(QRect(100, y, 300, 44), Qt::AlignLeft, QString("01.02.%1").arg(l));
            painter.drawText(QRect(420, y, 1000, 44), Qt::AlignLeft,
                             "Excavation in soil of every kind to the depth shown");
            painter.drawText(QRect(1440, y, 120, 44), Qt::AlignLeft, "m3");
            painter.drawText(QRect(1580, y, 200, 44), Qt::AlignRight, "1,234.00");
            painter.drawText(QRect(1800, y, 220, 44), Qt::AlignRight, "56.78");
            painter.drawText(QRect(2040, y, 260, 44), Qt::AlignRight, "70,066.52");
        }
    }
    painter.end();
    delete writer;
}

// The bill's rows as CSV for LibreOffice.
void write_csv(const QJsonObject& source, const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&f);
    out << "Item,Description,Unit,Quantity,Unit price,Amount\n";
    for (const QJsonValue& v : source.value("items").toArray()) {
        QJsonObject o = v.toObject();
        QStringList key;
        for (const QJsonValue& k : o.value("key").toArray())
            key << QString::number(k.toInt());
        double q = o.value("quantity").toDouble(), p = o.value("price").toDouble();
        QString text = o.value("description").toString();
        text.replace('"', "\"\"");
        out << key.join('.') << ",\"" << text << "\"," << o.value("unit").toVariant().toString()
            << ',' << q << ',' << p << ',' << QString::number(q * p, 'f', 2) << '\n';
    }
}

// One size, in this (child) process, on the tender at `path` that the parent
// made: a line of figures on stdout.
int child(const QString& path)
{
    lm_state_create();
    lm_set_edition(1);
    lm_load_texts((QCoreApplication::applicationDirPath() + "/texts/pricora.txt").toLocal8Bit(),
                  lm_catalogue_to_dos_ltr);
    QTemporaryDir dir;
    lm_open_tender(path.toLocal8Bit().constData());
    lm_tender_select();
    long before = peak_kb();

    int pages = 0;
    long lines = 0;
    auto t = Clock::now();
    if (report_to_pdf(dir.path() + "/report.pdf", &pages, &lines) != 0) {
        std::fprintf(stderr, "the report cannot run\n");
        return 1;
    }
    double report_ms = ms_since(t);
    long report_peak = peak_kb();

    t = Clock::now();
    prepare_only();
    double prepare_ms = ms_since(t);

    t = Clock::now();
    plain_pdf(dir.path() + "/plain.pdf", pages, lines);
    double plain_ms = ms_since(t);

    // The preview's first page: the report set up, page 1 prepared and
    // shown in the preview's window at page width.
    double first_ms = -1;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        t = Clock::now();
        if (report_begin() == 0) {
            static LmReportPage one;
            static int made = 0;
            made = lm_report_next_page(&one);
            LmPreviewSource s;
            s.page_count = [] { return made; };
            s.complete = [] { return 0; };
            s.page = [](int n, LmReportPage* out) {
                if (n != 1 || !made)
                    return -1;
                *out = one;
                return 0;
            };
            LmPreviewWindow w(s, nullptr);
            w.resize(1024, 768);
            w.show();
            w.show_page(1);
            QCoreApplication::processEvents();
            first_ms = ms_since(t);
        }
        report_end();
    }
    std::printf("%d %.1f %ld %ld %.1f %.1f %ld %.1f\n", pages, report_ms, report_peak, before,
                plain_ms, first_ms, lines, prepare_ms);
    lm_close_tender();
    return 0;
}

// LibreOffice converting the bill's rows to PDF: ms, -1 when it is not
// installed, -2 when it failed.
double office_pdf(const QJsonObject& source, const QString& folder)
{
    QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        return -1;
    write_csv(source, folder + "/bill.csv");
    auto t = Clock::now();
    QProcess p;
    p.start(soffice,
            {"--headless", "--convert-to", "pdf", "--outdir", folder, folder + "/bill.csv"});
    p.waitForFinished(600000);
    double ms = ms_since(t);
    return QFile::exists(folder + "/bill.pdf") ? ms : -2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {1000, 5000, 20000, 50000};
    if (QStandardPaths::findExecutable("soffice").isEmpty())
        std::printf("soffice is not installed: the LibreOffice column is skipped\n");
    std::printf("%7s %6s %9s %9s %8s %8s %9s %7s %10s %8s %11s\n", "items", "pages", "report s",
                "prepare s", "pages/s", "peak MB", "plain s", "x plain", "office s", "x office",
                "1st page ms");
    for (int items : sizes) {
        QTemporaryDir dir;
        QJsonObject source;
        if (make_tender(items, dir.path() + "/bench", &source) != 0)
            return 1;
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {"--child", dir.path() + "/bench"});
        p.waitForFinished(-1);
        QStringList f = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed().split(' ');
        if (p.exitCode() != 0 || f.size() < 8) {
            std::printf("%7d  failed (exit %d)\n", items, p.exitCode());
            continue;
        }
        double office = office_pdf(source, dir.path());
        int pages = f[0].toInt();
        double report = f[1].toDouble() / 1000, plain = f[4].toDouble() / 1000;
        std::printf("%7d %6d %9.2f %9.2f %8.0f %8.1f %9.2f %7.2f ", items, pages, report,
                    f[7].toDouble() / 1000, pages / std::max(report, 1e-9), f[2].toDouble() / 1024,
                    plain, report / std::max(plain, 1e-9));
        if (office > 0)
            std::printf("%10.2f %8.1f ", office / 1000, office / 1000 / std::max(report, 1e-9));
        else
            std::printf("%10s %8s ", office < -1.5 ? "failed" : "-", "-");
        std::printf("%11.0f\n", f[5].toDouble());
        std::fflush(stdout);
    }
    std::printf("\ngoals at 50,000 items: at least 8x faster than LibreOffice (23.8 s measured "
                "there), within 1.5x of plain QPdfWriter, peak under 200 MB, the preview's first "
                "page under 1 s\n");
    return 0;
}
