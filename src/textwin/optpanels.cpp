// The options panels of the main window's title panel and its title label.
#include "textwin/optpanels.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/controls.h"
#include "textwin/optpanel.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <algorithm>

namespace
{

enum : int { WHITE = 17, BLUE = 3, BLACK = 2, YELLOW = 18 };

// Entries of the form's panel list: the bottom panel is entry 0.
constexpr int entry_of[6] = {-1, 1, 5, 2, 3, 4};
// Widths in characters of panels 1, 3, 4, 5.
constexpr int chars_of[6] = {0, 10, 0, 20, 15, 10};
// Top of a drop-down panel in the title panel (a plain one is a pixel lower).
constexpr int panel_top = 1;

QLabel* title_label(TWdoForm* f)
{
    return f && f->pnlMazav ? f->pnlMazav->findChild<QLabel*>("lblMainTitle") : nullptr;
}

// The title as given is kept on the label; what shows is cut to the label's
// width with "..." where the reading ends, so that a long title keeps its
// start in view in both editions.
void show_title(QLabel* title)
{
    const QString full = title->property("fullTitle").toString();
    const int room = std::max(0, title->width() - 2 * title->indent() - 2);
    const QString shown = title->fontMetrics().elidedText(full, Qt::ElideRight, room);
    if (title->text() != shown)
        title->setText(shown);
}

// Places the row: in the right-to-left edition from the left edge panels
// 1, 3, 4, the title and panel 5 at the right; mirrored in the English one.
// A drop-down panel stands a pixel higher and two taller than a plain one.
void layout_row(TWdoForm* f)
{
    QFrame* t = f->pnlMazav;
    QLabel* title = title_label(f);
    if (!t || !title)
        return;
    const int h = t->height();
    const int panelH = std::max(6, h - 5);
    auto place = [&](TLmPanel* p, int left) {
        auto* o = qobject_cast<TLmOptionsPanel*>(p);
        const bool drop = o && o->DropDown;
        p->setGeometry(left, drop ? panel_top : panel_top + 1, p->width(),
                       drop ? panelH : panelH - 2);
    };
    int running = 1;
    for (int n : {1, 3, 4}) {
        TLmPanel* p = lmoptpanel(f->WdoNo, n);
        if (!p || p->isHidden())
            continue;
        place(p, running);
        running += p->width() + 1;
    }
    TLmPanel* p5 = lmoptpanel(f->WdoNo, 5);
    const int w5 = p5 ? p5->width() : 0;
    const int titleW = std::max(0, t->width() - running - w5 - 3);
    title->setGeometry(running, 2, titleW, std::max(4, h - 8));
    show_title(title);
    if (p5)
        place(p5, running + titleW);
    if (LmBiDiMode == 1)
        return;
    // English: the same row mirrored, panel 5 at the left edge.
    for (QWidget* w : t->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w == title || qobject_cast<TLmPanel*>(w))
            w->move(t->width() - w->x() - w->width(), w->y());
}

class RowLayout : public QObject
{
  public:
    explicit RowLayout(TWdoForm* f) : QObject(f->pnlMazav), form_(f) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            layout_row(form_);
        return false;
    }

  private:
    TWdoForm* form_;
};

TLmOptionsPanel* make_panel(TWdoForm* f, const char* hint, int chars, int style, int fg, int bg,
                            const char* caption, LmOptFill fill)
{
    const int h = std::max(6, f->pnlMazav->height() - 5);
    auto* p =
        new TLmOptionsPanel(f->pnlMazav, hint, panel_top, 1, chars, h, lm_colour(fg), lm_colour(bg),
                            style, nullptr, nullptr, nullptr, nullptr, nullptr, fill, nullptr);
    p->Caption = caption ? QByteArray(caption) : QByteArray();
    return p;
}

} // namespace

int wmainoptions(TWdoForm* f, int options, const char* text, const char* status)
{
    if (!f || !f->pnlMazav)
        return -1;
    QPalette pal = f->pnlMazav->palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    f->pnlMazav->setPalette(pal);
    const char* hint1 = (options & 0x04) ? lm_text(1171) : nullptr;
    TLmOptionsPanel* p1 =
        make_panel(f, hint1, chars_of[1], 1, WHITE, BLUE, "", lm_optpanel_keys_fill);
    if (options & 0x200)
        p1->hide();
    const int w3 = chars_of[3] + ((options & 0x600) == 0x600 ? 10 : 0);
    const char* hint3 = (options & 0x08)   ? lm_text(1172)
                        : (options & 0x10) ? lm_text(1173)
                                           : nullptr;
    TLmOptionsPanel* p3 = make_panel(f, hint3, w3, 0, BLACK, YELLOW, "", nullptr);
    TLmOptionsPanel* p4 = make_panel(f, (options & 0x01) ? lm_text(1174) : nullptr, chars_of[4], 0,
                                     WHITE, BLUE, text, nullptr);
    const char* hint5 = !(options & 0x02)   ? nullptr
                        : (options & 0x100) ? lm_text(1175)
                        : (options & 0x80)  ? lm_text(1176)
                                            : nullptr;
    TLmOptionsPanel* p5 = make_panel(f, hint5, chars_of[5], 0, WHITE, BLUE, status, nullptr);
    f->Panels << p1 << p3 << p4 << p5 << lm_langpanel_create(f);

    auto* title = new QLabel(f->pnlMazav);
    title->setObjectName("lblMainTitle");
    QFont font = f->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(6, font.pixelSize() * 9 / 10));
    else
        font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.9));
    font.setBold(true);
    title->setFont(font);
    const std::uint32_t attr = winfo[f->WdoNo].titleattr;
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, lm_colour(static_cast<int>((attr >> 8) & 0xFF)));
    tp.setColor(QPalette::WindowText, lm_colour(static_cast<int>(attr & 0xFF)));
    title->setPalette(tp);
    title->setAutoFillBackground(true);
    title->setAlignment((LmBiDiMode == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    title->setIndent(4);
    title->show();
    f->pnlMazav->installEventFilter(new RowLayout(f));
    layout_row(f);
    return 0;
}

TLmPanel* lmoptpanel(int wno, int n)
{
    if (n < 1 || n > 5 || entry_of[n] < 0 || !wisopen(wno) || !winfo[wno].form)
        return nullptr;
    const QList<QWidget*>& list = winfo[wno].form->Panels;
    return entry_of[n] < list.size() ? qobject_cast<TLmPanel*>(list[entry_of[n]]) : nullptr;
}

void lmoptpanelcaption(int n, const char* text)
{
    if (TLmPanel* p = lmoptpanel(VcMainWdo, n)) {
        p->Caption = QByteArray(text ? text : "");
        p->update();
    }
}

void lmoptpaneltitle(const QString& title)
{
    if (QLabel* l = title_label(VcMainWdo ? winfo[VcMainWdo].form : nullptr)) {
        l->setProperty("fullTitle", title);
        show_title(l);
    }
}

QString lmoptpaneltitletext()
{
    QLabel* l = title_label(VcMainWdo ? winfo[VcMainWdo].form : nullptr);
    return l ? l->property("fullTitle").toString() : QString();
}

void lmoptpanel3text(const char* name)
{
    lmoptpanelcaption(3, lm_text_by_name(name));
}
