// Draws the small pictures of the options panels as PNG files into the
// folder given on the command line: dropdn (the drop-down button's arrow),
// curoptpanlitem and curoptpanliteme (the marker of a menu's current item,
// at the left edge of a right-to-left item pointing right, and at the right
// edge of a left-to-right one pointing left). Build and run by hand:
//   g++ -std=c++17 -fPIC draw_panels.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_panels
//   QT_QPA_PLATFORM=offscreen ./draw_panels .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

namespace
{

const QColor ink(0, 0, 128), accent(200, 120, 30);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void arrow(const QString& path)
{
    QImage image = canvas(9, 9);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(1, 2.5), QPointF(8, 2.5), QPointF(4.5, 6.5)}));
    p.end();
    image.save(path, "PNG");
}

void marker(const QString& path, bool pointsRight)
{
    QImage image = canvas(8, 14);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 0.8));
    p.setBrush(accent);
    if (pointsRight)
        p.drawPolygon(QPolygonF({QPointF(1, 3), QPointF(7, 7), QPointF(1, 11)}));
    else
        p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(1, 7), QPointF(7, 11)}));
    p.end();
    image.save(path, "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    arrow(dir + "/dropdn.png");
    marker(dir + "/curoptpanlitem.png", true);
    marker(dir + "/curoptpanliteme.png", false);
    return 0;
}
