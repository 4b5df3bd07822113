// lm_main: edition, state records, fonts, the main window and its loop.
#include "app/lm_main.h"

#include "app/app_hooks.h"
#include "app/app_settings.h"
#include "app/commands.h"
#include "app/exit_handler.h"
#include "app/opening.h"
#include "app/ui_hooks.h"
#include "platform/settings.h"
#include "platform/utilities.h"
#include "platform/version.h"
#include "shell/catalogue_path.h"
#include "shell/codepage.h"
#include "shell/exit.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/activation.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cstring>

LmFileChoice* lm_file_choice = nullptr;
LmTenderFormat* lm_tender_format = nullptr;

namespace
{

const char* install_folder = "\\Pricora";

// The main window waits for keys until Escape when no command loop is set.
void wait_for_escape()
{
    while (getone() != K_ESC) {
    }
}

// The main window's activation: the opening sequence, then the commands.
void run_commands(void*)
{
    lm_opening_sequence();
    if (lm_app_hooks.command_loop)
        lm_app_hooks.command_loop();
    else
        wait_for_escape();
    lm_exit(0);
}

void fill_tender_format()
{
    static LmTenderFormat format;
    std::memset(&format, 0, sizeof format);
    lm_tender_format = &format;
    for (int level = 1; level <= 5; ++level)
        lm_copy_text(format.level_names[level], sizeof format.level_names[level],
                     lm_text(1717 + level));
    const int headings[3] = {1710, 1713, 1723};
    const int labels[3][4] = {
        {1711, 1712, 0, 0}, {1714, 1715, 1716, 1717}, {1724, 1725, 1726, 1727}};
    for (int g = 0; g < 3; ++g) {
        lm_copy_text(format.option_heading[g], sizeof format.option_heading[g],
                     lm_text(headings[g]));
        for (int i = 0; i < 4; ++i)
            if (labels[g][i])
                lm_copy_text(format.option_labels[g][i], sizeof format.option_labels[g][i],
                             lm_text(labels[g][i]));
    }
    const std::uint16_t flags[6] = {0, 16, 23, 23, 19, 0};
    std::memcpy(format.level_flags, flags, sizeof flags);
    format.metric = 17.0f;
    format.decimals_quantity = format.decimals_price = format.decimals_amount = 2;
}

void fill_fonts(int screen_width)
{
    int small_icon = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    lm_state->small_icon = static_cast<short>(small_icon);
    int height, width, dialog;
    lm_font_sizes(screen_width, small_icon, &height, &width, &dialog);
    std::memset(&lmCFont, 0, sizeof lmCFont);
    lmCFont.cell = {.height = height,
                    .width = width,
                    .weight = 100,
                    .charset = 255,
                    .quality = 2,
                    .pitch_family = 2,
                    .face = "Arial"};
    QFont menu = QApplication::font();
    lmCFont.menu = {.height = -menu.pixelSize(),
                    .width = 0,
                    .weight = 400,
                    .charset = 1,
                    .quality = 2,
                    .pitch_family = 2,
                    .face = ""};
    lm_copy_text(lmCFont.menu.face, sizeof lmCFont.menu.face, menu.family().toUtf8().constData());
    lmCFont.dialog = {.height = dialog,
                      .width = 0,
                      .weight = 400,
                      .charset = 177,
                      .quality = 2,
                      .pitch_family = 1,
                      .face = "MS Sans Serif"};
    lmCFont.is_nt = lm_app_reg_int(LM_SECTION_GENERAL, "AdvancedNT", 0) != 0 ? 0 : 1;
    lmCFont.heb_charset = 177;
    lm_copy_text(lmCFont.heb_face, sizeof lmCFont.heb_face, "Miriam");
    lmCFont.size_flag = 1;
}

} // namespace

const char* lm_install_folder()
{
    return install_folder;
}

void lm_font_sizes(int w, int small_icon, int* height, int* width, int* dialog)
{
    if (w >= 1280) {
        *height = -22;
        *width = 18;
        *dialog = 18;
    } else if (w > 800) {
        *height = -20;
        *width = 14;
        *dialog = 12;
    } else {
        *height = -15;
        *width = 14;
        *dialog = small_icon <= 16 ? 10 : 8;
    }
}

void lm_window_size(int area_w, int area_h, int* w, int* h, int* centre)
{
    *w = area_w < 800 ? 800 : area_w;
    *h = area_h < 600 ? 600 : area_h;
    *centre = (*w != area_w || *h != area_h) ? 1 : 0;
}

LmPlacement lm_main_placement(int ax, int ay, int aw, int ah, int savedW, int savedH)
{
    int w, h, centre;
    lm_window_size(aw, ah, &w, &h, &centre);
    if (!centre && savedW >= 800 && savedH >= 600 && (savedW < aw || savedH < ah)) {
        w = std::min(savedW, aw);
        h = std::min(savedH, ah);
        centre = 1;
    }
    if (centre)
        return {ax + (aw - w) / 2, ay + (ah - h) / 2, w, h, false};
    return {ax, ay, w, h, true};
}

void lm_save_main_size()
{
    // Scripts and tests run offscreen: no user chose that size.
    if (!VcMainWdo || !winfo[VcMainWdo].form || !lm_state ||
        QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    TWdoForm* f = winfo[VcMainWdo].form;
    QScreen* screen = f->screen();
    QSize size = (f->isMaximized() || f->isFullScreen()) && screen
                     ? screen->availableGeometry().size()
                     : f->size();
    SetIntDataRegX(LM_SECTION_GENERAL, "DisplayWidth", size.width(), 1);
    SetIntDataRegX(LM_SECTION_GENERAL, "DisplayHeight", size.height(), 1);
}

int lm_version_number(double v)
{
    return static_cast<int>((v + 0.005) * 100);
}

int lm_main(int, char**, int edition)
{
    // The edition comes first: it chooses the settings folder and the text
    // catalogue with its reading direction, and every later step takes its
    // texts from that catalogue.
    lm_set_edition(edition);
    install_folder = edition == 1 ? "\\Pricora" : "\\pricorah";
    // Beside the executable in a build, under the data folder once installed.
    QString texts = lm_catalogue_path(edition == 1 ? "pricora.txt" : "pricorah.txt");
    lm_load_texts(texts.toLocal8Bit().constData(),
                  edition == 1 ? lm_catalogue_to_dos_ltr : lm_catalogue_to_dos_rtl);
    // The program-wide records exist before any step below fills them.
    lm_state_create();
    static LmFileChoice choice;
    std::memset(&choice, 0, sizeof choice);
    lm_file_choice = &choice;
    // The main window's size comes from the work area (at least 800 x 600);
    // the cell-font sizes and the scale of fields and bars follow from it.
    QRect area = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                               : QRect(0, 0, 800, 600);
    int w, h, centre;
    lm_window_size(area.width(), area.height(), &w, &h, &centre);
    lm_state->window_width = w;
    lm_state->window_height = h;
    lm_state->centre_window = static_cast<std::uint8_t>(centre);
    lm_state->scale = w * 0.00125f;
    // Tab and Shift+Tab move between fields from the first screen on: the read
    // loops take their keys from the key table, not from constants.
    lm_state->busy = 0;
    lmsetnav(1);
    // The record the opening screen fills with the chosen tender: tender files
    // (.lrm) and the texts of the choice.
    lm_copy_text(choice.ext, sizeof choice.ext, ".lrm");
    choice.text1 = lm_text(1728);
    choice.text2 = lm_text(1729);
    choice.n1 = 200;
    choice.n2 = 150;
    choice.flag1 = choice.flag2 = 1;
    // Working folder, upper-cased as kept (it is shown, never opened).
    lm_copy_text(lm_state->work_dir, sizeof lm_state->work_dir,
                 QDir::currentPath().toUpper().toLocal8Bit().constData());
    // The cell-font description must be ready before the first window: the
    // main window builds the shared cell font from it.
    fill_fonts(w);
    // What later screens show: the product title, the names of the tender's
    // presentation, the version, and the run's date (read once, here).
    lm_copy_text(lm_state->title, sizeof lm_state->title, lm_text(1705));
    fill_tender_format();
    lm_copy_text(lm_state->version_text, sizeof lm_state->version_text, PRICORA_VERSION_TEXT);
    lm_copy_text(lm_state->version_text2, sizeof lm_state->version_text2, PRICORA_VERSION_TEXT);
    lm_state->version = lm_version_number(lm_program_version_value);
    TodayDate(lm_state->today);
    // From here on the record store, the tender gates and fatal errors report
    // in windows; the opening sequence already needs them.
    lm_install_ui_hooks();
    // The main window fills the work area (maximised), or stands centred when
    // the area is too small or the user made it smaller.
    const LmPlacement place =
        lm_main_placement(area.x(), area.y(), area.width(), area.height(),
                          lm_app_reg_int(LM_SECTION_GENERAL, "DisplayWidth", 0),
                          lm_app_reg_int(LM_SECTION_GENERAL, "DisplayHeight", 0));
    lm_display.left = place.left;
    lm_display.top = place.top;
    lm_display.width = place.width;
    lm_display.height = place.height;
    lm_display.centre = false; // placed here already
    // Without a window manager (the offscreen platform of scripts and tests)
    // there is no frame to keep on the screen: the window keeps the area's size.
    lm_display.maximised =
        place.maximised && QGuiApplication::platformName() != QLatin1String("offscreen");
    lm_display.wallpaper_factor = lm_state->scale;
    lm_display.wallpapers[0] = QStringLiteral(":/pricora/wallpaper.png");
    lm_display.wallpapers[1] = QStringLiteral(":/pricora/wallpaper.png");
    lm_display.icon = QStringLiteral(":/pricora/icon.png");
    lm_display.title = "";
    lm_display.product = lm_state->title;
    // Own title, a gap under the bottom panel, and the wallpaper.
    int main = wmainopen(WM_GAP | WM_OWN_TITLE, 12, lm_text(1706), 0, 0, nullptr, 0x80);
    if (main < 0)
        return -1;
    TWdoForm* f = winfo[main].form;
    f->setCaptionText(lm_state->title);
    // Saved windows come back when another process asks for the program; a second
    // copy finds the endpoint taken and runs without it.
    lm_activation_install();
    // The menu bar sits on the main window, so it comes after it; it also
    // supplies the command loop that the activation below runs.
    lm_commands_install(main);
    // Before the window is shown: a run ends only through lm_exit (commands,
    // the opening screen, the tender gates, fatal errors), which runs these once.
    lm_set_exit_handler(lm_exit_handler);
    lm_set_input_drain(lm_drain_input);
    // The opening sequence and the commands run from the main window's
    // activation, inside its loop, once it is on screen.
    f->OnWdoActivate = run_commands;
    // The program's own status bar of four fields replaces the standard one,
    // laid along the bottom edge of the sized window.
    static const int widths[] = {3, 2, 15, 3};
    delete f->StatusBar;
    f->StatusBar = new TLmStatusBar(f, widths, 4);
    f->StatusBar->setGeometry(0, f->height() - f->StatusBar->height(), f->width(),
                              f->StatusBar->height());
    f->StatusBar->show();
    lmstatustext(f->StatusBar, 3, "      ");
    // The wallpaper shows once a tender is open; the opening screen stands there first.
    if (f->Wallpaper)
        f->Wallpaper->hide();
    // The state says "shown, not ending" before wshow, which returns only when
    // the main window's loop ends; current first, so output goes there.
    lm_state->state &= static_cast<std::uint8_t>(~LM_STATE_ENDING);
    lm_state->state |= LM_STATE_SHOWN;
    wselect(main);
    wshow(main);
    // Reached only when the loop ends without lm_exit (lm_exit never returns):
    // no text is shown any more.
    lm_unload_texts();
    return 0;
}
