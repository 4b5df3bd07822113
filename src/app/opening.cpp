// The opening screen and the opening sequence of a run.
#include "app/opening.h"

#include "app/app_hooks.h"
#include "app/app_settings.h"
#include "app/lm_main.h"
#include "app/script.h"
#include "platform/utilities.h"
#include "shell/exit.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "tender/tender_ui.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/msgwin.h"
#include "textwin/optpanels.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <cstring>
#include <string>

const char* lm_maker_support_address = "support@pricora.example";
int lm_opening_wdo = 0;

namespace
{

enum : std::uint32_t { NAVY = 11, PURPLE = 13, BLACK = 2, BLUE = 3 };

TWdoForm* main_form()
{
    return VcMainWdo ? winfo[VcMainWdo].form : nullptr;
}

// Qt filter from the catalogue's filter text ("description|pattern|...").
QString dialog_filter(const char* text)
{
    QString t = lm_cell_reading_text(text);
    QStringList parts = t.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << QString("%1 (%2)").arg(parts[i].trimmed(),
                                          parts[i + 1].trimmed().replace(';', ' '));
    // "Description (*.lrm)" already names its pattern; only a bare
    // description gets the tender pattern.
    if (filters.isEmpty() && t.trimmed().endsWith(')'))
        filters << t.trimmed();
    else if (filters.isEmpty())
        filters << QString("%1 (*.lrm)").arg(t.trimmed());
    return filters.join(";;");
}

QString initial_folder()
{
    QString folder = lm_app_reg_string(lm_text(1737));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::currentPath();
    return folder;
}

// Builds the screen: a raised panel of labels beside a framed picture, and
// the two answer buttons under it.
int open_screen()
{
    TWdoForm* m = main_form();
    int mainRows = VcMainWdo ? winfo[VcMainWdo].rows : 20;
    int rows = std::min(20, std::max(8, mainRows * 2 / 3));
    int top = std::max(0, (mainRows - rows) / 2);
    int cols = 80 * 2 / 3;
    int left = (80 - cols) / 2;
    int wno =
        wopen(top, left, top + rows - 1, left + cols - 1, nullptr, W_DIALOG, 0, 0, 2, 0, VcMainWdo);
    if (wno < 0)
        return -1;
    TWdoForm* f = winfo[wno].form;
    f->setAutoFillBackground(false);
    if (m) {
        int h =
            std::min(m->pnlBot ? m->pnlBot->y() + m->pnlBot->height() : m->height(), m->height()) -
            (m->pnlMazav ? m->pnlMazav->height() : 0);
        int w = m->width() * 2 / 3;
        int hh = std::min(h * 2 / 3 + static_cast<int>(f->CharHeight) * 3, h);
        int y0 = (m->pnlMazav ? m->pnlMazav->height() : 0) + (h - hh) / 2;
        f->setGeometry((m->width() - w) / 2, y0, w, hh);
    }
    auto* panel = new QFrame(f);
    panel->setObjectName("OpeningPanel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);

    struct Line {
        int row;
        QByteArray text;
        std::uint32_t colour;
    };
    QByteArray version = QByteArray(lm_state->version_text) + " " + lm_text(1734);
    if (LmBiDiMode)
        version = QByteArray(lm_text(1734)) + " " + lm_state->version_text;
    const Line lines[] = {
        {3, lm_text(1730), PURPLE},  {4, lm_maker_support_address, PURPLE},
        {7, lm_text(1731), PURPLE},  {8, lm_maker_web_address, BLUE},
        {11, lm_text(1732), PURPLE}, {12, lm_text(1733), PURPLE},
        {14, version, BLACK},
    };
    QList<TLabelSay*> labels;
    int widest = 0;
    for (const Line& l : lines) {
        auto* label = new TLabelSay(panel, l.row, 0, l.text.constData(), l.colour, AT_LEFT,
                                    f->CharWidth, f->CharHeight, 0, 0, false);
        labels << label;
        widest = std::max(widest, label->width());
    }
    int column = widest + 20;
    int panelW = static_cast<int>((LmBiDiMode ? 2.0 : 1.5) * widest + 60);
    int panelH = static_cast<int>(16 * f->CharHeight);
    int btnH = static_cast<int>(f->CharHeight * 1.9f);
    int scale = 1;
    if (panelH + btnH + 12 > f->height()) {
        // A small main window: squeeze the rows, keep every label.
        panelH = f->height() - btnH - 12;
        scale = 0;
    }
    panelW = std::min(panelW, f->width() - 8);
    int panelX = (f->width() - panelW) / 2;
    panel->setGeometry(panelX, 4, panelW, panelH);
    // Labels in their column; the picture takes the rest of the panel.
    int colX = LmBiDiMode ? panelW - column - 8 : 8;
    int i = 0;
    for (TLabelSay* label : labels) {
        int row = lines[i++].row;
        int y = scale ? static_cast<int>(row * f->CharHeight) - static_cast<int>(2 * f->CharHeight)
                      : (row - 2) * (panelH - 8) / 14;
        label->move(colX + (column - label->width()) / 2, std::max(4, y));
    }
    auto* frame = new QFrame(panel);
    frame->setObjectName("OpeningPicture");
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    int picX = LmBiDiMode ? 8 : colX + column + 4;
    int picW = panelW - column - 20;
    frame->setGeometry(picX, 8, std::max(20, picW), panelH - 16);
    auto* pic = new QLabel(frame);
    pic->setPixmap(QPixmap(QStringLiteral(":/pricora/opening.png")));
    pic->setScaledContents(true);
    pic->setGeometry(2, 2, frame->width() - 4, frame->height() - 4);

    // The answer buttons: open (Enter) and leave (Escape).
    QFont bf = f->font();
    bf.setBold(true);
    auto* open = new TLmKeyButton(f, f, QByteArray(lm_text(1735)), 13);
    auto* quit = new TLmKeyButton(f, f, QByteArray(lm_text(1736)), 27);
    for (TLmKeyButton* b : {open, quit}) {
        // Tab moves between the two; the one with the focus answers Enter.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setFont(bf);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, lm_colour(NAVY));
        b->setPalette(pal);
        b->resize(std::max(b->sizeHint().width() + 16, static_cast<int>(f->CharWidth * 10)), btnH);
    }
    int free = f->width() - open->width() - quit->width();
    int gap = free / 3;
    int x1 = (free - gap) / 2;
    int y = panel->y() + panel->height() + 6;
    TLmKeyButton* first = LmBiDiMode ? quit : open;
    TLmKeyButton* second = LmBiDiMode ? open : quit;
    first->move(x1, y);
    second->move(x1 + first->width() + gap, y);
    f->resize(f->width(), std::max(f->height(), y + btnH + 4));
    f->EscButtons << open << quit;
    // Tab order of the two answers: open first, in both editions.
    QWidget::setTabOrder(open, quit);
    return wno;
}

// The answer button that Enter presses now: the focused one, the open
// button until Tab moves on.
TLmKeyButton* answer_focus(TWdoForm* f, bool move)
{
    if (f->EscButtons.size() < 2)
        return nullptr;
    auto* open = static_cast<TLmKeyButton*>(f->EscButtons[0]);
    auto* quit = static_cast<TLmKeyButton*>(f->EscButtons[1]);
    TLmKeyButton* now = quit->hasFocus() || quit->isDefault() ? quit : open;
    if (move)
        now = now == open ? quit : open;
    open->setDefault(now == open);
    quit->setDefault(now == quit);
    now->setFocus(Qt::TabFocusReason);
    return now;
}

// Reads keys until the screen is answered: K_ENTER to open, K_ESC to leave.
int read_answer(int wno)
{
    TWdoForm* f = winfo[wno].form;
    answer_focus(f, false);
    for (;;) {
        int key = getone();
        switch (key) {
        case K_TAB:
        case K_SHIFT_TAB:
        case K_LEFT:
        case K_RIGHT:
            answer_focus(f, true);
            break;
        case K_ESC:
            return K_ESC;
        case K_ENTER: {
            // A script's "open" answers the dialog whatever has the focus.
            if (lm_script_answer_waiting())
                return K_ENTER;
            TLmKeyButton* b = answer_focus(f, false);
            return b && b->KeyCode == 27 ? K_ESC : K_ENTER;
        }
        default:
            break;
        }
    }
}

// The tender file `file` through the write-access gate: 0 with its path
// (without extension) in lm_file_choice, 1 after the refusal message.
int take_tender(const QString& file)
{
    std::string base = file.toLocal8Bit().toStdString();
    // The extension goes: the tender is named without it.
    const auto dot = base.rfind('.'), slash = base.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    // The check refuses a name too long to be held whole, so the copy
    // below never cuts it.
    if (lm_check_writable(base.c_str()) != 0)
        return 1;
    lm_copy_text(lm_file_choice->path, sizeof lm_file_choice->path, base.c_str());
    return 0;
}

// A tender on a diskette: the bidder is told to keep the disk in.
void floppy_notice()
{
    char first =
        static_cast<char>(std::toupper(static_cast<unsigned char>(lm_file_choice->path[0])));
    if ((first == 'A' || first == 'B') && lm_file_choice->path[1] == ':') {
        lm_app_floppy = 1;
        LmMsgLine lines[] = {{1, 0, lm_text(3552), -1, AT_CENTRE},
                             {3, 0, lm_text(3553), -1, AT_CENTRE}};
        lm_message(9, 10, 15, 60, true, lines, 2);
    }
}

// The window manager may still be placing the main window when it first
// activates (maximising it takes the title bar off its height). The bill of
// quantities follows a resize, but its item grid only at the next move
// between lists, so a tender opened at once waits a moment for the final
// size, as the opening screen's user does, and starts laid out right.
void settle_main_window()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QGuiApplication::sync();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool direct_pending = false;
QString direct_path;

// The command line's tender through the same gate as the dialog's choice;
// its path without extension, or empty when there is none or it was
// refused (the opening screen then runs as usual).
QString direct_tender()
{
    if (!direct_pending)
        return {};
    direct_pending = false;
    if (direct_path.isEmpty()) {
        // Not a tender file at all: the same refusal the gate gives.
        lm_tender_ui()->refuse_access("");
        return {};
    }
    settle_main_window();
    if (take_tender(direct_path) != 0)
        return {};
    floppy_notice();
    return QString::fromLocal8Bit(lm_file_choice->path);
}

} // namespace

void lm_opening_direct(const QString& data_path)
{
    direct_pending = true;
    direct_path = data_path;
}

int lm_ask_tender_file(QString* path)
{
    int scripted = lm_script_file_answer(path);
    if (scripted >= 0)
        return scripted;
    QFileDialog dialog(main_form(), lm_cell_reading_text(lm_text(1738)), initial_folder(),
                       dialog_filter(lm_text(1739)));
    dialog.setDefaultSuffix("lrm");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return 0;
    *path = dialog.selectedFiles().first();
    return 1;
}

QString lm_opening_screen()
{
    TWdoForm* m = main_form();
    if (m && m->pnlBot)
        m->pnlBot->hide();
    int wno = open_screen();
    lm_opening_wdo = wno;
    int previous = wselect(wno);
    // Escape, a cancelled dialog or a file that is not there ends the run.
    auto leave = [wno] {
        wclose(wno);
        lm_opening_wdo = 0;
        lm_exit(0);
    };
    QString chosen;
    for (;;) {
        wshow(wno);
        lm_script_expect_file_dialog(true);
        int key = read_answer(wno);
        lm_script_expect_file_dialog(false);
        if (key == 27)
            leave();
        QString path;
        if (!lm_ask_tender_file(&path))
            leave();
        QFileInfo fi(path);
        if (!fi.exists())
            leave();
        if (take_tender(fi.absoluteFilePath()) == 0)
            break;
    }
    chosen = QString::fromLocal8Bit(lm_file_choice->path);
    floppy_notice();
    wclose(wno);
    lm_opening_wdo = 0;
    if (wisopen(previous))
        wselect(previous);
    if (m && m->pnlBot)
        m->pnlBot->show();
    return chosen;
}

void lm_show_open_tender()
{
    TWdoForm* m = main_form();
    if (!m)
        return;
    // Code and name of the tender, then the program title, in reading order.
    QString caption = lm_cell_reading_text(lm_state->title);
    QString code = lm_cell_reading_text(lm_state->tender_code).trimmed();
    QString name = lm_cell_reading_text(lm_state->tender_name).trimmed();
    if (!code.isEmpty())
        caption = code + " " + name + " : " + caption;
    m->setCaptionString(caption);
    // A caption that starts with a Latin code still reads right to left in
    // the title bar of the Hebrew edition.
    if (LmBiDiMode)
        m->setWindowTitle(QChar(0x200F) + caption);
    lmoptpaneltitle(code.isEmpty() ? QString() : code + "  " + name);
}

int lm_opening_sequence()
{
    static int once = 1;
    if (!once)
        return 0;
    TWdoForm* m = main_form();
    // No command before a tender is open: the bar goes, the buttons grey,
    // and the title row says what the program waits for.
    lmmenuopening(lm_main_menu, true);
    lmoptpanelcaption(3, lm_text(1707));
    lmoptpanelcaption(5, lm_text(1708));
    QString path = direct_tender();
    if (path.isEmpty())
        path = lm_opening_screen();
    QByteArray p = path.toLocal8Bit();
    lm_open_tender(p.constData());
    lm_app_tender_open = 1;
    // Caption, title row and status bar from the opened tender.
    lm_show_open_tender();
    if (m && m->StatusBar) {
        lmstatustext(m->StatusBar, 2, lm_state->tender_line1);
        lmstatustext(m->StatusBar, 3, lm_text(1709));
    }
    lmoptpanelcaption(3, "");
    lmoptpanelcaption(5, lm_text(1710));
    lmmenuopening(lm_main_menu, false);
    if (m && m->Wallpaper)
        m->Wallpaper->show();
    once = 0;
    return 0;
}
