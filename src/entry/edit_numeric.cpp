// The calculator-style numeric editor: digits enter at the units position and
// push the integer part left; the decimals are typed after the point. One
// handler per kind of key, for the integer part and for the decimals.
#include "entry/edit_frame.h"
#include "entry/picture.h"
#include "entry/readgets.h"
#include "entry/symbols.h"

#include "textwin/cells.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <algorithm>
#include <cstring>

namespace
{

struct Num {
    EditFrame e;
    GetField* f = nullptr;
    int len = 0;
    int bp = 0;        // the point in buf (len when none)
    bool sign = false; // the picture has a sign position
    bool decimals = false;
    int back = 0;    // integer digits between the deletion cursor and the units
    int dpos = -1;   // decimal being typed, -1 in the integer part
    int pending = 0; // a key to handle again in the other part
    int full = 0;    // every integer position used (flag 0x100 leaves)
    int result = 0;  // the key that ends the edit
};

enum KeyKind : int {
    KK_DIGIT,
    KK_SIGN,
    KK_POINT, // "." or the second decimal key
    KK_DELETE,
    KK_LEFT,
    KK_RIGHT,
    KK_UPDOWN,
    KK_CLIP,
    KK_OTHER,
};

KeyKind kind_of(int key)
{
    if (key >= '0' && key <= '9')
        return KK_DIGIT;
    if (key == '+' || key == '-')
        return KK_SIGN;
    if (key == vckey[KS_BACKSPACE] || key == vckey[KS_DELETE])
        return KK_DELETE;
    if (key == vcsym[0] || key == vckey[KS_DECIMAL2])
        return KK_POINT;
    if (key == vckey[KS_RIGHT])
        return KK_RIGHT;
    if (key == vckey[KS_LEFT])
        return KK_LEFT;
    if (key == vckey[KS_FIELD_UP] || key == vckey[KS_FIELD_DOWN])
        return KK_UPDOWN;
    if (key == K_COPY || key == K_PASTE)
        return KK_CLIP;
    return KK_OTHER;
}

bool is_sign(char c)
{
    return c == '-' || c == '+';
}
bool significant(char c)
{
    return (c >= '1' && c <= '9') || is_sign(c);
}

void locate(Num& n)
{
    int mp = 0;
    n.len = static_cast<int>(std::strlen(n.f->buf));
    n.sign = numpoints(n.f->buf, n.f->mask, &n.bp, &mp) != 0;
    n.decimals = n.bp < n.len && numdecpos(n.f->mask) >= 0;
}

// The integer digit the deletion keys work on.
int cursor(const Num& n)
{
    return std::max(0, n.bp - 1 - n.back);
}

// First significant character of the integer part (bp when there is none).
int first_significant(const Num& n)
{
    int k = 0;
    while (k < n.bp && !significant(n.f->buf[k]))
        ++k;
    return k;
}

// True when the integer part holds no digit but zeros.
bool integer_zero(const Num& n)
{
    for (int k = 0; k < n.bp; ++k)
        if (n.f->buf[k] >= '1' && n.f->buf[k] <= '9')
            return false;
    return true;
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
    // A number that has shrunk gets its picture back before buf's point has
    // followed it: the second pass moves the point to the picture's.
    const int mp = numdecpos(n.f->mask);
    if (n.f->buf[0] != '*' && mp >= 0 && mp != n.bp) {
        showfield(n.f);
        locate(n);
    }
}

// Adds a digit at the units position: a lone "0" there (after a sign too)
// is replaced, otherwise the integer digits shift left. False when the
// number has no room.
bool type_digit(Num& n, char d)
{
    char* b = n.f->buf;
    const int u = n.bp - 1;
    if (u >= 0 && b[u] == '0' && (u == 0 || b[u - 1] == ' ' || is_sign(b[u - 1]))) {
        b[u] = d;
        return true;
    }
    if (widenmask(n.f->basePicture, n.f->mask, n.f->buf, 1, -1) != 0)
        return false;
    locate(n);
    if (n.bp == 0 || (b[0] != ' ' && b[0] != '0'))
        return false;
    numshiftin(b, n.bp, d);
    return true;
}

// Removes the integer character at c: what stands left of it, a sign
// included, closes up to the right. Without a digit left the units become
// "0", the sign staying in front unless the digit removed was that "0".
void remove_digit(Num& n, int c)
{
    char* b = n.f->buf;
    const char gone = b[c];
    numdrop(b, c + 1);
    for (int k = 0; k < n.bp; ++k)
        if (b[k] >= '0' && b[k] <= '9')
            return;
    const int u = n.bp - 1;
    if (is_sign(b[u]) && gone != '0' && u > 0)
        b[u - 1] = b[u];
    b[u] = '0';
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

// The next key: one handed over from the other part, or one from the key
// reader after the cursor has been published; a click moves the cursor.
int next_key(Num& n)
{
    if (n.pending) {
        const int key = n.pending;
        n.pending = 0;
        return key;
    }
    const int at = n.dpos >= 0 ? n.dpos : cursor(n);
    const int key = edit_getkey(n.e, at, 0, n.dpos >= 0 ? n.dpos : at + 1);
    if (const int c = edit_takeclick(n.e); c > 0) {
        if (n.decimals && c - 1 > n.bp) {
            n.dpos = std::min(c - 1, n.len - 1); // the key is typed there
        } else if (c - 1 < n.bp) {
            n.back = n.bp - 1 - digit_from_shown(n, c - 1);
            n.dpos = -1;
        }
    }
    return key;
}

// ---- the integer part

void int_digit(Num& n, int key)
{
    GetField* f = n.f;
    int at = cursor(n);
    int sc = 0;
    if (delselection(key, f, &at, &sc))
        locate(n);
    if ((f->flags & GF_CLEARFIRST) && n.e.firstKey)
        clear_number(n);
    if (!type_digit(n, static_cast<char>(key))) {
        bell();
        refresh(n);
        return;
    }
    n.e.firstKey = 0;
    refresh(n);
    n.full = shownum(f->dispBuf, f->mask, f->buf, f->basePicture);
    n.back = 0;
}

void int_sign(Num& n, int key)
{
    GetField* f = n.f;
    if ((f->flags & GF_CLEARFIRST) && n.e.firstKey)
        clear_number(n);
    int s = first_significant(n);
    if (s < n.bp && is_sign(f->buf[s])) {
        f->buf[s] = static_cast<char>(key); // the sign changes
    } else {
        if (s == n.bp)
            s = n.bp - 1; // before the units zero
        while (s > 0 && f->buf[s - 1] == '0')
            --s;
        if (!n.sign || s <= 0 || f->buf[s - 1] != ' ') {
            bell();
            return;
        }
        f->buf[s - 1] = static_cast<char>(key);
    }
    n.e.firstKey = 0;
    refresh(n);
}

void int_delete(Num& n, int key)
{
    GetField* f = n.f;
    int at = cursor(n);
    int sc = 0;
    if (delselection(key, f, &at, &sc)) {
        locate(n);
        n.back = 0;
    } else {
        if (key == vckey[KS_BACKSPACE] && n.back > 0)
            --n.back;
        if (n.decimals && n.back == 0 && integer_zero(n)) {
            // Nothing left to take in the integer part: go on in the
            // decimals.
            int k = n.len - 1;
            while (k > n.bp && f->buf[k] == '0')
                --k;
            if (k > n.bp) {
                n.dpos = k == n.len - 1 ? k : k + 1;
                n.pending = key;
                return;
            }
            if (first_significant(n) == n.bp) {
                bell(); // zero: nothing to delete
                return;
            }
            // a bare sign in front of zero: it goes with the zero
        }
        remove_digit(n, cursor(n));
    }
    n.e.firstKey = 0;
    n.full = 0;
    refresh(n);
}

// The point keys and right: on to the decimals, at the first of their
// trailing zeros (the last decimal when none).
void int_point(Num& n, int key)
{
    GetField* f = n.f;
    if (!n.decimals) {
        if (key != vckey[KS_RIGHT])
            bell();
        return;
    }
    // The point typed first over a value starts a new number, as a digit
    // would; right only moves.
    if (key != vckey[KS_RIGHT] && (f->flags & GF_CLEARFIRST) && n.e.firstKey && fieldcanedit(f)) {
        clear_number(n);
        refresh(n);
    }
    int k = n.len - 1;
    while (k > n.bp + 1 && f->buf[k - 1] == '0' && f->buf[k] == '0')
        --k;
    if (f->buf[k] != '0')
        k = n.len - 1;
    n.dpos = k;
    n.e.firstKey = 0;
}

void clip(Num& n, int key)
{
    clipfield(key, n.f);
    refresh(n);
    n.back = 0;
    n.dpos = -1;
}

// Returns true when the key ends the edit.
bool in_integer(Num& n, KeyKind kind, int key)
{
    switch (kind) {
    case KK_DIGIT:
        int_digit(n, key);
        break;
    case KK_SIGN:
        int_sign(n, key);
        break;
    case KK_DELETE:
        int_delete(n, key);
        break;
    case KK_POINT:
    case KK_RIGHT:
        int_point(n, key);
        break;
    case KK_LEFT:
        break; // the cursor stays on the units
    case KK_CLIP:
        clip(n, key);
        break;
    default:
        bell();
        break;
    }
    return false;
}

// ---- the decimals

// Returns true when the digit ends the edit (flag 0x100 at the last decimal).
bool dec_digit(Num& n, int key)
{
    GetField* f = n.f;
    const int lastdec = n.len - 1;
    if (n.dpos < lastdec) {
        f->buf[n.dpos++] = static_cast<char>(key);
    } else if (f->buf[n.dpos] == '0') {
        f->buf[n.dpos] = static_cast<char>(key);
        refresh(n);
        n.e.firstKey = 0;
        if (f->flags & GF_AUTOEXIT) {
            n.result = K_ENTER;
            return true;
        }
        return false;
    } else {
        bell();
        return false;
    }
    n.e.firstKey = 0;
    refresh(n);
    return false;
}

void dec_delete(Num& n)
{
    GetField* f = n.f;
    if (n.dpos == n.len - 1 && f->buf[n.dpos] != '0')
        f->buf[n.dpos] = '0';
    else if (n.dpos > n.bp + 1)
        f->buf[--n.dpos] = '0';
    else
        n.dpos = -1; // back in the integer part
    n.e.firstKey = 0;
    refresh(n);
}

// Returns true when the key ends the edit.
bool in_decimals(Num& n, KeyKind kind, int key)
{
    switch (kind) {
    case KK_DIGIT:
        return dec_digit(n, key);
    case KK_DELETE:
        dec_delete(n);
        break;
    case KK_SIGN:
        n.pending = key; // handled in the integer part
        n.dpos = -1;
        break;
    case KK_POINT:
    case KK_LEFT:
        n.dpos = -1;
        break;
    case KK_RIGHT:
        if (n.dpos < n.len - 1)
            ++n.dpos;
        else
            bell();
        break;
    case KK_UPDOWN:
        n.result = key; // the field is left as with the other exit keys
        return true;
    case KK_CLIP:
        clip(n, key);
        break;
    default:
        bell();
        break;
    }
    return false;
}

} // namespace

int editnumber(GetTable* table, GetField* field)
{
    Num n;
    if (edit_enter(n.e, table, field, false) < 0)
        return 0;
    GetField* f = field;
    n.f = f;
    std::strcpy(f->mask, f->basePicture);
    refresh(n);
    for (;;) {
        if (n.dpos < 0 && (f->flags & GF_AUTOEXIT) && n.full && !n.decimals) {
            n.result = K_ENTER;
            break;
        }
        const int key = next_key(n);
        n.result = key;
        if (isexitkey(key))
            break;
        const KeyKind kind = kind_of(key);
        // An overflow mark is no number to edit: the first key that edits
        // (or the point) starts from blank; a read-only field keeps it.
        const bool overflow = n.e.firstKey && f->buf[0] == '*';
        const bool edits = kind == KK_DIGIT || kind == KK_SIGN || kind == KK_DELETE ||
                           (overflow && kind == KK_POINT);
        if (edits && !fieldcanedit(f)) {
            bell();
            continue;
        }
        if (overflow && edits) {
            clear_number(n);
            refresh(n);
        }
        if (n.dpos >= 0 ? in_decimals(n, kind, key) : in_integer(n, kind, key))
            break;
    }
    edit_leave(n.e);
    return n.result;
}
