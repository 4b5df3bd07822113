// Key buttons on a window's bottom panel: each sends its key code to the
// window as a key-down, so that a click reads like the key.
#pragma once
#include <QByteArray>
#include <QPushButton>

class TWdoForm;

class TLmKeyButton : public QPushButton
{
    Q_OBJECT

  public:
    TLmKeyButton(QWidget* parent, TWdoForm* form, const QByteArray& caption, int keyCode);
    QByteArray Caption; // stored form
    int KeyCode;
};

// The synthesized key code and key name of an action (0 / "" for an action
// this layer does not know).
int lm_action_keycode(int action);
const char* lm_action_keyname(int action);
// The caption text of an action, in stored form.
QByteArray lm_action_caption(int action);

// Puts the buttons of the listed actions on the window's bottom panel;
// def is the 1-based default button (-1 none). Returns 0 or -1.
int wbuttonsa(int wno, int def, const int* actions, int count);
// Actions 3 and 33, default 2.
int wdefbuttons(int wno);
// One button with its own caption and key code.
TLmKeyButton* wkeybutton(int wno, const char* caption, int keyCode, bool isDefault);
// Removes every button of the window's bottom panel.
void wnobuttons(int wno);
