// The row of options panels in the main window's title panel beside the
// window's title (code and name of the open tender): panel 1 the keys of the
// running screen, panel 3 the main commands, panels 4 and 5 state texts, and
// the hidden panel 2 whose menu chooses the language of free texts.
#pragma once
#include <QString>

class TLmPanel;
class TWdoForm;

// Builds the row in the title panel of the main form f: panels 1, 3, 4 and
// 5 and the title label, laid out again whenever the title panel is
// resized. text is the caption of panel 4, status the one of panel 5
// (stored form). Returns 0, or -1 when f has no title panel.
int wmainoptions(TWdoForm* f, int options, const char* text, const char* status);

// Options panel n (1 to 5) of window wno, or null for another number or a
// window without the panel.
TLmPanel* lmoptpanel(int wno, int n);

// Sets the caption (stored form) of options panel n of the main window;
// nothing when it has no such panel.
void lmoptpanelcaption(int n, const char* text);

// Sets the title label of the main window's row (reading order).
void lmoptpaneltitle(const QString& title);
// The title label's text (empty when there is no row).
QString lmoptpaneltitletext();

// Sets the caption of options panel 3 of the main window to the text named
// name ("mspt" and its number, or the text itself).
void lmoptpanel3text(const char* name);

class TLmOptionsPanel;
class TOptPanelPopupMenu;
// Fill routine of panel 1: the actions of the set shown on the current
// window's bar (else the main window's), each with its key in the key box;
// an action without a key code is greyed.
void lm_optpanel_keys_fill(TLmOptionsPanel* panel, TOptPanelPopupMenu* menu);
// Shows the item of options panel n whose text is `text` (stored form) as
// the current one, as if it had been picked; its index, -1 when the panel
// has no such item.
int lmoptpanelpress(int n, const char* text);

class QWidget;
// Language of free texts: 0 right to left (Hebrew), 1 left to right.
// lmlangallow lets the editor of an empty free text change it; lmlangpopup
// drops the language menu above a bottom-panel button; lmshowlang shows the
// language on the status bar and in the menu; lmlangindicator shows or hides
// the status bar's indicator.
// lmsetlang sets the editor's direction (through the hooks below) and the
// active list's current record's, then shows the language.
void lmlangallow(int flag);
void lmsetlang(int language, void* editor);
void lmlangpopup(QWidget* button);
void lmshowlang(int language);
void lmlangindicator(bool visible);

// What the language menu needs from the layers above the window layer (the
// free-text editor and the record lists); any may be null.
struct LmLangHooks {
    // The editor takes the direction (ltr: left to right).
    void (*set_editor_direction)(void* editor, bool ltr) = nullptr;
    // The active list's current record takes the language as its direction;
    // nothing when there is no list or no current record.
    void (*set_record_direction)(int language) = nullptr;
    // Whether the free text being edited is still empty (null: nothing is
    // typed yet, so it is).
    bool (*text_empty)() = nullptr;
    // The editor of the free text being read, for a pick of the menu (null:
    // none), and what follows the pick (the field drawn again, the focus
    // back on it).
    void* (*current_editor)() = nullptr;
    void (*after_pick)() = nullptr;
};
extern LmLangHooks lm_lang_hooks;

// Makes the hidden language panel (options panel 2) on form f.
TLmOptionsPanel* lm_langpanel_create(TWdoForm* f);
