// Word wrap: lines are measured in the grid's cell font with each
// character's style and broken at the last blank that fits.
#include "entry/texteditor_impl.h"

#include "textwin/grid.h"

#include <QByteArray>

namespace
{

// A soft end the wrap put into a word with no blank: joining removes it
// rather than turning it into a blank.
constexpr int SOFT_SPLIT = TB_SOFT + 1;

bool fits(const TextEditor* ed, int i, int n)
{
    return tb_width(ed, i, n) <= tb_limit(ed);
}

// The most bytes from i (at least one) whose width fits the line.
int fit_count(const TextEditor* ed, int i, int n)
{
    int lo = 1, hi = n;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (fits(ed, i, mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The line from s ending softly at e may take the next line's first word.
bool can_join(const TextEditor* ed, int s, int e)
{
    const int next = e + 1;
    int w = next;
    while (w < ed->length && !tb_isblank(tb_at(ed, w)) && !tb_islineend(tb_at(ed, w)))
        ++w;
    // A split word joins without a blank; words join with one.
    const int gap = tb_at(ed, e) == SOFT_SPLIT ? 0 : tb_width(ed, e, 1);
    return tb_width(ed, s, e - s) + gap + tb_width(ed, next, w - next) <= tb_limit(ed);
}

} // namespace

int tb_width(const TextEditor* ed, int i, int n)
{
    if (n <= 0)
        return 0;
    if (!ed->grid)
        return n;
    QByteArray text(ed->start + i, n);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return vcgridtextwidth(text.constData(), n, ed->grid->gridFont, ed->style + i, 0);
}

int tb_limit(const TextEditor* ed)
{
    return ed->grid ? ed->widthPixels : ed->widthChars;
}

int wrapline(TextEditor* ed, int from)
{
    const int s = tb_linestart(ed, from);
    // A one-row editor keeps its text on one line: the caret shows where it is.
    const bool oneRow = ed->rows <= 1;
    for (int guard = 0; guard <= ed->capacity + 16; ++guard) {
        const int e = tb_lineend(ed, s);
        if (!oneRow && !fits(ed, s, e - s)) {
            const int n = fit_count(ed, s, e - s);
            // The last blank at or just past the limit, with text before it.
            int b = s + n;
            while (b > s && !tb_isblank(tb_at(ed, b)))
                --b;
            if (b > s) {
                int k = b;
                while (k - 1 > s && tb_isblank(tb_at(ed, k - 1)))
                    --k;
                if (k < b) {
                    tb_remove(ed, k, b - k);
                    b = k;
                }
                ed->start[b] = static_cast<char>(TB_SOFT);
                return b + 1;
            }
            if (!tb_insert(ed, s + n, SOFT_SPLIT, 0, true))
                return e < ed->length ? e + 1 : ed->length;
            return s + n + 1;
        }
        if (e < ed->length && tb_issoft(tb_at(ed, e))) {
            const bool empty = e == s;
            // A split word is joined and split again where it now ends.
            const bool split = tb_at(ed, e) == SOFT_SPLIT;
            if (oneRow || empty || split || can_join(ed, s, e)) {
                // The soft end goes; the line is measured again with the words it took.
                if (split || empty)
                    tb_remove(ed, e, 1);
                else
                    ed->start[e] = static_cast<char>(TB_BLANK);
                continue;
            }
        }
        return e < ed->length ? e + 1 : ed->length;
    }
    return ed->length;
}

void tb_rewrap(TextEditor* ed, int from)
{
    // A shorter line may let the line before it take its first word.
    int s = tb_linestart(ed, from);
    if (s > 0 && tb_issoft(tb_at(ed, s - 1)))
        s = tb_linestart(ed, s - 1);
    // Without reflow only the changed line and the one its overflow went to.
    const int last = ed->reflow ? -1 : tb_lineof(ed, from) + 1;
    int line = tb_lineof(ed, s);
    while (s < ed->length && (last < 0 || line <= last)) {
        const int next = wrapline(ed, s);
        if (next <= s)
            break;
        s = next;
        ++line;
    }
    tb_setcursor(ed, ed->offset);
}

void tb_rewrapall(TextEditor* ed)
{
    int s = 0;
    while (s < ed->length) {
        const int next = wrapline(ed, s);
        if (next <= s)
            break;
        s = next;
    }
    tb_setcursor(ed, ed->offset);
}
