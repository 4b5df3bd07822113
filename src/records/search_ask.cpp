// The search question: a small window over the list with one field for the
// value, of the kind of the column searched, showing the previous value.
#include "records/search.h"

#include "entry/readgets.h"
#include "shell/codepage.h"
#include "shell/fatal.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttonbar.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

namespace
{

enum : int { TEXT_WIDTH = 20, ASK_LEVEL = 0 };

// The current column's heading, its rows joined by blanks; reading order.
QString column_heading()
{
    TLmBaseGrid* g = lm_view ? lm_view->grid : nullptr;
    const int col = lm_view ? lm_view->currentColumn : -1;
    if (!g || col < 0 || col >= g->headingTexts.size())
        return {};
    const QByteArray whole = g->headingTexts[col].toLatin1();
    QString out;
    for (int r = 0; r < std::max(1, g->headingRows); ++r) {
        int align = 0, vline = 0, hline = 0;
        const QByteArray seg = lm_grid_heading_segment(whole, r, &align, &vline, &hline).trimmed();
        if (seg.isEmpty())
            continue;
        if (!out.isEmpty())
            out += ' ';
        out += lm_cell_reading_text(seg.constData()).trimmed();
    }
    return out;
}

QByteArray caption()
{
    if (!lm_view || !lm_view->grid)
        return QByteArray(lm_text(4007));
    const QString heading = column_heading();
    QString text = lm_cell_reading_text(lm_text(4006));
    if (!heading.isEmpty())
        text += ' ' + heading;
    return lm_cell_store_text(text);
}

int refuse_blank(char* buf, GetTable*)
{
    return isblank(buf) ? 1 : 0;
}

bool rtl_text(int kind)
{
    return kind == LM_COL_BLOCK_RTL;
}

// Reading order -> the visual order a right-to-left field shows, right-aligned
// in `width`; and back.
void to_field(const char* reading, char* field, int width)
{
    const std::u16string u = lm_cp862_decode(reading);
    QByteArray v = lm_display_to_dos(QString::fromStdU16String(u), 1).trimmed();
    if (v.size() > width)
        v = v.right(width);
    std::memset(field, ' ', static_cast<std::size_t>(width));
    std::memcpy(field + width - v.size(), v.constData(), static_cast<std::size_t>(v.size()));
    field[width] = 0;
}

void from_field(const char* field, char* reading, int size)
{
    const QByteArray visual = QByteArray(field).trimmed();
    const QString text = lm_dos_to_display(visual.constData(), 1);
    const std::string dos = lm_cp862_encode(text.toStdU16String());
    std::snprintf(reading, static_cast<std::size_t>(size), "%s", dos.c_str());
}

} // namespace

int Get_bitui(char* value, int kind)
{
    GetHook h1 = vcghook1, h2 = vcghook2, h3 = vcghook3;
    vcghook1 = vcghook2 = vcghook3 = nullptr;
    const int savedAbort = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    LmKbFunc savedFilter = setkbfunc(nullptr);
    const int savedWindow = wcurrent;
    TWdoForm* buttons = savedWindow > 0 && wisopen(savedWindow) ? winfo[savedWindow].form : nullptr;
    if (buttons)
        HideCurrBtn(buttons);
    const QByteArray title = caption();
    const int wno =
        cbwopen_nocheck(10, 20, 12, 41, title.constData(), W_DIALOG | W_BORDER, 0, 0, 2, 0);
    if (wno <= 0)
        lm_fatal(lm_place("LM/Lmitur", 484, "Get_bitui"), 1, 0);
    wselect(wno);
    GetTable* table = tblalloc("search");
    std::int32_t integer = 0;
    double real = 0;
    char text[TEXT_WIDTH + 1];
    const int level = userlevel;
    userlevel = 0;
    if (kind == LM_COL_REAL || kind == LM_COL_INTEGER) {
        watsay(wno, 0, 0, "=");
        if (kind == LM_COL_REAL) {
            std::memcpy(&real, value, sizeof real);
            addget(table, wno, 0, 1, &real, "#########.###", nullptr, nullptr, "1", VC_DEFAULT,
                   VC_DEFAULT, 0, GF_REAL | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr, nullptr);
        } else {
            std::memcpy(&integer, value, sizeof integer);
            addget(table, wno, 0, 1, &integer, "########", nullptr, nullptr, "1", VC_DEFAULT,
                   VC_DEFAULT, 0, GF_INTEGER | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr,
                   nullptr);
        }
    } else {
        // The value is kept in reading order; a right-to-left field shows
        // and edits it in visual order.
        char shown[TEXT_WIDTH + 1] = {};
        std::snprintf(shown, sizeof shown, "%s", value);
        if (rtl_text(kind)) {
            to_field(shown, text, TEXT_WIDTH);
        } else {
            std::memset(text, ' ', TEXT_WIDTH);
            std::memcpy(text, shown, std::strlen(shown));
            text[TEXT_WIDTH] = 0;
        }
        const char* picture = rtl_text(kind) ? "hhhhhhhhhhhhhhhhhhhh" : "xxxxxxxxxxxxxxxxxxxx";
        addget(table, wno, 0, 0, text, picture, refuse_blank, nullptr, "2", VC_DEFAULT, VC_DEFAULT,
               0, GF_TEXT | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr, nullptr);
    }
    wshow(wno);
    const int key = readgets(table);
    userlevel = level;
    const int escaped = key == K_ESC || key < 0;
    if (!escaped) {
        if (kind == LM_COL_REAL) {
            std::memcpy(value, &real, sizeof real);
        } else if (kind == LM_COL_INTEGER) {
            std::memcpy(value, &integer, sizeof integer);
        } else if (rtl_text(kind)) {
            from_field(text, value, TEXT_WIDTH * 3 + 1);
        } else {
            text[TEXT_WIDTH] = 0;
            rtrim(text);
            std::snprintf(value, TEXT_WIDTH + 1, "%s", text);
        }
    }
    clrgets(table);
    vcfree(table);
    wclose(wno);
    if (savedWindow > 0 && wisopen(savedWindow))
        wselect(savedWindow);
    if (buttons)
        ShowCurrBtn(buttons);
    setkbfunc(savedFilter);
    vckey[KS_ABORT] = savedAbort;
    vcghook1 = h1;
    vcghook2 = h2;
    vcghook3 = h3;
    return escaped ? 1 : 0;
}
