// The main window and its furniture.
#include "textwin/mainwdo.h"

#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/celltext.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <cstring>
#include <string>

namespace
{
const LmDisplaySettings display_at_start = {0, 0, 800, 600, false, 1.0f, 0, {}, {}, "", ""};
}
LmDisplaySettings lm_display = display_at_start;

void lm_display_reset()
{
    lm_display = display_at_start;
}

void lm_main_caption(const char* caption)
{
    if (VcMainWdo && winfo[VcMainWdo].form)
        winfo[VcMainWdo].form->setCaptionText(caption);
    QApplication::setApplicationDisplayName(QString());
}

int wmainopen(int a, int winopts, const char* optionsText, int, int, const char* titleText,
              int btnopts)
{
    (void)optionsText;
    (void)btnopts;
    int opts = a < 0 ? -a : a;
    wsetcaption(lm_display.product ? lm_display.product : "", 0);
    std::string title;
    if (opts & WM_OWN_TITLE)
        title = titleText ? titleText : "   ";
    else
        title =
            std::string(lm_display.title ? lm_display.title : "") + (titleText ? titleText : "");
    int wno = wopen(0, 0, 24, 79, title.c_str(), W_DIALOG, 0, 0, 0, 0, -1);
    if (wno < 0)
        return -1;
    wselect(wno);
    VcMainWdo = wno;
    TWdoForm* f = winfo[wno].form;
    std::string caption;
    if (lm_display.title && *lm_display.title)
        caption =
            std::string(lm_display.title) + " :" + (lm_display.product ? lm_display.product : "");
    else
        caption = lm_display.product ? lm_display.product : "";
    f->setCaptionText(caption.c_str());

    f->setGeometry(lm_display.left, lm_display.top, lm_display.width, lm_display.height);
    f->setMinimumSize(lm_display.width, lm_display.height);
    f->ReSizepnlMazav();
    if (lm_display.centre && f->screen()) {
        QRect s = f->screen()->geometry();
        f->move(s.x() + (s.width() - f->width()) / 2, s.y() + (s.height() - f->height()) / 2);
    }
    int statusH = 0;
    if (!(winopts & WM_NO_STATUS)) {
        f->StatusBar = new TLmStatusBar(f);
        statusH = f->StatusBar->height();
        f->StatusBar->setGeometry(0, f->height() - statusH, f->width(), statusH);
        f->StatusBar->show();
    }
    int gap = (opts & WM_GAP) ? lm_display.gap : 0;
    f->BottomGap = gap;
    int botH = static_cast<int>(f->CharHeight * 1.78f);
    int botBottom = f->height() - statusH - gap - 5;
    f->pnlBot = new QFrame(f);
    f->pnlBot->setObjectName("pnlBot");
    f->pnlBot->setFrameStyle(QFrame::NoFrame);
    f->pnlBot->setGeometry(0, botBottom - botH, f->width(), botH);
    f->pnlBot->show();
    f->Panels.append(f->pnlBot);
    if (!lm_display.icon.isEmpty())
        QApplication::setWindowIcon(QIcon(lm_display.icon));
    if (!(opts & WM_NO_WALLPAPER)) {
        QPixmap pic(lm_display.wallpapers[(opts & WM_SECOND_WALLPAPER) ? 1 : 0]);
        if (!pic.isNull()) {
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
            f->Wallpaper->lower();
            f->Wallpaper->setVisible(a >= 0);
        }
    }
    f->BottomLineY = f->pnlBot->y() + 5;
    winfo[wno].rows = static_cast<int>((f->pnlBot->y() + 1) / (f->CharHeight + 1));
    return wno;
}
