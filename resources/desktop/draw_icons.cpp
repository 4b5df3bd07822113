// Draws the desktop icons at the icon theme's sizes, at build time: a priced
// sheet of a bill of quantities with a price tag (the program's window icon,
// drawn for each size rather than scaled, so small sizes stay sharp).
// Usage: draw_icons OUTDIR   (writes OUTDIR/hicolor/NxN/{apps,mimetypes}/...)
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>

namespace
{

// The sheet, its rows thinned out at small sizes so that they do not blur
// into a grey block.
void draw_sheet(QPainter& p, const QRectF& r, int px)
{
    const double line = std::max(1.0, r.width() / 40);
    p.setPen(QPen(QColor(60, 70, 90), line));
    p.setBrush(QColor(252, 252, 246));
    p.drawRoundedRect(r, r.width() / 20, r.width() / 20);
    const int rows = px < 32 ? 4 : px < 64 ? 7 : 10;
    const double rowH = r.height() / (rows + 2);
    for (int i = 1; i <= rows; ++i) {
        const double y = r.top() + rowH * (i + 0.6);
        p.setPen(QPen(QColor(40, 60, 120), std::max(1.0, r.width() / 60)));
        p.drawLine(QPointF(r.left() + r.width() * 0.14, y),
                   QPointF(r.left() + r.width() * (0.42 + 0.08 * (i % 3)), y));
        p.drawLine(QPointF(r.right() - r.width() * 0.32, y),
                   QPointF(r.right() - r.width() * 0.14, y));
    }
}

void draw_tag(QPainter& p, const QPointF& c, double s)
{
    QPainterPath tag;
    tag.moveTo(c + QPointF(-s, -s * 0.55));
    tag.lineTo(c + QPointF(s * 0.55, -s * 0.55));
    tag.lineTo(c + QPointF(s, 0));
    tag.lineTo(c + QPointF(s * 0.55, s * 0.55));
    tag.lineTo(c + QPointF(-s, s * 0.55));
    tag.closeSubpath();
    p.setPen(QPen(QColor(120, 60, 0), std::max(1.0, s / 10)));
    p.setBrush(QColor(245, 180, 60));
    p.drawPath(tag);
    if (s < 6)
        return; // at 16 pixels the hole and the mark are only a smudge
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(s * 0.5, 0), s * 0.13, s * 0.13);
    // The price mark as strokes: no font needed where the icons are drawn.
    QPainterPath mark;
    const QPointF m = c + QPointF(-s * 0.3, 0);
    const double h = s * 0.32;
    mark.moveTo(m + QPointF(h * 0.7, -h * 0.7));
    mark.cubicTo(m + QPointF(h * 0.2, -h * 1.1), m + QPointF(-h * 0.9, -h * 0.8),
                 m + QPointF(-h * 0.5, -h * 0.2));
    mark.cubicTo(m + QPointF(-h * 0.2, h * 0.1), m + QPointF(h * 0.8, 0),
                 m + QPointF(h * 0.6, h * 0.6));
    mark.cubicTo(m + QPointF(h * 0.4, h * 1.1), m + QPointF(-h * 0.5, h * 1.0),
                 m + QPointF(-h * 0.8, h * 0.6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(90, 40, 0), std::max(1.0, s / 8), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mark);
    p.drawLine(m + QPointF(0, -h * 1.25), m + QPointF(0, h * 1.25));
}

QImage draw(int px)
{
    QImage icon(px, px, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = px / 64.0;
    draw_sheet(p, QRectF(6 * u, 3 * u, 40 * u, 56 * u), px);
    draw_tag(p, QPointF(42 * u, 44 * u), 18 * u);
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    // Paths and fills only, on images: no application object, no platform.
    if (argc != 2) {
        std::fputs("usage: draw_icons OUTDIR\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    for (int px : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage icon = draw(px);
        const QString size = QString("%1/hicolor/%2x%2/").arg(out).arg(px);
        const struct {
            const char* folder;
            const char* name;
        } files[] = {{"apps", "pricora.png"}, {"mimetypes", "application-x-pricora-tender.png"}};
        for (const auto& f : files) {
            const QString dir = size + f.folder;
            if (!QDir().mkpath(dir) || !icon.save(dir + "/" + f.name)) {
                std::fprintf(stderr, "draw_icons: cannot write %s\n", qPrintable(dir));
                return 1;
            }
        }
    }
    return 0;
}
