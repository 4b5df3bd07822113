// The key reader: key-downs recorded as virtual-key codes with their shift
// state, translated into the program's key codes, the type-ahead queue, the
// keyboard filter, the forced Shift and the keyboard layouts.
#pragma once
#include <cstdint>

class QObject;
class TWdoForm;

// Key codes of keys without a character.
enum : int {
    K_BS = 8, K_TAB = 9, K_CTRL_ENTER = 10, K_ENTER = 13, K_ESC = 27,
    K_SHIFT_TAB = 271, K_F1 = 315, K_F2 = 316, K_F3 = 317, K_F4 = 318, K_F5 = 319,
    K_F6 = 320, K_F7 = 321, K_F8 = 322, K_F9 = 323, K_F10 = 324, K_F11 = 325,
    K_HOME = 327, K_UP = 328, K_PGUP = 329, K_LEFT = 331, K_RIGHT = 333, K_END = 335,
    K_DOWN = 336, K_PGDN = 337, K_INS = 338, K_DEL = 339, K_SHIFT_F1 = 340,
    K_CTRL_SHIFT_F1 = 350, K_ALT_F1 = 360, K_ALT_F9 = 368, K_COPY = 389, K_PASTE = 390,
    K_SHIFT_END = 393, K_SHIFT_HOME = 394, K_SHIFT_LEFT = 395, K_SHIFT_UP = 396,
    K_SHIFT_RIGHT = 397, K_SHIFT_DOWN = 398, K_CTRL_DOWN = 399,
};

// Shift state bits and the bits of a synthesized key code.
enum : int { SS_SHIFT = 0x01, SS_ALT = 0x02, SS_CTRL = 0x04 };
enum : int { SK_SHIFT = 0x10000, SK_ALT = 0x20000, SK_CTRL = 0x40000 };

extern int lm_keyhit_out;
extern std::uint8_t lm_keyhit_shift;
extern int Shift_st_curr;
extern int lm_keyhit;
// Slots of the key table vckey: the keys each reading action uses. Screens
// may change a slot for the length of one read (usually the abort key) and
// put it back; the navigation mode (lmsetnav) rewrites KS_BACK, KS_NEXT,
// KS_SENT_BACK and KS_SENT_NEXT.
enum VcKeySlot : int {
    KS_FIELD_UP = 0,    // 328 Up: field up
    KS_FIELD_DOWN = 1,  // 336 Down: field down
    KS_BACK = 2,        // previous field (Shift+Tab or Tab by the navigation mode)
    KS_NEXT = 3,        // next field, as Enter (Tab or 371)
    KS_RIGHT = 4,       // 333: cursor right
    KS_LEFT = 5,        // 331: cursor left
    KS_LIST_UP = 6,     // 328: up in a choice list; ends a view-only field
    KS_LIST_DOWN = 7,   // 336: down in a choice list; ends a view-only field
    KS_GROUP_NEXT = 8,  // 337 PgDn: next group of fields
    KS_GROUP_PREV = 9,  // 329 PgUp: previous group of fields
    KS_BACKSPACE = 18,  // 8: delete left
    KS_DELETE = 19,     // 339 Del
    KS_INSERT = 20,     // 338 Ins: insert mode
    KS_ACCEPT = 21,     // 10 Ctrl+Enter: end the read, keep the values
    KS_ABORT = 22,      // 368 Alt+F9: end the read, drop the values (screens set Esc)
    KS_HELP = 23,       // 315 F1
    KS_PAGE_UP = 24,    // 329
    KS_PAGE_DOWN = 25,  // 337
    KS_CHOICES = 26,    // 316 F2: open the choice list
    KS_DECIMAL2 = 27,   // '/': the second decimal-point key
    KS_SENT_BACK = 28,  // synthesized code a button sends to go one field back
    KS_SENT_NEXT = 29,  // synthesized code a button sends to go one field on
    KS_HOME = 30,       // 327: start of field
    KS_END = 31,        // 335: end of field
    KS_COUNT = 32,
};
extern int vckey[KS_COUNT];

using LmKbFunc = int (*)(int key);
extern LmKbFunc vckbfunc;

int getone();
int getonenow();
int keystuff(int key);
int keystuffsh(int key, int shift);
void keyset(int key);
LmKbFunc setkbfunc(LmKbFunc filter);
void forceshift(int undo);
void lmsetnav(int tab_mode);
void hebkb(bool hebrew);
bool ishebkb();
void keyshiftfrom(int code);

// Translates a virtual-key code and shift state into a key code. `typed` is
// the character the keyboard produced (0 when unknown: it then comes from the
// active layout table).
int lm_translate_key(int vk, int shift, char32_t typed = 0);

// The character a layout gives for a key (0 when none); hebrew picks the
// Israeli layout.
char32_t lm_layout_char(int vk, int shift, bool hebrew);

// The key (and Shift) that types a character on one of our layouts; 0 when
// none. hebrew tells which layout has it.
int lm_layout_key_for(char32_t ch, int* shift, bool* hebrew);

// Virtual-key code of a Qt key (0 when it has none).
int lm_vk_from_qt(int qt_key, bool keypad);

// Records a key-down as the key reader sees it.
void lm_record_key(int vk, int shift, char32_t typed = 0);

// Records a character as typed exactly (scripts): the key that types it on
// our layouts, and the character itself as the result whatever the active
// layout. Returns -1 when no key of our layouts types it.
int lm_record_typed(char32_t ch);

// Sends a synthesized key code to a window as a key-down (buttons, menus).
void lm_send_keydown(TWdoForm* form, int code);

// Called by the reader each time it would wait for the next message; returns
// true when it produced something (a key, or work done), false to wait.
using LmKeySource = bool (*)();
void lm_set_key_source(LmKeySource source);

// Number of keys in the type-ahead queue; empties it (input drain).
int lm_keyqueue_count();
void lm_keyqueue_clear();

// Drops pending input before the program ends.
void lm_drain_input();

// Installs the application-wide key recorder (once).
void lm_install_key_recorder();
