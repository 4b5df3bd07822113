// The right-to-left editor: Hebrew text typed from the right, held in visual
// order; runs of Latin letters, numbers and brackets typed inside it keep
// their left-to-right order. One handler per kind of key.
#include "entry/edit_frame.h"
#include "entry/readgets.h"

#include "textwin/cells.h"
#include "textwin/keys.h"

#include <algorithm>
#include <cstring>

namespace
{

enum : int { RUN_NONE = 0, RUN_LATIN = -1, RUN_NUMBER = 1, RUN_BRACKET = 2 };

struct Rtl {
    GetField* f = nullptr;
    int first = -1, last = -1;
    int pos = 0;
    int state = RUN_NONE;
    int count = 0;
    int carry = 0; // a bracket or sign taken off a closed run, put back at its left end
};

// Leftmost position of the block of input positions that share pos's picture
// character.
int block_start(const Rtl& r, int p)
{
    int b = p;
    while (b - 1 >= r.first && r.f->mask[b - 1] == r.f->mask[p])
        --b;
    return b;
}

// The characters from p leftwards (within the block) move one place left and
// c is stored at p.
void insert_at(Rtl& r, int p, char c)
{
    const int b = block_start(r, p);
    std::memmove(r.f->buf + b, r.f->buf + b + 1, p - b);
    r.f->buf[p] = c;
}

// The characters between the block's start and p move one place right,
// blanking the leftmost.
void delete_at(Rtl& r, int p)
{
    const int b = block_start(r, p);
    std::memmove(r.f->buf + b + 1, r.f->buf + b, p - b);
    r.f->buf[b] = ' ';
}

bool room_at(const Rtl& r, int p)
{
    return r.f->buf[block_start(r, p)] == ' ';
}

bool is_control_mark(int c)
{
    return c >= 8 && c <= 15;
}

bool opens_bracket(int c)
{
    return c == '(' || c == '-' || c == '[' || c == '{';
}

bool continues_run(const Rtl& r, int c, bool hebrew)
{
    if (!hebrew)
        return true;
    if (r.state == RUN_BRACKET && c == ' ')
        return false;
    if (edit_isletter(c) || edit_isdigit(c) || is_control_mark(c))
        return true;
    if (c && std::strchr("\"$%)*+,-./=]}", c))
        return true;
    if (r.state == RUN_NUMBER && c && std::strchr(".,/:", c))
        return true;
    return opens_bracket(c);
}

void end_run(Rtl& r)
{
    if (r.state == RUN_NONE)
        return;
    r.state = RUN_NONE;
    const int c = static_cast<unsigned char>(r.f->buf[r.pos]);
    if (is_control_mark(c) || (c && std::strchr("(*+,-./=[{", c))) {
        delete_at(r, r.pos);
        r.carry = c;
    } else {
        r.pos = edit_prev(r.f->mask, r.pos, r.first);
    }
    for (int k = 1; k < r.count; ++k)
        r.pos = edit_prev(r.f->mask, r.pos, r.first);
    if (r.carry && room_at(r, r.pos)) {
        insert_at(r, r.pos, static_cast<char>(r.carry));
        r.pos = edit_prev(r.f->mask, r.pos, r.first);
    }
    r.carry = 0;
    r.count = 0;
}

void open_run(Rtl& r, int c)
{
    r.state = edit_isletter(c)   ? RUN_LATIN
              : edit_isdigit(c)  ? RUN_NUMBER
              : opens_bracket(c) ? RUN_BRACKET
                                 : RUN_LATIN;
    r.count = 0;
    const int here = static_cast<unsigned char>(r.f->buf[r.pos]);
    if (r.pos - 1 >= r.first && isinputpos(r.f->mask[r.pos - 1]) &&
        (edit_isletter(here) || edit_isdigit(here)))
        --r.pos;
}

enum KeyKind : int {
    KK_HOME,
    KK_END,
    KK_MOVE, // left or right
    KK_DELETE,
    KK_INSERT,
    KK_CLIP,
    KK_CHAR,
    KK_OTHER,
};

KeyKind kind_of(int key)
{
    if (key == vckey[KS_HOME])
        return KK_HOME;
    if (key == vckey[KS_END])
        return KK_END;
    if (key == vckey[KS_LEFT] || key == vckey[KS_RIGHT])
        return KK_MOVE;
    if (key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE])
        return KK_DELETE;
    if (key == vckey[KS_INSERT])
        return KK_INSERT;
    if (key == K_COPY || key == K_PASTE)
        return KK_CLIP;
    if (key >= 32 && key <= 255)
        return KK_CHAR;
    return KK_OTHER;
}

struct RtlEdit {
    EditFrame e;
    Rtl r;
    int n = 0; // characters of buf the picture covers
    int scroll = 0;
    int full = 1;
};

// Home: the right end. End: the start of the text on the left.
void home_end(RtlEdit& t, bool home)
{
    Rtl& r = t.r;
    r.state = RUN_NONE;
    if (home) {
        r.pos = r.last;
        return;
    }
    r.pos = r.first;
    while (r.pos < r.last && r.f->buf[r.pos] == ' ')
        r.pos = edit_next(r.f->mask, r.pos, r.last);
}

void move(RtlEdit& t, int key)
{
    Rtl& r = t.r;
    r.state = RUN_NONE;
    const bool left = key == vckey[KS_LEFT];
    if (left ? r.pos > r.first : r.pos < r.last) {
        r.pos = left ? edit_prev(r.f->mask, r.pos, r.first) : edit_next(r.f->mask, r.pos, r.last);
        insmode = 0;
        t.full = 1;
        t.e.firstKey = 0;
    } else {
        bell();
    }
}

// Backspace takes the character right of the cursor (the one typed last),
// delete the one under it; a selection in the control is deleted instead.
void erase(RtlEdit& t, int key)
{
    Rtl& r = t.r;
    GetField* f = r.f;
    int at = r.pos;
    if (delselection(key, f, &at, &t.scroll)) {
        r.pos = std::clamp(at, r.first, r.last);
    } else if (key == vckey[KS_DELETE]) {
        delete_at(r, r.pos);
    } else if (r.pos < r.last) {
        if (r.pos == r.first && f->buf[r.pos] != ' ') {
            f->buf[r.pos] = ' ';
        } else {
            r.pos = edit_next(f->mask, r.pos, r.last);
            delete_at(r, r.pos);
        }
    } else {
        bell();
        return;
    }
    if (r.state != RUN_NONE && --r.count <= 0) {
        r.state = RUN_NONE;
        r.count = 0;
    }
    t.full = 1;
    t.e.firstKey = 0;
}

void toggle_insert(RtlEdit& t)
{
    insmode = !insmode;
    if (!insmode)
        t.r.state = RUN_NONE;
}

void clip(RtlEdit& t, int key)
{
    clipfield(key, t.r.f);
    if (key == K_PASTE)
        t.r.pos = t.r.last;
}

void type_char(RtlEdit& t, int key)
{
    Rtl& r = t.r;
    GetField* f = r.f;
    const bool hebrew = ishebkb();
    int at = r.pos;
    if (delselection(key, f, &at, &t.scroll))
        r.pos = std::clamp(at, r.first, r.last);
    if ((f->flags & GF_CLEARFIRST) && t.e.firstKey && edit_clearinputs(f, t.n)) {
        r.pos = r.last;
        r.state = RUN_NONE;
    }
    const int c = edit_fit(f->mask[r.pos], key);
    if (c < 0) {
        bell();
        return;
    }
    const bool trigger = !hebrew || edit_isletter(key) || edit_isdigit(key) ||
                         (opens_bracket(key) && (r.pos == r.last || f->buf[r.pos + 1] == ' '));
    if (r.state != RUN_NONE && !continues_run(r, key, hebrew))
        end_run(r);
    const bool inRun = r.state != RUN_NONE || trigger;
    if ((insmode || inRun) && !room_at(r, r.pos)) {
        bell();
        return;
    }
    // The final position of a right-to-left field is its leftmost one.
    if (r.pos > r.first) {
        t.full = 1;
    } else if (t.full) {
        t.full = 0;
    } else {
        bell();
        return;
    }
    if (insmode || inRun) {
        if (r.state == RUN_NONE && trigger)
            open_run(r, key);
        insert_at(r, r.pos, static_cast<char>(c));
        if (r.state != RUN_NONE)
            ++r.count; // inside a run the cursor stays: the next one lands right of it
        else
            r.pos = edit_prev(f->mask, r.pos, r.first);
    } else {
        f->buf[r.pos] = static_cast<char>(c);
        r.pos = edit_prev(f->mask, r.pos, r.first);
    }
    t.e.firstKey = 0;
}

// Waits for a key with the cursor shown; a click moves the cursor there in
// insert mode and ends a run.
int next_key(RtlEdit& t)
{
    Rtl& r = t.r;
    GetField* f = r.f;
    f->scroll = t.scroll;
    showfield(f);
    const int key = edit_getkey(t.e, r.pos, t.scroll, r.pos - t.scroll + 1);
    if (const int c = edit_takeclick(t.e); c > 0 && r.first >= 0) {
        r.pos = std::clamp(t.scroll + c - 1, r.first, r.last);
        t.e.firstKey = 0;
        insmode = 1;
        end_run(r);
    }
    return key;
}

} // namespace

int editrtl(GetTable* table, GetField* field, int startPos)
{
    RtlEdit t;
    if (edit_enter(t.e, table, field, true) < 0)
        return 0;
    GetField* f = field;
    Rtl& r = t.r;
    r.f = f;
    const int len = static_cast<int>(std::strlen(f->buf));
    t.n = std::min<int>(len, static_cast<int>(std::strlen(f->mask)));
    edit_bounds(f->mask, t.n, &r.first, &r.last);
    r.pos = std::max(r.last, 0);
    if (startPos > 0 && startPos - 1 >= r.first && startPos - 1 <= r.last &&
        isinputpos(f->mask[startPos - 1]))
        r.pos = std::max(r.first, r.last - startPos + 1);
    t.scroll = std::max(0, len - f->dispWidth);
    edit_follow(f, r.pos, &t.scroll);
    insmode = 1;
    int key = 0;
    for (;;) {
        if ((f->flags & GF_AUTOEXIT) && r.pos == r.first && t.full == 0) {
            key = K_ENTER;
            break;
        }
        key = next_key(t);
        if (isexitkey(key))
            break;
        if (r.first < 0) {
            bell();
            continue;
        }
        const KeyKind kind = kind_of(key);
        if ((kind == KK_DELETE && !fieldcanedit(f)) ||
            (kind == KK_CHAR && (!fieldcanedit(f) || edit_othercolumn(t.e)))) {
            bell();
            continue;
        }
        switch (kind) {
        case KK_HOME:
        case KK_END:
            home_end(t, kind == KK_HOME);
            break;
        case KK_MOVE:
            move(t, key);
            break;
        case KK_DELETE:
            erase(t, key);
            break;
        case KK_INSERT:
            toggle_insert(t);
            break;
        case KK_CLIP:
            clip(t, key);
            break;
        case KK_CHAR:
            type_char(t, key);
            break;
        default:
            bell();
            break;
        }
        edit_follow(f, r.pos, &t.scroll);
    }
    edit_leave(t.e);
    return key;
}
