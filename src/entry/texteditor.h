// The multi-line text editor: a free text in an encoded buffer with a style
// byte per character, word-wrapped to a grid column's pixel width and shown
// one line per grid row.
#pragma once
#include "entry/getfield.h"
#include "textwin/keys.h"

class TVcCustomGrid;

// Bytes of the encoded text.
enum : int {
    TB_BLANK = 8,     // 8..15: a blank (a typed space is stored as 8)
    TB_SOFT = 16,     // 16..23: a soft line end, made by the wrap
    TB_HARD = 24,     // 24..31: a hard line end (Enter)
    TB_END = 127,     // end of text, always present
    TB_VALID = 32583, // valid marker of a live editor state
    TB_BADSTATE = 16, // vcerrno for a damaged state
};

inline bool tb_isblank(int c)
{
    return c >= 8 && c <= 15;
}
inline bool tb_issoft(int c)
{
    return c >= 16 && c <= 23;
}
inline bool tb_ishard(int c)
{
    return c >= 24 && c <= 31;
}
inline bool tb_islineend(int c)
{
    return c >= 16 && c <= 31;
}

struct TextEditor {
    char* start;          // the text buffer
    char* cursor;         // the character under the cursor
    int offset;           // cursor index from start
    char* top;            // first character of the first visible line
    int line;             // cursor line in the text
    int column;           // cursor column within its line
    char* selection;      // other end of a mouse selection, or null
    char* endMark;        // the 127
    int length;           // index of the 127
    int capacity;         // buffer size in characters
    int directionMark;    // 255 for a Hebrew text, 127 otherwise
    int insert;           // 1 in insert mode
    int reflow;           // 1: re-wrap the following lines after each change
    int key;              // the key being handled
    int done;             // set to end the edit
    int keys[30];         // private copy of edkeys
    int hebrew;           // 1 for a Hebrew text
    int direction;        // -1 right to left, 1 left to right
    int firstRow;         // grid row of the first line
    int rows;             // grid rows shown
    int widthChars;       // line length in characters (for the maximum length)
    TVcCustomGrid* grid;  // the grid control
    int gridCol;          // the grid column
    int jumpCol;          // pixel x to place the cursor at when the edit starts (0: none)
    int widthPixels;      // pixel width of a line: the column's width less 2
    LmKbFunc savedFilter; // key filter saved while editing
    char* style;          // the style buffer
    int valid;            // TB_VALID while the state is valid
    TextEditor* next;     // chain of states freed together
    // ---- own additions ----
    int shownRows;  // rows marked as being edited (0: none)
    int fresh;      // 1 until the text has been wrapped and shown once
    int runState;   // mixed-direction run in progress (0: none)
    int runCount;   // characters in the current run
    int runStart;   // offset where the current run started
    int runMode;    // 1: mixed-direction runs on (key 12 toggles)
    int topLine;    // the line top points at
    int savedState; // the grid cells' state before the edit marked them
};

// The default editing keys (30 slots); every new editor copies them.
extern int edkeys[30];
// Slots of edkeys.
enum : int {
    EK_INSERT = 0,
    EK_UP = 5,
    EK_DOWN = 6,
    EK_LEFT = 7,
    EK_RIGHT = 8,
    EK_WORDBACK = 9,
    EK_WORDFWD = 10,
    EK_SCROLLDOWN = 12,
    EK_SCROLLUP = 13,
    EK_PGUP = 14,
    EK_PGDN = 15,
    EK_HOME = 16,
    EK_END = 17,
    EK_ESC = 18,
    EK_TEXTSTART = 19,
    EK_TEXTEND = 20,
    EK_WINTOP = 21,
    EK_WINBOTTOM = 22,
    EK_TAB = 23,
};

// Null + vcerrno 1 (memory) or 16 (bad arguments).
TextEditor* newtexteditor(int capacity, int hebrew, int direction);
// Frees the chain; -1 + vcerrno 16 at a damaged state.
int freetexteditor(TextEditor* ed);
// The edit loop; returns the key that ended it.
int edittext(TextEditor* ed);
void settextpos(int line, int column, TextEditor* ed);
// The valid slot of a text-block field: edits the current field's editor.
int textfieldentry(char* buf, GetTable* table);
// Sets up a text-block field's editor on a grid column: rows from firstRow,
// the pixel width (column width - 2), direction. 0, or -1 (vcerrno 16).
int lm_textblock_place(TextEditor* ed, TVcCustomGrid* grid, int col, int firstRow, int rows);
// Loads an encoded text (ending at 127; NUL also ends it) with optional style
// bytes into the editor; copies the editor's text (with its 127) out. Both
// return the text length, or -1 (vcerrno 16).
int lm_textblock_set(TextEditor* ed, const char* text, const char* styles);
int lm_textblock_get(const TextEditor* ed, char* out, int size, char* styles_out);

// Editor hooks (null when not set):
// vcehook1: before each key while the grid column is current; nonzero skips the wait.
// vcehook2: before each key is handled; nonzero: handled (textkeyhook is the standard one).
// vcehook3: after a key that was not an editing key; nonzero: handled.
// vcehook4: after every change of the text.
// The hooks receive the editor state cast to GetTable* (as their callers expect).
extern GetHook vcehook1, vcehook2, vcehook3, vcehook4;
// The standard vcehook2.
int textkeyhook(GetTable* ed);
// The editor being run by edittext (null when none).
TextEditor* lm_current_editor();
// The maximum text length of every editor (0: rows x widthChars).
void lm_texteditor_maxlength(int length);
// Answers the style dialog without showing it (tests, scripts): called with
// the styles ticked at the start, sets *chosen to those ticked at the close.
extern int (*lm_textmark_answer)(int ticked, int* chosen);
// Installs the editor's hooks into the field, grid and language layers (the
// entry layer's start and resets call it).
void lm_texteditor_install();
