// What the editor's files share among themselves (not for callers).
#pragma once
#include "entry/texteditor.h"

struct LmEditorGlobals {
    TextEditor* current = nullptr; // the editor edittext is running
    int maxLength = 0;             // 0: rows x widthChars
    int markX = -1, markY = -1;    // where the style dialog was last left (-1: not yet)
};
extern LmEditorGlobals lm_editor_globals;

bool tb_valid(const TextEditor* ed);
inline int tb_at(const TextEditor* ed, int i)
{
    return static_cast<unsigned char>(ed->start[i]);
}

// Mixed-direction runs.
void tb_run_clear(TextEditor* ed);
