// Draws the pictures of the main window's command buttons as 32 x 32 PNG
// files (bt17 prices, bt19 discounts, bt33 submission, btprv preview, bt15
// print, btout exit) into the folder given on the command line. Build and
// run by hand:
//   g++ -std=c++17 -fPIC draw_buttons.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_buttons
//   QT_QPA_PLATFORM=offscreen ./draw_buttons .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace
{

const QColor ink(30, 50, 110), paper(252, 252, 244), accent(200, 120, 30), green(40, 130, 70);

void sheet(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(6, 3, 20, 26));
    p.setPen(QPen(QColor(140, 160, 200), 1));
    for (int y = 9; y < 27; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
}

void prices(QPainter& p)
{
    sheet(p);
    QPainterPath tag;
    tag.moveTo(16, 16);
    tag.lineTo(24, 16);
    tag.lineTo(30, 22);
    tag.lineTo(24, 28);
    tag.lineTo(16, 28);
    tag.closeSubpath();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(accent);
    p.drawPath(tag);
    p.setBrush(paper);
    p.drawEllipse(QPointF(25.5, 22), 1.6, 1.6);
}

void discounts(QPainter& p)
{
    p.setPen(QPen(green, 3));
    p.drawLine(QPointF(8, 26), QPointF(24, 6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(9, 9), 4, 4);
    p.drawEllipse(QPointF(23, 23), 4, 4);
}

void submission(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(3, 8, 26, 18));
    p.drawLine(QPointF(3, 8), QPointF(16, 19));
    p.drawLine(QPointF(29, 8), QPointF(16, 19));
    p.setPen(QPen(green, 2.5));
    p.drawLine(QPointF(18, 25), QPointF(22, 29));
    p.drawLine(QPointF(22, 29), QPointF(30, 19));
}

void preview(QPainter& p)
{
    sheet(p);
    p.setPen(QPen(ink, 2.5));
    p.setBrush(QColor(220, 235, 250, 200));
    p.drawEllipse(QPointF(17, 15), 7, 7);
    p.drawLine(QPointF(22, 20), QPointF(29, 28));
}

void print(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(9, 3, 14, 10));
    p.setBrush(QColor(170, 180, 200));
    p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    p.setBrush(paper);
    p.drawRect(QRectF(9, 19, 14, 10));
    p.setPen(QPen(QColor(140, 160, 200), 1));
    p.drawLine(QPointF(11, 23), QPointF(21, 23));
    p.drawLine(QPointF(11, 26), QPointF(21, 26));
}

void exit_door(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(190, 150, 100));
    p.drawRect(QRectF(4, 3, 14, 26));
    p.setBrush(ink);
    p.drawEllipse(QPointF(15, 16), 1.2, 1.2);
    p.setPen(QPen(QColor(190, 40, 40), 3));
    p.drawLine(QPointF(19, 16), QPointF(30, 16));
    p.drawLine(QPointF(30, 16), QPointF(25, 11));
    p.drawLine(QPointF(30, 16), QPointF(25, 21));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QString dir = argc > 1 ? argv[1] : ".";
    const std::pair<const char*, std::function<void(QPainter&)>> pictures[] = {
        {"bt17", prices},   {"bt19", discounts}, {"bt33", submission},
        {"btprv", preview}, {"bt15", print},     {"btout", exit_door},
    };
    for (const auto& [name, draw] : pictures) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        if (!image.save(dir + "/" + name + ".png"))
            return 1;
    }
    return 0;
}
