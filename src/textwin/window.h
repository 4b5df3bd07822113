// Numbered text windows on the 25 x 80 cell grid: the window table, the
// display stack and the current window. Each open window is rendered by one
// TWdoForm (wdoform.h).
#pragma once
#include <cstdint>

class TWdoForm;

// Screen rows and columns of the cell grid; the highest window number.
enum : int { VCROW = 25, VCCOL = 80, LM_MAXWIN = 50 };

// Window flags. Bits not named here (0x0008, 0x0020, ...) are kept and ignored.
enum : std::uint32_t {
    W_OPEN = 0x0001,   // slot in use; set by winit, never passed by callers
    W_BORDER = 0x0002, // the interior is one cell smaller on every side
    W_SHOWN = 0x0004,  // at open: show at once; then kept by wshow / whide
    W_MODAL = 0x0800,  // an application-owned form runs its own loop when shown
    W_KEYBAR = 0x2000, // no form of its own on screen: its buttons belong to BtnOwner
    W_DIALOG = 0x4000, // no default buttons; bordered and > 3 rows: bottom line 2 rows up
};

// vcerrno after wsetup on a slot that is already open.
enum : int { VCE_SLOTOPEN = 15 };

// One slot of the window table. Cells are counted from 0; the cursor and the
// scroll position are inside the window's virtual area (cols x rows).
struct WINF {
    std::uint32_t flags;                   // W_*
    std::int32_t top, left, bottom, right; // place on the 25 x 80 grid
    std::uint8_t fill;                     // fill character; kept, never drawn
    // The window's attribute set (wtable row), copied at open.
    std::uint32_t frameattr, extraattr, sayattr, agattr, nagattr, titleattr;
    char* title;                     // heap copy owned by the slot, or null
    std::int32_t cols, rows;         // virtual size, at least the visible size
    std::int32_t curcol, currow;     // cursor
    std::int32_t firstrow, firstcol; // first visible row and column (scrolling)
    TWdoForm* form;                  // the form while the slot is open, else null
};

// The window table; slot 0 is never used, so at most LM_MAXWIN are open.
extern WINF winfo[LM_MAXWIN + 1];
// Display stack: slots 1..wno_active hold the displayed windows, top one last.
extern int wdisplay[LM_MAXWIN + 1];
extern int wno_active;     // windows in the display stack
extern int wno_opn;        // open windows
extern int wcurrent;       // where output without a window number goes; 0: none
extern int VcMainWdo;      // the main window's number; 0 when it is not open
extern int wfreeze;        // 1 between woff and won
extern int vcerrno;        // last error of the window and entry-field layers
extern int cs_row, cs_col; // the current window's cursor, mirrored by at / wat / wselect

// Attribute sets: frame, extra, say, nag, ag, title. wopen copies one row
// into the window's six attribute fields.
extern std::uint32_t wtable[10][6];

// ---------------------------------------------------------------------------
// Opening and closing

// Opens a window in the lowest free slot; parent -1 = the main form, 0 = owned
// by the application, n = embedded in window n's form (n not open: as 0).
// An attrset outside 0..9 becomes wno % 10. The window becomes current; it
// gets the default buttons unless W_KEYBAR or W_DIALOG, and with W_SHOWN is
// shown at once (wshow). Returns the window number, or -1 when all 50 slots
// are open or the title cannot be copied (nothing changed).
int wopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
          int vrows, int vcols, int attrset, int fill, int parent);
// Program-level open: wopen with parent 0, the form moved by the main window's
// origin and up so that it does not pass the main window's bottom, then shown
// if W_SHOWN asks. A failure is a fatal report ("Cbwopen", 22): does not return.
int cbwopen(int top, int left, int bottom, int right, const char* title, std::uint32_t flags,
            int vrows, int vcols, int attrset, int fill);
// As cbwopen, returning -1 instead of the fatal report.
int cbwopen_nocheck(int top, int left, int bottom, int right, const char* title,
                    std::uint32_t flags, int vrows, int vcols, int attrset, int fill);

// Fills slot wno without opening it: flags (less W_OPEN), place, fill, the six
// attributes, a heap copy of a non-empty title (null otherwise), cols / rows =
// the larger of the virtual and the visible size, cursor and scroll 0.
// -1 with the slot unchanged: wno outside 1..50, the slot open (vcerrno =
// VCE_SLOTOPEN), or no memory for the title.
int wsetup(int wno, std::uint32_t flags, int top, int left, int bottom, int right, int fill,
           const std::uint32_t attrs[6], const char* title, int vrows, int vcols);
// Marks slot wno open and current (cs_row / cs_col from its cursor), counts it
// in wno_opn and, with W_SHOWN, puts it on top of the display stack. Expects a
// slot just filled by wsetup (no form is made). -1 only for wno outside 1..50.
int winit(int wno);
// Closes a window: takes it out of the display stack (when it was current,
// the new top, or 0, becomes current), frees its title, destroys its form with
// every control on it, and clears VcMainWdo if it named it. 0; wno <= 0 is a
// no-op returning 0; -1 when the slot is not open (nothing changed).
int wclose(int wno);

// ---------------------------------------------------------------------------
// Current window, showing and the display stack

// Makes an open window current (cs_row / cs_col from its cursor); a window in
// the display stack, or shown, moves to its top. Returns the previous current
// window (0 when there was none), or -1 when wno is not open (nothing changed).
int wselect(int wno);
// Shows a window: sets W_SHOWN, puts it on top of the display stack (counted
// once) and shows the form; a form already visible and in the stack only gets
// the focus. A modal form runs its own loop: the call returns once the form is
// hidden. A key-bar window is only marked as on its owner's bar (and the main
// window's bottom panel shown). 0; wno <= 0: 0; not open: -1.
int wshow(int wno);
// Hides a window: clears W_SHOWN and hides the form (ending a modal form's
// loop); the window stays in the display stack. A key-bar window is only
// marked as off its owner's bar. 0; wno <= 0: 0; not open: -1.
int whide(int wno);
// Moves wno to the top of the display stack (searching slots 1..wno_opn + 1)
// and returns wno_active. A window not found leaves the stack as it is.
int wshuffle(int wno);
// Removes wno from the display stack (searching slots 1..50), closing the gap
// and clearing the old top slot; the caller decrements wno_active. Expects wno
// in the stack: wno 0 matches an empty slot past the top and clears the top.
void wcutout(int wno);
// 1 when wno is in the display stack (slots 1..wno_active), else 0. Despite
// the name, a window hidden by whide is still in the stack and gives 1.
int whidden(int wno);

// ---------------------------------------------------------------------------
// Cursor, scrolling and placement

// Interior width in columns: right - left + 1, less 2 when bordered; -1 when
// the window is not open.
int wparms(int wno);
// Scrolls the window so that its cursor is visible: firstcol moves in steps of
// 8 (1 when the interior is narrower than 8), firstrow by the rows needed;
// past the last step firstcol becomes cols - width + 1. True when either
// changed; false for a window that is not open.
bool wbound(int wno);
// woff sets wfreeze; won clears it and applies wbound to the current window.
void woff();
void won();
// Sets the window's cursor, and cs_row / cs_col when it is current. 0, or -1
// when the window is not open (nothing changed).
int wat(int wno, int row, int col);
// Stores text (stored form) as the caption of windows opened from now on and,
// when wno is open, sets its form's caption too.
void wsetcaption(const char* text, int wno);
// Centre the form vertically / horizontally over the main window (an embedded
// form inside its parent). With no main window only the horizontal centring
// acts, on the screen. A window that is not open is left alone.
void wcentrev(int wno);
void wcentreh(int wno);
// Pixel position of the form: with *top > 0 the form moves to (*left, *top);
// otherwise *top and *left receive its place. Nothing for a window not open.
void wsavepos(int wno, int* top, int* left);
// With marker -1 and the form still at (*left, *top): *top = *left = -1;
// otherwise *top and *left receive its place. Nothing for a window not open.
void wposchanged(int wno, int* top, int* left, int marker);
// Stores the activation routine (and its menu) of the window's form; a modal
// form calls it once, after its first showing. Nothing for a window not open.
void wsetactivate(int wno, void (*routine)(void* menu), void* menu);
// Opens the standard windows: (0,0)-(3,50) with flags 0x402A and attribute
// set 2, and one key-bar window (24,0)-(24,79) owned by the main window for
// each non-null bar place. Each result is a window number or -1; any place
// may be null.
void wstdwindows(int* top, int* bar1, int* bar2, int* bar3);

// True when the window number names an open slot (1..LM_MAXWIN).
bool wisopen(int wno);

// Closes every open window, then zeroes the table, the display stack, the
// window counters, wcurrent, VcMainWdo, wfreeze and vcerrno; cs_row / cs_col
// and wtable keep their values (tests and start-up).
void wreset();
