// Message windows: a program-level window with texts on given rows, one key
// button, waiting for any key. Used for refusals and reminders.
#pragma once
#include <cstdint>

struct LmMsgLine {
    int row;
    int col;           // column (ignored when centred)
    const char* text;  // stored form
    std::int32_t attr; // -1: the window's say attribute
    int mode;          // alignment mode (cells.h)
    int larger = 0;    // points larger than the window's font
};

// Opens the window (top, left)-(bottom, right) with flags and attribute set,
// centred over the main window when centre is set, writes the lines and adds
// the one key button. Returns the window number; failure is fatal error 1
// at the given place.
int lm_msgwin_open(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
                   int attrset, bool centre, const LmMsgLine* lines, int count);
// Shows it, rings the bell, waits for one key with the keyboard filter off,
// closes it and returns the key.
int lm_msgwin_wait(int wno);
// Both in one.
int lm_message(int top, int left, int bottom, int right, bool centre, const LmMsgLine* lines,
               int count);
