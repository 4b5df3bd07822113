// Cell output: texts written at cells of the current window as TLabelSay
// controls, attribute codes and their colour table, boxes, erasing, the
// alignment mode and the small output helpers.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QWidget>
#include <cstdint>

class QFrame;

// ---------------------------------------------------------------------------
// Attributes and colours
//
// An attribute code: bits 0-7 the text colour and 8-15 the background (indexes
// of VcWin), bit 16 bold, bits 24-31 a signed font size in points (used only
// beyond +-5). Low 16 bits 0 or 0xFFFF: the parent's font and colours.

// Cell output's state in one record, as the program starts; the names below
// are the program's names for its fields. lm_cells_reset puts it back.
struct LmCellState {
    QColor colours[50] = {};
    bool colours_filled = false;
    std::uint32_t attrsay = 7, attrag = 0x70, attrnag = 7, normattr = 7;
    int attrLine = 11, attrFld = 3, attrBk = 42;
    int bell_count = 0;
    int align_mode = 0;  // alignment of new texts (atset / atpush)
    int align_saved = 0; // the mode atpush replaced
};
extern LmCellState lm_cell_state;
void lm_cells_reset();

// Colour table indexed by the colour bytes of an attribute code: 0-18 fixed
// colours (0 the dialog face), 19-42 the palette's system colours, 43-49 black.
// Filled on the first lm_colour call; read it through lm_colour.
inline constexpr auto& VcWin = lm_cell_state.colours;
// VcWin[index], filling the table first if needed; black outside 0..49.
QColor lm_colour(int index);

// Defaults when no window is open: texts, entry fields being read / at rest,
// erasing. attrLine, attrFld and attrBk are colour indexes of the grids.
inline constexpr std::uint32_t& attrsay = lm_cell_state.attrsay;
inline constexpr std::uint32_t& attrag = lm_cell_state.attrag;
inline constexpr std::uint32_t& attrnag = lm_cell_state.attrnag;
inline constexpr std::uint32_t& normattr = lm_cell_state.normattr;
inline constexpr int& attrLine = lm_cell_state.attrLine;
inline constexpr int& attrFld = lm_cell_state.attrFld;
inline constexpr int& attrBk = lm_cell_state.attrBk;

// Alignment of written texts: 0 from the column, 1 ending at the column
// span, 2 centred in the window.
enum : int { AT_LEFT = 0, AT_RIGHT = 1, AT_CENTRE = 2 };

// ---------------------------------------------------------------------------
// Labels

// A text painted in the cell font from its stored form.
class TLmLabel : public QWidget
{
    Q_OBJECT

  public:
    // A child of owner, in the cell font when it exists.
    explicit TLmLabel(QWidget* owner);
    QByteArray Text; // stored form (code page 862, visual order)
    Qt::Alignment Align = Qt::AlignHCenter;
    bool AutoSize = true;      // setText resizes the label to its text
    bool ParentColours = true; // no fill; the parent's font and text colour
    QColor Colour;             // label background
    QColor FontColour;
    // Stores the text, fits the label to it when AutoSize, repaints.
    void setText(const QByteArray& text);
    // Takes colours, bold and size from an attribute code (see above); low 16
    // bits 0 or 0xFFFF: the parent's font and text colour, no fill.
    void applyAttribute(std::uint32_t attr);
    // Pixel width of the whole text in the label's font.
    int textWidth() const;
    // Resizes to the text width + 2 (one font height more for a trailing
    // check mark, character 251) by one font height.
    void fitToText();

  protected:
    // Fills with Colour unless ParentColours; aligns by Align (a right-aligned
    // label that is not auto-sized drops leading characters until the text
    // fits); a trailing 251 is drawn as a menu check mark.
    void paintEvent(QPaintEvent* event) override;
};

// One written text, placed at its cell when constructed and shown at once.
class TLabelSay : public TLmLabel
{
    Q_OBJECT

  public:
    // owner, row, column, text, attribute, mode, cell width, cell height,
    // top offset, left offset, Hebrew character set.
    // A text "mspt<N>" shows text N of the catalogue (the reference itself when
    // there is none), at most 255 characters. Top = row x ch + topOffset. The
    // Hebrew edition places from the column as the mode says; the English one
    // mirrors the column (W - col - length, at least 1) and, when the text
    // would pass the owner's right edge, widens the owner to 10 pixels past it,
    // moving its other children right by half the growth (a TWdoForm's title
    // panel and its window's cols follow).
    TLabelSay(QWidget* owner, int row, int col, const char* text, std::uint32_t attr, int mode,
              float cw, float ch, int topOffset, int leftOffset, bool hebrew);
    int Row = 0; // row and column as given (before mirroring)
    int Col = 0;
};

// ---------------------------------------------------------------------------
// Cursor and alignment mode

// Sets cs_row / cs_col and the current window's cursor. Texts are written at
// the cell their call names, not at this cursor.
void at(int row, int col);
// Saves the alignment mode in its one saved copy (a second push overwrites
// it), sets mode and returns the previous mode.
int atpush(int mode);
// Sets the alignment mode without saving.
void atset(int mode);
// Restores the saved alignment mode (the saved copy stays).
void atpop();
// The alignment mode in force (AT_*).
int atmode();

// ---------------------------------------------------------------------------
// Writing texts
//
// Each writes a new label in the current window's form at (row, col) with
// the alignment mode in force, adds it to the form's erase list and records it
// as the last text written (for says). The form owns the label; it lives until
// erased or until the window closes. A text never replaces one already at the
// cell. With no current window nothing is written and the result is null.

// Writes with the window's sayattr.
TLabelSay* atsay(int row, int col, const char* text);
// As atsay, in the Hebrew face of the cell font.
TLabelSay* atsayh(int row, int col, const char* text);
// Writes with attr; 0xFFFFFFFF (-1) stands for the window's sayattr.
TLabelSay* atsaya(int row, int col, const char* text, std::uint32_t attr);
// As atsaya, in the Hebrew face.
TLabelSay* atsayha(int row, int col, const char* text, std::uint32_t attr);
// Writes onto owner (a form or panel) with the current window's sayattr and
// cell size (attrsay and the cell font's with no window), offsets 0, outside
// any erase list: owner owns it. owner null or the current form: as atsay.
TLabelSay* atsayon(QWidget* owner, int row, int col, const char* text);
// Writes in window wno as if it were current: its cursor moves to (row, col),
// then the current window is restored (the display stack is not touched).
// Nothing for a window that is not open.
void watsay(int wno, int row, int col, const char* text);
// As watsay with attr; a negative attr stands for the window's sayattr.
void watsaya(int wno, int row, int col, const char* text, std::int32_t attr);
// Writes the text right after the last text written in the current window,
// unmirrored, and moves that end past it. Returns the label's width in pixels;
// with no current window writes nothing and returns attrsay.
int says(const char* text);

// ---------------------------------------------------------------------------
// Boxes and erasing (cell rectangles, never mirrored)

// A lowered frame around the cells, a single line when top == bottom. As
// bevel.
QFrame* box(int top, int left, int bottom, int right);
// A frame of shape BS_* and style BV_* one pixel outside the cells, behind the
// texts, in the current form's erase list. Null with no current window.
QFrame* bevel(int top, int left, int bottom, int right, int shape, int style);
// Deletes the erase-list controls of window wno that lie wholly inside the
// cells (clamped to the window's virtual size); controls crossing the edge
// stay, and so do the controls of the fields being read (the form's
// KeepList). attr is not used. Nothing for a window that is not open.
void erabox(int wno, int top, int left, int bottom, int right, std::uint32_t attr);
// Erases from the current window's cursor to column cols of its row (erabox);
// nothing with no current window.
void eraeol();
// As eraeol; attr is not used.
void eraeola(std::uint32_t attr);
// Erases the current window (erasew).
void erase();
// Erases the current window, then at(0, 0); attr is not used.
void erasea(std::uint32_t attr);
// Deletes every erase-list control of window wno (entry-field controls too)
// and, for a key-bar window, its buttons; cursor and scroll go to 0 (cs_row /
// cs_col are left as they are). Nothing for a window that is not open.
void erasew(int wno);

// ---------------------------------------------------------------------------
// Helpers

// Counts in lm_bell_count and beeps.
void bell();
// Overwrites every character of the text with a blank up to its NUL; null is
// allowed.
void blank(char* text);
// Shows title and text in a dialog window with an Esc button and rings the
// bell; with the keyboard filter off, every key but Escape (queued ones too)
// rings it again. Escape closes the window, restores the filter and the
// previous current window: 0. -1 when the window cannot be opened.
int urgntmsg(const char* title, const char* text);
// Does nothing: there is no help file to close.
void helpclose();

// Bevel shapes and styles of bevel().
enum : int { BS_BOX = 0, BS_FRAME = 1, BS_TOPLINE = 2 };
enum : int { BV_LOWERED = 0, BV_RAISED = 1 };

// Number of bells rung (tests read it; the sound itself may be unavailable).
inline constexpr int& lm_bell_count = lm_cell_state.bell_count;
