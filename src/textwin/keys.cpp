// The key reader: recording, translation, the queue and the waiting loop.
#include "textwin/keys.h"

#include "textwin/actions.h"

#include "textwin/celltext.h"
#include "textwin/grid.h"
#include "textwin/wdoform.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QString>
#include <algorithm>
#include <iterator>

// One global holds all reader state; lm_keys_reset puts every field back to its default value.
constinit LmKeyState lm_key_state;

void lm_keys_reset()
{
    lm_key_state = LmKeyState{};
}

namespace
{

// These names refer to members of the one global state, so every function below shares it.
constexpr auto& keyhit_char = lm_key_state.keyhit_char;
constexpr auto& keyhit_exact = lm_key_state.keyhit_exact;
constexpr auto& queue = lm_key_state.queue;
constexpr auto& queued = lm_key_state.queued;
constexpr int queue_limit = static_cast<int>(std::size(lm_key_state.queue));
constexpr auto& forced_shift = lm_key_state.forced_shift;
constexpr auto& hebrew_layout = lm_key_state.hebrew_layout;
constexpr auto& key_source = lm_key_state.key_source;

// For each virtual key: the translated code when plain, with Shift and with Ctrl. A zero falls
// back to the plain code.
struct NavKey {
    int vk, plain, shifted, ctrl;
};
const NavKey nav_keys[] = {
    {0x21, 329, 0, 0},   {0x22, 337, 0, 0},   {0x23, 335, 393, 0}, {0x24, 327, 394, 0},
    {0x25, 331, 395, 0}, {0x26, 328, 396, 0}, {0x27, 333, 397, 0}, {0x28, 336, 398, 399},
    {0x2D, 338, 0, 0},   {0x2E, 339, 0, 0},   {0x2F, 315, 0, 0},   {0x09, 9, 271, 0},
};

// ASCII passes unchanged. Any other character becomes its one stored byte, or 0 when the store
// gives no single byte.
int to_oem(char32_t ch)
{
    if (ch == 0)
        return 0;
    if (ch < 0x80)
        return static_cast<int>(ch);
    QByteArray b = lm_cell_store_text(QString::fromUcs4(&ch, 1));
    if (b.size() != 1)
        return 0;
    return static_cast<unsigned char>(b[0]);
}

// Under the Hebrew layout, each bracket becomes its mirror, both when translating keys and for
// exact characters.
int swap_brackets(int c)
{
    switch (c) {
    case '(':
        return ')';
    case ')':
        return '(';
    case '[':
        return ']';
    case ']':
        return '[';
    case '{':
        return '}';
    case '}':
        return '{';
    default:
        return c;
    }
}

} // namespace

// The modifier and lock keys give 0, which read_key drops, so they never end a wait.
int lm_translate_key(int vk, int s, char32_t typed)
{
    if (vk == 0x10 || vk == 0x11 || vk == 0x12 || vk == 0x13 || vk == 0x14 || vk == 0x90 ||
        vk == 0x91 || (vk >= 0xA0 && vk <= 0xA5))
        return 0;
    if (vk == 0x29 || vk == 0x2A || vk == 0x2B || vk == 0x2C || (vk >= 0x7B && vk <= 0x87))
        return 0;
    // Shift takes precedence over Ctrl, and Ctrl counts only without Shift. Down gives 399 with
    // Ctrl but 398 with Ctrl+Shift.
    for (const NavKey& k : nav_keys) {
        if (k.vk != vk)
            continue;
        if ((s & SS_SHIFT) && k.shifted)
            return k.shifted;
        if ((s & SS_CTRL) && !(s & SS_SHIFT) && k.ctrl)
            return k.ctrl;
        return k.plain;
    }
    // For 0x7A the code is always 325. For the others, Alt beats Ctrl+Shift, which beats Shift;
    // Ctrl alone gives the plain code. The third key with Shift gives 342, and the first plain key
    // gives 315, which read_key drops.
    if (vk >= 0x70 && vk <= 0x7A) {
        if (vk == 0x7A)
            return 325;
        int n = vk - 0x70;
        if (s & SS_ALT)
            return 360 + n;
        if ((s & SS_CTRL) && (s & SS_SHIFT))
            return 350 + n;
        if (s & SS_SHIFT)
            return 340 + n;
        return 315 + n;
    }
    if (s & SS_CTRL) {
        if (vk == 'C')
            return 389;
        if (vk == 'V')
            return 390;
    }
    // The character the keyboard gives.
    int c = 0;
    // Ctrl with a letter gives its control character: Ctrl+A is 1 and Ctrl+D is 4.
    if (s & SS_CTRL) {
        if (vk >= 'A' && vk <= 'Z')
            c = vk - 'A' + 1;
        else if (vk == 0x0D)
            c = 10;
        else if (vk == 0x08)
            c = 127;
        else if (vk == 0x1B)
            c = 27;
        else if (vk == 0xDB)
            c = 27;
        else if (vk == 0xDC)
            c = 28;
        else if (vk == 0xDD)
            c = 29;
        else if (vk == 0x20)
            c = ' ';
    } else if (vk == 0x08 || vk == 0x0D || vk == 0x1B) {
        // Backspace, Enter and Escape give their own virtual-key code as the character.
        c = vk;
    } else {
        char32_t ch = lm_layout_char(vk, s, hebrew_layout);
        // Caps Lock shows only in the case of a typed letter.
        if (ch && typed && !hebrew_layout && vk >= 'A' && vk <= 'Z' &&
            (typed == ch + 32 || typed + 32 == ch))
            ch = typed;
        if (!ch)
            ch = typed;
        c = to_oem(ch);
    }
    // Keys that yield no character come back as their virtual-key code.
    if (c <= 0)
        return vk;
    if (hebrew_layout)
        c = swap_brackets(c);
    return c;
}

// Only stores the key; the waiting loop in read_key picks it up and translates it there.
void lm_record_key(int vk, int shift, char32_t typed)
{
    if (forced_shift)
        shift |= SS_SHIFT; // a title-bar close reads as Shift+Escape
    lm_keyhit_out = vk;
    // Only the low three modifier bits are kept.
    lm_keyhit_shift = static_cast<std::uint8_t>(shift & 7);
    keyhit_char = typed;
    keyhit_exact = false;
}

// For scripts typing text: the character itself becomes the key, translated exactly and not
// through the layout. The result is -1 when it has no one-byte form.
int lm_record_typed(char32_t ch)
{
    int shift = 0;
    bool hebrew = false;
    int vk = lm_layout_key_for(ch, &shift, &hebrew);
    if (!vk) {
        if (to_oem(ch) <= 0)
            return -1;
        vk = 0xE5; // a key with no table entry: the character decides
    }
    lm_record_key(vk, shift, ch);
    keyhit_exact = true;
    return 0;
}

// Codes of 0x10000 and above carry modifier bits in bits 16-18. Smaller codes leave the recorded
// shift unchanged.
void keyshiftfrom(int code)
{
    if (code >= 0x10000)
        lm_keyhit_shift = static_cast<std::uint8_t>((code >> 16) & 7);
}

namespace
{

// The browse grid of a form that receives the keys sent to the form: the one
// with the focus, else the first one bound to a window.
TVcCustomGrid* browse_grid_of(TWdoForm* form)
{
    TVcCustomGrid* first = nullptr;
    for (QWidget* w : form->BrowseGrids) {
        auto* g = qobject_cast<TVcCustomGrid*>(w);
        // Grids not bound to a window (wno of 0 or less) never receive sent keys.
        if (!g || g->wno <= 0)
            continue;
        if (g->hasFocus())
            return g;
        if (!first)
            first = g;
    }
    return first;
}

} // namespace

void lm_send_keydown(TWdoForm* form, int code)
{
    // Copy, F11 and the keys a list grid takes itself go to the grid first;
    // what it does not take goes on to the reader as it would from the grid.
    if (TVcCustomGrid* g = form ? browse_grid_of(form) : nullptr) {
        const bool toGrid = code == 0x40043 || (code & 0xFFFF) == 0x7A ||
                            (qobject_cast<TLmGrid*>(g) && lmgridacceptskey(code));
        if (toGrid && lmgridsentkey(g, code))
            return;
    }
    // The key goes in without modifiers; keyshiftfrom then takes them from the code's high bits.
    lm_record_key(code & 0xFFFF, 0, 0);
    keyshiftfrom(code);
}

void lm_set_key_source(LmKeySource source)
{
    key_source = source;
}

namespace
{

// Pending events are handled first. A key source that reports true loops again without blocking;
// otherwise the loop sleeps until the next event.
void wait_for_key()
{
    while (lm_keyhit_out == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (lm_keyhit_out)
            break;
        if (key_source && key_source())
            continue;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

int read_key(bool now)
{
    // Anything recorded earlier is cleared, so only a key that arrives during this call counts.
    lm_keyhit_out = 0;
    lm_keyhit_shift = 0;
    keyhit_char = 0;
    keyhit_exact = false;
    // now bypasses the queue of stuffed keys.
    if (now || queued == 0) {
        for (;;) {
            wait_for_key();
            int shift = lm_keyhit_shift;
            int key;
            // Exact characters skip translation and only get bracket mirroring under the Hebrew
            // layout.
            if (keyhit_exact) {
                key = to_oem(keyhit_char);
                if (hebrew_layout)
                    key = swap_brackets(key);
            } else {
                key = lm_translate_key(lm_keyhit_out, shift, keyhit_char);
            }
            keyhit_exact = false;
            Shift_st_curr = (shift & SS_SHIFT) ? 3 : 0;
            // A forced shift lasts for one key only.
            forceshift(1);
            // Code 315, which both the first function key and Help translate to, and 0 are
            // dropped, and the loop waits again.
            if (key == 315 || key == 0) {
                lm_keyhit_out = 0;
                lm_keyhit_shift = 0;
                keyhit_char = 0;
                continue;
            }
            lm_keyhit_out = key;
            break;
        }
    } else {
        // Stuffed keys leave the queue in order, each with its stored shift state.
        lm_keyhit_out = queue[0].key;
        Shift_st_curr = queue[0].shift;
        std::copy(queue + 1, queue + queued, queue);
        --queued;
    }
    // The installed filter sees every key, from either path; a 0 it returns makes getone and
    // getonenow read again.
    if (vckbfunc)
        lm_keyhit_out = vckbfunc(lm_keyhit_out);
    return lm_keyhit_out;
}

} // namespace

int getone()
{
    int key;
    do
        key = read_key(false);
    while (key == 0);
    return key;
}

int getonenow()
{
    int key;
    do
        key = read_key(true);
    while (key == 0);
    return key;
}

// Returns -1 and drops the key when the queue is full.
int keystuffsh(int key, int shift)
{
    if (queued >= queue_limit)
        return -1;
    queue[queued++] = {key, shift};
    return 0;
}

int keystuff(int key)
{
    return keystuffsh(key, 0);
}

// The code is taken as a virtual key, so a waiting read translates it. keyset(0) cancels a
// recorded key.
void keyset(int key)
{
    lm_keyhit_out = key;
    lm_keyhit_shift = 0;
    keyhit_char = 0;
}

LmKbFunc setkbfunc(LmKbFunc filter)
{
    LmKbFunc previous = vckbfunc;
    vckbfunc = filter;
    return previous;
}

// 0 turns the forced shift on and any other value turns it off; read_key turns it off after each
// key.
void forceshift(int undo)
{
    if (undo == 0) {
        forced_shift = true;
    } else if (forced_shift) {
        forced_shift = false;
    }
}

bool lm_forced_shift()
{
    return forced_shift;
}

// Two layouts of the navigation slots. The chosen sent-back and sent-next codes are also passed on
// to the actions.
void lmsetnav(int tab_mode)
{
    if (tab_mode) {
        vckey[KS_BACK] = 271;
        vckey[KS_NEXT] = 9;
        vckey[KS_SENT_BACK] = 0x10009;
        vckey[KS_SENT_NEXT] = 9;
    } else {
        vckey[KS_BACK] = 9;
        vckey[KS_NEXT] = 371;
        vckey[KS_SENT_BACK] = 9;
        vckey[KS_SENT_NEXT] = 13;
    }
    lm_actions_setnav(tab_mode, vckey[KS_SENT_BACK], vckey[KS_SENT_NEXT]);
}

void hebkb(bool hebrew)
{
    hebrew_layout = hebrew;
}
bool ishebkb()
{
    return hebrew_layout;
}

int lm_keyqueue_count()
{
    return queued;
}
void lm_keyqueue_clear()
{
    queued = 0;
}

// The queue and any recorded key are dropped. Events other than user input are processed, while
// user input stays pending.
void lm_drain_input()
{
    queued = 0;
    lm_keyhit_out = 0;
    lm_keyhit_shift = 0;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int lm_vk_from_qt(int k, bool keypad)
{
    // Keypad digits and operators map to their numeric-pad codes, 0x60 to 0x6F.
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9)
        return 0x60 + (k - Qt::Key_0);
    if (keypad) {
        switch (k) {
        case Qt::Key_Asterisk:
            return 0x6A;
        case Qt::Key_Plus:
            return 0x6B;
        case Qt::Key_Minus:
            return 0x6D;
        case Qt::Key_Period:
            return 0x6E;
        case Qt::Key_Slash:
            return 0x6F;
        default:
            break;
        }
    }
    // Qt codes for letters and digits equal their ASCII codes, which are the virtual-key codes.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + (k - Qt::Key_F1);
    // Qt gives Hebrew letters as their Unicode values; the layout table tells which key types each
    // one.
    if (k >= 0x05D0 && k <= 0x05EA) {
        int shift = 0;
        bool hebrew = false;
        return lm_layout_key_for(static_cast<char32_t>(k), &shift, &hebrew);
    }
    switch (k) {
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return 0x2C;
    case Qt::Key_Clear:
        return 0x0C;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 0x12;
    case Qt::Key_CapsLock:
        return 0x14;
    case Qt::Key_NumLock:
        return 0x90;
    case Qt::Key_ScrollLock:
        return 0x91;
    case Qt::Key_Menu:
        return 0x5D;
    case Qt::Key_Help:
        return 0x2F;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE;
    // Shifted punctuation maps to the key that carries it: "!" to the 1 key and "(" to the 9 key.
    case Qt::Key_Exclam:
        return 0x31;
    case Qt::Key_At:
        return 0x32;
    case Qt::Key_NumberSign:
        return 0x33;
    case Qt::Key_Dollar:
        return 0x34;
    case Qt::Key_Percent:
        return 0x35;
    case Qt::Key_AsciiCircum:
        return 0x36;
    case Qt::Key_Ampersand:
        return 0x37;
    case Qt::Key_ParenLeft:
        return 0x39;
    case Qt::Key_ParenRight:
        return 0x30;
    case Qt::Key_Asterisk:
        return 0x38;
    default:
        return 0;
    }
}

namespace
{

// Records key-downs of the text windows before any control sees them.
class KeyRecorder : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // Only key presses are recorded, and only while a form or no window is active.
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* w = qobject_cast<QWidget*>(target);
        if (!w)
            return false;
        QWidget* active = QApplication::activeWindow();
        if (active && !qobject_cast<TWdoForm*>(active))
            return false;
        // An open drop-down or a menu bar taken by the keyboard owns its keys:
        // Esc there closes the menu, it does not reach the screen.
        if (QApplication::activePopupWidget() ||
            qobject_cast<QMenuBar*>(QApplication::focusWidget()))
            return false;
        if (!w->isWindow() && w != QApplication::focusWidget())
            return false; // the event travels up the parents: record it once
        int vk = 0, shift = 0;
        // Keys that cannot be recorded reach the widgets untouched.
        if (lm_record_key_event(static_cast<QKeyEvent*>(event), &vk, &shift) != 0)
            return false;
        // Grids and memos decide about their own keys; elsewhere the keys
        // the program reads for itself never reach the controls.
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus->inherits("TLmBaseGrid") || focus->inherits("TVcBaseGrid") ||
                      wdoform_control_takes_keys(focus)))
            return false;
        // Outside grids and memos, these keys are swallowed after recording: 0x79, Alt with 0x78,
        // Ctrl+C, Ctrl+V, Tab, Enter and Escape.
        bool ctrl = shift & SS_CTRL;
        return vk == 0x79 || (vk == 0x78 && (shift & SS_ALT)) ||
               (ctrl && (vk == 'C' || vk == 'V')) || vk == 0x09 || vk == 0x0D || vk == 0x1B;
    }
};

} // namespace

int lm_record_key_event(const QKeyEvent* event, int* vk_out, int* shift_out)
{
    int shift = 0;
    Qt::KeyboardModifiers m = event->modifiers();
    if (m & Qt::ShiftModifier)
        shift |= SS_SHIFT;
    if (m & Qt::AltModifier)
        shift |= SS_ALT;
    if (m & Qt::ControlModifier)
        shift |= SS_CTRL;
    // Qt reports Shift+Tab as Backtab, which counts as Shift.
    if (event->key() == Qt::Key_Backtab)
        shift |= SS_SHIFT;
    int vk = lm_vk_from_qt(event->key(), m & Qt::KeypadModifier);
    QString text = event->text();
    char32_t typed = 0;
    // Only a single printable character counts as typed text.
    if (text.size() == 1 && text[0].isPrint())
        typed = text[0].unicode();
    if (vk == 0 && typed == 0)
        return -1;
    if (vk == 0) {
        // A character of a key the table does not name: its layout key, or
        // one that no table holds. Never the character's own code, which
        // would read as a navigation key ("(" as Down, "*" as Print).
        int layoutShift = 0;
        bool hebrew = false;
        vk = lm_layout_key_for(typed, &layoutShift, &hebrew);
        // The Shift bit is replaced by the one the layout needs, so the recorded key reproduces
        // the typed character.
        if (vk)
            shift = (shift & ~SS_SHIFT) | (layoutShift & SS_SHIFT);
        else
            vk = 0xE5;
    }
    lm_record_key(vk, shift, typed);
    if (vk_out)
        *vk_out = vk;
    if (shift_out)
        *shift_out = shift;
    return 0;
}

// Installed once per process and only after the application object exists. Filtering on the
// application sees key presses before the target widgets do.
void lm_install_key_recorder()
{
    static KeyRecorder* recorder = nullptr;
    if (recorder || !QCoreApplication::instance())
        return;
    recorder = new KeyRecorder(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(recorder);
}
