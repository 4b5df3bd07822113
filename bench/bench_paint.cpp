// Painting prepared report pages to PDF against plain QPdfWriter text
// drawing of the same number of lines, and the speed of the measures.
// Usage: bench_paint [pages] (Hebrew pages; default 300).
#include "reports/report_fonts.h"
#include "reports/report_page.h"
#include "reports/report_paint.h"
#include "shell/codepage.h"
#include "shell/state.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
const int lines_per_page = 50;

std::string dos(const QString& text)
{
    QByteArray b = lm_display_to_dos(text, LM_DIR_RTL);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void add(LmReportPage& page, int x, int y, int w, int font, int align, const std::string& text)
{
    LmReportOp op;
    op.kind = LM_OP_TEXT;
    op.font = static_cast<unsigned char>(font);
    op.align = static_cast<unsigned char>(align);
    op.script = static_cast<signed char>(lm_script_class(text.c_str(), int(text.size())));
    op.x = static_cast<short>(x);
    op.y = static_cast<short>(y);
    op.w = static_cast<short>(w);
    op.h = 15;
    op.text = static_cast<int>(page.pool.size());
    op.len = static_cast<int>(text.size());
    page.pool += text;
    page.ops.push_back(op);
}

// A bill page: item number, description, unit, quantity, price, amount, with
// rules between the columns.
LmReportPage bill_page()
{
    LmReportPage page;
    page.number = 1;
    for (int line = 0; line < lines_per_page; ++line) {
        const int y = line * 20;
        add(page, 640, y, 70, 0, LM_ALIGN_RIGHT, "01.02.0" + std::to_string(line % 10));
        add(page, 330, y, 300, 0, LM_ALIGN_RIGHT,
            dos(QString::fromUtf8("בטון מזוין ב-30 ביסודות לפי פרט %1").arg(line)));
        add(page, 280, y, 45, 0, LM_ALIGN_RIGHT, dos(QString::fromUtf8("מ\"ק")));
        add(page, 190, y, 85, 0, LM_ALIGN_RIGHT, "1,234.50");
        add(page, 100, y, 85, 0, LM_ALIGN_RIGHT, "456.78");
        add(page, 0, y, 95, 0, LM_ALIGN_RIGHT, "563,891.91");
        for (int x : {95, 185, 275, 325, 635}) {
            LmReportOp rule;
            rule.kind = LM_OP_VRULE;
            rule.x = static_cast<short>(x);
            rule.y = static_cast<short>(y);
            rule.h = 20;
            page.ops.push_back(rule);
        }
    }
    return page;
}

double paint_pages(const QString& path, int pages, const LmReportPage& page)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    const double scale = writer.resolution() / double(LM_REPORT_DPI);
    for (int i = 0; i < pages; ++i) {
        if (i)
            writer.newPage();
        lm_report_paint_page(&p, page, scale);
    }
    p.end();
    return t.elapsed() / 1000.0;
}

// The same lines drawn as plain strings: one drawText per label, one font.
double plain_pages(const QString& path, int pages, const LmReportPage& page)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    const double scale = writer.resolution() / double(LM_REPORT_DPI);
    QFont font("Liberation Sans");
    font.setPixelSize(static_cast<int>(12 * scale));
    p.setFont(font);
    p.setLayoutDirection(Qt::RightToLeft);
    QStringList texts;
    for (const LmReportOp& op : page.ops)
        texts << (op.kind == LM_OP_TEXT
                      ? lm_dos_to_display(page.pool.data() + op.text, op.len, LM_DIR_RTL)
                      : QString());
    for (int i = 0; i < pages; ++i) {
        if (i)
            writer.newPage();
        for (std::size_t k = 0; k < page.ops.size(); ++k) {
            const LmReportOp& op = page.ops[k];
            if (op.kind == LM_OP_TEXT)
                p.drawText(QPointF(op.x * scale, (op.y + 12) * scale), texts[static_cast<int>(k)]);
            else
                p.drawLine(QLineF(op.x * scale, op.y * scale, op.x * scale, (op.y + op.h) * scale));
        }
    }
    p.end();
    return t.elapsed() / 1000.0;
}
} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    LmBiDiMode = 1;
    lm_report_fonts_create();
    QTemporaryDir dir;
    const LmReportPage page = bill_page();
    // Warm the font caches once.
    paint_pages(dir.filePath("warm.pdf"), 1, page);
    plain_pages(dir.filePath("warm2.pdf"), 1, page);
    const double plain = plain_pages(dir.filePath("plain.pdf"), pages, page);
    const double ours = paint_pages(dir.filePath("pages.pdf"), pages, page);
    std::printf("%d pages of %d lines: plain QPdfWriter %.2f s (%.0f pages/s), "
                "report pages %.2f s (%.0f pages/s), ratio %.2f\n",
                pages, lines_per_page, plain, pages / plain, ours, pages / ours, ours / plain);

    // Measures: the line breaker and the text width over a description.
    const std::string text =
        dos(QString::fromUtf8("בטון מזוין ב-30 ביסודות עוברים ובקורות יסוד לפי פרט 12"));
    QElapsedTimer t;
    t.start();
    long sum = 0;
    const int rounds = 1000000;
    for (int i = 0; i < rounds; ++i)
        sum += report_text_width(text.c_str(), static_cast<int>(text.size()), i % 10, 1);
    const double width_s = t.elapsed() / 1000.0;
    t.restart();
    for (int i = 0; i < rounds / 10; ++i)
        sum += wrap_line_count(LM_TEXT_HEBREW, text.c_str(), 150, 0);
    const double wrap_s = t.elapsed() / 1000.0;
    std::printf("report_text_width: %.0f ns per %zu-byte text; wrap_line_count: %.0f ns (%ld)\n",
                width_s * 1e9 / rounds, text.size(), wrap_s * 1e9 / (rounds / 10), sum % 10);
    lm_report_fonts_destroy();
    return 0;
}
