// Draws the program's own pictures (opening screen, wallpaper, icon) as PNG
// files into the folder given on the command line. Build and run by hand:
//   g++ -std=c++17 -fPIC draw_pictures.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_pictures
//   QT_QPA_PLATFORM=offscreen ./draw_pictures .
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// A sheet of a bill of quantities with a pencil and a price tag.
static void draw_sheet(QPainter& p, const QRectF& r)
{
    // The outline pen and the corner radius scale with the rectangle's width, so one routine
    // serves both the 170-wide sheet of the opening screen and the 40-wide sheet of the icon; at
    // width 40 the pen is only a third of a pixel.
    p.setPen(QPen(QColor(60, 70, 90), r.width() / 120));
    p.setBrush(QColor(252, 252, 246));
    p.drawRoundedRect(r, r.width() / 30, r.width() / 30);
    // Twelve bands for ten row lines: each line sits at the middle of its band (i + 0.5), which
    // leaves about one band of margin above the first line and below the last.
    double rowH = r.height() / 12;
    for (int i = 1; i < 11; ++i) {
        double y = r.top() + rowH * (i + 0.5);
        p.setPen(QPen(QColor(150, 170, 200), r.width() / 200));
        p.drawLine(QPointF(r.left() + r.width() * 0.08, y),
                   QPointF(r.right() - r.width() * 0.08, y));
        // Rows 2 to 9 also get two written strokes, a third of a row above their line. The left
        // stroke stands for a description, and its length cycles with i % 3 through 0.35, 0.40 and
        // 0.45 of the width. The right stroke stands for a price.
        if (i > 1 && i < 10) {
            p.setPen(QPen(QColor(40, 60, 120), r.width() / 150));
            p.drawLine(QPointF(r.left() + r.width() * 0.1, y - rowH * 0.3),
                       QPointF(r.left() + r.width() * (0.35 + 0.05 * (i % 3)), y - rowH * 0.3));
            p.drawLine(QPointF(r.right() - r.width() * 0.3, y - rowH * 0.3),
                       QPointF(r.right() - r.width() * 0.12, y - rowH * 0.3));
        }
    }
    // A vertical rule 0.34 of the width in from the right marks off the price column, running from
    // one band below the top to one band above the bottom; it stays just left of the price
    // strokes, which start at 0.30.
    p.setPen(QPen(QColor(150, 170, 200), r.width() / 200));
    p.drawLine(QPointF(r.right() - r.width() * 0.34, r.top() + rowH),
               QPointF(r.right() - r.width() * 0.34, r.bottom() - rowH));
}

// c is the centre of the tag and s its half-width: the body runs from c.x - s to c.x + 0.6 s, the
// point reaches c.x + s, and the tag is s high.
static void draw_tag(QPainter& p, const QPointF& c, double s)
{
    QPainterPath tag;
    tag.moveTo(c + QPointF(-s, -s * 0.5));
    tag.lineTo(c + QPointF(s * 0.6, -s * 0.5));
    tag.lineTo(c + QPointF(s, 0));
    tag.lineTo(c + QPointF(s * 0.6, s * 0.5));
    tag.lineTo(c + QPointF(-s, s * 0.5));
    tag.closeSubpath();
    // The outline scales with the tag, e.g. about 3.3 pixels at s = 40 on the opening screen.
    p.setPen(QPen(QColor(120, 60, 0), s / 12));
    p.setBrush(QColor(245, 180, 60));
    p.drawPath(tag);
    p.setBrush(Qt::white);
    // The hole sits near the point, at radius 0.12 s.
    p.drawEllipse(c + QPointF(s * 0.55, 0), s * 0.12, s * 0.12);
    QFont f("Liberation Sans");
    // The pixel size is truncated to an integer: 28 at s = 40, 16 at s = 24, 11 at s = 16.
    f.setPixelSize(static_cast<int>(s * 0.7));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(90, 40, 0));
    // The text box runs from the left edge to c.x + 0.5 s, so the centred sign stays clear of the
    // hole at c.x + 0.55 s.
    p.drawText(QRectF(c.x() - s, c.y() - s * 0.5, s * 1.5, s), Qt::AlignCenter, "$");
}

// The roof fills the full width and the top 45% of r; the body fills the middle 80% of the width
// below the roof.
static void draw_house(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(QColor(70, 50, 40), r.width() / 60));
    p.setBrush(QColor(200, 120, 90));
    QPainterPath roof;
    roof.moveTo(r.left(), r.top() + r.height() * 0.45);
    roof.lineTo(r.center().x(), r.top());
    roof.lineTo(r.right(), r.top() + r.height() * 0.45);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(235, 225, 200));
    QRectF body(r.left() + r.width() * 0.1, r.top() + r.height() * 0.45, r.width() * 0.8,
                r.height() * 0.55);
    p.drawRect(body);
    p.setBrush(QColor(120, 170, 220));
    // The window sits in the upper left of the body; the door reaches the body's bottom edge,
    // since 0.35 + 0.65 = 1.0.
    p.drawRect(QRectF(body.left() + body.width() * 0.12, body.top() + body.height() * 0.2,
                      body.width() * 0.25, body.height() * 0.3));
    p.setBrush(QColor(110, 80, 50));
    p.drawRect(QRectF(body.left() + body.width() * 0.58, body.top() + body.height() * 0.35,
                      body.width() * 0.25, body.height() * 0.65));
}

int main(int argc, char** argv)
{
    // The text drawn in draw_tag needs a QGuiApplication; the offscreen platform lets it run
    // without a display.
    QGuiApplication app(argc, argv);
    QString dir = argc > 1 ? argv[1] : ".";

    // This image is not filled transparent because the gradient below covers every pixel.
    QImage opening(360, 300, QImage::Format_ARGB32);
    {
        QPainter p(&opening);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 300);
        g.setColorAt(0, QColor(210, 230, 250));
        g.setColorAt(1, QColor(240, 245, 235));
        p.fillRect(opening.rect(), g);
        draw_house(p, QRectF(200, 120, 140, 150));
        // The sheet is drawn after the house, so it lies on top where the two meet at x = 200; the
        // tag, at 210 to 290 across and 50 to 90 down, stands above the roof, whose top is at 120.
        draw_sheet(p, QRectF(30, 30, 170, 230));
        draw_tag(p, QPointF(250, 70), 40);
    }
    opening.save(dir + "/opening.png");

    QImage wallpaper(640, 400, QImage::Format_ARGB32);
    wallpaper.fill(Qt::transparent);
    {
        QPainter p(&wallpaper);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity applies to everything drawn afterwards, including the pens, the houses and
        // the tag, so the whole wallpaper stays faint.
        p.setOpacity(0.55);
        QLinearGradient ground(0, 300, 0, 400);
        ground.setColorAt(0, QColor(170, 190, 150));
        ground.setColorAt(1, QColor(120, 150, 100));
        p.setPen(Qt::NoPen);
        p.setBrush(ground);
        p.drawRoundedRect(QRectF(20, 320, 600, 70), 30, 30);
        // Both houses end at y = 350 (130 + 220 and 180 + 170), inside the ground strip that runs
        // from 320 to 390.
        draw_house(p, QRectF(60, 130, 220, 220));
        draw_house(p, QRectF(320, 180, 160, 170));
        // A post at x = 540 with an arm at y = 90; a line hangs from the arm at x = 600 down to
        // 160, just above the top of the tag at 185 - 12 = 173.
        p.setPen(QPen(QColor(90, 90, 90), 6));
        p.drawLine(QPointF(540, 350), QPointF(540, 80));
        p.drawLine(QPointF(500, 90), QPointF(620, 90));
        p.drawLine(QPointF(600, 90), QPointF(600, 160));
        draw_tag(p, QPointF(600, 185), 24);
    }
    wallpaper.save(dir + "/wallpaper.png");

    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        // The tag spans 28 to 60 across and 36 to 52 down, so it covers the lower right corner of
        // the sheet, which spans 6 to 46 across and 4 to 58 down.
        draw_sheet(p, QRectF(6, 4, 40, 54));
        draw_tag(p, QPointF(44, 44), 16);
    }
    icon.save(dir + "/icon.png");
    return 0;
}
