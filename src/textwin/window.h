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

// The window layer's state in one record, as the program starts; the names
// below are the program's names for its fields. lm_windows_reset puts it back.
struct LmWindowState {
    WINF winfo[LM_MAXWIN + 1] = {};
    int wdisplay[LM_MAXWIN + 1] = {};
    int wno_active = 0;
    int wno_opn = 0;
    int wcurrent = 0;
    int main_wdo = 0;
    int wfreeze = 0;
    int vcerrno = 0;
    int cs_row = 0, cs_col = 0;
    std::uint32_t wtable[10][6] = {
        {0x00A03, 0x00008, 0x00003, 0x00003, 0x00212, 0x11103},
        {0x0030A, 0x00012, 0x00008, 0x00008, 0x00C11, 0x10010},
        {0x00A0D, 0x02100, 0x1210D, 0x1210D, 0x10D11, 0x1210D},
        {0x00A0B, 0x00003, 0x00003, 0x00003, 0x00212, 0x10003},
        {0x00A07, 0x00008, 0x10007, 0x10007, 0x00711, 0x00711},
        {0x00A02, 0x00012, 0x00012, 0x00003, 0x00302, 0x10011},
        {0x00A11, 0x00211, 0x00211, 0x00211, 0x01103, 0x00E11},
        {0x00A0B, 0x00B11, 0x00B11, 0x00B01, 0x01102, 0x10001},
        {0x00A07, 0x00007, 0x00007, 0x00007, 0x01107, 0x10007},
        {0x00A0B, 0x01102, 0x01102, 0x00B11, 0x00B11, 0x1000B},
    };
};
extern LmWindowState lm_window_state;

// The window table; slot 0 is never used, so at most LM_MAXWIN are open.
inline constexpr auto& winfo = lm_window_state.winfo;
// Display stack: slots 1..wno_active hold the displayed windows, top one last.
inline constexpr auto& wdisplay = lm_window_state.wdisplay;
// Windows in the display stack.
inline constexpr int& wno_active = lm_window_state.wno_active;
// Open windows.
inline constexpr int& wno_opn = lm_window_state.wno_opn;
// Where output without a window number goes; 0: none.
inline constexpr int& wcurrent = lm_window_state.wcurrent;
// The main window's number; 0 when it is not open.
inline constexpr int& VcMainWdo = lm_window_state.main_wdo;
// 1 between woff and won.
inline constexpr int& wfreeze = lm_window_state.wfreeze;
// Last error of the window and entry-field layers.
inline constexpr int& vcerrno = lm_window_state.vcerrno;
// The current window's cursor, mirrored by at / wat / wselect.
inline constexpr int& cs_row = lm_window_state.cs_row;
inline constexpr int& cs_col = lm_window_state.cs_col;

// Attribute sets: frame, extra, say, nag, ag, title. wopen copies one row
// into the window's six attribute fields.
inline constexpr auto& wtable = lm_window_state.wtable;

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
// hidden. A key-bar window gets no form on screen: its buttons go on top of
// its owner's (BtnOwner) bar, hiding the set shown there, and the main
// window's bottom panel shows. 0; wno <= 0: 0; not open: -1.
int wshow(int wno);
// Hides a window: clears W_SHOWN and hides the form (ending a modal form's
// loop); the window stays in the display stack. A key-bar window takes its
// buttons off its owner's bar, where the set below shows again. 0; wno <= 0:
// 0; not open: -1.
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
// wreset, then the cursor and the attribute sets too: the window layer as the
// program starts.
void lm_windows_reset();
