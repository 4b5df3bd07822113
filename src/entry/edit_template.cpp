// The left-to-right template editor: overwrite mode on the input positions of
// the picture; deleting blanks a position and never moves the others. One
// handler per kind of key.
#include "entry/edit_frame.h"
#include "entry/readgets.h"

#include "textwin/cells.h"
#include "textwin/keys.h"

#include <algorithm>
#include <cstring>

namespace
{

struct Tpl {
    EditFrame e;
    GetField* f = nullptr;
    int n = 0; // characters of buf the picture covers
    int first = -1, last = -1;
    int home = 0; // where typing starts: first, or the valid start position
    int pos = 0;
    int scroll = 0;
    int full = 1;
};

enum KeyKind : int { KK_LEFT, KK_RIGHT, KK_DELETE, KK_INSERT, KK_CLIP, KK_CHAR, KK_OTHER };

KeyKind kind_of(int key)
{
    if (key == vckey[KS_LEFT])
        return KK_LEFT;
    if (key == vckey[KS_RIGHT])
        return KK_RIGHT;
    if (key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE])
        return KK_DELETE;
    if (key == vckey[KS_INSERT])
        return KK_INSERT;
    if (key == K_COPY || key == K_PASTE)
        return KK_CLIP;
    if (key >= 32 && key <= 154) // 128..154: the DOS Hebrew letters
        return KK_CHAR;
    return KK_OTHER;
}

// The input position at or after at, inside the field.
int input_at(const Tpl& t, int at)
{
    at = std::clamp(at, t.first, t.last);
    return isinputpos(t.f->mask[at]) ? at : edit_next(t.f->mask, at, t.last);
}

void move(Tpl& t, bool left)
{
    if (left ? t.pos > t.first : t.pos < t.last) {
        t.pos = left ? edit_prev(t.f->mask, t.pos, t.first) : edit_next(t.f->mask, t.pos, t.last);
        t.full = 1;
        t.e.firstKey = 0;
    } else {
        bell();
    }
}

// Backspace blanks the position before the cursor, delete the one under it;
// a selection in the control is deleted instead.
void erase(Tpl& t, int key)
{
    GetField* f = t.f;
    int at = t.pos;
    if (delselection(key, f, &at, &t.scroll)) {
        t.pos = input_at(t, at);
    } else if (key == vckey[KS_BACKSPACE]) {
        if (t.pos > t.first)
            t.pos = edit_prev(f->mask, t.pos, t.first);
        f->buf[t.pos] = ' ';
    } else {
        f->buf[t.pos] = ' ';
        t.pos = edit_next(f->mask, t.pos, t.last);
    }
    t.e.firstKey = 0;
    t.full = 1;
}

void clip(Tpl& t, int key)
{
    clipfield(key, t.f);
    if (key == K_PASTE)
        t.pos = t.first;
}

void type_char(Tpl& t, int key)
{
    GetField* f = t.f;
    int at = t.pos;
    if (delselection(key, f, &at, &t.scroll))
        t.pos = input_at(t, at);
    if ((f->flags & GF_CLEARFIRST) && t.e.firstKey && edit_clearinputs(f, t.n)) {
        showfield(f);
        t.pos = t.home;
    }
    const int c = edit_fit(f->mask[t.pos], key);
    if (c < 0) {
        bell();
        return;
    }
    // The final position takes one character until a move or a deletion.
    if (t.pos < t.last) {
        t.full = 1;
    } else if (t.full) {
        t.full = 0;
    } else {
        bell();
        return;
    }
    f->buf[t.pos] = static_cast<char>(c);
    t.e.firstKey = 0;
    // On to the next input position, copying the literals met.
    int k = t.pos + 1;
    while (k <= t.last && !isinputpos(f->mask[k])) {
        f->buf[k] = f->mask[k];
        ++k;
    }
    if (k <= t.last)
        t.pos = k;
}

// Waits for a key with the cursor shown; a click on a field that is not
// blank moves the cursor there in insert mode.
int next_key(Tpl& t)
{
    GetField* f = t.f;
    f->scroll = t.scroll;
    showfield(f);
    const int key = edit_getkey(t.e, t.pos, t.scroll, t.pos - t.scroll);
    if (const int c = edit_takeclick(t.e); c > 0 && t.first >= 0 && !fieldblank(f)) {
        t.pos = input_at(t, t.scroll + c - 1);
        t.e.firstKey = 0;
        insmode = 1;
    }
    return key;
}

} // namespace

int edittemplate(GetTable* table, GetField* field, int startPos)
{
    Tpl t;
    if (edit_enter(t.e, table, field, field && field->mask && std::strchr(field->mask, 'H')) < 0)
        return 0;
    GetField* f = field;
    t.f = f;
    t.n = std::min<int>(static_cast<int>(std::strlen(f->buf)),
                        static_cast<int>(std::strlen(f->mask)));
    edit_bounds(f->mask, t.n, &t.first, &t.last);
    const bool startOk = startPos > 0 && startPos - 1 >= t.first && startPos - 1 <= t.last &&
                         isinputpos(f->mask[startPos - 1]);
    t.home = startOk ? startPos - 1 : t.first;
    t.pos = std::max(t.home, 0);
    t.scroll = f->scroll;
    edit_follow(f, t.pos, &t.scroll);
    int key = 0;
    bool wasBlank = t.first < 0 || fieldblank(f);
    for (;;) {
        // A field emptied by the last key starts over; one that was blank
        // already keeps the start position it was given.
        const bool blank = t.first >= 0 && fieldblank(f);
        if (blank && !wasBlank) {
            t.scroll = 0;
            t.pos = t.first;
        }
        wasBlank = blank;
        if ((f->flags & GF_AUTOEXIT) && t.pos == t.last && t.full == 0) {
            key = K_ENTER;
            break;
        }
        key = next_key(t);
        if (isexitkey(key))
            break;
        if (t.first < 0) {
            bell(); // nothing to type into
            continue;
        }
        const KeyKind kind = kind_of(key);
        if ((kind == KK_DELETE && !fieldcanedit(f)) ||
            (kind == KK_CHAR && (!fieldcanedit(f) || edit_othercolumn(t.e)))) {
            bell();
            continue;
        }
        switch (kind) {
        case KK_LEFT:
        case KK_RIGHT:
            move(t, kind == KK_LEFT);
            break;
        case KK_DELETE:
            erase(t, key);
            break;
        case KK_INSERT:
            insmode = !insmode; // the template stays in overwrite mode all the same
            break;
        case KK_CLIP:
            clip(t, key);
            break;
        case KK_CHAR:
            type_char(t, key);
            break;
        default:
            bell(); // home and end too: a template has no use for them
            break;
        }
        edit_follow(f, t.pos, &t.scroll);
    }
    f->scroll = t.scroll;
    edit_leave(t.e);
    return key;
}
