// Entry fields in grid cells: the field under a click and the jump to it, the
// cursor placed by a click in the field being read, the caret in the cell and
// the in-cell selection of a field's cell.
#include "entry/gridfield.h"

#include "entry/readgets.h"
#include "textwin/grid.h"
#include "textwin/window.h"

#include <QPalette>
#include <algorithm>

namespace
{

// The click the editor of the field being read takes after its next key.
struct ClickState {
    const GetField* field = nullptr;
    int pos = 0;
};
constinit ClickState click;
constexpr auto& click_field = click.field;
constexpr int& click_pos = click.pos;

const char caret_name[] = "lm_field_caret";

bool shown_in(const GetField* f, const TVcCustomGrid* g)
{
    return f->control && (f->control == g || f->control == g->parentWidget());
}

// g is the active list's grid: its current record is the line being read and
// the other rows belong to the list.
TLmBaseGrid* list_grid(TVcCustomGrid* g)
{
    auto* lg = qobject_cast<TLmBaseGrid*>(g);
    if (!lg || !lm_grid_list_hooks.activeGrid || !lm_grid_list_hooks.inCurrent ||
        lm_grid_list_hooks.activeGrid() != lg)
        return nullptr;
    return lg;
}

// The field of t shown at (row, col) of g. In the active list's grid the
// fields of the line stand on the current record's rows.
GetField* field_at(GetTable* t, TVcCustomGrid* g, int row, int col, TLmBaseGrid* list)
{
    for (GetField* f = t->first; f; f = f->next) {
        if (f->control != g || f->col != col)
            continue;
        if (list) {
            if (lm_grid_list_hooks.inCurrent(list, f->row))
                return f;
        } else if (f->type == GT_TEXTBLOCK) {
            if (row >= f->row && (f->dispWidth <= 1 || row < f->row + f->dispWidth))
                return f;
        } else if (row == f->row) {
            return f;
        }
    }
    return nullptr;
}

int index_in(const GetTable* t, const GetField* field)
{
    int i = 0;
    for (const GetField* f = t->first; f; f = f->next, ++i)
        if (f == field)
            return i;
    return -1;
}

// The 1-based character of the cell text under the stored click (the caret is
// placed there); 0 when the cell is empty or blank.
int clicked_char(TVcCustomGrid* g, int row, int col)
{
    const QByteArray& text = g->cellText(row, col);
    const int n = static_cast<int>(text.size());
    if (text.count(' ') == n)
        return 0;
    const int i = vcgridcaret(g, g->clickX, col, row, 0);
    // vcgridcaret counts from the right end in a right-to-left cell.
    const int at = g->cellDirection(row, col) == GD_RTL ? n - 1 - i : i;
    return std::clamp(at, 0, n - 1) + 1;
}

QWidget* caret_widget(TVcCustomGrid* g, bool create)
{
    auto* w = g->viewport()->findChild<QWidget*>(caret_name, Qt::FindDirectChildrenOnly);
    if (!w && create) {
        w = new QWidget(g->viewport());
        w->setObjectName(caret_name);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setAutoFillBackground(true);
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, Qt::black);
        w->setPalette(pal);
        w->hide();
    }
    return w;
}

} // namespace

int gridfield_click(TVcCustomGrid* g, int row, int col)
{
    GetTable* t = wreadtable(g->wno);
    if (!t || !t->current || g->wno != wcurrent)
        return 0;
    const bool here = shown_in(t->current, g);
    TLmBaseGrid* list = list_grid(g);
    if (list && (!here || !lm_grid_list_hooks.inCurrent(list, row)))
        return 0; // a move in the list, or to another record
    GetField* f = field_at(t, g, row, col, list);
    if (!f)
        return here ? 1 : 0;
    if (f == t->current) {
        if (f->type == GT_TEXTBLOCK) {
            vcgridunselect(g);
            if (vctextblockclick)
                vctextblockclick(f, row - f->row, g->clickX);
            return 1;
        }
        click_pos = clicked_char(g, row, col);
        click_field = click_pos > 0 ? f : nullptr;
        if (!click_pos)
            g->clickCol = -1;
        if (QWidget* w = caret_widget(g, false); w && w->isVisible() && click_pos)
            w->move(g->caretX, w->y());
        g->viewport()->update(g->cellRect(row, col));
        return 1;
    }
    const int direction = vcjumptarget(t, f);
    auto* lg = qobject_cast<TLmBaseGrid*>(g);
    if (direction && lg && lg->jumpCheck && lg->jumpCheck(lg, t, index_in(t, f))) {
        t->target = nullptr;
        t->targetState = 0;
        return 1;
    }
    if (direction)
        vcjumpkey(direction);
    return 1;
}

int gridfield_takeclick(GetField* f)
{
    if (!f || f != click_field)
        return 0;
    const int c = click_pos;
    click_field = nullptr;
    click_pos = 0;
    return c;
}

void gridfield_caret(GetField* f, int index, bool insert)
{
    auto* g = qobject_cast<TVcCustomGrid*>(f->control);
    if (!g)
        return;
    QWidget* w = caret_widget(g, index >= 0);
    if (index < 0 || !g->inCell(f->row, f->col)) {
        if (w)
            w->hide();
        return;
    }
    const QRect r = g->cellRect(f->row, f->col);
    const QByteArray& text = g->cellText(f->row, f->col);
    const int n = static_cast<int>(text.size());
    index = std::clamp(index, 0, n);
    // The font and the offsets the grid draws the cell with.
    QFont font = g->gridFont;
    if (g->cellState(f->row, f->col) != 0) {
        font.setBold(g->markStyle & GST_BOLD);
        font.setItalic(g->markStyle & GST_ITALIC);
    }
    const int all = vcgridtextwidth(text.constData(), n, font, nullptr, 0);
    const int room = r.width() - 2;
    int x;
    if (all > room) {
        // The end of the text is shown.
        x = r.left() + room -
            vcgridtextwidth(text.constData() + index, n - index, font, nullptr, 0);
    } else {
        const int d = g->cellDirection(f->row, f->col);
        const int off = d == GD_CENTRE ? (room - all) / 2 : d == GD_LTR ? 2 : room - all;
        x = r.left() + off + vcgridtextwidth(text.constData(), index, font, nullptr, 0);
    }
    x = std::clamp(x, r.left(), std::max(r.left(), r.right() - 1));
    g->caretX = x;
    g->caretY = r.top();
    g->caretShape = insert ? 2 : 1;
    w->setGeometry(x, r.top() + 1, insert ? 2 : 1, std::max(1, r.height() - 2));
    w->show();
    w->raise();
}

void gridfield_leave(GetField* f)
{
    gridfield_caret(f, -1, false);
    if (click_field == f) {
        click_field = nullptr;
        click_pos = 0;
    }
}

bool gridfield_selection(const GetField* f, int* from, int* to)
{
    auto* g = qobject_cast<TVcCustomGrid*>(f->control);
    if (!g || g->selCol < 0 || g->selCol != f->col || g->selStartRow != f->row ||
        g->selEndRow != f->row)
        return false;
    const QByteArray& text = g->cellText(f->row, f->col);
    const int n = static_cast<int>(text.size());
    const int a = std::clamp(std::min(g->selStartPos, g->selEndPos), 0, n);
    const int b = std::clamp(std::max(g->selStartPos, g->selEndPos), 0, n);
    // Positions count from the right end in a right-to-left cell.
    const bool rtl = g->cellDirection(f->row, f->col) == GD_RTL;
    *from = rtl ? n - b : a;
    *to = rtl ? n - a : b;
    return true;
}

void gridfield_reset()
{
    click = ClickState{};
}
