// The status bars: fields laid out from one unit of the bar's width.
#include "textwin/statusbar.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

int lm_statusbar_text_height(const QFont& font)
{
    QFontMetrics m(font);
    // Fallback fonts for Hebrew may reach lower than the font's own descent.
    QRect ink = m.boundingRect(QStringLiteral("gjpqy,\u05DF\u05E5\u05E7"));
    return std::max(m.height(), ink.height());
}

int lm_statusbar_height()
{
    float scale = lm_state && lm_state->scale > 0 ? lm_state->scale : 1.0f;
    return static_cast<int>((scale - 1) * 0.5f + 18);
}

TLmBaseStatusBar::TLmBaseStatusBar(QWidget* parent, const QColor* colours, const int* widths,
                                   int count)
    : QFrame(parent)
{
    setObjectName("StatusBar");
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    int h = lm_statusbar_height();
    QFont font = lm_hebfont()->Font;
    // The field's height is the font's cell height, not its em size.
    font.setPixelSize(std::max(6, (h - 2) * 3 / 4));
    font.setBold(true);
    // The bar grows to the font's real height (Hebrew and Latin descenders
    // included), the frame and a pixel above and below the text.
    h = std::max(h, lm_statusbar_text_height(font) + 2 * lineWidth() + 2);
    if (parent)
        setGeometry(0, parent->height() - h, parent->width(), h);
    else
        resize(width(), h);
    for (int i = 0; i < count; ++i) {
        widths_.append(widths[i]);
        auto* l = new TLmLabel(this);
        l->AutoSize = false;
        l->Align = Qt::AlignHCenter;
        l->setFont(font);
        l->ParentColours = true;
        l->FontColour = colours ? colours[i] : QColor(Qt::black);
        Fields.append(l);
        auto* b = new QFrame(this);
        b->setFrameStyle(QFrame::Box | QFrame::Raised);
        b->setLineWidth(1);
        bevels_.append(b);
    }
    layoutFields();
}

void TLmBaseStatusBar::layoutFields()
{
    int count = static_cast<int>(Fields.size());
    if (!count)
        return;
    int sum = 0;
    for (int w : widths_)
        sum += w;
    Unit = sum ? (width() - 3 * count + 2) / sum : 0;
    int h = height();
    bool ltr = LmBiDiMode == 1; // the right-to-left edition lays out from the left
    int edge = ltr ? 0 : width() - 1;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int w = widths_[i] * Unit;
        if (i == count - 1)
            w = width() - used - 3; // the rest, less the closing bevel
        if (w < 0)
            w = 0;
        int x = ltr ? edge : edge - w;
        Fields[i]->setGeometry(x, 1, w, h - 2);
        int bx = ltr ? x + w : x - 3;
        bevels_[i]->setGeometry(bx, 1, 3, h - 2);
        edge = ltr ? bx + 3 : bx;
        used += w + 3;
    }
}

void TLmBaseStatusBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutFields();
}

static const int main_bar_widths[] = {2, 2, 2, 16, 2};

TLmStatusBar::TLmStatusBar(QWidget* parent) : TLmBaseStatusBar(parent, nullptr, main_bar_widths, 5)
{
}

TLmStatusBar::TLmStatusBar(QWidget* parent, const int* widths, int count)
    : TLmBaseStatusBar(parent, nullptr, widths, count)
{
}

void lmstatustext(TLmBaseStatusBar* bar, int index, const char* text)
{
    if (!bar || index < 0 || index >= bar->Fields.size())
        return;
    bar->Fields[index]->setText(QByteArray(text ? text : ""));
}

void lmstatusmode(TLmBaseStatusBar* bar, int n)
{
    lmstatustext(bar, 0, n >= 0 && n <= 3 ? lm_text(4011 + n) : " ");
}

void lmstatuslang(TLmBaseStatusBar* bar, int n)
{
    lmstatustext(bar, 1, n == 1 ? lm_text(4016) : n == 2 ? lm_text(4017) : " ");
}

void lmstatusinit(TLmBaseStatusBar* bar, const char* text2, const char* text3)
{
    lmstatustext(bar, 2, text2);
    lmstatustext(bar, 3, text3);
    lmstatustext(bar, 4, lm_text(4015));
}
