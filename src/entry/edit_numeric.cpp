// The calculator-style numeric editor: digits enter at the units position and
// push the integer part left; the decimals are typed after the point.
#include "entry/edit_frame.h"
#include "entry/picture.h"
#include "entry/readgets.h"
#include "entry/symbols.h"

#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <algorithm>
#include <cstring>

namespace {

struct Num {
    GetField* f;
    int len = 0;
    int bp = 0;        // the point in buf (len when none)
    bool sign = false; // the picture has a sign position
    bool decimals = false;
};

void locate(Num& n)
{
    int mp = 0;
    n.len = static_cast<int>(std::strlen(n.f->buf));
    n.sign = numpoints(n.f->buf, n.f->mask, &n.bp, &mp) != 0;
    n.decimals = n.bp < n.len && numdecpos(n.f->mask) >= 0;
}

bool significant(char c) { return (c >= '1' && c <= '9') || c == '-' || c == '+'; }

// First significant character of the integer part (bp when there is none).
int first_significant(const Num& n)
{
    int k = 0;
    while (k < n.bp && !significant(n.f->buf[k]))
        ++k;
    return k;
}

// Integer part blank, decimals "0", the point kept.
void clear_number(Num& n)
{
    for (int k = 0; k < n.len; ++k)
        n.f->buf[k] = k < n.bp ? ' ' : k == n.bp ? static_cast<char>(vcsym[0]) : '0';
}

void refresh(Num& n)
{
    showfield(n.f);
    locate(n);
}

// Adds a digit at the units position.
bool type_digit(Num& n, char d)
{
    if (widenmask(n.f->basePicture, n.f->mask, n.f->buf, 1, -1) != 0)
        return false;
    locate(n);
    const int s = first_significant(n);
    char* b = n.f->buf;
    if (s == n.bp && n.bp > 0 && b[n.bp - 1] == '0' && (n.bp == 1 || b[n.bp - 2] == ' ')) {
        b[n.bp - 1] = d; // a lone zero is replaced
        return true;
    }
    if (n.bp == 0 || (b[0] != ' ' && b[0] != '0'))
        return false;
    numshiftin(b, n.bp, d);
    return true;
}

// Removes the integer digit at c: the digits left of it close up.
void remove_digit(Num& n, int c)
{
    char* b = n.f->buf;
    int s = c;
    while (s - 1 >= 0 && b[s - 1] >= '0' && b[s - 1] <= '9')
        --s;
    std::memmove(b + s + 1, b + s, c - s);
    b[s] = ' ';
    if (b[c] == ' ' && ((c > 0 && b[c - 1] != ' ') || c + 1 == n.bp || c + 1 == n.len))
        b[c] = '0';
}

// Buffer index of the integer digit shown at character ci of the shown text.
int digit_from_shown(const Num& n, int ci)
{
    const char* shown = n.f->dispBuf;
    int k = 0; // digit positions between ci and the point
    for (int i = ci + 1; i < n.bp && shown[i]; ++i)
        if (shown[i] != ',' && shown[i] != ' ')
            ++k;
    return std::max(0, n.bp - 1 - k);
}

} // namespace

int editnumber(GetTable* table, GetField* field)
{
    EditFrame e;
    if (edit_enter(e, table, field, false) < 0)
        return 0;
    GetField* f = field;
    Num n{f};
    std::strcpy(f->mask, f->basePicture);
    refresh(n);
    int cursor = n.bp - 1; // integer digit the deletion keys work on
    int dpos = -1;         // decimal being typed, -1 in the integer part
    int pending = 0;       // a key to handle again in the other part
    int key = 0;
    int full = 0;
    for (;;) {
        if (dpos < 0 && (f->flags & GF_AUTOEXIT) && full && !n.decimals) {
            key = 13;
            break;
        }
        if (pending) {
            key = pending;
            pending = 0;
        } else {
            const int caret = dpos >= 0 ? dpos : cursor + 1;
            key = edit_getkey(e, dpos >= 0 ? dpos : cursor, 0, caret);
            if (const int c = edit_takeclick(e); c > 0) {
                if (n.decimals && c - 1 > n.bp) {
                    dpos = std::min(c - 1, n.len - 1); // the key is handled there
                } else if (c - 1 < n.bp) {
                    cursor = digit_from_shown(n, c - 1);
                    dpos = -1;
                }
            }
        }
        if (isexitkey(key))
            break;
        if (e.firstKey && f->buf[0] == '*') {
            clear_number(n);
            refresh(n);
        }
        const bool digit = key >= '0' && key <= '9';
        const bool signkey = key == '+' || key == '-';
        const bool del = key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE];
        if (dpos >= 0) {
            // ---- the decimals
            const int lastdec = n.len - 1;
            if (digit) {
                if (!fieldcanedit(f)) {
                    bell();
                    continue;
                }
                if (dpos < lastdec) {
                    f->buf[dpos++] = static_cast<char>(key);
                } else if (f->buf[dpos] == '0') {
                    f->buf[dpos] = static_cast<char>(key);
                    refresh(n);
                    e.firstKey = 0;
                    if (f->flags & GF_AUTOEXIT) {
                        key = 13;
                        break;
                    }
                    continue;
                } else {
                    bell();
                    continue;
                }
                e.firstKey = 0;
                refresh(n);
            } else if (del) {
                if (!fieldcanedit(f)) {
                    bell();
                    continue;
                }
                if (dpos == lastdec && f->buf[dpos] != '0') {
                    f->buf[dpos] = '0';
                } else if (dpos > n.bp + 1) {
                    f->buf[--dpos] = '0';
                } else {
                    dpos = -1; // back in the integer part
                }
                e.firstKey = 0;
                refresh(n);
            } else if (key == vcsym[0] || key == vckey[KS_DECIMAL2] || key == vckey[KS_LEFT] || signkey) {
                dpos = -1;
                if (signkey)
                    pending = key;
            } else if (key == vckey[KS_RIGHT]) {
                if (dpos < lastdec)
                    ++dpos;
                else
                    bell();
            } else if (key == K_COPY || key == K_PASTE) {
                clipfield(key, f);
                refresh(n);
                dpos = -1;
            } else {
                bell();
            }
            continue;
        }
        // ---- the integer part
        if (digit) {
            if (!fieldcanedit(f)) {
                bell();
                continue;
            }
            int at = cursor;
            int sc = 0;
            if (delselection(key, f, &at, &sc))
                locate(n);
            if ((f->flags & GF_CLEARFIRST) && e.firstKey)
                clear_number(n);
            if (!type_digit(n, static_cast<char>(key))) {
                bell();
                refresh(n);
                continue;
            }
            e.firstKey = 0;
            refresh(n);
            full = shownum(f->dispBuf, f->mask, f->buf, f->basePicture);
            cursor = n.bp - 1;
        } else if (signkey) {
            if (!fieldcanedit(f)) {
                bell();
                continue;
            }
            if ((f->flags & GF_CLEARFIRST) && e.firstKey)
                clear_number(n);
            int s = first_significant(n);
            if (s < n.bp && (f->buf[s] == '-' || f->buf[s] == '+')) {
                f->buf[s] = static_cast<char>(key); // the sign changes
            } else {
                if (s == n.bp)
                    s = n.bp - 1; // before the units zero
                while (s > 0 && f->buf[s - 1] == '0')
                    --s;
                if (!n.sign || s <= 0 || f->buf[s - 1] != ' ') {
                    bell();
                    continue;
                }
                f->buf[s - 1] = static_cast<char>(key);
            }
            e.firstKey = 0;
            refresh(n);
        } else if (del) {
            if (!fieldcanedit(f)) {
                bell();
                continue;
            }
            int at = cursor;
            int sc = 0;
            if (delselection(key, f, &at, &sc)) {
                locate(n);
                cursor = n.bp - 1;
            } else {
                if (key == vckey[KS_BACKSPACE] && cursor < n.bp - 1)
                    ++cursor;
                if (n.decimals && first_significant(n) == n.bp && cursor == n.bp - 1) {
                    // Nothing left to take in the integer part: go on in
                    // the decimals.
                    int k = n.len - 1;
                    while (k > n.bp && f->buf[k] == '0')
                        --k;
                    if (k == n.bp) {
                        bell(); // zero: nothing to delete
                        continue;
                    }
                    dpos = k == n.len - 1 ? k : k + 1;
                    pending = key;
                    continue;
                }
                remove_digit(n, cursor);
            }
            e.firstKey = 0;
            full = 0;
            refresh(n);
        } else if (key == vcsym[0] || key == vckey[KS_DECIMAL2] || key == vckey[KS_RIGHT]) {
            if (!n.decimals) {
                if (key != vckey[KS_RIGHT])
                    bell();
                continue;
            }
            // The first of the trailing zeros (the last decimal when none).
            int k = n.len - 1;
            while (k > n.bp + 1 && f->buf[k - 1] == '0' && f->buf[k] == '0')
                --k;
            if (f->buf[k] != '0')
                k = n.len - 1;
            dpos = k;
            e.firstKey = 0;
        } else if (key == vckey[KS_LEFT]) {
            // left in the integer part does nothing more
        } else if (key == K_COPY || key == K_PASTE) {
            clipfield(key, f);
            refresh(n);
            cursor = n.bp - 1;
        } else {
            bell();
        }
    }
    edit_leave(e);
    return key;
}
