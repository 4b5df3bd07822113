// The self-drawing controls: memo, panels, combo and list boxes.
#include "textwin/controls.h"

#include "shell/state.h"
#include "textwin/cellfont.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextBlock>

// Measures the painted form of the stored text and picks a left edge and a baseline from the
// alignments. It then fills the background and draws clipped to rect; right alignment first trims
// the text until it fits.
void lmdrawtext(QPainter& p, const char* text, const QFont& font, QRect* rect, int halign,
                int valign, const QColor& fg, const QColor& bg, bool setRight, const QRect* fill)
{
    // A null text draws as empty: only the background is painted.
    QByteArray t(text ? text : "");
    QFontMetrics fm(font);
    QString s = lm_cell_paint_text(t.constData());
    int w = fm.horizontalAdvance(s);
    int h = fm.height();
    // Centring a text wider than the rectangle would cut both ends, so it falls back to right
    // alignment and its trimming.
    if (halign == 2 && w > rect->width())
        halign = 1;
    int top = rect->top();
    if (valign == 2)
        top = rect->top() + (rect->height() - h) / 2;
    else if (valign == 1)
        top = std::max(rect->top(), rect->bottom() + 1 - h - 1);
    int left = rect->left();
    if (halign == 2) {
        left = rect->left() + (rect->width() - w) / 2;
    } else if (halign == 1) {
        // Too wide: a right-to-left text loses its end, any other its start.
        bool rtl = LmBiDiMode == 1;
        // Drops one stored byte per pass and measures again; once the text is empty the loop ends,
        // even if nothing fits.
        while (!t.isEmpty() && w > rect->width()) {
            if (rtl)
                t.chop(1);
            else
                t.remove(0, 1);
            s = lm_cell_paint_text(t.constData());
            w = fm.horizontalAdvance(s);
        }
        // Leaves a one-pixel margin on the right and is clamped to the left edge: a 40-pixel text
        // in a rectangle from 0 to 99 starts at 59.
        left = std::max(rect->left(), rect->right() + 1 - w - 1);
    }
    // The fill comes before the clip, so a fill rectangle larger than rect is painted whole.
    p.fillRect(fill ? *fill : *rect, bg);
    p.save();
    // Left-aligned texts are never trimmed, so the clip cuts whatever overflows.
    p.setClipRect(*rect);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(left, top + fm.ascent(), s);
    p.restore();
    // Lets the caller learn where the drawn text ends.
    if (setRight)
        rect->setRight(left + w - 1);
}

// ---- TLmMemo -----------------------------------------------------------------

TLmMemo::TLmMemo(QWidget* owner) : QPlainTextEdit(owner)
{
    setFont(lm_hebfont()->Font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (LmBiDiMode)
        setLayoutDirection(Qt::RightToLeft);
}

// The displayed text converted back to the stored bytes, which is the form hasHebrew and the
// callers work on.
QByteArray TLmMemo::storedText() const
{
    return lm_cell_store_text(toPlainText());
}

void TLmMemo::setStoredText(const QByteArray& text)
{
    setPlainText(lm_cell_reading_text(text.constData()));
}

bool TLmMemo::hasHebrew() const
{
    // Looks for any stored byte from 0x80 to 0x9A.
    for (unsigned char c : storedText())
        if (c >= 0x80 && c <= 0x9A)
            return true;
    return false;
}

void TLmMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // With such bytes, a left release clears the selection and puts the cursor and clickPos at 0
    // before the filter runs, so the filter sees position 0.
    if (event->button() == Qt::LeftButton && hasHebrew()) {
        QTextCursor c = textCursor();
        c.clearSelection();
        c.setPosition(0);
        setTextCursor(c);
        clickPos = 0;
        viewport()->update();
    }
    // A filter that returns true consumes the event, and the base handler never runs.
    if (ClickFilter && ClickFilter(this, event))
        return;
    QPlainTextEdit::mouseReleaseEvent(event);
}

void TLmMemo::mousePressEvent(QMouseEvent* event)
{
    if (ClickFilter && ClickFilter(this, event))
        return;
    // With Qt::NoContextMenu (value 0), a right press is dropped before the base handler can move
    // the cursor.
    if (event->button() == Qt::RightButton && !contextMenuPolicy())
        return;
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (hasHebrew()) {
            clickPos = 0;
            viewport()->update();
        } else {
            // Read after the base handler has moved the cursor to the click point.
            clickPos = textCursor().position();
        }
    }
}

void TLmMemo::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting stops the event from reaching the parent, and no menu is shown.
    event->accept(); // no popup of its own
}

void TLmMemo::keyPressEvent(QKeyEvent* event)
{
    bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                 event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                 event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    // Shifted arrows, Home and End are swallowed after keyset(0), so the base editor never extends
    // a selection from the keyboard.
    if (arrow && (event->modifiers() & Qt::ShiftModifier)) {
        keyset(0); // memos never select by keyboard
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- TLmPanel ------------------------------------------------------------------

TLmPanel::TLmPanel(QWidget* owner) : QFrame(owner)
{
    setFont(lm_hebfont()->Font);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
}

void TLmPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    // The caption area is inset by the bevel and the frame line on each side, and its top is moved
    // 2 pixels further down.
    int bw = BevelWidth + lineWidth();
    QRect r(bw, bw + 2, width() - 2 * bw, height() - 2 * bw);
    // The drop-down button's width is taken off the left side.
    if (ActiveOptions)
        r.setLeft(r.left() + DropButtonWidth);
    // Vertically centred and aligned by the panel's Alignment; the background is refilled in the
    // window colour.
    lmdrawtext(p, Caption.constData(), font(), &r, Alignment, 2,
               palette().color(QPalette::WindowText), palette().color(QPalette::Window), false,
               nullptr);
}

// ---- TVcBasePanel -----------------------------------------------------------------

TVcBasePanel::TVcBasePanel(QWidget* parent, const char* caption, int height, int width, int left,
                           int top, int wno)
    : QFrame(parent)
{
    // Kept hidden while it is placed and given its caption, then shown at the end.
    hide();
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setGeometry(left, top, width, height);
    setFocusPolicy(Qt::StrongFocus);
    // The window's font is used only when window wno is open and has a form; the caption label
    // needs the same form for its character size.
    if (wisopen(wno) && winfo[wno].form)
        setFont(winfo[wno].form->font());
    if (caption && *caption && wisopen(wno) && winfo[wno].form) {
        TWdoForm* f = winfo[wno].form;
        CaptionLabel = new TLabelSay(this, 1, 0, caption, winfo[wno].sayattr, AT_LEFT, f->CharWidth,
                                     f->CharHeight, 0, 0, false);
        CaptionLabel->ParentColours = false;
        CaptionLabel->FontColour = lm_colour(19 + 18); // highlight text
        CaptionLabel->Colour = lm_colour(19 + 2);      // inactive caption
        // The label sits at the panel's right side, 4 pixels in from the edge and 7 pixels down.
        CaptionLabel->move(width - 4 - CaptionLabel->width(), 7);
    }
    show();
}

bool TVcBasePanel::event(QEvent* e)
{
    // Recolours the caption when focus changes, and still passes every event on to QFrame.
    if (CaptionLabel && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        CaptionLabel->Colour = lm_colour(e->type() == QEvent::FocusIn ? 19 + 12 : 19 + 2);
        CaptionLabel->update();
    }
    return QFrame::event(e);
}

// ---- choice lists -------------------------------------------------------------------

namespace
{

// Items right-aligned, the focused one in the caption colours.
class StoredItemDelegate : public QStyledItemDelegate
{
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Multiplies a pixel-size item font; fonts sized in points ignore it.
    double scale = 1.0;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Items paint the stored bytes kept under Qt::UserRole, not the display text.
        QByteArray text = index.data(Qt::UserRole).toByteArray();
        bool focused = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        QColor bg = focused ? lm_colour(19 + 1) : option.palette.color(QPalette::Base);
        QColor fg = focused ? lm_colour(19 + 8) : option.palette.color(QPalette::Text);
        QFont f = option.font;
        if (scale != 1.0 && f.pixelSize() > 0)
            f.setPixelSize(static_cast<int>(f.pixelSize() * scale));
        QRect r = option.rect;
        // Right-aligned, so a too-long item is trimmed at its start or end as lmdrawtext decides.
        lmdrawtext(*p, text.constData(), f, &r, 1, 2, fg, bg, false, nullptr);
    }
};

} // namespace

TLmComboBox::TLmComboBox(QWidget* owner) : QComboBox(owner)
{
    QFont f = lm_hebfont()->Font;
    // The font shrinks to 93% only when the main window's form is at least 1280 by 900 and the
    // font is pixel-sized.
    if (VcMainWdo && winfo[VcMainWdo].form && winfo[VcMainWdo].form->width() >= 1280 &&
        winfo[VcMainWdo].form->height() >= 900 && f.pixelSize() > 0)
        f.setPixelSize(static_cast<int>(f.pixelSize() * 0.93));
    setFont(f);
    setItemDelegate(new StoredItemDelegate(this));
    connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 (the box emptied) shows one blank. ChangeRoutine gets the stored Field
        // and Table and the current window number.
        ShownText = i >= 0 ? storedItem(i) : QByteArray(" ");
        if (ChangeRoutine)
            ChangeRoutine(Field, Table, wcurrent, this);
        update();
    });
}

void TLmComboBox::addStoredItem(const QByteArray& text)
{
    addItem(lm_cell_reading_text(text.constData()), text);
}

QByteArray TLmComboBox::storedItem(int index) const
{
    return itemData(index, Qt::UserRole).toByteArray();
}

void TLmComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Clearing currentText lets the style draw only the frame and the arrow; the text comes from
    // ShownText below.
    opt.currentText.clear();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The text area leaves out the arrow, which is on the left in BiDi mode. In that mode the text
    // is left-aligned, otherwise right-aligned.
    QRect r = LmBiDiMode ? QRect(sb + 2, 2, width() - sb - 2, height() - 3)
                         : QRect(0, 2, width() - (sb + 2), height() - 3);
    lmdrawtext(p, ShownText.constData(), font(), &r, LmBiDiMode ? 0 : 1, 2,
               palette().color(QPalette::Text), palette().color(QPalette::Base), false, nullptr);
}

void TLmComboBox::keyPressEvent(QKeyEvent* event)
{
    int k = event->key();
    bool ours = k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape ||
                k == Qt::Key_Tab || k == Qt::Key_Backtab;
    // keyset(0) is called for every key except Enter, Escape and the tabs; all keys still reach
    // the box.
    if (!ours)
        keyset(0); // the box keeps letters and arrows for itself
    QComboBox::keyPressEvent(event);
}

void TAdvanceLmComboBox::focusInEvent(QFocusEvent* event)
{
    // Taken before the base handler runs, so it is the index the box had when focus arrived.
    FocusIndex = currentIndex();
    TLmComboBox::focusInEvent(event);
}

TLmListBox::TLmListBox(QWidget* owner) : QListWidget(owner)
{
    setFont(lm_hebfont()->Font);
    auto* d = new StoredItemDelegate(this);
    // List items draw at 95% of the pixel font size.
    d->scale = 0.95;
    setItemDelegate(d);
    setLayoutDirection(Qt::RightToLeft);
}

void TLmListBox::addStoredItem(const QByteArray& text)
{
    auto* item = new QListWidgetItem(lm_cell_reading_text(text.constData()));
    item->setData(Qt::UserRole, text);
    // Rows are two pixels shorter than the cell font's character height, and never under 1 pixel.
    item->setSizeHint(QSize(0, std::max(1, static_cast<int>(lm_hebfont()->CharHeight) - 2)));
    addItem(item);
}

QByteArray TLmListBox::storedItem(int index) const
{
    QListWidgetItem* i = item(index);
    return i ? i->data(Qt::UserRole).toByteArray() : QByteArray();
}

void TLmListBox::mouseDoubleClickEvent(QMouseEvent*)
{
    // The event goes no further: a double click only feeds key 13 to the key reader.
    lm_send_keydown(nullptr, 13);
}
