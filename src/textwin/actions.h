// The action table: every key a screen offers, with its caption, key name,
// hint, picture and the synthesized key code it sends (a click on a button,
// a menu item or a right-click entry sends that code, so the screen reads it
// as the key). Also the picture table, the help-key codes and the
// right-click table.
#pragma once
#include <QByteArray>
#include <QString>

struct LmAction {
    int number;
    int caption;         // text number of the caption; 0 none, -1 fixed text
    const char* keyName; // as shown to the user ("F2", "Ctrl+Enter"), or ""
    int flags;           // LM_ACT_*
    int bitmap;          // 1-25 in the picture table, 0 none
    int hint;            // text number of the hint; 0 none, -1 fixed text
    int keyCode;         // synthesized key code; 0 disables the action
};

enum : int {
    LM_ACTIONS = 175,
    LM_ACT_PICTURE = 0x02,   // may be a picture button of the main window
    LM_ACT_NOCAPTION = 0x04, // a picture button shows no caption
    LM_ACT_NOKEYHINT = 0x10, // the key name is not added to the hint
};

// Action n (1 to 175), or null.
const LmAction* lm_action(int n);
// The action's caption in stored form (empty when it has none).
QByteArray lm_action_caption_text(int n);
// The hint in stored form: the hint text, a blank and the key name (the key
// name left out with LM_ACT_NOKEYHINT or when there is none).
QByteArray lm_action_hint(int n);
// The key code and key name (0 / "" for an unknown action).
int lm_action_keycode(int n);
const char* lm_action_keyname(int n);
// A key name as the toolkit spells it ("PgDn" -> "PgDown", "Enter " ->
// "Enter"), for the shortcut column of menus.
QString lm_key_name_for_menu(const char* key_name);
// The navigation mode rewrites the key names and codes of actions 1 and 2
// (Tab mode: "Shift+Tab" / "Tab"; Enter mode: "Tab" / "Enter").
void lm_actions_setnav(int tab_mode, int back_code, int next_code);

// Help-key codes (1-14) name actions for screens that offer few keys; 0 for
// an unknown code.
int lm_helpkey_action(int code);

struct LmBitmapEntry {
    int group;  // 0 none
    int flags;  // 0x01 the group keeps its places; 0x02 far cluster
    int loaded; // 1-based index among the loaded pictures, 0 not yet
    const char* resource;
};
enum : int { LM_BITMAPS = 25 };
// Entry i (1 to 25) of the picture table, or null.
LmBitmapEntry* lm_bitmap_entry(int i);

struct LmPopupEntry {
    int group;
    int always; // added when the entry before it was added
    int action;
};
enum : int { LM_POPUP_ENTRIES = 10 };
extern const LmPopupEntry lm_popup_table[LM_POPUP_ENTRIES];
