// The main window: the text window (0,0)-(24,79) that is the application's
// main form, with its status bar, bottom panel and wallpaper.
#pragma once
#include <QString>

// Display settings the start-up fills in (pixels of the main window).
struct LmDisplaySettings {
    int left, top, width, height;
    bool centre;
    bool maximised;         // shown maximised (the window manager keeps its frame on screen)
    float wallpaper_factor; // wallpaper size factor
    int gap;                // extra gap under the bottom panel (option 0x01)
    QString wallpapers[2];  // resource paths of the two wallpaper pictures
    QString icon;           // resource path of the application icon
    const char* title;      // the program title (stored form)
    const char* product;    // the product caption (stored form)
};
extern LmDisplaySettings lm_display;
// Puts lm_display back to how the program starts (800 x 600 at 0,0).
void lm_display_reset();

// Options of wmainopen's first argument (its sign: wallpaper visible).
enum : int {
    WM_GAP = 0x01,
    WM_OWN_TITLE = 0x02,
    WM_SECOND_WALLPAPER = 0x04,
    WM_NO_WALLPAPER = 0x08
};
// Window options.
enum : int { WM_NO_OPTIONS = 0x0800, WM_NO_STATUS = 0x1000 };

// Opens and furnishes the main window; returns its window number or -1.
int wmainopen(int a, int winopts, const char* optionsText, int unused1, int unused2,
              const char* titleText, int btnopts);

// Sets the main window's caption (stored form) and the application's title.
void lm_main_caption(const char* caption);
