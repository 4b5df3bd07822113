// The entry field control: draws the stored text in its stored order, the
// caret at a character, and records clicks and mouse selections.
#include "textwin/vcmemo.h"

#include "textwin/celltext.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

// One hook shared by every memo; while it is null, focusInEvent only repaints.
void (*TVcMemo::FocusRoutine)(TVcMemo* memo) = nullptr;

TVcMemo::TVcMemo(QWidget* owner, void* field, void* table)
    : TLmMemo(owner), Field(field), Table(table)
{
    hide();
    setReadOnly(true); // keys go to the key reader, never into the text
    setFocusPolicy(Qt::ClickFocus);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setCursor(Qt::IBeamCursor);
    // Base is only the starting colour; setBackground replaces it and paintEvent fills with
    // whatever is stored.
    background_ = palette().color(QPalette::Base);
}

TVcMemo::~TVcMemo() = default;

void TVcMemo::setFieldText(const QByteArray& text)
{
    // Unchanged text returns here, so the selection stays as it is and nothing repaints.
    if (text == text_)
        return;
    text_ = text;
    // The reading form is kept as the memo's plain text for snapshots.
    setStoredText(text);
    // The selection is cut to the new text, but the caret is not. Example: text shrinks from 10 to
    // 4 characters with SelStart 6 and SelLength 3, giving SelStart 4 and SelLength min(3, 0) = 0.
    SelStart = std::min<int>(SelStart, static_cast<int>(text_.size()));
    SelLength = std::min<int>(SelLength, static_cast<int>(text_.size()) - SelStart);
    viewport()->update();
}

void TVcMemo::setCaret(int index, bool insert)
{
    if (index == caret_ && insert == caretInsert_)
        return;
    caret_ = index;
    caretInsert_ = insert;
    viewport()->update();
}

void TVcMemo::setSelection(int start, int length)
{
    // Negative values become 0; there is no upper bound here, so callers must keep the range
    // within the text.
    SelStart = std::max(0, start);
    SelLength = std::max(0, length);
    viewport()->update();
}

void TVcMemo::setBackground(const QColor& colour)
{
    background_ = colour;
    viewport()->update();
}

int TVcMemo::advance(int chars) const
{
    QFontMetrics fm(font());
    // QByteArray::left returns the whole text when chars exceeds its size, so advance(size) is the
    // full width of the painted form.
    return fm.horizontalAdvance(lm_cell_paint_text(text_.left(chars).constData()));
}

int TVcMemo::textLeft() const
{
    if (!RightAligned)
        return 2;
    // The text ends 2 pixels from the right edge but never starts left of 2. Example: viewport 100
    // wide, text 120 wide gives max(2, -22) = 2, so the tail runs past the right edge.
    return std::max(2, viewport()->width() - 2 - advance(static_cast<int>(text_.size())));
}

int TVcMemo::charAt(int x) const
{
    const int left = textLeft();
    if (x < left)
        return -1;
    // Returns the first character whose right edge lies beyond x; each step measures the prefix
    // afresh.
    for (int i = 0; i < text_.size(); ++i)
        if (x < left + advance(i + 1))
            return i;
    return static_cast<int>(text_.size());
}

void TVcMemo::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    p.fillRect(all, background_);
    const QFontMetrics fm(font());
    const int left = textLeft();
    // Text, selection and caret share this top and the font height, so they line up vertically
    // centred.
    const int top = (all.height() - fm.height()) / 2;
    // The selection is filled before the text is drawn, so the text stays on top of it.
    if (SelLength > 0) {
        const int x0 = left + advance(SelStart);
        const int x1 = left + advance(SelStart + SelLength);
        p.fillRect(QRect(x0, top, x1 - x0, fm.height()), palette().color(QPalette::Highlight));
    }
    p.setFont(font());
    p.setPen(palette().color(QPalette::Text));
    p.drawText(left, top + fm.ascent(), lm_cell_paint_text(text_.constData()));
    // The caret shows only while the memo has focus and an index is set.
    if (caret_ >= 0 && hasFocus()) {
        const int x = left + advance(caret_);
        p.fillRect(QRect(x, top, caretInsert_ ? 2 : 1, fm.height()),
                   palette().color(QPalette::Text));
    }
}

void TVcMemo::mousePressEvent(QMouseEvent* event)
{
    // The filter sees the press first; returning true skips focusing, clickPos and the selection.
    if (ClickFilter && ClickFilter(this, event))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const int c = charAt(static_cast<int>(event->position().x()));
    const int n = static_cast<int>(text_.size());
    // clickPos counts from 1: the character clicked on.
    clickPos = std::clamp(c, 0, std::max(0, n - 1)) + 1;
    anchor_ = std::clamp(c, 0, n);
    setSelection(anchor_, 0);
}

void TVcMemo::mouseMoveEvent(QMouseEvent* event)
{
    // anchor_ is -1 outside a drag, so moves without a press that began here do nothing.
    if (anchor_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int n = static_cast<int>(text_.size());
    int c = std::clamp(charAt(static_cast<int>(event->position().x())), 0, n);
    // Whole characters between the anchor and the one under the mouse.
    const int from = std::min(anchor_, c);
    // Moving right includes the character under the mouse; moving left stops before the anchor's.
    // Example: anchor 2, mouse on 5 selects 2 to 5 (length 4); mouse on 0 selects 0 and 1 (length
    // 2).
    const int to = std::min(n, std::max(anchor_, c) + (c >= anchor_ ? 1 : 0));
    setSelection(from, c == anchor_ ? 0 : to - from);
}

void TVcMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // When the filter takes the release, anchor_ is not reset, and later moves with the left
    // button held still extend the selection.
    if (ClickFilter && ClickFilter(this, event))
        return;
    anchor_ = -1;
}

void TVcMemo::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler is not called, so a double click selects nothing.
    event->accept();
}

void TVcMemo::focusInEvent(QFocusEvent* event)
{
    TLmMemo::focusInEvent(event);
    // Only focus gained by a mouse click runs the hook; tab or program focus does not.
    if (event->reason() == Qt::MouseFocusReason && FocusRoutine)
        FocusRoutine(this);
    viewport()->update();
}
