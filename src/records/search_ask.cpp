// The search question: a small window over the list with one field for the
// value, of the kind of the column searched, showing the previous value.
#include "records/search.h"

#include "entry/readgets.h"
#include "entry/texteditor.h"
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

// TEXT_WIDTH is the width in characters of the value field; ASK_LEVEL is OR'ed into every field's
// flags, so the fields are level 0, matching the userlevel set while reading.
enum : int { TEXT_WIDTH = 20, ASK_LEVEL = 0 };

// The current column's heading, its rows joined by blanks; reading order.
QString column_heading()
{
    TLmBaseGrid* g = lm_view ? lm_view->grid : nullptr;
    const int col = lm_view ? lm_view->currentColumn : -1;
    // With no grid, no current column, or a column beyond the heading texts, the heading is empty
    // and the caption falls back to text 4006 alone.
    if (!g || col < 0 || col >= g->headingTexts.size())
        return {};
    const QByteArray whole = g->headingTexts[col].toLatin1();
    QString out;
    // At least one row is read even when headingRows is 0 or less; rows whose segment trims to
    // nothing add no blank.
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
    // Without a grid there is no heading to name, so the plain text 4007 is used.
    if (!lm_view || !lm_view->grid)
        return QByteArray(lm_text(4007));
    const QString heading = column_heading();
    QString text = lm_cell_reading_text(lm_text(4006));
    if (!heading.isEmpty())
        text += ' ' + heading;
    // Text 4006 and the heading are joined in reading order and only then turned into stored form.
    return lm_cell_store_text(text);
}

int refuse_blank(char* buf, GetTable*)
{
    // Validation hook of the plain text field: 1 for an all-blank buffer.
    return isblank(buf) ? 1 : 0;
}

// Reading order -> the visual order a right-to-left field shows, right-aligned
// in `width`; and back.
void to_field(const char* reading, char* field, int width)
{
    const std::u16string u = lm_cp862_decode(reading);
    QByteArray v = lm_display_to_dos(QString::fromStdU16String(u), 1).trimmed();
    // An over-long value keeps its rightmost width bytes; a shorter one is right-aligned, e.g. 3
    // bytes in width 20 start after 17 blanks. field must hold width + 1 bytes.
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
    // snprintf cuts the encoded text to size - 1 bytes.
    std::snprintf(reading, static_cast<std::size_t>(size), "%s", dos.c_str());
}

bool block_kind(int kind)
{
    return kind == LM_COL_BLOCK_LTR || kind == LM_COL_BLOCK_RTL;
}

// The value as the text-block field holds it: in the field's order, blanks
// as 8, ended by 127.
void to_block(const char* reading, int kind, char* block, int size)
{
    char shown[TEXT_WIDTH * 3 + 1];
    if (kind == LM_COL_BLOCK_RTL) {
        char field[TEXT_WIDTH + 1];
        to_field(reading, field, TEXT_WIDTH);
        // A right-to-left text block holds its line from the right.
        QByteArray v = QByteArray(field).trimmed();
        std::reverse(v.begin(), v.end());
        // The trimmed field is reversed, so the block's first byte is the rightmost character.
        std::snprintf(shown, sizeof shown, "%s", v.constData());
    } else {
        // A left-to-right value is cut to 20 bytes.
        std::snprintf(shown, sizeof shown, "%.20s", reading);
    }
    int n = 0;
    // Stopping at size - 2 leaves room for the closing 127 and the NUL; with the 62-byte block
    // that is at most 60 bytes.
    for (const char* c = shown; *c && n < size - 2; ++c)
        block[n++] = *c == ' ' ? 8 : *c;
    block[n++] = 127;
    block[n] = 0;
}

// The text-block field's text back as a plain value in reading order.
void from_block(const char* block, int kind, char* value, int size)
{
    char plain[TEXT_WIDTH * 3 + 1];
    int n = 0;
    for (const char* c = block;
         *c && static_cast<unsigned char>(*c) != 127 && n < static_cast<int>(sizeof plain) - 1; ++c)
        plain[n++] = static_cast<unsigned char>(*c) < 32 ? ' ' : *c;
    plain[n] = 0;
    if (kind == LM_COL_BLOCK_RTL) {
        // Undoes the reversal of to_block so from_field gets the field's visual order.
        std::reverse(plain, plain + n);
        from_field(plain, value, size);
    } else {
        const QByteArray t = QByteArray(plain).trimmed();
        std::snprintf(value, static_cast<std::size_t>(size), "%s", t.constData());
    }
}

// The first character typed replaces the value shown, as in a text field.
bool typedYet = false;
int clear_on_first_key(GetTable* arg)
{
    auto* ed = reinterpret_cast<TextEditor*>(arg);
    // Only the first printable key (32 to 255, not 127) empties the shown value; keys from 256 up,
    // such as movement keys, leave it in place.
    if (!typedYet && ed->key >= ' ' && ed->key < 256 && ed->key != 127) {
        lm_textblock_set(ed, "", nullptr);
        ed->fresh = 0;
    }
    // Any key from 32 to 255, 127 included, counts as typing, so a later character no longer
    // clears the text.
    if (ed->key >= ' ' && ed->key < 256)
        typedYet = true;
    return textkeyhook(arg);
}

} // namespace

// Every global changed here is saved first and restored at the end in reverse order; only a value
// not escaped is written back.
int Get_bitui(char* value, int kind)
{
    GetHook h1 = vcghook1, h2 = vcghook2, h3 = vcghook3, e2 = vcehook2;
    // The caller's get hooks are cleared so none of them runs on the dialog's field.
    vcghook1 = vcghook2 = vcghook3 = vcehook2 = nullptr;
    const int savedAbort = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    // setkbfunc returns the filter it replaces, which is put back before returning.
    LmKbFunc savedFilter = setkbfunc(nullptr);
    const int savedWindow = wcurrent;
    // The buttons of the window that was current are hidden during the question and shown again at
    // the end.
    TWdoForm* buttons = savedWindow > 0 && wisopen(savedWindow) ? winfo[savedWindow].form : nullptr;
    if (buttons)
        HideCurrBtn(buttons);
    const QByteArray title = caption();
    const int wno =
        cbwopen_nocheck(10, 20, 12, 41, title.constData(), W_DIALOG | W_BORDER, 0, 0, 2, 0);
    // A dialog that cannot be opened is fatal.
    if (wno <= 0)
        lm_fatal(lm_place("LM/Lmitur", 484, "Get_bitui"), 1, 0);
    wselect(wno);
    GetTable* table = tblalloc("search");
    std::int32_t integer = 0;
    double real = 0;
    char text[TEXT_WIDTH + 1];
    char block[TEXT_WIDTH * 3 + 2];
    TVcBaseGrid* grid = nullptr;
    TextEditor* editor = nullptr;
    const int level = userlevel;
    // Reading runs at user level 0; the caller's level is restored as soon as readgets returns.
    userlevel = 0;
    if (kind == LM_COL_REAL || kind == LM_COL_INTEGER) {
        watsay(wno, 0, 0, "=");
        if (kind == LM_COL_REAL) {
            // The previous number is taken from the first bytes of value, where lm_search keeps
            // it.
            std::memcpy(&real, value, sizeof real);
            addget(table, wno, 0, 1, &real, "#########.###", nullptr, nullptr, "1", VC_DEFAULT,
                   VC_DEFAULT, 0, GF_REAL | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr, nullptr);
        } else {
            std::memcpy(&integer, value, sizeof integer);
            addget(table, wno, 0, 1, &integer, "########", nullptr, nullptr, "1", VC_DEFAULT,
                   VC_DEFAULT, 0, GF_INTEGER | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr,
                   nullptr);
        }
    } else if (block_kind(kind)) {
        // A one-line text block in a grid of one cell, edited by the text
        // editor.
        const int widths[] = {TEXT_WIDTH};
        grid = new TVcBaseGrid(winfo[wno].form, 0, 1.0f, -1, nullptr, 0, nullptr, widths, 1, 1, 1,
                               0, 0, wno);
        vcgridshow(grid);
        const int rtl = kind == LM_COL_BLOCK_RTL;
        editor = newtexteditor(TEXT_WIDTH, rtl, rtl ? -1 : 1);
        if (!editor)
            lm_fatal(lm_place("LM/Lmitur", 484, "Get_bitui"), 1, 0);
        // The previous value is shown in the block's own form, blanks as 8 and ended by 127.
        to_block(value, kind, block, sizeof block);
        addgridget(grid, table, wno, 0, 0, block, reinterpret_cast<const char*>(editor), nullptr,
                   nullptr, "2", VC_DEFAULT, VC_DEFAULT, 1, ASK_LEVEL, nullptr, nullptr, nullptr);
        // Reset for each question, so the first character typed replaces the shown value; the hook
        // is removed again at the end.
        typedYet = false;
        vcehook2 = clear_on_first_key;
    } else {
        // The plain text kinds read left to right; right-to-left texts are
        // text blocks (above).
        char shown[TEXT_WIDTH + 1] = {};
        std::snprintf(shown, sizeof shown, "%s", value);
        std::memset(text, ' ', TEXT_WIDTH);
        // The previous text, cut to 20 bytes, is padded with blanks to the full field width.
        std::memcpy(text, shown, std::strlen(shown));
        text[TEXT_WIDTH] = 0;
        addget(table, wno, 0, 0, text, "xxxxxxxxxxxxxxxxxxxx", refuse_blank, nullptr, "2",
               VC_DEFAULT, VC_DEFAULT, 0, GF_TEXT | GF_CLEARFIRST | ASK_LEVEL, nullptr, nullptr,
               nullptr);
    }
    wshow(wno);
    const int key = readgets(table);
    userlevel = level;
    // Esc or a negative key counts as escaping; value is then left unchanged.
    const int escaped = key == K_ESC || key < 0;
    if (!escaped) {
        if (kind == LM_COL_REAL) {
            std::memcpy(value, &real, sizeof real);
        } else if (kind == LM_COL_INTEGER) {
            std::memcpy(value, &integer, sizeof integer);
        } else if (editor) {
            // from_block writes at most 60 bytes plus the NUL into value.
            from_block(block, kind, value, TEXT_WIDTH * 3 + 1);
        } else {
            text[TEXT_WIDTH] = 0;
            // Trailing padding is dropped, so value holds at most 20 bytes and its NUL.
            rtrim(text);
            std::snprintf(value, TEXT_WIDTH + 1, "%s", text);
        }
    }
    // The field table is cleared and freed before the editor and grid it refers to are freed and
    // the window closed.
    clrgets(table);
    vcfree(table);
    if (editor)
        freetexteditor(editor);
    delete grid;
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
    vcehook2 = e2;
    // 1 tells lm_search that the question was escaped.
    return escaped ? 1 : 0;
}
