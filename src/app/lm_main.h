// Start-up of both editions: lm_main and the records it creates.
#pragma once
#include "store/record_store.h"

#include <cstdint>

// State of the tender-file choice made by the opening screen.
struct LmFileChoice {
    char ext[8];                // ".lrm"
    const char* text1;          // text 1728
    const char* text2;          // text 1729
    char path[LM_NAME_MAX + 1]; // chosen path without extension
    int n1, n2;                 // 200, 150
    int flag1, flag2;           // 1, 1
};
extern LmFileChoice* lm_file_choice;

// Presentation settings of a tender, filled at start.
struct LmTenderFormat {
    char level_names[6][32];
    char option_heading[3][64];
    char option_labels[3][4][64];
    std::uint16_t level_flags[6];
    float metric;
    int decimals_quantity;
    int decimals_price;
    int decimals_amount;
};
extern LmTenderFormat* lm_tender_format;

// Start-up options besides the edition.
struct LmStartOptions {
    const char* texts_dir; // folder of the text catalogues (null: <exe dir>/texts)
};

// Chooses the edition (1 English, else Hebrew), builds the program state and
// the main window, and runs the program. Returns 0 when the main loop ends.
int lm_main(int argc, char** argv, int edition);

// Folder of the settings of the running edition ("\Pricora" / "\pricorah").
const char* lm_install_folder();

// Cell-font sizes for a screen width: height, width and dialog size.
void lm_font_sizes(int screen_width, int small_icon, int* height, int* width, int* dialog);

// Main window size from a work area: raised to 800 x 600; centre is set when
// it differs from the work area.
void lm_window_size(int area_w, int area_h, int* w, int* h, int* centre);

// Where the main window goes on a work area: maximised (so that a window
// manager keeps its frame on the screen) unless the area is smaller than
// 800 x 600, when it is centred at 800 x 600, or the user left it smaller
// last time (savedW x savedH, 0 when none), when it is centred at that size.
struct LmPlacement {
    int left, top, width, height;
    bool maximised;
};
LmPlacement lm_main_placement(int area_x, int area_y, int area_w, int area_h, int savedW,
                              int savedH);

// Remembers the main window's size for the next start (maximised: the
// work area's). Called when the run ends; nothing on the offscreen platform.
void lm_save_main_size();

// The program's integer version for a version value: int((v + 0.005) * 100).
int lm_version_number(double v);
