// TVcMemo: the single-line control of one entry field. It only shows the
// field's text (stored form, visual order) and a caret, and reports clicks
// and mouse selections; every editing rule lives in the field editors.
#pragma once
#include "textwin/controls.h"

#include <QByteArray>
#include <QColor>

class TVcMemo : public TLmMemo
{
    Q_OBJECT

  public:
    // field and table are the entry records the control belongs to.
    TVcMemo(QWidget* owner, void* field, void* table);
    ~TVcMemo() override;

    void* Field = nullptr;
    void* Table = nullptr;
    bool RightAligned = false;

    // Called when a click gives the memo the focus (the mouse jump of the
    // entry layer); null when none is installed.
    static void (*FocusRoutine)(TVcMemo* memo);

    // The shown text in its stored form.
    void setFieldText(const QByteArray& text);
    QByteArray fieldText() const { return text_; }

    // Caret before character index of the shown text; insert draws it 2
    // pixels wide, overwrite 1. index -1 removes it.
    void setCaret(int index, bool insert);
    int caretIndex() const { return caret_; }
    bool caretInsert() const { return caretInsert_; }

    // Mouse selection [SelStart, SelStart + SelLength) of the shown text.
    int SelStart = 0;
    int SelLength = 0;
    void setSelection(int start, int length);

    void setBackground(const QColor& colour);
    QColor background() const { return background_; }

    // Index of the character under x (0 .. length - 1), -1 left of the text,
    // the length right of it.
    int charAt(int x) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    int textLeft() const;
    int advance(int chars) const;

    QByteArray text_;
    int caret_ = -1;
    bool caretInsert_ = false;
    int anchor_ = -1;
    QColor background_;
};
