// Draws the pictures of the main window's command buttons as 32 x 32 PNG
// files (bt17 prices, bt19 discounts, bt33 submission, btprv preview, bt15
// print, btout exit) and those of the action keys' buttons (named as the
// picture table names them, lower case) into the folder given on the
// command line. Build and run by hand:
//   g++ -std=c++17 -fPIC draw_buttons.cpp $(pkg-config --cflags --libs Qt6Gui) -o draw_buttons
//   QT_QPA_PLATFORM=offscreen ./draw_buttons .
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace
{

// The shared colours: ink for outlines and text, paper for sheet fill, and accent and green for
// highlights. Every picture is drawn on a 32 x 32 canvas, so all coordinates below are pixels in
// 0..32.
const QColor ink(30, 50, 110), paper(252, 252, 244), accent(200, 120, 30), green(40, 130, 70);

// Draws a lined sheet, 20 x 26 pixels with its top-left corner at (6, 3), as the background of
// several pictures. Callers draw over it afterwards, so it must be called first.
void sheet(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(6, 3, 20, 26));
    p.setPen(QPen(QColor(140, 160, 200), 1));
    // Ruled lines fall at y = 9, 13, 17, 21 and 25. The loop stops before 27, which keeps the last
    // line inside the sheet, whose bottom edge is at y = 29.
    for (int y = 9; y < 27; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
}

void prices(QPainter& p)
{
    sheet(p);
    // The tag is a body running from x 16 to 24 with its point at (30, 22). Its pen and brush are
    // set here because sheet() leaves its own light pen behind.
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
    // The hole is filled with paper so that it reads as a cut-out in the accent fill.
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
    // The two diagonals from the top corners meet at (16, 19) and form the flap of the envelope.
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
    // The lens fill has alpha 200, so the sheet's ruled lines show through it.
    p.setBrush(QColor(220, 235, 250, 200));
    p.drawEllipse(QPointF(17, 15), 7, 7);
    p.drawLine(QPointF(22, 20), QPointF(29, 28));
}

void print(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    // The order is top paper, then printer body, then bottom sheet. This order lets the body cover
    // the lower edge of the top paper, and the bottom sheet cover the body.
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

// Draws a shaft from `from` to `to` with a two-stroke head at `to`. The head is built from the
// reversed line, so each 8-pixel stroke starts at the tip and points back along the shaft, turned
// 35 degrees to either side.
void arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    QLineF back(to, from);
    for (double turn : {35.0, -35.0}) {
        QLineF head = back;
        head.setLength(8);
        // QLineF angles are in degrees, counter-clockwise. setAngle keeps the start point, the
        // tip, where it is.
        head.setAngle(back.angle() + turn);
        p.drawLine(head);
    }
}

void prev_field(QPainter& p)
{
    // Swapping the ends of the same arrow gives the opposite direction.
    arrow(p, QPointF(27, 16), QPointF(5, 16), ink);
}
void next_field(QPainter& p)
{
    arrow(p, QPointF(5, 16), QPointF(27, 16), ink);
}
void page_up(QPainter& p)
{
    sheet(p);
    arrow(p, QPointF(16, 27), QPointF(16, 6), accent);
}
void page_down(QPainter& p)
{
    sheet(p);
    arrow(p, QPointF(16, 5), QPointF(16, 26), accent);
}

void undo(QPainter& p)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree. Starting at 90 (the top) with a span of -250 draws
    // clockwise round most of the circle. The arrow then adds a head that leaves the top point
    // (17, 8) going left.
    p.drawArc(QRectF(8, 8, 18, 18), 90 * 16, -250 * 16);
    arrow(p, QPointF(17, 8), QPointF(9, 8), ink);
}

void cut(QPainter& p)
{
    p.setPen(QPen(ink, 2));
    // These are the two crossing blades. The handle rings are drawn after the pen turns red and
    // the brush is cleared.
    p.drawLine(QPointF(9, 4), QPointF(21, 21));
    p.drawLine(QPointF(23, 4), QPointF(11, 21));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 40, 40), 2.5));
    p.drawEllipse(QPointF(9, 25), 4, 4);
    p.drawEllipse(QPointF(23, 25), 4, 4);
}

void copy(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(4, 3, 16, 20));
    p.drawRect(QRectF(12, 9, 16, 20));
    p.setPen(QPen(QColor(140, 160, 200), 1));
    // The lines run from y 14 to 26, inside the front page only, which spans y 9 to 29.
    for (int y = 14; y < 27; y += 4)
        p.drawLine(QPointF(15, y), QPointF(25, y));
}

void paste(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(190, 150, 100));
    p.drawRoundedRect(QRectF(5, 5, 20, 24), 2, 2);
    p.setBrush(QColor(170, 180, 200));
    p.drawRect(QRectF(11, 2, 8, 5));
    p.setBrush(paper);
    // The sheet is drawn last so it overlaps the lower right of the clipboard.
    p.drawRect(QRectF(13, 12, 15, 17));
}

void search(QPainter& p)
{
    p.setPen(QPen(ink, 3));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
}

// Centres `text` on the whole canvas in a bold font of `size` pixels. "Sans" is a request, and Qt
// substitutes an available family if it has no such font.
void letter(QPainter& p, const QString& text, const QColor& colour, int size)
{
    QFont f("Sans");
    f.setPixelSize(size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, text);
}

void help(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(QColor(255, 240, 160));
    p.drawEllipse(QPointF(16, 16), 13, 13);
    // The question mark is drawn after the circle so that it sits on top of it.
    letter(p, "?", ink, 20);
}

void back(QPainter& p)
{
    p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The line runs up from (26, 28), then left to (10, 14). The arrow starts on that line at x 14
    // and points up to (14, 4).
    p.drawLine(QPointF(26, 28), QPointF(26, 14));
    p.drawLine(QPointF(26, 14), QPointF(10, 14));
    arrow(p, QPointF(14, 14), QPointF(14, 4), green);
}

void build(QPainter& p)
{
    p.setPen(QPen(QColor(120, 60, 40), 1.2));
    p.setBrush(QColor(200, 100, 70));
    // Draws four courses of three bricks, each 8 x 5 with 1-pixel gaps. Odd rows shift 4 pixels
    // right to stagger the joints. For example, row 1, column 0 sits at x 7, y 11.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(3 + col * 9 + (row % 2 ? 4 : 0), 5 + row * 6, 8, 5));
}

void update(QPainter& p)
{
    sheet(p);
    p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 18), QPointF(15, 24));
    p.drawLine(QPointF(15, 24), QPointF(25, 10));
}

void browse(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    QPainterPath book;
    book.moveTo(16, 8);
    // Each page's top edge is a cubic curve from the spine at (16, 8) out to an outer corner. The
    // bottom edges curve back in to (16, 28), where the two pages meet.
    book.cubicTo(11, 4, 6, 5, 2, 7);
    book.lineTo(2, 27);
    book.cubicTo(6, 25, 11, 25, 16, 28);
    book.cubicTo(21, 25, 26, 25, 30, 27);
    book.lineTo(30, 7);
    book.cubicTo(26, 5, 21, 4, 16, 8);
    p.drawPath(book);
    // The spine is drawn after the path so that it shows over the filled pages.
    p.drawLine(QPointF(16, 8), QPointF(16, 28));
}

// Draws both diagonals of r in red with round caps. The width is 4 for the plain cross and 3 for
// the cross over a sheet.
void cross(QPainter& p, QRectF r, double width)
{
    p.setPen(QPen(QColor(200, 40, 40), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void cancel(QPainter& p)
{
    cross(p, QRectF(7, 7, 18, 18), 4);
}

void delete_line(QPainter& p)
{
    sheet(p);
    cross(p, QRectF(12, 13, 16, 16), 3);
}

void ok(QPainter& p)
{
    p.setPen(QPen(green, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(6, 17), QPointF(13, 25));
    p.drawLine(QPointF(13, 25), QPointF(27, 7));
}

void escape(QPainter& p)
{
    p.setPen(QPen(ink, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(3, 4, 20, 24));
    // The red arrow starts inside the box and leaves through its right edge at x 23.
    arrow(p, QPointF(12, 16), QPointF(30, 16), QColor(190, 40, 40));
}

void refresh(QPainter& p)
{
    p.setPen(QPen(green, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Two 150-degree arcs starting at 30 and 210 degrees leave 30-degree gaps at the upper right
    // and lower left. Each pair of short strokes below puts an arrowhead at one of these gaps.
    p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 150 * 16);
    p.drawArc(QRectF(6, 6, 20, 20), 210 * 16, 150 * 16);
    p.drawLine(QPointF(24.5, 11), QPointF(25, 4));
    p.drawLine(QPointF(24.5, 11), QPointF(18, 10));
    p.drawLine(QPointF(7.5, 21), QPointF(7, 28));
    p.drawLine(QPointF(7.5, 21), QPointF(14, 22));
}

void language(QPainter& p)
{
    p.setPen(QPen(ink, 1.2));
    p.setBrush(QColor(220, 235, 250));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 4, 4);
    QFont f("Sans");
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    // The two glyphs sit in opposite corners, each in a 16 x 16 box. The boxes overlap by 4 pixels
    // around the centre.
    p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter, "A");
    p.setPen(accent);
    p.drawText(QRectF(14, 14, 16, 16), Qt::AlignCenter, QString(QChar(0x05D0)));
}

void dagesh(QPainter& p)
{
    // The dot has no pen, so only its accent fill shows. It lies just below the canvas centre,
    // over the letter.
    letter(p, QString(QChar(0x05D1)), ink, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(16, 17), 2.5, 2.5);
}

void home(QPainter& p)
{
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(200, 100, 70));
    QPainterPath roof;
    roof.moveTo(2, 16);
    roof.lineTo(16, 3);
    roof.lineTo(30, 16);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(paper);
    p.drawRect(QRectF(7, 16, 18, 13));
    p.setBrush(QColor(190, 150, 100));
    p.drawRect(QRectF(13, 20, 6, 9));
}

void support(QPainter& p)
{
    p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The headband is the upper half of a circle, from 0 to 180 degrees given in sixteenths.
    p.drawArc(QRectF(6, 4, 20, 20), 0, 180 * 16);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(3, 13, 7, 10), 2, 2);
    p.drawRoundedRect(QRectF(22, 13, 7, 10), 2, 2);
    p.setPen(QPen(ink, 2));
    // A short stroke runs from the right earpiece down to a small filled dot.
    p.drawLine(QPointF(25, 23), QPointF(19, 28));
    p.setBrush(ink);
    p.drawEllipse(QPointF(17, 28), 2, 2);
}

} // namespace

int main(int argc, char** argv)
{
    // QPainter needs a QGuiApplication to render text. The offscreen platform in the build note
    // lets the program run without a display.
    QGuiApplication app(argc, argv);
    QString dir = argc > 1 ? argv[1] : ".";
    // Each entry pairs an output name with its drawing function. The file written is the name with
    // ".png" added, placed in dir.
    const std::pair<const char*, std::function<void(QPainter&)>> pictures[] = {
        {"bt17", prices},        {"bt19", discounts},    {"bt33", submission},
        {"btprv", preview},      {"bt15", print},        {"btout", exit_door},
        {"btprev", prev_field},  {"btnext", next_field}, {"btprevu", page_up},
        {"btnextd", page_down},  {"btundo", undo},       {"btcut", cut},
        {"btcopy", copy},        {"btpast", paste},      {"btitur", search},
        {"bthlp", help},         {"btbck", back},        {"btbnia", build},
        {"btidkun", update},     {"btdfduf", browse},    {"btcancel", cancel},
        {"btdelx", delete_line}, {"btok", ok},           {"btesc", escape},
        {"btrefresh", refresh},  {"btlang", language},   {"btdagesh", dagesh},
        {"bthome", home},        {"btcad", support},
    };
    for (const auto& [name, draw] : pictures) {
        // Each picture gets a fresh transparent image and painter, so no pen, brush or font
        // carries over from the previous drawing.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        // The painter is ended before saving so that all drawing is finished in the image.
        p.end();
        // The first failed save stops the run with status 1. Pictures already saved stay on disk.
        if (!image.save(dir + "/" + name + ".png"))
            return 1;
    }
    return 0;
}
