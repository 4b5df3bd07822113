// Cell output: texts written at cells of the current window as TLabelSay
// controls, attribute codes and their colour table, boxes, erasing, the
// alignment mode and the small output helpers.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QWidget>
#include <cstdint>

class QFrame;

// Colour table indexed by the colour bytes of an attribute code.
extern QColor VcWin[50];
QColor lm_colour(int index);

extern std::uint32_t attrsay, attrag, attrnag, normattr;
extern int attrLine, attrFld, attrBk;

// Alignment of written texts: 0 from the column, 1 ending at the column
// span, 2 centred in the window.
enum : int { AT_LEFT = 0, AT_RIGHT = 1, AT_CENTRE = 2 };

class TLmLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TLmLabel(QWidget* owner);
    QByteArray Text;            // stored form (code page 862, visual order)
    Qt::Alignment Align = Qt::AlignHCenter;
    bool AutoSize = true;
    bool ParentColours = true;
    QColor Colour;              // label background
    QColor FontColour;
    void setText(const QByteArray& text);
    void applyAttribute(std::uint32_t attr);
    int textWidth() const;
    void fitToText();

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TLabelSay : public TLmLabel
{
    Q_OBJECT

public:
    // owner, row, column, text, attribute, mode, cell width, cell height,
    // top offset, left offset, Hebrew character set
    TLabelSay(QWidget* owner, int row, int col, const char* text, std::uint32_t attr, int mode,
              float cw, float ch, int topOffset, int leftOffset, bool hebrew);
    int Row = 0;
    int Col = 0;
};

void at(int row, int col);
int atpush(int mode);
void atset(int mode);
void atpop();
int atmode();

TLabelSay* atsay(int row, int col, const char* text);
TLabelSay* atsayh(int row, int col, const char* text);
TLabelSay* atsaya(int row, int col, const char* text, std::uint32_t attr);
TLabelSay* atsayha(int row, int col, const char* text, std::uint32_t attr);
TLabelSay* atsayon(QWidget* owner, int row, int col, const char* text);
void watsay(int wno, int row, int col, const char* text);
void watsaya(int wno, int row, int col, const char* text, std::int32_t attr);
int says(const char* text);
QFrame* box(int top, int left, int bottom, int right);
QFrame* bevel(int top, int left, int bottom, int right, int shape, int style);
void erabox(int wno, int top, int left, int bottom, int right, std::uint32_t attr);
void eraeol();
void eraeola(std::uint32_t attr);
void erase();
void erasea(std::uint32_t attr);
void erasew(int wno);
void bell();
void blank(char* text);
int urgntmsg(const char* title, const char* text);
void helpclose();

// Bevel shapes and styles of bevel().
enum : int { BS_BOX = 0, BS_FRAME = 1, BS_TOPLINE = 2 };
enum : int { BV_LOWERED = 0, BV_RAISED = 1 };

// Number of bells rung (tests read it; the sound itself may be unavailable).
extern int lm_bell_count;
