// The key reader: key-downs recorded as virtual-key codes with their shift
// state, translated into the program's key codes, the type-ahead queue, the
// keyboard filter, the forced Shift and the keyboard layouts.
#pragma once
#include <cstdint>

class QKeyEvent;
class QObject;
class TWdoForm;

// Key codes: 1-255 a character in code page 862 (Ctrl+letter 1-26), 256 and
// up the keys without a character, named below; 0 no key.
enum : int {
    K_BS = 8,
    K_TAB = 9,
    K_CTRL_ENTER = 10,
    K_ENTER = 13,
    K_ESC = 27,
    K_SHIFT_TAB = 271,
    K_F1 = 315,
    K_F2 = 316,
    K_F3 = 317,
    K_F4 = 318,
    K_F5 = 319,
    K_F6 = 320,
    K_F7 = 321,
    K_F8 = 322,
    K_F9 = 323,
    K_F10 = 324,
    K_F11 = 325,
    K_HOME = 327,
    K_UP = 328,
    K_PGUP = 329,
    K_LEFT = 331,
    K_RIGHT = 333,
    K_END = 335,
    K_DOWN = 336,
    K_PGDN = 337,
    K_INS = 338,
    K_DEL = 339,
    K_SHIFT_F1 = 340,
    K_CTRL_SHIFT_F1 = 350,
    K_ALT_F1 = 360,
    K_ALT_F9 = 368,
    K_COPY = 389,
    K_PASTE = 390,
    K_SHIFT_END = 393,
    K_SHIFT_HOME = 394,
    K_SHIFT_LEFT = 395,
    K_SHIFT_UP = 396,
    K_SHIFT_RIGHT = 397,
    K_SHIFT_DOWN = 398,
    K_CTRL_DOWN = 399,
};

// Shift state bits and the bits of a synthesized key code (a virtual-key
// code in bits 0-15 with its shift state above, as buttons send it).
enum : int { SS_SHIFT = 0x01, SS_ALT = 0x02, SS_CTRL = 0x04 };
enum : int { SK_SHIFT = 0x10000, SK_ALT = 0x20000, SK_CTRL = 0x40000 };

// Slots of the key table vckey: the keys each reading action uses. Screens
// may change a slot for the length of one read (usually the abort key) and
// put it back; the navigation mode (lmsetnav) rewrites KS_BACK, KS_NEXT,
// KS_SENT_BACK and KS_SENT_NEXT.
enum VcKeySlot : int {
    KS_FIELD_UP = 0,   // 328 Up: field up
    KS_FIELD_DOWN = 1, // 336 Down: field down
    KS_BACK = 2,       // previous field (Shift+Tab or Tab by the navigation mode)
    KS_NEXT = 3,       // next field, as Enter (Tab or 371)
    KS_RIGHT = 4,      // 333: cursor right
    KS_LEFT = 5,       // 331: cursor left
    KS_LIST_UP = 6,    // 328: up in a choice list; ends a view-only field
    KS_LIST_DOWN = 7,  // 336: down in a choice list; ends a view-only field
    KS_GROUP_NEXT = 8, // 337 PgDn: next group of fields
    KS_GROUP_PREV = 9, // 329 PgUp: previous group of fields
    KS_BACKSPACE = 18, // 8: delete left
    KS_DELETE = 19,    // 339 Del
    KS_INSERT = 20,    // 338 Ins: insert mode
    KS_ACCEPT = 21,    // 10 Ctrl+Enter: end the read, keep the values
    KS_ABORT = 22,     // 368 Alt+F9: end the read, drop the values (screens set Esc)
    KS_HELP = 23,      // 315 F1
    KS_PAGE_UP = 24,   // 329
    KS_PAGE_DOWN = 25, // 337
    KS_CHOICES = 26,   // 316 F2: open the choice list
    KS_DECIMAL2 = 27,  // '/': the second decimal-point key
    KS_SENT_BACK = 28, // synthesized code a button sends to go one field back
    KS_SENT_NEXT = 29, // synthesized code a button sends to go one field on
    KS_HOME = 30,      // 327: start of field
    KS_END = 31,       // 335: end of field
    KS_COUNT = 32,
};

// The keyboard filter: maps every key the reader returns (null: none).
using LmKbFunc = int (*)(int key);
// Called by the reader each time it would wait for the next message; returns
// true when it produced something (a key, or work done), false to wait.
// Scripts and tests type through it. Null (the start) removes it.
using LmKeySource = bool (*)();

// The key reader's state in one record, as the program starts; the names
// below are the program's names for its fields. lm_keys_reset puts it back.
struct LmKeyState {
    int keyhit_out = 0;
    std::uint8_t keyhit_shift = 0;
    int shift_st_curr = 0;
    int keyhit = 0;
    LmKbFunc kbfunc = nullptr;
    int vckey[KS_COUNT] = {328, 336, 9,   371, 333, 331, 328, 336, 337, 329, 328,
                           336, 331, 333, 336, 328, 337, 329, 8,   339, 338, 10,
                           368, 315, 329, 337, 316, 47,  9,   13,  327, 335};
    // The reader's own: the typed character of the recorded key and whether
    // it is the result as it stands (scripts), the type-ahead queue, the
    // forced Shift, the layout and the key source.
    char32_t keyhit_char = 0;
    bool keyhit_exact = false;
    struct Queued {
        int key, shift;
    } queue[99] = {};
    int queued = 0;
    bool forced_shift = false;
    bool hebrew_layout = false;
    LmKeySource key_source = nullptr;
};
extern LmKeyState lm_key_state;

// Empties the queue, forgets the recorded key, the filter and the key source,
// and puts the key table and the layout back to how the program starts.
void lm_keys_reset();

// The recorded key: a virtual-key code until the reader translates it, then
// the key code it returned. 0 while the reader waits.
inline constexpr int& lm_keyhit_out = lm_key_state.keyhit_out;
// SS_* bits recorded with it.
inline constexpr std::uint8_t& lm_keyhit_shift = lm_key_state.keyhit_shift;
// 3 when Shift was down with the last key read (a queued key: its shift
// value), else 0. Escape with 3 is Shift+Escape or a title-bar close.
inline constexpr int& Shift_st_curr = lm_key_state.shift_st_curr;
// The key that ended a screen's last read; set by the read loops, tested by
// their callers (not by the key reader).
inline constexpr int& lm_keyhit = lm_key_state.keyhit;

// The key table (slots above).
inline constexpr int (&vckey)[KS_COUNT] = lm_key_state.vckey;
// The keyboard filter (null: none).
inline constexpr LmKbFunc& vckbfunc = lm_key_state.kbfunc;

// ---------------------------------------------------------------------------
// Reading keys
//
// The reader handles the application's events (a nested loop: windows may
// open and read keys meanwhile) until a key-down is recorded, translates it
// and sets Shift_st_curr; F1 (315, also when a button sends it) and keys that
// translate to 0 are dropped and it waits again. The filter, when set, maps
// the result; a result of 0 is read again. A key recorded before the call is
// dropped. The result is also left in lm_keyhit_out.

// The next key code, never 0: the first queued key if any (not translated,
// and F1 passes), else from the keyboard.
int getone();
// As getone, from the keyboard only; the queue is left as it is.
int getonenow();
// Queues a key with shift value 0. 0, or -1 when 99 keys are queued (the key
// is dropped).
int keystuff(int key);
// Queues a key with the shift value that becomes Shift_st_curr when it is
// read (3: with Shift). 0, or -1 when 99 keys are queued.
int keystuffsh(int key, int shift);
// Records a virtual-key code as if pressed without shift; a waiting reader
// translates it. 0 clears the recorded key (controls swallow a key so).
void keyset(int key);
// Installs the keyboard filter (null removes it); returns the previous one.
LmKbFunc setkbfunc(LmKbFunc filter);
// 0: every key recorded from now on carries Shift, until the reader takes a
// key from the keyboard; any other value clears the mark. A title-bar close
// uses it so that its Escape reads as Shift+Escape.
void forceshift(int undo);
// Navigation mode: non-zero Tab mode (KS_BACK 271, KS_NEXT 9, KS_SENT_BACK
// 0x10009, KS_SENT_NEXT 9), 0 Enter mode (9, 371, 9, 13). Only vckey changes.
void lmsetnav(int tab_mode);
// Chooses which of our layouts translates keys: the Hebrew one (true) or the
// English one. The system's keyboard layout is not changed.
void hebkb(bool hebrew);
// True while the Hebrew layout translates keys.
bool ishebkb();
// For a synthesized code (0x10000 or more) sets lm_keyhit_shift from its bits
// 16-18; smaller codes change nothing.
void keyshiftfrom(int code);

// ---------------------------------------------------------------------------
// Translation and recording

// Translates a virtual-key code and SS_* shift state into a key code. `typed` is
// the character the keyboard produced (0 when unknown: it then comes from the
// active layout table). 0 for keys to ignore (modifiers, locks, Pause, Print
// Screen, F12-F24); the named codes above for navigation and function keys
// (Alt wins, F11 always 325); Ctrl+C 389, Ctrl+V 390, Ctrl+letter 1-26;
// otherwise the character in code page 862, brackets swapped on the Hebrew
// layout; vk itself when no character results.
int lm_translate_key(int vk, int shift, char32_t typed = 0);

// The character a layout gives for a key (0 when none); hebrew picks the
// Israeli layout.
char32_t lm_layout_char(int vk, int shift, bool hebrew);

// The key (and Shift) that types a character on one of our layouts; 0 when
// none. hebrew tells which layout has it (the English one is tried first;
// keypad keys never answer). *shift and *hebrew are set only on success.
int lm_layout_key_for(char32_t ch, int* shift, bool* hebrew);

// Virtual-key code of a Qt key (0 when it has none); keypad digits and
// operators get the keypad codes, Hebrew letters the key that types them.
int lm_vk_from_qt(int qt_key, bool keypad);

// Records a Qt key press as the key reader sees it (the shift state, the
// virtual key or the character typed). Returns 0 with *vk and *shift set
// (either may be null), or -1 when the key has neither a code nor a printable
// character (nothing recorded).
int lm_record_key_event(const QKeyEvent* event, int* vk = nullptr, int* shift = nullptr);

// Records a key-down as the key reader sees it: lm_keyhit_out = vk,
// lm_keyhit_shift = shift (with Shift added while forced), replacing any key
// not read yet.
void lm_record_key(int vk, int shift, char32_t typed = 0);

// Records a character as typed exactly (scripts): the key that types it on
// our layouts, and the character itself as the result whatever the active
// layout (brackets are still swapped on the Hebrew one). 0, or -1 (nothing
// recorded) when the character has no key and no code page 862 byte.
int lm_record_typed(char32_t ch);

// Sends a synthesized key code to a form as a key-down (buttons, menus). When
// the form has a browse grid (the focused one, else the first), Ctrl+C
// (0x40043), F11 and the Shift selection keys of a list grid go to that grid
// first: Ctrl+C with a selection copies it and Shift+arrow extends it, and
// nothing is recorded. Otherwise (and with a null form) the key is recorded
// for the next read: its low 16 bits as the virtual-key code, its bits 16-18
// as the shift state.
void lm_send_keydown(TWdoForm* form, int code);

// Installs the key source (LmKeySource above); null removes it.
void lm_set_key_source(LmKeySource source);

// Number of keys in the type-ahead queue.
int lm_keyqueue_count();
// Empties the type-ahead queue.
void lm_keyqueue_clear();

// Before the program ends: empties the queue and the recorded key, then
// handles pending events other than user input (typed keys stay pending and
// reach the next read). Safe without an application object.
void lm_drain_input();

// Installs the application-wide key recorder once (later calls, and calls
// before the application object exists, do nothing). It records key-downs
// while a text window or nothing is active; outside grids and memos it keeps
// Tab, Enter, Escape, F10, Alt+F9, Ctrl+C and Ctrl+V from the controls.
void lm_install_key_recorder();
