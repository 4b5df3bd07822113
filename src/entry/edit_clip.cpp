// The clipboard keys of a field and the deletion of a mouse selection in its
// control.
#include "entry/edit_frame.h"
#include "entry/gridfield.h"
#include "entry/picture.h"
#include "entry/readgets.h"
#include "entry/symbols.h"

#include "shell/codepage.h"
#include "textwin/clipboard.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

bool numeric_var(const GetField* f)
{
    return (f->flags & (GF_INTEGER | GF_REAL)) != 0;
}

unsigned format_of(const GetField* f)
{
    return numeric_var(f) ? LM_CF_TEXT : lm_clipboard_format("LM_STRING");
}

int direction_of(const GetField* f)
{
    return f->type == GT_RTL ? LM_DIR_RTL : LM_DIR_LTR;
}

std::string trim(std::string s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Text into buf: left-aligned for templates, right-aligned (ending at the end
// of buf) for numbers and right-to-left fields; trimmed when too long, then cut.
void store_text(GetField* f, std::string text)
{
    const int len = static_cast<int>(std::strlen(f->buf));
    if (static_cast<int>(text.size()) > len)
        text = trim(text);
    if (static_cast<int>(text.size()) > len)
        text = f->type == GT_TEMPLATE ? text.substr(0, len) : text.substr(text.size() - len);
    std::memset(f->buf, ' ', len);
    if (f->type == GT_TEMPLATE)
        std::memcpy(f->buf, text.data(), text.size());
    else
        std::memcpy(f->buf + len - text.size(), text.data(), text.size());
}

// The number a pasted or cut text stands for: sign, digits and one point;
// separators and blanks dropped.
std::string number_text(const std::string& text)
{
    std::string s;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            s += c;
        else if ((c == '-' || c == '+') && s.empty())
            s += c;
        else if (c == '.' && !point) {
            s += c;
            point = true;
        } else if (c != ',' && c != ' ' && !s.empty())
            break;
    }
    return s;
}

// Whether the picture has literal positions within the buffer: a template
// keeps them in place, so a deletion blanks input positions instead of
// closing up.
bool has_literals(const GetField* f)
{
    const int n = std::min<int>(static_cast<int>(std::strlen(f->buf)),
                                static_cast<int>(std::strlen(f->mask)));
    for (int k = 0; k < n; ++k)
        if (!isinputpos(f->mask[k]))
            return true;
    return false;
}

// Deletes characters [from, to) of the field's grid cell text from the
// buffer, as the grid deletes a selection in the field being edited.
void grid_delete(GetField* f, const QByteArray& cell, int from, int to, int* pos, int* scroll)
{
    const int len = static_cast<int>(std::strlen(f->buf));
    if (numeric_var(f) || f->type == GT_NUMERIC) {
        // Separators go; a point inside the selection stays.
        const QByteArray cut = cell.mid(from, to - from);
        std::string rest = cell.left(from).toStdString();
        if (cut.contains(static_cast<char>(vcsym[0])))
            rest += static_cast<char>(vcsym[0]);
        rest += cell.mid(to).toStdString();
        store_text(f, number_text(rest));
        const int bp = numdecpos(f->buf);
        *pos = (bp < 0 ? len : bp) - 1;
        return;
    }
    const int a = std::clamp(*scroll + from, 0, len);
    const int b = std::clamp(*scroll + to, a, len);
    if (f->type == GT_TEMPLATE || has_literals(f)) {
        for (int k = a; k < b; ++k)
            if (isinputpos(f->mask[k]))
                f->buf[k] = ' ';
    } else {
        // Right to left: the text left of the selection closes up to the right.
        store_text(f, std::string(f->buf, a) + std::string(f->buf + b));
    }
    *pos = f->type == GT_TEMPLATE ? a : std::max(a, b - 1);
}

} // namespace

void clipfield(int key, GetField* f)
{
    if (!f || !f->buf)
        return;
    QWidget* owner = f->control;
    auto* grid = qobject_cast<TVcCustomGrid*>(f->control);
    int from = 0, to = 0;
    const bool selected = grid && gridfield_selection(f, &from, &to);
    const QByteArray cell = selected ? grid->cellText(f->row, f->col) : QByteArray();
    if (key == K_COPY) {
        std::string text = f->buf;
        if (numeric_var(f))
            text = selected && from < to ? cell.mid(from, to - from).toStdString() : trim(text);
        DataToClipboard(owner, text.c_str(), static_cast<int>(text.size()), format_of(f),
                        direction_of(f));
        return;
    }
    if (key != K_PASTE || !fieldcanedit(f))
        return;
    char* data = nullptr;
    int size = 0;
    if (!FromClipboard(owner, &data, &size, format_of(f), direction_of(f)) || !data)
        return;
    std::string text = data;
    std::free(data);
    if (selected) {
        // The text takes the selected part's place in the cell.
        if (numeric_var(f)) {
            text = cell.left(from).toStdString() + text + cell.mid(to).toStdString();
        } else {
            const int len = static_cast<int>(std::strlen(f->buf));
            const int a = std::clamp(f->scroll + from, 0, len);
            const int b = std::clamp(f->scroll + to, a, len);
            text = std::string(f->buf, a) + text + std::string(f->buf + b);
        }
        vcgridunselect(grid);
    }
    if (numeric_var(f)) {
        const std::string number = number_text(text);
        if (f->flags & GF_INTEGER) {
            const std::int32_t v =
                static_cast<std::int32_t>(std::strtoll(number.c_str(), nullptr, 10));
            setfieldvalue(f, &v);
        } else {
            const std::string digits = number.empty() ? "0" : number;
            double v = 0;
            // Locale-free: whole and fraction read apart.
            const auto point = digits.find('.');
            const std::string whole = digits.substr(0, point);
            double w = std::strtoll(whole.c_str(), nullptr, 10);
            double frac = 0, scale = 1;
            if (point != std::string::npos)
                for (char c : digits.substr(point + 1)) {
                    scale /= 10;
                    frac += (c - '0') * scale;
                }
            const bool negative = !whole.empty() && whole[0] == '-';
            v = negative ? w - frac : w + frac;
            setfieldvalue(f, &v);
        }
        return;
    }
    store_text(f, text);
    showfield(f);
}

int delselection(int key, GetField* f, int* pos, int* scroll)
{
    (void)key;
    if (auto* grid = qobject_cast<TVcCustomGrid*>(f->control)) {
        // Only a selection in the field's column is the field's; it is
        // cleared whether or not anything could be deleted.
        if (grid->selCol < 0 || grid->selCol != f->col || !f->buf)
            return 0;
        int from = 0, to = 0;
        const QByteArray cell = grid->cellText(f->row, f->col);
        if (gridfield_selection(f, &from, &to) && from < to && fieldcanedit(f) &&
            !isblank(cell.constData())) {
            grid_delete(f, cell, from, to, pos, scroll);
            edit_follow(f, *pos, scroll);
            f->scroll = *scroll;
            showfield(f);
        }
        vcgridunselect(grid);
        return 1;
    }
    auto* memo = qobject_cast<TVcMemo*>(f->control);
    if (!memo || memo->SelLength <= 0 || !f->buf)
        return 0;
    const int len = static_cast<int>(std::strlen(f->buf));
    const int s = memo->SelStart;
    const int n = memo->SelLength;
    if (f->type == GT_TEMPLATE) {
        for (int k = *scroll + s; k < std::min(len, *scroll + s + n); ++k)
            if (isinputpos(f->mask[k]))
                f->buf[k] = ' ';
        *pos = *scroll + s;
    } else if (f->type == GT_RTL) {
        const int from = std::clamp(*scroll + s, 0, len);
        const int to = std::clamp(*scroll + s + n, from, len);
        std::string rest = std::string(f->buf, from) + std::string(f->buf + to);
        const int after = len - to;
        store_text(f, rest);
        *pos = std::max(0, len - after - 1);
    } else {
        std::string shown = memo->fieldText().toStdString();
        shown.erase(std::min<std::size_t>(s, shown.size()), n);
        store_text(f, number_text(shown));
        int bp = numdecpos(f->buf);
        *pos = (bp < 0 ? len : bp) - 1;
    }
    memo->setSelection(0, 0);
    showfield(f);
    return 1;
}
