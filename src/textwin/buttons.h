// Key buttons on a window's bottom panel: each sends its key code to the
// window as a key-down, so that a click reads like the key. A key-bar window
// (W_KEYBAR) keeps its buttons on its owner's panel, shown while the key bar
// is shown; a window whose BtnHost is another window pushes its set on that
// window's bar.
#pragma once
#include "textwin/actions.h"

#include <QByteArray>
#include <QPointer>
#include <QPushButton>

class TWdoForm;

class TLmKeyButton : public QPushButton
{
    Q_OBJECT

  public:
    // The click goes through ActionClick on form; the button joins no list
    // by itself.
    TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int keyCode);
    ~TLmKeyButton() override;
    QByteArray Caption; // stored form
    int KeyCode;
    int Action = 0; // the action it stands for, 0 for an own button
    // The form whose EscButtons lists the button (it leaves the list when
    // destroyed); the key-bar window for a key bar's buttons.
    QPointer<QWidget> SetOwner;
    // The form the click goes to (the bar's host).
    QPointer<TWdoForm> Form;
    QByteArray Hint;          // stored form, shown as the tool tip
    const char* Picture = ""; // picture resource name, "" none
    bool PictureOnly = false; // a picture button of the main window's bar
    bool Standard = false;    // one of the bottom panel's standard buttons
    int PopupFlags = 0;       // 0x01: offered in the right-click menu
};

// Replaces the window's buttons by those of the listed actions; def is the
// 1-based default button (-1 none). A window whose BtnHost is another window
// puts them on that window's panel; a key-bar window on its owner's panel,
// where they show while the key bar is on the owner's bar. 0, or -1 when the
// window is not open.
int wbuttonsa(int wno, int def, const int* actions, int count);
// The same from a string of help-key codes (actions for F1 and Shift+F1 left
// out).
int wbuttons(int wno, int def, const int* codes, int count);
// Actions 3 and 33, default 2.
int wdefbuttons(int wno);
// Action 33 alone, the default, and the window shown.
int wenterbutton(int wno);
// Adds one button with its own caption and key code (placed as wbuttonsa);
// null when the window is not open.
TLmKeyButton* wkeybutton(int wno, const char* caption, int keyCode, bool isDefault);
// Destroys the window's buttons; a key bar's set also leaves its owner's bar
// (the owner's previous set shows again) and counts as not shown.
void wnobuttons(int wno);

// The actions of the set shown on window wno's bar (its own buttons, or the
// key bar pushed on it last), in the order offered; returns their count
// (at most max), 0 when the window is not open.
int lm_shown_actions(int wno, int* actions, int max);
