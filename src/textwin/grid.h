// String grids of the text windows: list grids (records of a list, one per
// row or group of rows) and text-block grids (a free text, one line per row).
// Cells hold stored-form texts with a direction, a state and style bytes; the
// grids never scroll by themselves: scrolling and clicks become keys.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStringList>
#include <QTableWidget>
#include <cstdint>
#include <vector>

class QScrollBar;
class TVcCustomGrid;

// Cell states.
enum : int { GS_NORMAL = 0, GS_LINE = 1, GS_EDIT = 2 };
// Cell directions.
enum : std::uint8_t { GD_LTR = 0, GD_RTL = 1, GD_CENTRE = 2 };
// Style bits of a character.
enum : std::uint8_t { GST_BOLD = 0x01, GST_ITALIC = 0x02, GST_UNDERLINE = 0x04 };
// Column flags (field kinds).
enum : int {
    GC_INTEGER = 0x02,
    GC_REAL = 0x04,
    GC_STRING1 = 0x08,
    GC_STRING2 = 0x10,
    GC_BLOCK_LTR = 0x20,
    GC_BLOCK_RTL = 0x40,
    GC_TEXT = 0x80,
};
// Grid options (the toolkit grid's).
enum : int {
    GO_FIXED_VLINE = 0x01,
    GO_FIXED_HLINE = 0x02,
    GO_VLINE = 0x04,
    GO_HLINE = 0x08,
    GO_ROW_SELECT = 0x10,
    GO_DRAW_FOCUS_SELECTED = 0x20,
};
// The check-mark cell text.
constexpr char LM_CHECK_MARK[] = "\xFB";

using LmGridDraw = int (*)(TVcCustomGrid* grid, int col, int row, const QRect& rect, int drawState);
using LmGridAfterDraw = void (*)(TVcCustomGrid* grid, int col, int row, const QRect& rect,
                                 int drawState);

// One column of a list grid, as the screen's static table gives it.
struct LmGridColumn {
    int leftCol;
    int rightCol;
    int width; // characters
    int flags; // GC_*
    int reserved;
    LmGridDraw cellDraw;
    LmGridDraw headDraw;
};

class TVcCustomGrid : public QTableWidget
{
    Q_OBJECT

  public:
    TVcCustomGrid(QWidget* parent, int wno, int rows, int cols, int headingRows);
    ~TVcCustomGrid() override;

    QScrollBar* scrollBar = nullptr;
    int ownsScrollBar = 0;
    int rowCount_ = 0;
    int colCount_ = 0;
    int headingRows = 0;
    int wno = 0;
    int options = 0;                     // GO_*
    std::vector<std::uint8_t> direction; // per cell
    std::vector<std::uint8_t> headAlign; // per column and heading row
    std::vector<std::uint8_t> headVLine;
    std::vector<std::uint8_t> headHLine;
    std::vector<std::int32_t> state; // per cell
    // Text colour of a whole data row (invalid: the colours of its state).
    std::vector<QColor> rowTextColour;
    void setRowTextColour(int row, const QColor& colour);
    std::uint8_t showCaret = 1;
    QColor lineColour, fieldColour, markColour, fixedColour, fixedTextColour, gridColour;
    int markStyle = 0; // GST_BOLD | GST_ITALIC
    QFont gridFont;
    float cw = 0; // unit width
    int selCol = -1, selStartRow = 0, selEndRow = 0, selStartPos = 0, selEndPos = 0;
    int clickX = 0, clickY = 0, clickCol = -1, clickRow = 0;
    int caretX = 0, caretY = 0, caretShape = 0;
    LmGridDraw drawHook = nullptr;
    LmGridAfterDraw afterDrawHook = nullptr;
    std::uint8_t keepObjects = 0;
    // Drawing-sized cell of the toolkit (the focused one) when any.
    int curRow = -1, curCol = -1;

    // Cell contents in stored form; styles are one byte per character or empty.
    const QByteArray& cellText(int row, int col) const;
    const QByteArray& cellStyles(int row, int col) const;
    void setCell(int row, int col, const QByteArray& text, const QByteArray& styles = {});
    std::uint8_t cellDirection(int row, int col) const;
    void setCellDirection(int row, int col, std::uint8_t dir);
    int cellState(int row, int col) const;
    bool inCell(int row, int col) const
    {
        return row >= 0 && row < rowCount_ && col >= 0 && col < colCount_;
    }
    // Rectangle of a cell in viewport pixels.
    QRect cellRect(int row, int col) const;
    // Row and column under a viewport point; false outside the cells.
    bool cellAt(const QPoint& p, int* row, int* col) const;
    // The current cell as the toolkit tracks it (row selection in row mode).
    void setCurrent(int row, int col);

    // A key-down sent to the grid (lmgridsentkey): true when it took it.
    bool takeSentKey(QKeyEvent* event) { return selectionKey(event); }

    // Parses the headings; texts are the whole heading texts per column.
    void parseHeadings(const QStringList& texts);
    void applyFixedColours(int fixedIndex);
    void drawCell(QPainter* p, int row, int col, const QRect& rect);

  protected:
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Only the horizontal bar of a wide grid moves the contents: rows are
    // refilled by the list, never scrolled by the toolkit.
    void scrollContentsBy(int dx, int dy) override;
    // Tab never moves the focus out of a grid: the screen reads it.
    bool focusNextPrevChild(bool next) override;

    // Ctrl+C / Shift selection; true when the key was taken. The moving keys
    // (Tab, Enter, arrows, PgUp, PgDn, Home, End) stop at the grid in
    // keyPressEvent: neither the toolkit's current cell nor the focus moves.
    bool selectionKey(QKeyEvent* event);

  private:
    std::vector<QByteArray> text_;
    std::vector<QByteArray> styles_;
    void drawHeadingLines(QPainter* p, int row, int col, const QRect& r);
    void drawSelection(QPainter* p, int row, int col, const QRect& r);
    friend class TVcGridDelegate;
};

// Text-block grid: one line of a free text per row.
using LmGridPreFilter = int (*)(TVcCustomGrid* grid, QEvent* event);

class TVcBaseGrid : public TVcCustomGrid
{
    Q_OBJECT

  public:
    TVcBaseGrid(QWidget* parent, int fontDelta, float rowHeight, int visibleRows,
                const char* const* headings, int headingRows, LmGridPreFilter preFilter,
                const int* widths, int fixedColour, int rows, int cols, int placement, int topRow,
                int wno);
    LmGridPreFilter preFilter = nullptr;
    bool dragging = false;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TLmBaseGrid;
using LmGridClickFilter = int (*)(TLmBaseGrid* grid, QEvent* event);
using LmGridJumpCheck = int (*)(TLmBaseGrid* grid, void* table, int target);
using LmGridAfterClick = void (*)(TLmBaseGrid* grid, QEvent* event);
using LmGridHeadClick = void (*)(TLmBaseGrid* grid, int col, int row);

// List grid.
class TLmBaseGrid : public TVcCustomGrid
{
    Q_OBJECT

  public:
    TLmBaseGrid(QWidget* parent, int fontDelta, int headingRows, int fixedColour,
                const LmGridColumn* descriptors, const char* const* headings, int rows, int cols,
                int rightCol, int topRow, int wno);
    ~TLmBaseGrid() override;

    std::vector<LmGridColumn> columns;
    QStringList headingTexts; // stored form of each column's whole heading
    int totalWidth = 0;
    int rightMargin = 0;
    int blankRowFlag = 1;
    LmGridClickFilter clickFilter = nullptr;
    LmGridJumpCheck jumpCheck = nullptr;
    LmGridAfterClick afterClick = nullptr;
    LmGridHeadClick headClick = nullptr;

    // Whether every cell of a data row is empty or a single blank.
    bool rowBlank(int row) const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void gridClick(QMouseEvent* event, bool dbl);
};

class TLmGrid : public TLmBaseGrid
{
    Q_OBJECT

  public:
    TLmGrid(QWidget* parent, int fontDelta, int headingRows, int showCaret,
            LmGridClickFilter clickFilter, int extraRows, int fixedColour,
            const LmGridColumn* descriptors, const char* const* headings, int rows, int cols,
            int rightCol, int topRow, int wno);
};

// What a list grid asks of the list that is active (set by the list layer).
struct LmGridListHooks {
    // The active list's grid (or its second grid), null when none.
    TLmBaseGrid* (*activeGrid)();
    // Descriptor options of the active list (-1 when there is no descriptor).
    int (*options)();
    // A click on data row `row`, column `col`: make that record current.
    void (*rowClick)(TLmBaseGrid* grid, int row, int col, bool dbl);
    // True when the row belongs to the active list's current record.
    bool (*inCurrent)(TLmBaseGrid* grid, int row);
    // True while the window's read has its current field in this grid.
    bool (*readingInGrid)(TLmBaseGrid* grid);
    // A click on a cell while a field of the grid is read.
    void (*fieldClick)(TLmBaseGrid* grid, int row, int col);
    // The encoded text of a text-block column of the current record (null: none)
    // and the grid row its first line is shown on.
    const char* (*blockText)(TLmBaseGrid* grid, int col, int* firstRow);
};

// The grids' hook slots and flags in one record, as the program starts; the
// names below are the program's names for its fields. lm_grids_reset puts it
// back.
struct LmGridState {
    LmGridListHooks list_hooks = {};
    int (*field_click)(TVcCustomGrid* grid, int row, int col) = nullptr;
    // The text editor's buffer while it edits this grid column (null: none)
    // and the grid row its first line would stand on.
    const char* (*editor_text)(TVcCustomGrid* grid, int col, int* firstRow) = nullptr;
    bool drag = false;
    TLmBaseGrid* head_clicked = nullptr;
};
extern LmGridState lm_grid_state;
void lm_grids_reset();

inline constexpr LmGridListHooks& lm_grid_list_hooks = lm_grid_state.list_hooks;

// A left click on a data cell, offered to the entry layer first: nonzero when
// the cell belongs to an entry field of the window's read and the click was
// taken there (a jump to the field, or the cursor placed in the field being
// read), so that the grid does nothing more with it. Null until set.
inline constexpr auto& lm_grid_field_click = lm_grid_state.field_click;
// Copying a text-block selection takes the text being edited from here first.
inline constexpr auto& lm_grid_editor_text = lm_grid_state.editor_text;

// Global drag flag of the list grids and the grid whose heading was clicked
// while it was not the active list's grid.
inline constexpr bool& lm_grid_drag = lm_grid_state.drag;
inline constexpr auto& lm_grid_head_clicked = lm_grid_state.head_clicked;

// Operations.
void vcgridstate(TVcCustomGrid* g, int firstRow, int lastRow, int firstCol, int lastCol, int state);
void vcgridrowstate(TVcCustomGrid* g, int firstRow, int lastRow, int state);
void vcgridunselect(TVcCustomGrid* g);
void vcgridshow(TVcCustomGrid* g);
void vcgridhide(TVcCustomGrid* g);
void vcgridscrollbar(TVcCustomGrid* g);
int vcgridtextwidth(const char* text, int count, const QFont& font, const char* styles, int first);
int vcgridcaret(TVcCustomGrid* g, int x, int col, int row, int step);
int lmputtext(TVcCustomGrid* g, int col, const char* text, int firstLine, int firstRow, int endRow,
              int flags, const char* styles);
void lmputline(TVcCustomGrid* g, int col, int row, const char* line, int flags, const char* styles);
void lmgridtitles(TLmBaseGrid* g);
int isvcgrid(const QObject* control);
// Copies the in-cell selection (Ctrl+C); 0 when something was copied, -1 not.
int vcgridcopy(TVcCustomGrid* g);

// A synthesized key code (a virtual-key code with SK_* bits) sent to the
// grid as a key-down: Ctrl+C with a selection copies it, Shift with End,
// Home or an arrow extends the selection. 1 when the grid took the key (the
// recorded key is then cleared), 0 when the key goes on to the reader.
int lmgridsentkey(TVcCustomGrid* g, int code);
// Whether a list grid takes a sent code itself (its key test): Ctrl+C and
// the Shift selection keys.
bool lmgridacceptskey(int code);

// Sideways position of a grid wider than its room, counted in columns: the
// first column shown, the columns wholly in view from it, and moving the
// first column shown (clamped to 0 .. the last start the bar allows).
int lmgridleftcol(const TVcCustomGrid* g);
int lmgridvisiblecols(const TVcCustomGrid* g);
void lmgridsetleftcol(TVcCustomGrid* g, int col);

// The key recorded for a scroll-bar event: action is a QAbstractSlider
// action, or -1 for a thumb release at `position` (0 when none).
int lm_grid_scroll_key(int action, int position);

// Cuts one heading segment (row r) from a whole heading text: its text,
// alignment (0 left, 1 right, 2 centred) and separators.
QByteArray lm_grid_heading_segment(const QByteArray& text, int r, int* align, int* vline,
                                   int* hline);

// Heading text colour for a fixed-colour index.
QColor lm_grid_fixed_text_colour(int fixedIndex);
