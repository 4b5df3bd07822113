// Button bars: the bottom panel with its standard buttons, rows of text
// buttons, the picture buttons of the main window, the stack of button sets
// of a bar, and what a click on any of them does.
#pragma once
#include <QByteArray>
#include <QIcon>

class QFrame;
class QWidget;
class TLmKeyButton;
class TWdoForm;

// Standard buttons of a bottom panel (PanelBot's options).
enum : int {
    LM_BOT_EXIT = 0x01,    // exit (BTOUT)
    LM_BOT_ESCAPE = 0x20,  // close the window, while the run is past its start
    LM_BOT_SUPPORT = 0x40, // contact support
    LM_BOT_HOME = 0x80,    // back to the main screen (BTHOME), unless 0x01
};
// Key codes of the standard buttons.
enum : int { LM_KEY_EXIT = 0x3001B, LM_KEY_CLOSE = 0x1001B, LM_KEY_SUPPORT = 135 };

// The bottom panel of f, its bottom edge at bottomY, with the standard
// buttons the options name; BtnExtent becomes the pixels they take. The
// panel is shown when any option is given.
QFrame* PanelBot(TWdoForm* f, int bottomY, int height, bool flat, int options);
// A button of panel p at `position` pixels from the start edge (the right
// edge left to right, the left edge right to left); hint and caption in
// stored form; tag keyCode. Not shown yet.
TLmKeyButton* spdButton(TWdoForm* f, QWidget* p, int position, const QByteArray& hint,
                        const QByteArray& caption, int keyCode, int width);
// A standard button: spdButton with the picture, placed at *position (which
// advances by its width), shown and listed in f's StdButtons.
TLmKeyButton* EscButton(TWdoForm* f, QWidget* p, int* position, int hintText, const char* resource,
                        int keyCode, int width);
// A click on a bar's button, a menu entry of the right-click menu sends the
// same: standard keys close the window, 0x85 opens the language menu, F1
// opens help when a help context is set, any other code goes to the form
// as a key-down.
void ActionClick(TLmKeyButton* b);

// Help contexts of the program and of the running screen; F1 asks the help
// hook for their sum when it is not 0.
extern int LmProgHlp;
extern int LmPeulHlp;
extern void (*lm_help_hook)(int context);

// A picture of the picture table by resource name ("BTPREV"); a null icon
// when the program has none (the button then shows its caption).
QIcon lm_button_picture(const char* resource);

// Row of n text buttons in d pixels (lmbuttonrow's arithmetic): required is
// the width the widest caption needs, v the system font's height, height
// the caller's height (0: computed). Layout 0 even gaps, 1 packed at the
// start, 2 spread to the edges.
struct LmRowGeometry {
    int width;  // of every button
    int height; // of every button
    int first;  // position of the first button from the start edge
    int gap;    // between buttons
    int last;   // extra shift of the last button (layout 2)
};
LmRowGeometry lm_row_geometry(int n, int d, int required, bool mainWindow, int layout, int v,
                              int height);

// Builds the button set of window wno on the bar of window owner (0: its
// host's) from actions[] with popup flags (null: none), default position
// def (1-based, -1 none); push makes it the bar's current set. 0, -1 when
// the window is not open.
int lmbuttonbar(int owner, int wno, int def, bool hints, const int* actions, const int* popupFlags,
                int count, bool push);
// Lays out the row of buttons (the set's, in order) on panel p of form f in
// d pixels from start; layout as lm_row_geometry; returns the width used.
int lmbuttonrow(TWdoForm* f, QWidget* p, const QList<TLmKeyButton*>& set, int top, int d, int start,
                int layout, int height);

// The button-set stack of a bar (each call goes to the form's host).
// SetNewCurrBtn hides the shown set and puts set's on top; ShowCurrBtn shows
// the top set; HideCurrBtn hides it; HideCurrAndShowPrevBtn takes it off and
// shows the one below; EraseBtns destroys f's own set and takes it off its
// host's bar; EraseAllBtn destroys every set of f's bar.
void SetNewCurrBtn(TWdoForm* f, TWdoForm* set);
void ShowCurrBtn(TWdoForm* f);
void HideCurrBtn(TWdoForm* f);
void HideCurrAndShowPrevBtn(TWdoForm* f);
void EraseBtns(TWdoForm* f);
void EraseAllBtn(TWdoForm* f);

// The form whose bar shows f's buttons (its key bar's owner, its BtnHost, or
// itself).
TWdoForm* lm_bar_host(TWdoForm* f);
// The bottom panel of host, made when it has none.
QFrame* lm_bar_panel(TWdoForm* host);
// Lays out and shows host's current set (and hides every other set of it).
void lm_bar_layout(TWdoForm* host);

// The right-click menu of the set shown on f's bar, when it has items; the
// paste entry enabled exactly when the clipboard holds text. Shown only when
// the focused control is a grid: returns true when it was shown.
bool lm_right_click(TWdoForm* f, QWidget* focus);
