// Numbered text windows on the 25 x 80 cell grid: the window table, the
// display stack and the current window. Each open window is rendered by one
// TWdoForm (wdoform.h).
#pragma once
#include <cstdint>

class TWdoForm;

enum : int { VCROW = 25, VCCOL = 80, LM_MAXWIN = 50 };

// Window flags.
enum : std::uint32_t {
    W_OPEN = 0x0001,
    W_BORDER = 0x0002,
    W_SHOWN = 0x0004,
    W_MODAL = 0x0800,
    W_KEYBAR = 0x2000,
    W_DIALOG = 0x4000,
};

enum : int { VCE_SLOTOPEN = 15 };

struct WINF {
    std::uint32_t flags;
    std::int32_t top, left, bottom, right;
    std::uint8_t fill;
    std::uint32_t frameattr, extraattr, sayattr, agattr, nagattr, titleattr;
    char* title;
    std::int32_t cols, rows;
    std::int32_t curcol, currow;
    std::int32_t firstrow, firstcol;
    TWdoForm* form;
};

extern WINF winfo[LM_MAXWIN + 1];
extern int wdisplay[LM_MAXWIN + 1];
extern int wno_active;
extern int wno_opn;
extern int wcurrent;
extern int VcMainWdo;
extern int wfreeze;
extern int vcerrno;
extern int cs_row, cs_col;

// Attribute sets: frame, extra, say, nag, ag, title.
extern std::uint32_t wtable[10][6];

// Opens a window; parent -1 = the main form, 0 = owned by the application,
// n = embedded in window n's form. Returns the window number or -1.
int wopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
          int vrows, int vcols, int attrset, int fill, int parent);
// Program-level open: placed relative to the main window; a failure is fatal.
int cbwopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
            int vrows, int vcols, int attrset, int fill);
// As cbwopen, returning -1 instead of the fatal report.
int cbwopen_nocheck(int top, int left, int bottom, int right, const char* title,
                    std::uint32_t flags, int vrows, int vcols, int attrset, int fill);

int wsetup(int wno, std::uint32_t flags, int top, int left, int bottom, int right, int fill,
           const std::uint32_t attrs[6], const char* title, int vrows, int vcols);
int winit(int wno);
int wclose(int wno);
int wselect(int wno);
int wshow(int wno);
int whide(int wno);
int wshuffle(int wno);
void wcutout(int wno);
int whidden(int wno);
int wparms(int wno);
bool wbound(int wno);
void woff();
void won();
int wat(int wno, int row, int col);
void wsetcaption(const char* text, int wno);
void wcentrev(int wno);
void wcentreh(int wno);
void wsavepos(int wno, int* top, int* left);
// With marker -1 and the form still where given: -1, -1; else its place.
void wposchanged(int wno, int* top, int* left, int marker);
// Stores the activation routine (and its menu) of the window's form.
void wsetactivate(int wno, void (*routine)(void* menu), void* menu);
// Opens the standard windows: (0,0)-(3,50) and up to three key-bar windows
// on row 24; each result place may be null.
void wstdwindows(int* top, int* bar1, int* bar2, int* bar3);

// True when the window number names an open slot.
bool wisopen(int wno);

// Clears the whole table (tests and start-up).
void wreset();
