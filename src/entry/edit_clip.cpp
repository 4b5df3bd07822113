// The clipboard keys of a field and the deletion of a mouse selection in its
// control.
#include "entry/edit_frame.h"
#include "entry/picture.h"
#include "entry/readgets.h"

#include "textwin/clipboard.h"
#include "textwin/codepage.h"
#include "textwin/keys.h"
#include "textwin/vcmemo.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool numeric_var(const GetField* f) { return (f->flags & (GF_INTEGER | GF_REAL)) != 0; }

unsigned format_of(const GetField* f)
{
    return numeric_var(f) ? LM_CF_TEXT : lm_clipboard_format("LM_STRING");
}

int direction_of(const GetField* f) { return f->type == GT_RTL ? LM_DIR_RTL : LM_DIR_LTR; }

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

} // namespace

void clipfield(int key, GetField* f)
{
    if (!f || !f->buf)
        return;
    QWidget* owner = f->control;
    if (key == K_COPY) {
        std::string text = f->buf;
        if (numeric_var(f))
            text = trim(text);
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
    const std::string text = data;
    std::free(data);
    if (numeric_var(f)) {
        const std::string number = number_text(text);
        if (f->flags & GF_INTEGER) {
            const std::int32_t v = static_cast<std::int32_t>(std::strtoll(number.c_str(), nullptr, 10));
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
