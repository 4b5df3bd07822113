// Choice lists: matching a field's value with an item, taking a chosen item
// into the buffer, and the list or combo box that shows the items.
#include "entry/choicectl.h"

#include "textwin/cellfont.h"
#include "textwin/celltext.h"
#include "textwin/controls.h"
#include "textwin/grid.h"
#include "textwin/vcmemo.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

std::string trimmed(const char* s)
{
    // Only spaces are stripped, at both ends. A null pointer gives an empty string.
    std::string t = s ? s : "";
    const auto b = t.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

int item_count(const ChoiceList* list)
{
    int n = 0;
    // A null list counts as 0 items.
    for (const ChoiceItem* i = list ? list->first : nullptr; i; i = i->next)
        ++n;
    return n;
}

// Makes item i (0-based, -1 none) the current one of the field's list.
void set_current(GetField* f, int i)
{
    // -1 clears the selection in either kind of control. A field without a list control is left as
    // it is.
    if (auto* box = qobject_cast<TLmComboBox*>(f->listControl))
        box->setCurrentIndex(i);
    else if (auto* box = qobject_cast<TLmListBox*>(f->listControl))
        box->setCurrentRow(i);
}

} // namespace

int choicerows(const ChoiceList* list)
{
    int a = 0, b = 0, rows = 0;
    // The layout string holds three integers, and the third is the row count: "2 5 4" gives 4. A
    // missing or malformed layout, or a row count of zero or less, gives 3.
    if (list && list->layout && std::sscanf(list->layout, "%d %d %d", &a, &b, &rows) == 3 &&
        rows > 0)
        return rows;
    return 3;
}

int choiceindex(const GetField* f)
{
    // Returns the 1-based index of the first item whose value contains the trimmed buffer. A blank
    // buffer, no list or no match gives 0.
    const std::string text = trimmed(f->buf);
    if (text.empty() || !f->choices)
        return 0;
    int n = 1;
    for (const ChoiceItem* i = f->choices->first; i; i = i->next, ++n)
        if (i->value && std::strstr(i->value, text.c_str()))
            return n;
    return 0;
}

// Items are matched by their trimmed shown text. The buffer is blanked over its current strlen,
// then the value is copied and cut to that length: a 5-byte buffer taking "AB" becomes "AB   ".
// With no match it returns -1 and leaves the buffer unchanged.
int choicetake(GetField* f, const char* shown)
{
    const std::string want = trimmed(shown);
    for (const ChoiceItem* i = f->choices ? f->choices->first : nullptr; i; i = i->next) {
        if (trimmed(i->shown) != want)
            continue;
        const int len = static_cast<int>(std::strlen(f->buf));
        std::memset(f->buf, ' ', len);
        const char* v = i->value ? i->value : "";
        std::memcpy(f->buf, v, std::min<int>(len, static_cast<int>(std::strlen(v))));
        return 0;
    }
    return -1;
}

namespace
{

// The window form that holds the field's control (a grid may sit on a panel).
TWdoForm* form_of(const GetField* f)
{
    // The search starts at the control's parent, because the control itself is never the form.
    for (QWidget* w = f->control ? f->control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TWdoForm*>(w))
            return form;
    return nullptr;
}

// Where the field shows, in the form's coordinates: its memo, or its grid
// cell.
QRect field_rect(const GetField* f, TWdoForm* form)
{
    if (auto* grid = qobject_cast<TVcCustomGrid*>(f->control)) {
        // The cell rectangle is in the grid viewport's coordinates, so its corner is mapped into
        // the form.
        const QRect cell = grid->cellRect(f->row, f->col);
        return QRect(grid->viewport()->mapTo(form, cell.topLeft()), cell.size());
    }
    return f->control->geometry();
}

} // namespace

void choicectl_create(GetField* f)
{
    TWdoForm* form = form_of(f);
    // Without a form no list is made, and listControl keeps its value.
    if (!form)
        return;
    const float cw = form->CharWidth;
    const float ch = form->CharHeight;
    const int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int count = item_count(f->choices);
    // A buffer that matches no item gives -1, meaning no current item.
    const int current = choiceindex(f) - 1;
    QWidget* list = nullptr;
    // Kinds 3 and 4 make a combo box, and 4 the advanced one. Every other kind makes a list box.
    if (LmWantEditCtrl == 3 || LmWantEditCtrl == 4) {
        TLmComboBox* box =
            LmWantEditCtrl == 4 ? new TAdvanceLmComboBox(form) : new TLmComboBox(form);
        QFontMetrics fm(form->font());
        int widest = 0;
        for (const ChoiceItem* i = f->choices->first; i; i = i->next) {
            box->addStoredItem(QByteArray(i->shown ? i->shown : ""));
            widest = std::max(widest, fm.horizontalAdvance(lm_cell_paint_text(i->shown)));
        }
        // The width is the widest painted item plus two character widths, the scroll bar extent
        // and a few pixels of margin. The height is the field's height.
        box->resize(widest + static_cast<int>(2 * cw) + sb + 2 + 4, field_rect(f, form).height());
        box->setCurrentIndex(current);
        std::string shown = f->buf;
        // Leading spaces are removed and trailing ones kept. An all-blank buffer gives "", because
        // npos is clamped to the string's size.
        shown.erase(0, std::min(shown.size(), shown.find_first_not_of(' ')));
        box->ShownText = QByteArray(shown.c_str());
        box->Field = f;
        list = box;
    } else {
        auto* box = new TLmListBox(form);
        const int rows = choicerows(f->choices);
        int longest = 0;
        for (const ChoiceItem* i = f->choices->first; i; i = i->next) {
            box->addStoredItem(QByteArray(i->shown ? i->shown : ""));
            longest =
                std::max<int>(longest, i->shown ? static_cast<int>(std::strlen(i->shown)) : 0);
        }
        // The width is the longest stored item in bytes times the character width. Room for a
        // scroll bar is added only when the items outnumber the rows, for example 5 items in 3
        // rows.
        int w = static_cast<int>(longest * cw) + 4;
        if (count > rows)
            w += sb + 2 + 4;
        box->resize(w, static_cast<int>(rows * (ch + 4)));
        if (current >= 0)
            box->setCurrentRow(current);
        list = box;
    }
    // The control is created hidden, with cyan behind black text, and only placed here.
    list->hide();
    list->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, QColor(0, 255, 255));
    pal.setColor(QPalette::Text, Qt::black);
    list->setPalette(pal);
    f->listControl = list;
    choicectl_place(f);
}

void choicectl_place(GetField* f)
{
    QWidget* list = f->listControl;
    TWdoForm* form = form_of(f);
    if (!list || !form)
        return;
    const QRect field = field_rect(f, form);
    const int w = list->width();
    const int h = list->height();
    if (qobject_cast<TLmComboBox*>(list)) {
        // Over the field, ending at its right edge.
        list->setGeometry(field.right() + 1 - w, field.top(), w, field.height());
        return;
    }
    int top = field.top();
    int left;
    if (fieldingrid(f)) {
        // At the cell, one and a half cell heights higher.
        top -= static_cast<int>(1.5f * form->CharHeight);
        // The left edge is kept within the form, at 0 when the list is wider than the form.
        left = std::max(0, std::min(field.left(), form->width() - w));
    } else {
        // Placed left of a memo, or right of it when there is no room on the left.
        left = field.left() - w;
        if (left < 0)
            left = field.right() + 1;
    }
    // The bottom is kept inside the form first, then the top is raised to 0. So a list taller than
    // the form starts at the top.
    if (top + h > form->height())
        top = form->height() - h;
    list->move(left, std::max(0, top));
}

int choicectl_current(const GetField* f)
{
    if (auto* box = qobject_cast<TLmComboBox*>(f->listControl))
        return box->currentIndex();
    if (auto* box = qobject_cast<TLmListBox*>(f->listControl))
        return box->currentRow();
    return -1;
}

void choicectl_move(GetField* f, int delta)
{
    const int count = item_count(f->choices);
    if (count == 0)
        return;
    // Clamping keeps the result in the list: from no current item (-1), a delta of +1 or -1 both
    // give item 0.
    set_current(f, std::clamp(choicectl_current(f) + delta, 0, count - 1));
}

QByteArray choicectl_text(const GetField* f)
{
    const int i = choicectl_current(f);
    if (i < 0)
        return {};
    if (auto* box = qobject_cast<TLmComboBox*>(f->listControl))
        return box->storedItem(i);
    if (auto* box = qobject_cast<TLmListBox*>(f->listControl))
        return box->storedItem(i);
    return {};
}

void choicectl_sync(GetField* f)
{
    // A buffer with no matching item gives -1, which clears the selection.
    set_current(f, choiceindex(f) - 1);
}
