// The right-to-left editor: Hebrew text typed from the right, held in visual
// order; runs of Latin letters, numbers and brackets typed inside it keep
// their left-to-right order.
#include "entry/edit_frame.h"
#include "entry/readgets.h"

#include "textwin/cells.h"
#include "textwin/keys.h"

#include <algorithm>
#include <cstring>

namespace {

enum : int { RUN_NONE = 0, RUN_LATIN = -1, RUN_NUMBER = 1, RUN_BRACKET = 2 };

struct Rtl {
    GetField* f;
    int first, last;
    int pos;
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

bool room_at(const Rtl& r, int p) { return r.f->buf[block_start(r, p)] == ' '; }

bool is_control_mark(int c) { return c >= 8 && c <= 15; }

bool opens_bracket(int c) { return c == '(' || c == '-' || c == '[' || c == '{'; }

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
    r.state = edit_isletter(c) ? RUN_LATIN : edit_isdigit(c) ? RUN_NUMBER
              : opens_bracket(c) ? RUN_BRACKET : RUN_LATIN;
    r.count = 0;
    const int here = static_cast<unsigned char>(r.f->buf[r.pos]);
    if (r.pos - 1 >= r.first && isinputpos(r.f->mask[r.pos - 1]) &&
        (edit_isletter(here) || edit_isdigit(here)))
        --r.pos;
}

} // namespace

int editrtl(GetTable* table, GetField* field, int startPos)
{
    EditFrame e;
    if (edit_enter(e, table, field, true) < 0)
        return 0;
    GetField* f = field;
    const int len = static_cast<int>(std::strlen(f->buf));
    const int n = std::min<int>(len, static_cast<int>(std::strlen(f->mask)));
    Rtl r{f, -1, -1, 0};
    edit_bounds(f->mask, n, &r.first, &r.last);
    r.pos = std::max(r.last, 0);
    if (startPos > 0 && startPos - 1 >= r.first && startPos - 1 <= r.last &&
        isinputpos(f->mask[startPos - 1]))
        r.pos = std::max(r.first, r.last - startPos + 1);
    int scroll = std::max(0, len - f->dispWidth);
    edit_follow(f, r.pos, &scroll);
    insmode = 1;
    int full = 1;
    int key = 0;
    for (;;) {
        // The final position of a right-to-left field is its leftmost one.
        if ((f->flags & GF_AUTOEXIT) && r.pos == r.first && full == 0) {
            key = 13;
            break;
        }
        f->scroll = scroll;
        showfield(f);
        key = edit_getkey(e, r.pos, scroll, r.pos - scroll + 1);
        if (const int c = edit_takeclick(e); c > 0 && r.first >= 0) {
            r.pos = std::clamp(scroll + c - 1, r.first, r.last);
            e.firstKey = 0;
            insmode = 1;
            end_run(r);
        }
        if (isexitkey(key))
            break;
        if (r.first < 0) {
            bell();
            continue;
        }
        const bool hebrew = ishebkb();
        if (key == vckey[KS_HOME]) { // home: the right end
            r.state = RUN_NONE;
            r.pos = r.last;
        } else if (key == vckey[KS_END]) { // end: the start of the text on the left
            r.state = RUN_NONE;
            r.pos = r.first;
            while (r.pos < r.last && f->buf[r.pos] == ' ')
                r.pos = edit_next(f->mask, r.pos, r.last);
        } else if (key == vckey[KS_LEFT] || key == vckey[KS_RIGHT]) { // left, right
            r.state = RUN_NONE;
            const bool left = key == vckey[KS_LEFT];
            if (left ? r.pos > r.first : r.pos < r.last) {
                r.pos = left ? edit_prev(f->mask, r.pos, r.first) : edit_next(f->mask, r.pos, r.last);
                insmode = 0;
                full = 1;
                e.firstKey = 0;
            } else {
                bell();
            }
        } else if (key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE]) { // backspace, delete
            if (!fieldcanedit(f)) {
                bell();
                continue;
            }
            int at = r.pos;
            if (delselection(key, f, &at, &scroll)) {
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
                continue;
            }
            if (r.state != RUN_NONE && --r.count <= 0) {
                r.state = RUN_NONE;
                r.count = 0;
            }
            full = 1;
            e.firstKey = 0;
        } else if (key == vckey[KS_INSERT]) { // insert
            insmode = !insmode;
            if (!insmode)
                r.state = RUN_NONE;
        } else if (key == K_COPY || key == K_PASTE) {
            clipfield(key, f);
            if (key == K_PASTE)
                r.pos = r.last;
        } else if (key >= 32 && key <= 255) {
            if (!fieldcanedit(f) || edit_othercolumn(e)) {
                bell();
                continue;
            }
            int at = r.pos;
            if (delselection(key, f, &at, &scroll))
                r.pos = std::clamp(at, r.first, r.last);
            if ((f->flags & GF_CLEARFIRST) && e.firstKey && edit_clearinputs(f, n)) {
                r.pos = r.last;
                r.state = RUN_NONE;
            }
            const int c = edit_fit(f->mask[r.pos], key);
            if (c < 0) {
                bell();
                continue;
            }
            const bool trigger = !hebrew || edit_isletter(key) || edit_isdigit(key) ||
                                 (opens_bracket(key) &&
                                  (r.pos == r.last || f->buf[r.pos + 1] == ' '));
            if (r.state != RUN_NONE && !continues_run(r, key, hebrew))
                end_run(r);
            const bool inRun = r.state != RUN_NONE || trigger;
            if ((insmode || inRun) && !room_at(r, r.pos)) {
                bell();
                continue;
            }
            if (r.pos > r.first) {
                full = 1;
            } else if (full) {
                full = 0;
            } else {
                bell();
                continue;
            }
            if (insmode || inRun) {
                if (r.state == RUN_NONE && trigger)
                    open_run(r, key);
                insert_at(r, r.pos, static_cast<char>(c));
                if (r.state != RUN_NONE)
                    ++r.count;
                else
                    r.pos = edit_prev(f->mask, r.pos, r.first);
            } else {
                f->buf[r.pos] = static_cast<char>(c);
                r.pos = edit_prev(f->mask, r.pos, r.first);
            }
            e.firstKey = 0;
        } else {
            bell();
        }
        edit_follow(f, r.pos, &scroll);
    }
    edit_leave(e);
    return key;
}
