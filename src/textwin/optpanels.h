// The row of options panels in the main window's title panel: the state
// texts of the program beside the window's title (code and name of the open
// tender). Panels are numbered as the screens know them (1, 3, 4, 5).
#pragma once
#include <QString>

class TLmPanel;
class TWdoForm;

// Builds the row in the title panel of the main form f: panels 1, 3, 4 and
// 5 and the title label, laid out again whenever the title panel is
// resized. text is the caption of panel 4, status the one of panel 5
// (stored form). Returns 0, or -1 when f has no title panel.
int wmainoptions(TWdoForm* f, int options, const char* text, const char* status);

// Options panel n (1 to 5) of window wno, or null for another number, a
// window without the panel, or panel 2 (not built here).
TLmPanel* lmoptpanel(int wno, int n);

// Sets the caption (stored form) of options panel n of the main window;
// nothing when it has no such panel.
void lmoptpanelcaption(int n, const char* text);

// Sets the title label of the main window's row (reading order).
void lmoptpaneltitle(const QString& title);
// The title label's text (empty when there is no row).
QString lmoptpaneltitletext();

class QWidget;
// Language of free texts: 0 right to left (Hebrew), 1 left to right.
// lmlangallow lets the editor of an empty free text change it; lmlangpopup
// drops the language menu above a bottom-panel button; lmshowlang shows the
// language on the status bar and in the menu; lmlangindicator shows or hides
// the status bar's indicator.
void lmlangallow(int flag);
void lmlangpopup(QWidget* button);
void lmshowlang(int language);
void lmlangindicator(bool visible);
