// Toolkit controls that draw their own texts (stored code page 862, visual
// order) and feed mouse actions back to the key reader as keys.
#pragma once
#include <QByteArray>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPlainTextEdit>

class TLabelSay;

// Draws a stored text in rect of painter's device. halign 0 left, 1 right,
// 2 centred; valign 0 top, 1 bottom, 2 centred. With setRight the rectangle's
// right edge becomes left + text width (returned through rect).
void lmdrawtext(QPainter& painter, const char* text, const QFont& font, QRect* rect, int halign,
                int valign, const QColor& fg, const QColor& bg, bool setRight, const QRect* fill);

// Memo with the cell font; clicks record a character position.
class TLmMemo : public QPlainTextEdit
{
    Q_OBJECT

  public:
    explicit TLmMemo(QWidget* owner);
    int clickPos = 0;
    bool (*ClickFilter)(TLmMemo* memo, QEvent* event) = nullptr;
    QByteArray storedText() const;
    void setStoredText(const QByteArray& text);
    bool hasHebrew() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// Panel with the cell font drawing its own caption.
class TLmPanel : public QFrame
{
    Q_OBJECT

  public:
    explicit TLmPanel(QWidget* owner);
    QByteArray Caption;
    int Alignment = 2;
    int BevelWidth = 1;
    bool ActiveOptions = false; // an active options panel shifts past its drop-down button
    int DropButtonWidth = 0;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Raised frame around a group of fields with an optional caption tab.
class TVcBasePanel : public QFrame
{
    Q_OBJECT

  public:
    TVcBasePanel(QWidget* parent, const char* caption, int height, int width, int left, int top,
                 int wno);
    TLabelSay* CaptionLabel = nullptr;

  protected:
    bool event(QEvent* event) override;
};

// Owner-drawn combo box of a choice list.
class TLmComboBox : public QComboBox
{
    Q_OBJECT

  public:
    explicit TLmComboBox(QWidget* owner);
    QByteArray ShownText;
    bool ClosedByClick = false;
    void (*ChangeRoutine)(void* field, void* table, int wno, TLmComboBox* box) = nullptr;
    void* Field = nullptr;
    void* Table = nullptr;
    void addStoredItem(const QByteArray& text);
    QByteArray storedItem(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TAdvanceLmComboBox : public TLmComboBox
{
    Q_OBJECT

  public:
    using TLmComboBox::TLmComboBox;
    int FocusIndex = -1;

  protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Owner-drawn list box of a choice list; a double click reads as Enter.
class TLmListBox : public QListWidget
{
    Q_OBJECT

  public:
    explicit TLmListBox(QWidget* owner);
    void addStoredItem(const QByteArray& text);
    QByteArray storedItem(int index) const;

  protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
