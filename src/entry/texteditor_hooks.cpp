// What the editor lends the other layers: loading a text-block field,
// clicks inside it, the language menu's hooks and the copy source.
#include "entry/texteditor_impl.h"

#include "shell/state.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/optpanels.h"
#include "textwin/window.h"

#include <algorithm>

namespace
{

TextEditor* editor_of(const GetField* f)
{
    auto* ed = f && f->type == GT_TEXTBLOCK ? reinterpret_cast<TextEditor*>(f->mask) : nullptr;
    return tb_valid(ed) ? ed : nullptr;
}

bool same_text(const TextEditor* ed, const char* v)
{
    int i = 0;
    for (; i < ed->length; ++i)
        if (v[i] != ed->start[i])
            return false;
    return v[i] == 0 || static_cast<unsigned char>(v[i]) == TB_END;
}

// The field's variable (an encoded text ending at 127) into its editor; the
// field's buffer is the editor's text from then on.
int load_field(GetField* f)
{
    TextEditor* ed = editor_of(f);
    if (!ed) {
        vcerrno = TB_BADSTATE;
        return -1;
    }
    auto* g = qobject_cast<TVcCustomGrid*>(f->control);
    if (g && (ed->grid != g || ed->gridCol != f->col || ed->firstRow != f->row)) {
        int rows = f->width > 0 ? f->width : ed->rows;
        rows = std::clamp(rows, 1, std::max(1, g->rowCount_ - f->row));
        lm_textblock_place(ed, g, f->col, f->row, rows);
    }
    const auto* v = static_cast<const char*>(f->var);
    // The same text keeps the styles the caller gave the editor.
    if (v && !same_text(ed, v))
        lm_textblock_set(ed, v, nullptr);
    f->buf = ed->start;
    f->len = ed->capacity;
    f->flags |= GF_TEXTBLOCK;
    f->dispWidth = ed->rows;
    if (!f->valid)
        f->valid = textfieldentry;
    tb_rewrapall(ed);
    ed->fresh = 0;
    tb_settop(ed, 0);
    tb_setcursor(ed, 0);
    tb_show(ed);
    return 0;
}

// A click on line `line` of the field's rows at pixel x.
void click_field(GetField* f, int line, int x)
{
    TextEditor* ed = editor_of(f);
    if (!ed)
        return;
    line = std::clamp(line, 0, std::max(0, ed->rows - 1));
    const int target = std::min(ed->topLine + line, tb_linecount(ed) - 1);
    const int s = tb_lineoffset(ed, target);
    tb_run_clear(ed);
    ed->selection = nullptr;
    tb_setcursor(ed, s + tb_columnat(ed, target - ed->topLine, x));
    if (lm_editor_globals.current == ed)
        tb_caret(ed, true);
}

void set_direction(void* editor, bool ltr)
{
    auto* ed = static_cast<TextEditor*>(editor);
    if (!tb_valid(ed))
        return;
    ed->direction = ltr || LmBiDiMode != 1 ? 1 : -1;
    ed->hebrew = ltr || LmLanguage == 1 ? 0 : 1;
    ed->directionMark = ed->hebrew ? 255 : 127;
    tb_run_clear(ed);
    if (lm_editor_globals.current == ed)
        hebkb(ed->direction == -1);
    tb_show(ed);
}

// Nothing but blanks and line ends before the end mark.
bool text_empty()
{
    TextEditor* ed = lm_editor_globals.current;
    if (!tb_valid(ed))
        return true;
    for (int i = 0; i < ed->length; ++i)
        if (tb_at(ed, i) > 31)
            return false;
    return true;
}

void* current_editor()
{
    return lm_editor_globals.current;
}

void after_pick()
{
    TextEditor* ed = lm_editor_globals.current;
    if (!tb_valid(ed) || !ed->grid)
        return;
    tb_show(ed);
    tb_caret(ed, true);
    ed->grid->setFocus();
}

// Hooks in place as soon as the entry layer is linked in.
struct Installer {
    Installer() { lm_texteditor_install(); }
} installer;

} // namespace

void lm_texteditor_install()
{
    // The editor's own hooks and state start empty.
    vcehook1 = vcehook2 = vcehook3 = vcehook4 = nullptr;
    lm_textmark_answer = nullptr;
    lm_editor_globals = LmEditorGlobals{};
    vctextblockload = load_field;
    vctextblockclick = click_field;
    lm_grid_editor_text = tb_editor_text;
    lm_lang_hooks.set_editor_direction = set_direction;
    lm_lang_hooks.text_empty = text_empty;
    lm_lang_hooks.current_editor = current_editor;
    lm_lang_hooks.after_pick = after_pick;
}
