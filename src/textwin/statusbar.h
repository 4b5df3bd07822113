// Status bars: a bar of text fields separated by raised bevels, and the main
// window's bar with its named fields.
#pragma once
#include <QFont>
#include <QFrame>
#include <QList>

class TLmLabel;
class QColor;

class TLmBaseStatusBar : public QFrame
{
    Q_OBJECT

  public:
    // colours: one per field or null; widths: relative widths of count fields.
    TLmBaseStatusBar(QWidget* parent, const QColor* colours, const int* widths, int count);
    QList<TLmLabel*> Fields;
    int Unit = 0;
    void layoutFields();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QList<QFrame*> bevels_;
    QList<int> widths_;
};

class TLmStatusBar : public TLmBaseStatusBar
{
    Q_OBJECT

  public:
    explicit TLmStatusBar(QWidget* parent);
    TLmStatusBar(QWidget* parent, const int* widths, int count);
};

// Height of a status bar for the display scale of the main window (the
// least; a bar is as tall as its font needs).
int lm_statusbar_height();
// Pixel height that a text of a status bar's font needs, descenders included.
int lm_statusbar_text_height(const QFont& font);

void lmstatustext(TLmBaseStatusBar* bar, int index, const char* text);
void lmstatusmode(TLmBaseStatusBar* bar, int n);
void lmstatuslang(TLmBaseStatusBar* bar, int n);
void lmstatusinit(TLmBaseStatusBar* bar, const char* text2, const char* text3);
