// Stored right-to-left texts are painted exactly as Qt lays out the same
// text in reading order.
#include "shell/codepage.h"
#include "shell/state.h"
#include "textwin/celltext.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace
{

// Draws the text into a white 400x40 image with an 18-pixel font, so two calls that produce the
// same glyphs in the same places give equal images whatever direction each was laid out in.
QImage paint(const QString& text, Qt::LayoutDirection dir)
{
    QImage img(400, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::black);
    p.setLayoutDirection(dir);
    QFontMetrics fm(f);
    // Both drawn from the left edge: compare the glyph sequence only.
    QTextLayout layout(text, f);
    QTextOption option;
    option.setTextDirection(dir);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line is the text's natural advance plus 2 pixels wide, so the whole string stays on one
    // line and never wraps.
    line.setLineWidth(fm.horizontalAdvance(text) + 2);
    layout.endLayout();
    // Subtracting the natural rectangle's left edge moves the leftmost glyph to x=5 in both
    // directions; without it right-to-left text would sit at the line's right end and never match
    // the left-to-right drawing.
    layout.draw(&p, QPointF(-line.naturalTextRect().left() + 5, 5));
    return img;
}

TEST(HebrewPaint, StoredVisualTextLooksLikeTheReadingText)
{
    // Edition 0 is selected for the conversions below, and edition 1 is set again after the loop.
    lm_set_edition(0);
    const QString reading[] = {
        QString::fromUtf8("פתח את קובץ המכרז"),
        QString::fromUtf8("סה\"כ 1,234.50 לסעיף"),
        QString::fromUtf8("(גרסת התוכנה) 2.90"),
    };
    for (const QString& r : reading) {
        // The reading text must survive the trip to stored bytes and back unchanged before its
        // painting is compared.
        QByteArray stored = lm_display_to_dos(r, LM_DIR_RTL);
        ASSERT_EQ(lm_dos_to_display(stored.constData(), LM_DIR_RTL), r);
        // The stored bytes, prepared for cell painting and drawn left to right, must equal Qt's
        // own right-to-left drawing of the reading text pixel for pixel.
        QImage ours = paint(lm_cell_paint_text(stored.constData()), Qt::LeftToRight);
        QImage qts = paint(r, Qt::RightToLeft);
        EXPECT_TRUE(ours == qts) << r.toStdString();
    }
    lm_set_edition(1);
}

} // namespace
