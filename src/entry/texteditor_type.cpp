// Typing and deleting: the encoded bytes, the maximum length, overwrite
// mode, and the runs of the other direction typed inside a text (the run
// rules of the right-to-left field editor, mirrored into the text's order).
#include "entry/texteditor_impl.h"

#include "entry/edit_frame.h"
#include "shell/texts.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"

#include <cstring>

namespace
{

enum : int { RUN_NONE = 0, RUN_LETTERS = -1, RUN_NUMBER = 1, RUN_BRACKET = 2 };

bool is_hebrew_letter(int c)
{
    return c >= 128 && c <= 154;
}
bool opens_bracket(int c)
{
    return c == '(' || c == '-' || c == '[' || c == '{';
}
bool other_column(const TextEditor* ed)
{
    return ed->grid && ed->grid->selCol >= 0 && ed->grid->selCol != ed->gridCol;
}

// Which way runs go in this text: Latin runs in a right-to-left text,
// Hebrew runs in a left-to-right one.
bool latin_runs(const TextEditor* ed)
{
    return ed->direction == -1;
}

bool after_blank(const TextEditor* ed)
{
    return ed->offset == 0 || tb_isblank(tb_at(ed, ed->offset - 1)) ||
           tb_islineend(tb_at(ed, ed->offset - 1));
}

bool triggers(const TextEditor* ed, int c)
{
    const bool hebrew = ishebkb();
    if (latin_runs(ed))
        return !hebrew || edit_isletter(c) || edit_isdigit(c) ||
               (opens_bracket(c) && after_blank(ed));
    return hebrew && is_hebrew_letter(c);
}

bool continues(const TextEditor* ed, int c)
{
    const bool hebrew = ishebkb();
    if (!latin_runs(ed))
        return hebrew && (is_hebrew_letter(c) || tb_isblank(c) || (c && std::strchr("\"'", c)));
    if (!hebrew)
        return true;
    if (ed->runState == RUN_BRACKET && tb_isblank(c))
        return false;
    if (edit_isletter(c) || edit_isdigit(c) || tb_isblank(c))
        return true;
    if (c && std::strchr("\"$%)*+,-./=]}", c))
        return true;
    if (ed->runState == RUN_NUMBER && c && std::strchr(".,/:", c))
        return true;
    return opens_bracket(c);
}

// The run's last typed character stands at its start; a blank or an opening
// sign there belongs after the run in reading order.
void end_run(TextEditor* ed)
{
    if (ed->runState == RUN_NONE || ed->runStart < 0) {
        tb_run_clear(ed);
        return;
    }
    int at = ed->runStart;
    int count = ed->runCount;
    int carry = 0;
    const int c = count > 0 && at < ed->length ? tb_at(ed, at) : 0;
    int carryStyle = 0;
    if (count > 1 && (tb_isblank(c) || (c && std::strchr("(*+,-./=[{", c)))) {
        carryStyle = ed->style[at];
        tb_remove(ed, at, 1);
        --count;
        carry = c;
    }
    tb_run_clear(ed);
    tb_setcursor(ed, at + count);
    if (carry && tb_insert(ed, ed->offset, carry, carryStyle, false))
        tb_setcursor(ed, ed->offset);
}

void open_run(TextEditor* ed, int c)
{
    ed->runState = edit_isletter(c) || is_hebrew_letter(c) ? RUN_LETTERS
                   : edit_isdigit(c)                       ? RUN_NUMBER
                   : opens_bracket(c)                      ? RUN_BRACKET
                                                           : RUN_LETTERS;
    ed->runCount = 0;
    ed->runStart = ed->offset;
}

void message(const TextEditor* ed, int english, int hebrew)
{
    const char* title = ed->hebrew ? lm_text(4214) : "ERROR";
    urgntmsg(title, lm_text(ed->hebrew ? hebrew : english));
}

} // namespace

void tb_run_clear(TextEditor* ed)
{
    ed->runState = RUN_NONE;
    ed->runCount = 0;
    ed->runStart = -1;
}

void tb_fullmessage(TextEditor* ed)
{
    message(ed, 4206, 4211);
}
void tb_roommessage(TextEditor* ed)
{
    message(ed, 4205, 4208);
}

void tb_changed(TextEditor* ed, int from)
{
    tb_rewrap(ed, from);
    tb_follow(ed);
    tb_show(ed);
    if (vcehook4)
        vcehook4(tb_hookarg(ed));
}

// Key 12 switches the runs off and on; switching ends the run being typed.
void tb_togglerun(TextEditor* ed)
{
    end_run(ed);
    ed->runMode = !ed->runMode;
}

int tb_type(TextEditor* ed, int key)
{
    int c;
    if (key == K_ENTER)
        c = TB_HARD;
    else if (key == ' ')
        c = TB_BLANK;
    else if (key > ' ' && key <= 255 && key != TB_END)
        c = key;
    else
        return 0;
    if (other_column(ed)) {
        bell();
        return 1;
    }
    if (ed->runState != RUN_NONE && (c == TB_HARD || !continues(ed, c)))
        end_run(ed);
    if (ed->runMode && ed->runState == RUN_NONE && c != TB_HARD && triggers(ed, c))
        open_run(ed, c);
    const bool inRun = ed->runState != RUN_NONE;
    const int here = tb_at(ed, ed->offset);
    if (!ed->insert && !inRun && c != TB_HARD && ed->offset < ed->length && !tb_islineend(here)) {
        ed->start[ed->offset] = static_cast<char>(c);
        tb_setcursor(ed, ed->offset + 1);
        tb_changed(ed, ed->offset - 1);
        return 1;
    }
    if (ed->length + 1 > tb_maxlength(ed)) {
        tb_fullmessage(ed);
        return 1;
    }
    const int at = inRun ? ed->runStart : ed->offset;
    if (!tb_insert(ed, at, c, 0, false)) {
        tb_roommessage(ed);
        return 1;
    }
    if (inRun) {
        // Inside a run the cursor stays: the next character lands before
        // this one in the text's order, after it on the screen.
        ed->runStart = at;
        ++ed->runCount;
        tb_setcursor(ed, at);
    } else {
        tb_setcursor(ed, at + 1);
    }
    tb_changed(ed, at);
    return 1;
}

int tb_delete(TextEditor* ed, int key)
{
    if (key != K_BS && key != K_DEL)
        return 0;
    if (other_column(ed)) {
        bell();
        return 1;
    }
    if (key == K_DEL && tb_deleteselection(ed))
        return 1;
    int at = ed->offset;
    if (key == K_BS) {
        if (at == 0) {
            bell();
            return 1;
        }
        --at;
    }
    if (at >= ed->length) {
        bell();
        return 1;
    }
    if (ed->runState != RUN_NONE) {
        if (at >= ed->runStart && at < ed->runStart + ed->runCount) {
            if (--ed->runCount <= 0)
                tb_run_clear(ed);
        } else {
            tb_run_clear(ed);
        }
    }
    const int c = tb_at(ed, at);
    if (tb_islineend(c)) {
        // The blanks ending the line before it go with it.
        int k = at;
        while (k > 0 && tb_isblank(tb_at(ed, k - 1)))
            --k;
        if (k < at) {
            tb_remove(ed, k, at - k);
            at = k;
        }
        if (tb_issoft(c) && at > tb_linestart(ed, at))
            ed->start[at] = static_cast<char>(TB_BLANK);
        else
            tb_remove(ed, at, 1);
    } else {
        tb_remove(ed, at, 1);
    }
    tb_setcursor(ed, at);
    tb_changed(ed, at);
    return 1;
}
