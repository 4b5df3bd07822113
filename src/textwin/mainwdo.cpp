// The main window and its furniture.
#include "textwin/mainwdo.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttonbar.h"
#include "textwin/cellfont.h"
#include "textwin/celltext.h"
#include "textwin/optpanels.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The start values of lm_display, copied in at start and by lm_display_reset: an 800 by 600 window
// at 0,0 with a wallpaper factor of 1.
const LmDisplaySettings display_at_start = {0, 0, 800, 600, false, false, 1.0f, 0, {}, {}, "", ""};

// Keeps the wallpaper centred in the free room when the window is resized
// (maximised, or by the user).
class WallpaperPlace : public QObject
{
  public:
    using QObject::QObject;

  protected:
    // Reacts only to Resize and returns false, so the form still handles the event. The wallpaper
    // is centred across and placed three quarters of the way down the spare room. For example,
    // with 400 pixels of free room and a 200-pixel picture, it sits 150 pixels below LabelTop. A
    // picture taller than the room sits at LabelTop.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        auto* f = qobject_cast<TWdoForm*>(target);
        if (event->type() == QEvent::Resize && f && f->Wallpaper && f->pnlBot) {
            QSize size = f->Wallpaper->size();
            int freeH = f->pnlBot->y() - f->LabelTop;
            f->Wallpaper->move((f->width() - size.width()) / 2,
                               f->LabelTop + std::max(0, freeH - size.height()) * 3 / 4);
        }
        return false;
    }
};
} // namespace
LmDisplaySettings lm_display = display_at_start;

void lm_display_reset()
{
    lm_display = display_at_start;
}

void lm_main_caption(const char* caption)
{
    if (VcMainWdo && winfo[VcMainWdo].form)
        winfo[VcMainWdo].form->setCaptionText(caption);
    // An empty display name keeps Qt from adding an application name to window titles.
    QApplication::setApplicationDisplayName(QString());
}

int wmainopen(int a, int winopts, const char* optionsText, int, int, const char* titleText,
              int btnopts)
{
    // A negative a asks for the wallpaper hidden (see setVisible below). Its magnitude carries the
    // WM_ options.
    int opts = a < 0 ? -a : a;
    wsetcaption(lm_display.product ? lm_display.product : "", 0);
    std::string title;
    // With WM_OWN_TITLE a null titleText becomes three spaces. Otherwise the program title is
    // followed by titleText.
    if (opts & WM_OWN_TITLE)
        title = titleText ? titleText : "   ";
    else
        title =
            std::string(lm_display.title ? lm_display.title : "") + (titleText ? titleText : "");
    int wno = wopen(0, 0, 24, 79, title.c_str(), W_DIALOG, 0, 0, 0, 0, -1);
    // VcMainWdo is left unchanged when the window cannot open.
    if (wno < 0)
        return -1;
    wselect(wno);
    VcMainWdo = wno;
    TWdoForm* f = winfo[wno].form;
    std::string caption;
    // The caption reads "title :product", or the product alone when there is no title.
    if (lm_display.title && *lm_display.title)
        caption =
            std::string(lm_display.title) + " :" + (lm_display.product ? lm_display.product : "");
    else
        caption = lm_display.product ? lm_display.product : "";
    f->setCaptionText(caption.c_str());

    f->setGeometry(lm_display.left, lm_display.top, lm_display.width, lm_display.height);
    // The user may make it smaller again, down to the size the layout needs.
    f->setMinimumSize(std::min(800, lm_display.width), std::min(600, lm_display.height));
    if (lm_display.maximised)
        f->setWindowState(Qt::WindowMaximized);
    f->ReSizepnlMazav();
    if (lm_display.centre && f->screen()) {
        QRect s = f->screen()->geometry();
        f->move(s.x() + (s.width() - f->width()) / 2, s.y() + (s.height() - f->height()) / 2);
    }
    // Stays 0 without a status bar, so the bottom panel reaches down to the window's edge.
    int statusH = 0;
    if (!(winopts & WM_NO_STATUS)) {
        f->StatusBar = new TLmStatusBar(f);
        statusH = f->StatusBar->height();
        f->StatusBar->setGeometry(0, f->height() - statusH, f->width(), statusH);
        f->StatusBar->show();
    }
    int gap = (opts & WM_GAP) ? lm_display.gap : 0;
    f->BottomGap = gap;
    // The bottom panel is 1.78 character heights tall. For example, CharHeight 18 gives 32 pixels.
    int botH = static_cast<int>(f->CharHeight * 1.78f);
    // The panel's bottom edge sits above the status bar, the gap and 5 pixels. For example, 600 -
    // 22 - 0 - 5 gives 573.
    int botBottom = f->height() - statusH - gap - 5;
    PanelBot(f, botBottom, botH, true, btnopts);
    f->pnlBot->show();
    if (!(winopts & WM_NO_OPTIONS)) {
        // Panel 5 starts with the tender's first option heading (text 1710),
        // as the presentation mode asks for nothing else before a tender.
        const char* status = (lm_state && (lm_state->mode_flags & 0x14) == 0x14) ? lm_text(1093)
                             : (lm_state && (lm_state->mode_flags & 0x01))       ? lm_text(1094)
                             : (winopts & 0x40)                                  ? ""
                                                                                 : lm_text(1710);
        // Panel 5's hint follows the state it shows.
        int panelOpts = winopts;
        // Both bits of 0x14 must be set for 0x80. That test wins over bit 0x01.
        if (lm_state && (lm_state->mode_flags & 0x14) == 0x14)
            panelOpts |= 0x80;
        else if (lm_state && (lm_state->mode_flags & 0x01))
            panelOpts |= 0x100;
        wmainoptions(f, panelOpts, optionsText ? optionsText : "", status);
    }
    if (!lm_display.icon.isEmpty())
        QApplication::setWindowIcon(QIcon(lm_display.icon));
    if (!(opts & WM_NO_WALLPAPER)) {
        // A missing or unreadable picture leaves pic null, and no wallpaper is made.
        QPixmap pic(lm_display.wallpapers[(opts & WM_SECOND_WALLPAPER) ? 1 : 0]);
        if (!pic.isNull()) {
            // Scaled by the factor, then shrunk to the free height keeping its shape. For example,
            // 400x300 into 200 pixels of free room becomes 266x200.
            QSize size = pic.size() * lm_display.wallpaper_factor;
            int freeTop = f->LabelTop;
            int freeH = f->pnlBot->y() - freeTop;
            if (size.height() > freeH && freeH > 0)
                size.scale(size.width(), freeH, Qt::KeepAspectRatio);
            f->Wallpaper = new QLabel(f);
            f->Wallpaper->setObjectName("Wallpaper");
            f->Wallpaper->setPixmap(
                pic.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            f->Wallpaper->setScaledContents(true);
            int x = (f->width() - size.width()) / 2;
            int y = freeTop + (freeH - size.height()) * 3 / 4;
            f->Wallpaper->setGeometry(x, y, size.width(), size.height());
            // Lowered beneath the form's other children so it never covers them.
            f->Wallpaper->lower();
            f->Wallpaper->setVisible(a >= 0);
            // Keeps the wallpaper placed on later resizes.
            f->installEventFilter(new WallpaperPlace(f));
        }
    }
    f->BottomLineY = f->pnlBot->y() + 5;
    // Rows are the pixels above the bottom panel divided by CharHeight + 1. For example, a panel
    // at y 539 with CharHeight 17 gives 540 / 18 = 30.
    winfo[wno].rows = static_cast<int>((f->pnlBot->y() + 1) / (f->CharHeight + 1));
    return wno;
}
