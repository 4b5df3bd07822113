// Key buttons on a window's bottom panel: each sends its key code to the
// window as a key-down, so that a click reads like the key. A key-bar window
// (W_KEYBAR) keeps its buttons on its owner's panel, shown while the key bar
// is shown.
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
    // The click sends keyCode to form; the button joins no list by itself.
    TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int keyCode);
    ~TLmKeyButton() override;
    QByteArray Caption; // stored form
    int KeyCode;
    int Action = 0; // the action it stands for, 0 for an own button
    // The form whose EscButtons lists the button (it leaves the list when
    // destroyed); the key-bar window for a key bar's buttons.
    QPointer<QWidget> SetOwner;
};

// Replaces the window's buttons by those of the listed actions; def is the
// 1-based default button (-1 none). A window whose BtnHost is another window
// puts them on that window's panel; a key-bar window on its owner's panel,
// where they show while the key bar is on the owner's bar. 0, or -1 when the
// window is not open.
int wbuttonsa(int wno, int def, const int* actions, int count);
// Actions 3 and 33, default 2.
int wdefbuttons(int wno);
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
