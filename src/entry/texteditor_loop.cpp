// The edit loop, the standard key hook and the entry of a text-block field.
#include "entry/readgets.h"
#include "entry/texteditor.h"
#include "entry/texteditor_impl.h"

#include "textwin/keys.h"

void tb_run_clear(TextEditor* ed)
{
    ed->runState = ed->runCount = ed->runCarry = 0;
    ed->runStart = -1;
}

TextEditor* lm_current_editor()
{
    return lm_editor_globals.current;
}

int textkeyhook(GetTable* t)
{
    auto* ed = reinterpret_cast<TextEditor*>(t);
    if (isexitkey(ed->key) || ed->key == K_ESC) {
        ed->done = 1;
        return 1;
    }
    return 0;
}

int edittext(TextEditor* ed)
{
    if (!tb_valid(ed))
        return 0;
    TextEditor* outer = lm_editor_globals.current;
    lm_editor_globals.current = ed;
    ed->done = 0;
    while (!ed->done) {
        ed->key = getone();
        if (vcehook2 && vcehook2(reinterpret_cast<GetTable*>(ed)))
            continue;
    }
    lm_editor_globals.current = outer;
    return ed->key;
}

void settextpos(int line, int column, TextEditor* ed)
{
    (void)line;
    (void)column;
    if (!tb_valid(ed))
        return;
    ed->offset = 0;
    ed->cursor = ed->top = ed->start;
    ed->line = ed->column = 0;
}

int textfieldentry(char* buf, GetTable* table)
{
    (void)buf;
    if (!table || !table->current)
        return 0;
    auto* ed = reinterpret_cast<TextEditor*>(const_cast<char*>(table->current->picture));
    return edittext(ed);
}
