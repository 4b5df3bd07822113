// What the editor's files share among themselves (not for callers).
#pragma once
#include "entry/texteditor.h"

struct LmEditorGlobals {
    TextEditor* current = nullptr; // the editor edittext is running
    GetTable* table = nullptr;     // the table whose text-block field it edits (null: none)
    int maxLength = 0;             // 0: rows x widthChars
    int markX = -1, markY = -1;    // where the style dialog was last left (-1: not yet)
};
extern LmEditorGlobals lm_editor_globals;

bool tb_valid(const TextEditor* ed);
inline int tb_at(const TextEditor* ed, int i)
{
    return static_cast<unsigned char>(ed->start[i]);
}
inline GetTable* tb_hookarg(TextEditor* ed)
{
    return reinterpret_cast<GetTable*>(ed);
}

// ---- buffer (texteditor_lines.cpp) ----
// Opens one byte at `at` for c with style s; positions from `at` on move up.
// False when the buffer has no room left (spare bytes included when spare).
bool tb_insert(TextEditor* ed, int at, int c, int s, bool spare);
// Removes n bytes at `at`; positions after them move down.
void tb_remove(TextEditor* ed, int at, int n);
// Puts the cursor at an offset (clamped) and recomputes line and column.
void tb_setcursor(TextEditor* ed, int offset);
// Line starts and ends: the end is the index of the line's end code or 127.
int tb_linestart(const TextEditor* ed, int i);
int tb_lineend(const TextEditor* ed, int i);
// Start of line n (clamped to the last line); the number of lines.
int tb_lineoffset(const TextEditor* ed, int n);
int tb_linecount(const TextEditor* ed);
int tb_lineof(const TextEditor* ed, int i);
// The effective maximum length.
int tb_maxlength(const TextEditor* ed);

// ---- wrap (texteditor_wrap.cpp) ----
// Pixel width of n bytes of the text from i (blanks as spaces, with styles).
int tb_width(const TextEditor* ed, int i, int n);
// The line's limit in the measure of tb_width.
int tb_limit(const TextEditor* ed);
// Wraps the line starting at `from`; returns the start of the line after it
// (the length when none).
int wrapline(TextEditor* ed, int from);
// Wraps from the line before the one holding `from` to the end (or only
// that line without reflow).
void tb_rewrap(TextEditor* ed, int from);
void tb_rewrapall(TextEditor* ed);

// ---- display (texteditor_show.cpp) ----
// The window follows the cursor; the rows are drawn again; the caret placed.
void tb_follow(TextEditor* ed);
void tb_show(TextEditor* ed);
void tb_caret(TextEditor* ed, bool show);
// Column of pixel x on row `line` of the window.
int tb_columnat(TextEditor* ed, int row, int x);
// The first visible line.
int tb_topline(const TextEditor* ed);
void tb_settop(TextEditor* ed, int line);

// ---- keys (texteditor_keys.cpp) ----
// An editing or cursor key of the editor's table: 1 when handled.
int tb_editkey(TextEditor* ed, int key);

// ---- typing (texteditor_type.cpp) ----
void tb_run_clear(TextEditor* ed);
// Key 12: the runs off or on (the run being typed ends).
void tb_togglerun(TextEditor* ed);
// Typing a character (including Enter as 24); 1 when the key was typing.
int tb_type(TextEditor* ed, int key);
// Backspace (8) and delete (339); 1 when handled.
int tb_delete(TextEditor* ed, int key);
// The urgent messages of the editor.
void tb_fullmessage(TextEditor* ed);
void tb_roommessage(TextEditor* ed);
// After every change: rewrap, follow, show, vcehook4.
void tb_changed(TextEditor* ed, int from);

// ---- selection and clipboard (texteditor_clip.cpp) ----
// The selected range [*from, *to): the grid's selection in the editor's
// column, else the editor's own; false when there is none or it is empty.
bool tb_selection(TextEditor* ed, int* from, int* to);
void tb_dropselection(TextEditor* ed);
int tb_deleteselection(TextEditor* ed);
int tb_paste(TextEditor* ed);
const char* tb_editor_text(TVcCustomGrid* grid, int col, int* firstRow);

// ---- styles (texteditor_style.cpp) ----
int tb_styledialog(TextEditor* ed);
