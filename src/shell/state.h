// Program-wide state: the edition flags and the records created at start and
// kept for the whole run. Other layers reach them through these globals.
#pragma once
#include <cstdint>

// Edition: LmLanguage 1 English, 0 Hebrew; LmBiDiMode 1 right to left.
extern int LmLanguage;
extern std::uint8_t LmBiDiMode;

// Bits of lm_state.state.
enum : std::uint8_t {
    LM_STATE_SHOWN = 0x01,  // the main window has been shown
    LM_STATE_ENDING = 0x02, // the exit routine has started
};

struct LmState {
    std::uint8_t busy;
    std::uint8_t state;
    std::uint8_t centre_window;
    float scale;
    int window_height;
    int window_width;
    short small_icon;
    char title[255];
    std::uint8_t mode_flags;
    char version_text[5];
    char today[11];
    char tender_code[11];
    char tender_name[41];
    char version_text2[5];
    char status_left[7];
    char tender_line1[51];
    char tender_line2[51];
    char work_dir[261];
    int version;
};

extern LmState* lm_state;

// Sets the edition flags: 1 English, anything else Hebrew.
void lm_set_edition(int edition);

// Creates (once) and zeroes the state record; returns it.
LmState* lm_state_create();
