// TWdoForm: geometry from the cell font, title panel, erase list, the
// title-bar close that becomes Shift+Escape, and the modal loop.
#include "textwin/wdoform.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttonbar.h"
#include "textwin/buttons.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/statusbar.h"
#include "textwin/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

// Everything starts from the member defaults; lm_wdoform_reset assigns a fresh record, clearing
// both hooks and the caption.
constinit LmFormState lm_form_state;

void lm_wdoform_reset()
{
    lm_form_state = LmFormState{};
}

namespace
{
// These are references into lm_form_state, so a reset is seen through them too.
constexpr QString& default_caption = lm_form_state.default_caption;
constexpr bool& default_caption_set = lm_form_state.default_caption_set;
} // namespace

QString wdoform_default_caption()
{
    // Until a caption is set, text 1181 is converted on every call.
    if (!default_caption_set)
        return lm_cell_reading_text(lm_text(1181));
    return default_caption;
}

void wdoform_set_default_caption(const char* text)
{
    default_caption = lm_cell_reading_text(text);
    default_caption_set = true;
}

TWdoForm::TWdoForm(QWidget* owner, Qt::WindowFlags flags, bool child, int wno, WINF* w,
                   bool mainForm)
    : QWidget(owner, flags)
{
    // The key recorder is installed for every form that is made.
    lm_install_key_recorder();
    WdoNo = wno;
    BtnHost = wno;
    IsMainForm = mainForm;
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    TWdoForm* parentWdo = qobject_cast<TWdoForm*>(owner);
    // Only an owner that is a TWdoForm gives its metrics; a child with any other owner takes the
    // font path below.
    if (child && parentWdo) {
        // InitChildWdo: the parent's metrics, placed inside it
        CharWidth = parentWdo->CharWidth;
        CharHeight = parentWdo->CharHeight;
        Descent = parentWdo->Descent;
        setFont(parentWdo->font());
    } else {
        TLmHebFont* hf = lm_hebfont();
        // The small font lives only in the constructor; its metrics and Font are copied out before
        // it goes.
        TLmHebFont small;
        if (VcSmallFont) {
            lm_make_hebfont(&small, lmCFont, true);
            hf = &small;
        }
        CharWidth = hf->CharWidth;
        CharHeight = hf->CharHeight;
        Descent = hf->Descent;
        setFont(hf->Font);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, lm_colour(0));
    setPalette(pal);
    // Cells times cell size, with 25 extra pixels of height. Example: rows 10 at CharHeight 16
    // gives 185; left 0, right 79, cols 80 at CharWidth 8 gives 640 plus 6 = 646.
    int x = static_cast<int>(w->left * CharWidth);
    int y = static_cast<int>(w->top * CharHeight);
    int h = static_cast<int>(w->rows * CharHeight + 25);
    int width = static_cast<int>((w->right - w->left + 1) * CharWidth);
    if (w->right - w->left + 1 == w->cols)
        width += 6;
    setGeometry(x, y, width, h);
    IsKeyBar = (w->flags & W_KEYBAR) != 0;
    // TitleAddsHeight is set first, so this first PanelFromTitle grows the form by the panel's
    // height.
    if (w->title || IsMainForm) {
        TitleAddsHeight = true;
        PanelFromTitle();
    }
    // Key bars get 0; a multi-row window half a cell above its bottom (185 high, CharHeight 16:
    // 177); a one-row window half a cell below it, outside the form.
    if (IsKeyBar)
        BottomLineY = 0;
    else if (w->rows > 1)
        BottomLineY = static_cast<int>(height() - CharHeight / 2);
    else
        BottomLineY = static_cast<int>(height() + CharHeight / 2);
    // Bordered dialogs of more than 3 rows raise the line by two more cells.
    if (!IsKeyBar && (w->flags & W_DIALOG) && (w->flags & W_BORDER) && w->rows > 3)
        BottomLineY -= static_cast<int>(2 * CharHeight);
    caption_ = wdoform_default_caption();
    setWindowTitle(caption_);
    if (LmBiDiMode)
        setLayoutDirection(Qt::RightToLeft);
}

TWdoForm::~TWdoForm()
{
    // Quits the loop ShowModal is running, so its exec returns.
    if (modalLoop_)
        modalLoop_->quit();
    wdoform_drop_buttons(this);
}

void TWdoForm::PanelFromTitle()
{
    // Reads the record through winfo[WdoNo], not the pointer the constructor received.
    WINF& w = winfo[WdoNo];
    // The panel is made once; later calls only lay it out again and rebuild the title label.
    bool first = pnlMazav == nullptr;
    if (first) {
        pnlMazav = new QFrame(this);
        pnlMazav->setObjectName("pnlMazav");
        pnlMazav->setAutoFillBackground(true);
        pnlMazav->setFrameStyle(IsMainForm ? (QFrame::Panel | QFrame::Raised)
                                           : (QFrame::Panel | QFrame::Sunken));
        QPalette pal = pnlMazav->palette();
        pal.setColor(QPalette::Window, lm_colour((w.titleattr >> 8) & 0xFF));
        pnlMazav->setPalette(pal);
        pnlMazav->move(0, 0);
    }
    if (IsMainForm) {
        // The main form's panel is 1.7 times the system font height, and its width follows the
        // form.
        int h = static_cast<int>(FindSystemFontHeight(true, CharHeight) * 1.7f);
        pnlMazav->setGeometry(0, 0, width(), h);
        OptionsSlot = pnlMazav; // the options panels sit in the title panel
    } else {
        // The old label goes on every call, so a changed title replaces it.
        delete lblTitle;
        lblTitle = nullptr;
        int labelH = 0, labelW = 0;
        if (w.title) {
            lblTitle = new TLabelSay(pnlMazav, 0, 0, w.title, w.titleattr, AT_CENTRE, CharWidth,
                                     CharHeight, 3, 0, false);
            labelH = lblTitle->height();
            labelW = lblTitle->width();
        }
        // Label height or one cell, plus 8; the panel is at least as wide as the label, so a long
        // title can reach past the form. Example: label 20 high and 300 wide on a 250-wide form
        // gives a 300 by 28 panel, label at x 0.
        int ph = (labelH ? labelH : static_cast<int>(CharHeight)) + 8;
        int pw = std::max(width(), labelW);
        pnlMazav->setGeometry(0, 0, pw, ph);
        if (lblTitle)
            lblTitle->move((pw - labelW) / 2, 3);
        // Only the first call grows the form and shifts the other direct children down, so
        // repeated calls never shift them twice.
        if (first && TitleAddsHeight) {
            // The title panel takes its room once; texts start below it.
            resize(width(), height() + ph);
            for (QWidget* c : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c != pnlMazav && c != pnlBot)
                    c->move(c->x(), c->y() + ph);
        }
    }
    if (LmBiDiMode)
        pnlMazav->setLayoutDirection(Qt::RightToLeft);
    pnlMazav->show();
    // Controls and EraBox measure rows from one pixel below the panel.
    LabelTop = pnlMazav->y() + pnlMazav->height() + 1;
}

void TWdoForm::ReSizepnlMazav()
{
    // Keeps the panel's y and height; only its width follows the form.
    if (pnlMazav)
        pnlMazav->setGeometry(0, pnlMazav->y(), width(), pnlMazav->height());
}

void TWdoForm::AddToErase(QWidget* control)
{
    EraseList.append(control);
}
void TWdoForm::RemoveFromErase(QWidget* control)
{
    EraseList.removeOne(control);
}

void TWdoForm::Werase()
{
    // The list is copied and cleared first, so a control whose deletion calls RemoveFromErase
    // cannot change the list being walked.
    QList<QWidget*> list = EraseList;
    EraseList.clear();
    for (QWidget* c : list)
        delete c;
}

void TWdoForm::EraBox(int top, int left, int bottom, int right)
{
    const WINF& w = winfo[WdoNo];
    right = std::min(right, static_cast<int>(w.cols));
    bottom = std::min(bottom, static_cast<int>(w.rows));
    top = std::max(top, 0);
    left = std::max(left, 0);
    // One pixel of slack on each side. Example: top 2, bottom 3, CharHeight 16, LabelTop 30 gives
    // pixels 61 to 95; a control must lie wholly inside this box to go.
    int pt = static_cast<int>(top * CharHeight + LabelTop - 1);
    int pb = static_cast<int>((bottom + 1) * CharHeight + LabelTop + 1);
    int pl = static_cast<int>(left * CharWidth + LabelLeft - 1);
    int pr = static_cast<int>((right + 1) * CharWidth + LabelLeft + 1);
    // Controls are collected first and deleted after, since deleting inside the loop would change
    // EraseList while it is walked.
    QList<QWidget*> doomed;
    for (QWidget* c : EraseList) {
        if (KeepList && lm_erase_keeps && lm_erase_keeps(KeepList, c))
            continue; // a field being read: the read still uses it
        QRect g = c->geometry();
        if (g.top() >= pt && g.left() >= pl && g.top() + g.height() <= pb &&
            g.left() + g.width() <= pr)
            doomed.append(c);
    }
    for (QWidget* c : doomed) {
        EraseList.removeOne(c);
        delete c;
    }
}

void TWdoForm::ControlErase(const char* className)
{
    // Searches all descendants, not just the erase list, and matches the exact class name only,
    // not subclasses.
    for (QWidget* c : findChildren<QWidget*>()) {
        if (qstrcmp(c->metaObject()->className(), className) == 0) {
            EraseList.removeOne(c);
            // deleteLater leaves the deletion to the event loop; hide takes the control off screen
            // at once.
            c->deleteLater();
            c->hide();
        }
    }
}

void TWdoForm::showWindow()
{
    show();
    // The offscreen platform has no window manager to raise or activate; focus is still set.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        raise();
        activateWindow();
    }
    setFocus();
}

// Blocks in a nested loop until hideEvent or the destructor quits it.
void TWdoForm::ShowModal()
{
    showWindow();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec();
    modalLoop_ = nullptr;
}

void TWdoForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs once per form and only for modal ones; the zero timer defers it until show has
    // finished, and the routine and menu are captured as they are now.
    if (Modal && OnWdoActivate && !activated_) {
        // FormShow: the activation routine runs once the form is on screen.
        activated_ = true;
        LmWdoActivate routine = OnWdoActivate;
        void* menu = WdoMenu;
        QTimer::singleShot(0, this, [routine, menu]() { routine(menu); });
    }
}

void TWdoForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only hides made by the program end the loop; a spontaneous hide from the window system keeps
    // it running.
    if (modalLoop_ && !event->spontaneous())
        modalLoop_->quit();
}

void TWdoForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The set's menu, only over a grid (the other controls have their own).
    QWidget* under = childAt(event->pos());
    // Climbs from the child under the mouse to its nearest TLmGrid ancestor; with none, the focus
    // widget gets the menu.
    while (under && under != this && !under->inherits("TLmGrid"))
        under = under->parentWidget();
    lm_right_click(this, under && under != this ? under : QApplication::focusWidget());
    event->accept();
}

void TWdoForm::closeEvent(QCloseEvent* event)
{
    // Never closed by the user directly: the program reads Shift+Escape.
    event->ignore();
    // The hook runs only for modal forms and before the Escape key is sent.
    if (Modal && lm_title_close_hook)
        lm_title_close_hook(this);
    forceshift(0);
    lm_send_keydown(this, 0x1B);
}

void TWdoForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the main form keeps its bars at the edges; other forms keep their layout.
    if (!IsMainForm)
        return;
    // The main window's bars stay at its edges when the platform resizes it.
    ReSizepnlMazav();
    int statusH = 0;
    if (StatusBar) {
        statusH = StatusBar->height();
        StatusBar->setGeometry(0, height() - statusH, width(), statusH);
    }
    if (pnlBot) {
        int h = pnlBot->height();
        // Example: height 600, status bar 20, BottomGap 4, panel 40 high puts the panel at y 531
        // and BottomLineY at 536.
        pnlBot->setGeometry(0, height() - statusH - BottomGap - 5 - h, width(), h);
        BottomLineY = pnlBot->y() + 5;
        lm_bar_layout(this); // the buttons keep their places from the edges
    }
}

void TWdoForm::paintEvent(QPaintEvent* event)
{
    // Nothing is drawn here; the background comes from autoFillBackground with the palette's
    // Window colour.
    QWidget::paintEvent(event);
}

void TWdoForm::setCaptionText(const char* text)
{
    caption_ = lm_cell_reading_text(text);
    setWindowTitle(caption_);
}

void TWdoForm::setCaptionString(const QString& text)
{
    caption_ = text;
    setWindowTitle(caption_);
}

TWdoForm* wdoform_create(int wno, int parent)
{
    WINF* w = &winfo[wno];
    TWdoForm* form = nullptr;
    // Parent -1 makes the modal top-level main form; an open parent with a form gets an embedded,
    // non-modal child; anything else, including a parent that is not open, gets a tool window
    // owned by the main form when there is one.
    if (parent == -1) {
        form = new TWdoForm(nullptr, Qt::Window, false, wno, w, true);
        form->Modal = true;
    } else if (parent > 0 && wisopen(parent) && winfo[parent].form) {
        form = new TWdoForm(winfo[parent].form, Qt::Widget, true, wno, w, false);
        form->Modal = false;
    } else {
        QWidget* owner = VcMainWdo && winfo[VcMainWdo].form ? winfo[VcMainWdo].form : nullptr;
        form = new TWdoForm(owner, Qt::Tool | Qt::WindowStaysOnTopHint, false, wno, w, false);
        form->Modal = (w->flags & W_MODAL) != 0;
    }
    return form;
}

void wdoform_destroy(TWdoForm* form)
{
    // Hiding first lets hideEvent quit a running modal loop.
    form->hide();
    delete form;
}

void wdoform_default_buttons(TWdoForm* form)
{
    // The main form never gets the default buttons.
    if (form && !form->IsMainForm)
        wdefbuttons(form->WdoNo);
}

// Global origin and rectangle of the main form; with none, an invalid rectangle and (0, 0).
static QPoint main_origin(QRect* mainRect)
{
    if (!VcMainWdo || !winfo[VcMainWdo].form) {
        *mainRect = QRect();
        return QPoint(0, 0);
    }
    TWdoForm* m = winfo[VcMainWdo].form;
    QPoint o = m->mapToGlobal(QPoint(0, 0));
    *mainRect = QRect(o, m->size());
    return o;
}

void wdoform_place_over_main(TWdoForm* form)
{
    QRect main;
    QPoint o = main_origin(&main);
    if (form->isWindow()) {
        // The form's position counts as relative to the main form; embedded forms already sit in
        // their parent's coordinates and are not moved.
        int top = form->y() + o.y();
        int left = form->x() + o.x();
        // A window drawn in a font wider than the main window's cells would
        // reach past the main window's right edge and off the screen.
        if (main.isValid() && top + form->height() > main.bottom())
            top = main.top() + main.height() - form->height();
        // QRect::right is left plus width minus 1. Example: main at 100 and 640 wide, form 700
        // wide gives max(100, 40) = 100, so the form starts at the main form's left edge.
        if (main.isValid() && left + form->width() > main.right())
            left = std::max(main.left(), main.left() + main.width() - form->width());
        form->move(left, top);
    }
}

void wdoform_centre(TWdoForm* form, bool vertical)
{
    QRect main;
    main_origin(&main);
    // With no main form only horizontal centring happens, on the form's screen; vertical centring
    // does nothing.
    if (!main.isValid()) {
        if (!vertical && form->screen()) {
            QRect s = form->screen()->availableGeometry();
            form->move(s.x() + (s.width() - form->width()) / 2, form->y());
        }
        return;
    }
    // Embedded forms centre within their parent's size.
    if (!form->isWindow()) {
        QWidget* p = form->parentWidget();
        if (vertical)
            form->move(form->x(), (p->height() - form->height()) / 2);
        else
            form->move((p->width() - form->width()) / 2, form->y());
        return;
    }
    if (vertical)
        form->move(form->x(), main.top() + (main.height() - form->height()) / 2);
    else
        form->move(main.left() + (main.width() - form->width()) / 2, form->y());
}

bool wdoform_control_takes_keys(QWidget* focus)
{
    // inherits is true for subclasses too, so TVcMemo counts as a control that takes keys.
    return focus && focus->inherits("TLmMemo");
}
