// Cell output: TLabelSay placement and painting, boxes, erasing, helpers.
#include "textwin/cells.h"

#include "platform/utilities.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/cellfont.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <cstring>

// The one record behind VcWin, attrsay, the alignment mode and the bell count; constinit gives it
// its defaults before any dynamic initialisation runs, so code that runs at start-up already finds
// them set.
constinit LmCellState lm_cell_state;

void lm_cells_reset()
{
    // Replacing the whole record also clears colours_filled, so the next lm_colour call refills
    // VcWin from the palette in force at that time.
    lm_cell_state = LmCellState{};
}

namespace
{
// Aliases into lm_cell_state, so the atpush family reads and writes the shared record and
// lm_cells_reset also restores the alignment mode.
constexpr int& align_mode = lm_cell_state.align_mode;
constexpr int& align_saved = lm_cell_state.align_saved;

void fill_colours()
{
    // The table is filled once, from the application palette as it is at the first lm_colour call;
    // later palette changes reach VcWin only after lm_cells_reset.
    if (lm_cell_state.colours_filled)
        return;
    lm_cell_state.colours_filled = true;
    QPalette p = QApplication::palette();
    // Indexes 0-18 of an attribute's colour bytes; for example the default attrsay 7 takes text
    // colour 7, QColor(0, 128, 0), on background 0, the palette's button colour.
    const QColor base[19] = {p.color(QPalette::Button),
                             Qt::cyan,
                             Qt::black,
                             Qt::blue,
                             Qt::darkGray,
                             Qt::magenta,
                             Qt::gray,
                             QColor(0, 128, 0),
                             Qt::green,
                             Qt::lightGray,
                             QColor(128, 0, 0),
                             QColor(0, 0, 128),
                             QColor(128, 128, 0),
                             QColor(128, 0, 128),
                             Qt::red,
                             QColor(192, 192, 192),
                             QColor(0, 128, 128),
                             Qt::white,
                             Qt::yellow};
    for (int i = 0; i < 19; ++i)
        VcWin[i] = base[i];
    // The system colours 1-24 in their order, as this platform's palette has them.
    const QColor system[24] = {
        QColor(0, 128, 128),                // background (desktop)
        p.color(QPalette::Highlight),       // active caption
        p.color(QPalette::Mid),             // inactive caption
        p.color(QPalette::Window),          // menu
        p.color(QPalette::Base),            // window
        p.color(QPalette::Shadow),          // window frame
        p.color(QPalette::WindowText),      // menu text
        p.color(QPalette::Text),            // window text
        p.color(QPalette::HighlightedText), // caption text
        p.color(QPalette::Button),          // active border
        p.color(QPalette::Button),          // inactive border
        p.color(QPalette::Mid),             // application workspace
        p.color(QPalette::Highlight),       // highlight
        p.color(QPalette::HighlightedText), // highlight text
        p.color(QPalette::Button),          // button face
        p.color(QPalette::Dark),            // button shadow
        p.color(QPalette::PlaceholderText), // grey text
        p.color(QPalette::ButtonText),      // button text
        p.color(QPalette::Light),           // inactive caption text
        p.color(QPalette::Light),           // button highlight
        p.color(QPalette::Shadow),          // 3-D dark shadow
        p.color(QPalette::Midlight),        // 3-D light
        p.color(QPalette::ToolTipText),     // info text
        p.color(QPalette::ToolTipBase),     // info background
    };
    // The 24 system colours land at indexes 19 to 42.
    for (int i = 0; i < 24; ++i)
        VcWin[19 + i] = system[i];
    // The rest of the 50 entries, 43 to 49, are black.
    for (int i = 43; i < 50; ++i)
        VcWin[i] = Qt::black;
}

// Null when no window is current; the writers below use that to write nothing.
TWdoForm* current_form()
{
    return wisopen(wcurrent) ? winfo[wcurrent].form : nullptr;
}

// With owner null or equal to the current form, the label goes on the form with its cell size and
// label offsets, joins its erase list and records where says continues; any other owner gets
// offsets 0 and keeps the label outside every erase list.
TLabelSay* write_text(QWidget* owner, int row, int col, const char* text, std::uint32_t attr,
                      bool hebrew)
{
    TWdoForm* f = current_form();
    if (!owner && !f)
        return nullptr;
    // Here f is never null: the check above returned when both owner and f were null.
    if (!owner || owner == f) {
        auto* l = new TLabelSay(f, row, col, text, attr, align_mode, f->CharWidth, f->CharHeight,
                                f->LabelTop, f->LabelLeft, hebrew);
        f->AddToErase(l);
        f->LastSayTop = l->y();
        f->LastSayRight = l->x() + l->width();
        return l;
    }
    // f can be null here only when an owner was given; the cell font's metrics stand in, and
    // lm_hebfont makes that font if it does not exist yet.
    float cw = f ? f->CharWidth : lm_hebfont()->CharWidth;
    float ch = f ? f->CharHeight : lm_hebfont()->CharHeight;
    return new TLabelSay(owner, row, col, text, attr, align_mode, cw, ch, 0, 0, hebrew);
}

// Falls back to the global attrsay when no window is open.
std::uint32_t say_attr()
{
    return wisopen(wcurrent) ? winfo[wcurrent].sayattr : attrsay;
}

} // namespace

QColor lm_colour(int index)
{
    fill_colours();
    // Guards the 50-entry table: lm_colour(50) or lm_colour(-1) gives black.
    if (index < 0 || index >= 50)
        return Qt::black;
    return VcWin[index];
}

TLmLabel::TLmLabel(QWidget* owner) : QWidget(owner)
{
    // Only takes the cell font when it already exists; it does not make it.
    if (LmHebFont)
        setFont(LmHebFont->Font);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TLmLabel::setText(const QByteArray& text)
{
    Text = text;
    if (AutoSize)
        fitToText();
    update();
}

int TLmLabel::textWidth() const
{
    // Measures the painted form of the text, so the width matches what paintEvent draws; a
    // trailing 251 is measured too.
    return QFontMetrics(font()).horizontalAdvance(lm_cell_paint_text(Text.constData()));
}

void TLmLabel::fitToText()
{
    QFontMetrics fm(font());
    int w = textWidth();
    // A trailing 251 gets one font height more for the check mark; for example a text 40 pixels
    // wide in a 16-pixel font becomes a 58 x 16 label.
    if (!Text.isEmpty() && static_cast<unsigned char>(Text.back()) == 251)
        w += fm.height();
    resize(w + 2, fm.height());
}

void TLmLabel::applyAttribute(std::uint32_t attr)
{
    // In this case Colour stays unset and ParentColours stops paintEvent from filling; the font
    // and text colour are copied only when the label has a parent.
    if ((attr & 0xFFFF) == 0 || (attr & 0xFFFF) == 0xFFFF) {
        ParentColours = true;
        if (parentWidget()) {
            setFont(parentWidget()->font());
            FontColour = parentWidget()->palette().color(QPalette::WindowText);
        }
        return;
    }
    ParentColours = false;
    // Example: 0x0A010704 gives background VcWin[7] and text VcWin[4], bit 16 makes it bold and
    // the top byte 10 sets 10 points; a top byte of 0xF0 (-16) sets 16 pixels, and -5 to 5 keep
    // the size.
    Colour = lm_colour((attr >> 8) & 0xFF);
    FontColour = lm_colour(attr & 0xFF);
    // Starting from the cell font means bold or a size from an earlier attribute does not carry
    // over; without the cell font the label's current font is used and they do carry over.
    QFont f = LmHebFont ? LmHebFont->Font : font();
    if (attr & 0x10000)
        f.setBold(true);
    int size = static_cast<std::int8_t>((attr >> 24) & 0xFF);
    if (size > 5)
        f.setPointSize(size);
    else if (size < -5)
        f.setPixelSize(-size);
    setFont(f);
}

void TLmLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!ParentColours)
        p.fillRect(rect(), Colour);
    p.setFont(font());
    // An invalid FontColour, as after the parent case with no parent, falls back to the palette's
    // text colour.
    p.setPen(FontColour.isValid() ? FontColour : palette().color(QPalette::WindowText));
    QByteArray text = Text;
    bool check = !text.isEmpty() && static_cast<unsigned char>(text.back()) == 251;
    // The 251 is not drawn as text; it becomes the style's check mark after the text.
    if (check)
        text.chop(1);
    QString s = lm_cell_paint_text(text.constData());
    QFontMetrics fm(font());
    int tw = fm.horizontalAdvance(s);
    // Centres the text vertically; the baseline below is this top plus the ascent.
    int y = (height() - fm.height()) / 2;
    int x;
    if (Align & Qt::AlignHCenter) {
        // A text wider than the label gets a negative x, so the clip cuts it on both sides.
        x = (width() - tw) / 2;
    } else if (Align & Qt::AlignRight) {
        // Only labels that are not auto-sized are trimmed; since the text is in visual order,
        // dropping from the start keeps its right end visible, and the loop ends at the latest
        // when the text is empty.
        if (!AutoSize && tw > width()) {
            // Too wide: drop characters from the start until the rest fits.
            while (!text.isEmpty() && tw > width()) {
                text.remove(0, 1);
                s = lm_cell_paint_text(text.constData());
                tw = fm.horizontalAdvance(s);
            }
        }
        // The max keeps the start of a still-too-wide text at the left edge.
        x = std::max(0, width() - tw - 1);
    } else {
        // The one-pixel margin on the left matches the 2 pixels fitToText adds.
        x = 1;
    }
    p.setClipRect(rect());
    p.drawText(x, y + fm.ascent(), s);
    if (check) {
        int cw = std::max(fm.horizontalAdvance('a'), fm.horizontalAdvance('0'));
        // Example: x 1, tw 40 and a character width of 8 give 41 + 12.75, cut to 53, so the check
        // mark box is 12 pixels wide unless the label's width is smaller.
        int right = std::min(width(), static_cast<int>(x + tw + 1.5 * (cw + 0.5)));
        QStyleOption opt;
        opt.initFrom(this);
        opt.rect = QRect(x + tw, 0, right - (x + tw), height());
        // State_On makes the style draw the mark checked.
        opt.state |= QStyle::State_On | QStyle::State_Enabled;
        style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &opt, &p, this);
    }
}

TLabelSay::TLabelSay(QWidget* owner, int row, int col, const char* text, std::uint32_t attr,
                     int mode, float cw, float ch, int topOffset, int leftOffset, bool hebrew)
    : TLmLabel(owner)
{
    Row = row;
    Col = col;
    const char* shown = text ? text : "";
    // A catalogue text, or the reference itself when the lookup gives "NO TEXT", is copied into
    // this 256-byte buffer; other texts are used as given.
    char own[256];
    if (std::strncmp(shown, "mspt", 4) == 0) {
        const char* t = lm_text_by_name(shown);
        if (std::strcmp(t, "NO TEXT") != 0)
            shown = t;
        lm_copy_text(own, sizeof own, shown);
        shown = own;
    }
    // Set before applyAttribute and fitToText so that those two steps see a centred, auto-sized
    // label.
    Align = Qt::AlignHCenter;
    AutoSize = true;
    applyAttribute(attr);
    // The face is swapped after applyAttribute so the attribute's bold and size stay.
    if (hebrew && LmHebFont) {
        QFont f = font();
        f.setFamily(lm_face_name(LmHebFont->HebFaceName));
        setFont(f);
    }
    Text = QByteArray(shown);
    fitToText();
    // Example: row 3, ch 16 and topOffset 4 give top 52.
    int top = static_cast<int>(row * ch + topOffset);
    // n counts the stored bytes: placement works in cells (n x cw), while lw is the label's width
    // in pixels.
    int n = static_cast<int>(std::strlen(shown));
    int lw = width();
    int ownerW = owner ? owner->width() : 0;
    int left;
    if (LmBiDiMode == 1) {
        if (mode == AT_RIGHT)
            left = static_cast<int>((col + n) * cw - lw);
        else if (mode == AT_CENTRE)
            left = (ownerW - lw) / 2;
        else
            left = static_cast<int>(col * cw);
    } else {
        // W is the owner's width in cells, 0 when the cell width is not positive.
        double W = cw > 0 ? ownerW / cw : 0;
        if (mode == AT_CENTRE) {
            col = 0;
        } else {
            // Mirroring, for example W 80: col 10 with n 5 gives 65; col 78 gives -3, raised to 1.
            int c = static_cast<int>(W - col - n);
            col = c >= 1 ? c : 1;
        }
        // R is the right end: the smaller of the label's own width and its cell span; col 65, cw
        // 8, lw 42 give min(562, 560) = 560.
        int R = static_cast<int>(std::min(col * cw + lw, (col + n) * cw));
        if (owner && R >= ownerW) {
            // Example: ownerW 560 and R 560 give shift 5, and the owner grows to 570.
            int shift = (R + 10 - ownerW) / 2;
            // Only direct children move; their own children move with them.
            for (QWidget* c : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c != this)
                    c->move(c->x() + shift, c->y());
            owner->resize(R + 10, owner->height());
            // Read back after the resize so that the centring and cols use the width the owner
            // really took.
            ownerW = owner->width();
            if (auto* form = qobject_cast<TWdoForm*>(owner)) {
                if (form->pnlMazav)
                    form->pnlMazav->setGeometry(0, form->pnlMazav->y(), ownerW,
                                                form->pnlMazav->height());
                if (wisopen(form->WdoNo))
                    winfo[form->WdoNo].cols = static_cast<int>(ownerW / cw);
            }
        }
        // In this edition AT_LEFT and AT_RIGHT both place at the mirrored column; only AT_CENTRE
        // differs.
        if (mode == AT_CENTRE)
            left = (ownerW - lw) / 2;
        else
            left = static_cast<int>(col * cw);
    }
    move(left + leftOffset, top);
    // A child made after its parent is already shown stays hidden until show is called.
    show();
}

void at(int row, int col)
{
    // The global cursor is set even when no window is open.
    cs_row = row;
    cs_col = col;
    if (wisopen(wcurrent)) {
        winfo[wcurrent].currow = row;
        winfo[wcurrent].curcol = col;
    }
}

int atpush(int mode)
{
    // There is one slot: atpush(1) then atpush(2) leaves 1 saved, so both of two atpop calls
    // restore mode 1.
    align_saved = align_mode;
    align_mode = mode;
    return align_saved;
}

void atset(int mode)
{
    align_mode = mode;
}
void atpop()
{
    align_mode = align_saved;
}
int atmode()
{
    return align_mode;
}

TLabelSay* atsay(int row, int col, const char* text)
{
    return write_text(nullptr, row, col, text, say_attr(), false);
}
TLabelSay* atsayh(int row, int col, const char* text)
{
    return write_text(nullptr, row, col, text, say_attr(), true);
}
TLabelSay* atsaya(int row, int col, const char* text, std::uint32_t attr)
{
    // The sentinel also has low 16 bits 0xFFFF, which applyAttribute reads as the parent's
    // colours; it is replaced before that test.
    if (attr == 0xFFFFFFFFu)
        attr = say_attr();
    return write_text(nullptr, row, col, text, attr, false);
}
TLabelSay* atsayha(int row, int col, const char* text, std::uint32_t attr)
{
    if (attr == 0xFFFFFFFFu)
        attr = say_attr();
    return write_text(nullptr, row, col, text, attr, true);
}
TLabelSay* atsayon(QWidget* owner, int row, int col, const char* text)
{
    return write_text(owner, row, col, text, say_attr(), false);
}

void watsaya(int wno, int row, int col, const char* text, std::int32_t attr)
{
    if (!wisopen(wno))
        return;
    int previous = wcurrent;
    wat(wno, row, col);
    // Setting wcurrent directly makes write_text use wno's form without changing the display;
    // wcurrent is put back afterwards.
    wcurrent = wno;
    // Any attr with bit 31 set, such as one whose size byte is negative, counts as negative here
    // and means sayattr.
    std::uint32_t a = attr < 0 ? winfo[wno].sayattr : static_cast<std::uint32_t>(attr);
    write_text(nullptr, row, col, text, a, false);
    wcurrent = previous;
}

void watsay(int wno, int row, int col, const char* text)
{
    watsaya(wno, row, col, text, -1);
}

int says(const char* text)
{
    TWdoForm* f = current_form();
    if (!f)
        return static_cast<int>(attrsay);
    // The constructor's own placement is overridden by the move that follows.
    auto* l = new TLabelSay(f, 0, 0, text, winfo[wcurrent].sayattr, AT_LEFT, f->CharWidth,
                            f->CharHeight, f->LastSayTop, 0, false);
    // Placed right after the last text, whatever the edition's mirroring.
    l->move(f->LastSayRight, f->LastSayTop);
    f->AddToErase(l);
    // Only the right end advances, so successive says calls run left to right on the row of the
    // last text.
    f->LastSayRight += l->width();
    return l->width();
}

QFrame* bevel(int top, int left, int bottom, int right, int shape, int style)
{
    TWdoForm* f = current_form();
    if (!f)
        return nullptr;
    auto* b = new QFrame(f);
    b->setObjectName("TBevel");
    // Example: cells (2,3)-(4,10), cw 8, ch 16 and offsets 0 give x 23, y 31, width 66 and height
    // 50: one pixel outside each side.
    int x = static_cast<int>(left * f->CharWidth + f->LabelLeft - 1);
    int y = static_cast<int>(top * f->CharHeight + f->LabelTop - 1);
    int h = static_cast<int>((bottom - top + 1) * f->CharHeight + 2);
    int w = static_cast<int>((right - left + 1) * f->CharWidth + 2);
    if (shape == BS_TOPLINE) {
        b->setFrameStyle(QFrame::HLine | (style == BV_RAISED ? QFrame::Raised : QFrame::Sunken));
        // A top line keeps the box's width but only 2 pixels of height.
        h = 2;
    } else {
        // BS_BOX draws a panel and BS_FRAME draws a box outline.
        b->setFrameStyle((shape == BS_BOX ? QFrame::Panel : QFrame::Box) |
                         (style == BV_RAISED ? QFrame::Raised : QFrame::Sunken));
    }
    b->setGeometry(x, y, w, h);
    // The frame lets clicks through to the controls under it, and lower puts it behind the texts.
    b->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->show();
    b->lower();
    f->AddToErase(b);
    return b;
}

QFrame* box(int top, int left, int bottom, int right)
{
    return bevel(top, left, bottom, right, top == bottom ? BS_TOPLINE : BS_FRAME, BV_LOWERED);
}

void erabox(int wno, int top, int left, int bottom, int right, std::uint32_t)
{
    if (wisopen(wno) && winfo[wno].form)
        winfo[wno].form->EraBox(top, left, bottom, right);
}

void eraeola(std::uint32_t attr)
{
    if (!wisopen(wcurrent))
        return;
    const WINF& w = winfo[wcurrent];
    // Example: cursor (5,10) in a window of 80 columns erases cells (5,10)-(5,80).
    erabox(wcurrent, w.currow, w.curcol, w.currow, w.cols, attr);
}

void eraeol()
{
    eraeola(normattr);
}

void erasew(int wno)
{
    if (!wisopen(wno))
        return;
    WINF& w = winfo[wno];
    // Cursor and scroll go back to the top-left even when the window has no form.
    w.currow = w.curcol = w.firstrow = w.firstcol = 0;
    if (w.form) {
        w.form->Werase();
        if (w.flags & W_KEYBAR)
            wnobuttons(wno);
    }
}

void erase()
{
    erasew(wcurrent);
}

void erasea(std::uint32_t)
{
    erasew(wcurrent);
    // at also sets cs_row and cs_col, unlike erasew.
    at(0, 0);
}

void bell()
{
    // The counter rises even where the beep makes no sound.
    ++lm_bell_count;
    QApplication::beep();
}

void blank(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p)
        *p = ' ';
}

int urgntmsg(const char* title, const char* text)
{
    int L =
        static_cast<int>(std::max(std::strlen(title ? title : ""), std::strlen(text ? text : "")));
    // Example: a 30-character text gives columns 30-63; a 60-character one gives right 93, shifted
    // left to 16-79; when even left 0 does not make it fit, the window stays wider.
    if (L < 21)
        L = 21;
    int top = 12, bottom = 15, left = 30, right = L + 33;
    while (bottom > 24) {
        --top;
        --bottom;
    }
    while (right > 79 && left > 0) {
        --left;
        --right;
    }
    int wno = cbwopen_nocheck(top, left, bottom, right, title, W_DIALOG | W_BORDER, 0, 0, 2, 0);
    if (wno < 0)
        return -1;
    int previous = wselect(wno);
    // The window just selected is current, so atsay writes into it; the label is then centred
    // across the form.
    TLabelSay* l = atsay(0, 1, text);
    if (l)
        l->move((winfo[wno].form->width() - l->width()) / 2, l->y());
    static const int esc_action[] = {9};
    wbuttonsa(wno, 1, esc_action, 1);
    wshow(wno);
    bell();
    // With the filter off, getone returns keys unfiltered; the old filter is kept and put back
    // after the window closes.
    LmKbFunc filter = setkbfunc(nullptr);
    while (getone() != K_ESC)
        bell();
    wclose(wno);
    setkbfunc(filter);
    // The previous window is reselected only if it is still open.
    if (wisopen(previous))
        wselect(previous);
    return 0;
}

void helpclose() {}
