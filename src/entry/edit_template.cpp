// The left-to-right template editor: overwrite mode on the input positions of
// the picture; deleting blanks a position and never moves the others.
#include "entry/edit_frame.h"
#include "entry/readgets.h"

#include "textwin/cells.h"
#include "textwin/keys.h"

#include <algorithm>
#include <cstring>

int edittemplate(GetTable* table, GetField* field, int startPos)
{
    EditFrame e;
    if (edit_enter(e, table, field, field && field->mask && std::strchr(field->mask, 'H')) < 0)
        return 0;
    GetField* f = field;
    const int n = std::min<int>(static_cast<int>(std::strlen(f->buf)), static_cast<int>(std::strlen(f->mask)));
    int first, last;
    edit_bounds(f->mask, n, &first, &last);
    const bool startOk = startPos > 0 && startPos - 1 >= first && startPos - 1 <= last &&
                         isinputpos(f->mask[startPos - 1]);
    const int home = startOk ? startPos - 1 : first;
    int pos = std::max(home, 0);
    int scroll = f->scroll;
    edit_follow(f, pos, &scroll);
    // The input position at or after at, inside the field.
    auto input_at = [&](int at) {
        at = std::clamp(at, first, last);
        return isinputpos(f->mask[at]) ? at : edit_next(f->mask, at, last);
    };
    int full = 1;
    int key = 0;
    bool wasBlank = first < 0 || fieldblank(f);
    for (;;) {
        // A field emptied by the last key starts over; one that was blank
        // already keeps the start position it was given.
        const bool blank = first >= 0 && fieldblank(f);
        if (blank && !wasBlank) {
            scroll = 0;
            pos = first;
        }
        wasBlank = blank;
        if ((f->flags & GF_AUTOEXIT) && pos == last && full == 0) {
            key = 13;
            break;
        }
        f->scroll = scroll;
        showfield(f);
        key = edit_getkey(e, pos, scroll, pos - scroll);
        if (const int c = edit_takeclick(e); c > 0 && first >= 0 && !fieldblank(f)) {
            pos = input_at(scroll + c - 1);
            e.firstKey = 0;
            insmode = 1;
        }
        if (isexitkey(key))
            break;
        if (first < 0) {
            bell(); // nothing to type into
            continue;
        }
        if (key == vckey[KS_LEFT]) { // left
            if (pos > first) {
                pos = edit_prev(f->mask, pos, first);
                full = 1;
                e.firstKey = 0;
            } else {
                bell();
            }
        } else if (key == vckey[KS_RIGHT]) { // right
            if (pos < last) {
                pos = edit_next(f->mask, pos, last);
                full = 1;
                e.firstKey = 0;
            } else {
                bell();
            }
        } else if (key == vckey[KS_HOME]) { // home
            pos = first;
            full = 1;
            e.firstKey = 0;
        } else if (key == vckey[KS_END]) { // end
            pos = last;
            full = 1;
            e.firstKey = 0;
        } else if (key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE]) { // backspace, delete
            if (!fieldcanedit(f)) {
                bell();
                continue;
            }
            int at = pos;
            if (delselection(key, f, &at, &scroll)) {
                pos = input_at(at);
            } else if (key == vckey[KS_BACKSPACE]) {
                if (pos > first)
                    pos = edit_prev(f->mask, pos, first);
                f->buf[pos] = ' ';
            } else {
                f->buf[pos] = ' ';
                pos = edit_next(f->mask, pos, last);
            }
            e.firstKey = 0;
            full = 1;
        } else if (key == vckey[KS_INSERT]) { // insert
            insmode = !insmode;
        } else if (key == K_COPY || key == K_PASTE) {
            clipfield(key, f);
            if (key == K_PASTE)
                pos = first;
        } else if (key >= 32 && key <= 154) {
            if (!fieldcanedit(f) || edit_othercolumn(e)) {
                bell();
                continue;
            }
            int at = pos;
            if (delselection(key, f, &at, &scroll))
                pos = input_at(at);
            if ((f->flags & GF_CLEARFIRST) && e.firstKey && edit_clearinputs(f, n)) {
                showfield(f);
                pos = home;
            }
            const int c = edit_fit(f->mask[pos], key);
            if (c < 0) {
                bell();
                continue;
            }
            if (pos < last) {
                full = 1;
            } else if (full) {
                full = 0;
            } else {
                bell();
                continue;
            }
            f->buf[pos] = static_cast<char>(c);
            e.firstKey = 0;
            // On to the next input position, copying the literals met.
            int k = pos + 1;
            while (k <= last && !isinputpos(f->mask[k])) {
                f->buf[k] = f->mask[k];
                ++k;
            }
            if (k <= last)
                pos = k;
        } else {
            bell();
        }
        edit_follow(f, pos, &scroll);
    }
    f->scroll = scroll;
    edit_leave(e);
    return key;
}
