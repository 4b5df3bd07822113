// Command 3: the general discount lines. The rules of the lines (reading,
// deleting, the default label, the tidy check, writing) are the tender
// core's; this file is the window, the fields and the keys.
#include "tender/screens/general_discounts.h"

#include "entry/getfield.h"
#include "entry/readgets.h"
#include "shell/exit.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/discounts.h"
#include "tender/screens/screens.h"
#include "tender/submission.h"
#include "tender/tender_codes.h"
#include "tender/tender_file.h"
#include "tender/tender_ui.h"
#include "textwin/buttonbar.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QScrollBar>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

enum : int {
    WIN_TOP = 10,
    WIN_LEFT = 4,
    WIN_BOTTOM = 18,
    WIN_RIGHT = 75,
    GRID_TOP = 1, // window row of the grid's first line
    HELP_ROW = 6, // window row of the command's help text
    COL_LABEL = 0,
    COL_PERCENT = 1,
    COL_SUFFIX = 2,
    USER_LEVEL_OPEN = 55,
    USER_LEVEL_LOCKED = 44,
};

// Fields are edited at user level 55 and seen at 44.
constexpr int FIELD_LEVEL = 54;

const char label_ltr[] = "xxxxxxxxxxxxxxxxxxxx";
const char label_rtl[] = "hhhhhhhhhhhhhhhhhhhh";
const char percent_picture[] = "-###$##";

const LmGridColumn columns[] = {
    {0, 19, 20, GC_STRING1, 0, nullptr, nullptr},
    {21, 29, 9, GC_REAL, 0, nullptr, nullptr},
    {31, 34, 4, GC_STRING1, 0, nullptr, nullptr},
};

// The screen being read: the validation functions need the other field of
// the line they check.
struct Screen {
    LmDiscountLine lines[LM_DISCOUNT_LINES];
    TLmGrid* grid = nullptr;
    GetField* label[LM_DISCOUNT_LINES] = {};
    GetField* percent[LM_DISCOUNT_LINES] = {};
};
Screen* screen = nullptr;

bool f9_pressed = false;
LmKbFunc chained_filter = nullptr;

// F9 ends the read as the cancel key does; the screen then knows it was a
// delete request.
int f9_filter(int key)
{
    if (key == K_F9) {
        f9_pressed = true;
        key = vckey[KS_ABORT];
    }
    return chained_filter ? chained_filter(key) : key;
}

int line_of(const GetField* f)
{
    for (int i = 0; screen && i < LM_DISCOUNT_LINES; ++i)
        if (screen->label[i] == f || screen->percent[i] == f)
            return i;
    return -1;
}

// A line the user has left empty: no label and no percentage. Its fields are
// not checked, so that Enter can walk past the unused lines to the end of the
// read; writing stops at the first such line anyway.
bool line_empty(int i)
{
    if (i < 0 || !screen->label[i] || !screen->percent[i])
        return false;
    double p = 0;
    const bool no_percent =
        isblank(screen->percent[i]->buf) ||
        (lm_check_percent_text(screen->percent[i]->buf, 1, 0, &p) == 0 && std::fabs(p) < 0.001);
    return no_percent && isblank(screen->label[i]->buf);
}

int valid_label(char* buf, GetTable* table)
{
    const int k = lm_keyhit_out;
    if (k == vckey[KS_BACK] || k == vckey[KS_ABORT] || k == K_F9 || f9_pressed)
        return 0;
    if (!isblank(buf) || line_empty(line_of(table->current)))
        return 0;
    bell();
    return 1;
}

int valid_percent(char* buf, GetTable* table)
{
    if (line_empty(line_of(table->current)))
        return 0;
    if (lm_check_percent_text(buf, 0, lm_keyhit_out == K_ESC, nullptr) == 0)
        return 0;
    lm_show_percent_refused();
    return 1;
}

void show_percent(TLmGrid* g, int row, const LmDiscountLine& l)
{
    char text[32] = "";
    if (std::fabs(l.percent) >= 0.001)
        std::snprintf(text, sizeof text, "%7.2f", l.percent);
    g->setCell(row, COL_PERCENT, QByteArray(text));
    g->setCell(row, COL_SUFFIX, QByteArray(l.suffix));
}

// The lines as they are now, into the cells (locked) or the fields' buffers.
void show_lines(Screen& s)
{
    for (int i = 0; i < LM_DISCOUNT_LINES; ++i) {
        LmDiscountLine& l = s.lines[i];
        if (s.label[i]) {
            setfieldvalue(s.label[i], l.label);
            setfieldvalue(s.percent[i], &l.percent);
        } else {
            s.grid->setCell(i, COL_LABEL, QByteArray(l.label));
            show_percent(s.grid, i, l);
        }
        s.grid->setCell(i, COL_SUFFIX, QByteArray(l.suffix));
    }
    s.grid->viewport()->update();
}

// Locked: the lines are shown, one row marked; nothing changes.
void browse_locked(Screen& s)
{
    int row = 0;
    for (;;) {
        vcgridrowstate(s.grid, 0, LM_DISCOUNT_LINES - 1, GS_NORMAL);
        vcgridrowstate(s.grid, row, row, GS_LINE);
        s.grid->viewport()->update();
        const int k = getone();
        if (k == K_ESC)
            return;
        if (k == K_HOME || k == K_PGUP)
            row = 0;
        else if (k == K_END || k == K_PGDN)
            row = LM_DISCOUNT_LINES - 1;
        else if (k == K_UP && row > 0)
            --row;
        else if (k == K_DOWN && row < LM_DISCOUNT_LINES - 1)
            ++row;
        else if (k != K_UP && k != K_DOWN)
            bell();
    }
}

GetTable* declare_fields(Screen& s, int wno)
{
    GetTable* table = tblalloc("discount lines");
    if (!table)
        return nullptr;
    const bool rtl = LmBiDiMode == 1;
    for (int i = 0; i < LM_DISCOUNT_LINES; ++i) {
        s.grid->setCellDirection(i, COL_LABEL, rtl ? GD_RTL : GD_LTR);
        s.grid->setCellDirection(i, COL_PERCENT, GD_LTR);
        if (addgridget(s.grid, table, wno, i, COL_LABEL, s.lines[i].label,
                       rtl ? label_rtl : label_ltr, valid_label, nullptr, nullptr, VC_DEFAULT,
                       VC_DEFAULT, VC_DEFAULT, GF_TEXT | FIELD_LEVEL, nullptr, nullptr,
                       nullptr) < 0)
            break;
        s.label[i] = table->last;
        if (addgridget(s.grid, table, wno, i, COL_PERCENT, &s.lines[i].percent, percent_picture,
                       valid_percent, nullptr, nullptr, VC_DEFAULT, VC_DEFAULT, VC_DEFAULT,
                       GF_REAL | FIELD_LEVEL, nullptr, nullptr, nullptr) < 0)
            break;
        s.percent[i] = table->last;
    }
    if (!s.percent[LM_DISCOUNT_LINES - 1]) {
        clrgets(table);
        vcfree(table);
        return nullptr;
    }
    return table;
}

// Unlocked: reads the fields until the user leaves; F9 deletes the line the
// read stopped on after a confirmation.
void edit_lines(Screen& s, int wno)
{
    GetTable* table = declare_fields(s, wno);
    if (!table)
        return;
    const int saved_abort = vckey[KS_ABORT];
    vckey[KS_ABORT] = K_ESC;
    chained_filter = setkbfunc(f9_filter);
    show_lines(s);
    for (;;) {
        f9_pressed = false;
        const int key = readgets(table);
        if (f9_pressed) {
            const int line = line_of(table->current);
            if (line >= 0 && lm_confirm_discount_line_delete()) {
                // The other lines keep what was typed in them.
                storegets(table);
                lm_delete_discount_line(s.lines, line + 1);
                show_lines(s);
            }
            continue;
        }
        if (key < 0 || key == vckey[KS_ABORT])
            break;
        if (lm_discount_lines_tidy(s.lines) == 0)
            break;
        show_lines(s);
    }
    f9_pressed = false;
    setkbfunc(chained_filter);
    chained_filter = nullptr;
    vckey[KS_ABORT] = saved_abort;
    clrgets(table);
    vcfree(table);
}

// Opens the window with its grid and buttons; 0 on success.
int open_window(Screen& s, bool locked, int* wno)
{
    *wno = cbwopen(WIN_TOP, WIN_LEFT, WIN_BOTTOM, WIN_RIGHT, lm_text(3560), W_DIALOG | W_BORDER, 0,
                   0, 0, 0);
    if (*wno <= 0)
        return -1;
    // A dialog of the main window as the message windows are, so that the
    // refusal and the delete question show over it rather than under it.
    QWidget* form = winfo[*wno].form;
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    static const int set_a[] = {3};
    // The field keys, accept, delete line (also on the right-click menu of
    // the grid) and cancel.
    static const int set_b[] = {1, 2, 22, 20, 3};
    static const int popup_b[] = {0, 0, 0, 1, 0};
    if (locked)
        wbuttonsa(*wno, 1, set_a, 1);
    else
        lmbuttonbar(0, *wno, 3, true, set_b, popup_b, 5, true);
    s.grid = new TLmGrid(winfo[*wno].form, 0, 0, 1, nullptr, 0, 1, columns, nullptr,
                         LM_DISCOUNT_LINES, 3, WIN_RIGHT - WIN_LEFT - 4, GRID_TOP, *wno);
    // A list grid keeps its rows for a list that scrolls; these four lines
    // never do: all of them in view, the grid in the middle of the window.
    int height = 2 * s.grid->frameWidth();
    for (int r = 0; r < LM_DISCOUNT_LINES; ++r)
        height += s.grid->rowHeight(r);
    s.grid->setGeometry((form->width() - s.grid->width()) / 2, s.grid->y(), s.grid->width(),
                        height);
    s.grid->curRow = -1;
    vcgridshow(s.grid);
    if (s.grid->scrollBar)
        s.grid->scrollBar->hide();
    atpush(AT_CENTRE);
    watsay(*wno, HELP_ROW, 0, lm_text(3562));
    atpop();
    wshow(*wno);
    return 0;
}

// A missing N record: the tender is damaged and the program ends.
[[noreturn]] void damaged_tender()
{
    lm_tender_ui()->size_refused(lm_tender ? lm_tender->floppy : 0);
    lm_exit(0);
}

} // namespace

bool lm_confirm_discount_line_delete()
{
    LmMsgLine lines[] = {{1, 0, lm_text(3516), -1, AT_CENTRE},
                         {3, 0, lm_text(3517), -1, AT_CENTRE}};
    const int wno = lm_msgwin_open(12, 20, 17, 60, nullptr, W_DIALOG | W_BORDER, 2, true, lines, 2);
    // Both answers as buttons, for the mouse: Enter deletes, Esc keeps.
    static const int answers[] = {33, 3};
    wbuttonsa(wno, 1, answers, 2);
    return lm_msgwin_wait(wno) == K_ENTER;
}

int lm_general_discounts(const LmMenuEntry* entry)
{
    const bool locked = lm_bid_locked() != 0;
    const char* saved_help = hlptxt;
    hlptxt = entry ? entry->second : nullptr;
    lm_tender_select();
    if (locked) {
        if (lm_bid_take_locked_notice())
            lm_show_locked_message();
        if (lm_menu_switching()) {
            hlptxt = saved_help;
            return 128;
        }
    }
    Screen s;
    int wno = 0;
    if (open_window(s, locked, &wno) < 0) {
        hlptxt = saved_help;
        return 0;
    }
    const int rc = lm_read_discount_lines(s.lines);
    if (rc == LM_TENDER_NO_DISCOUNT_RECORD)
        damaged_tender();
    const int saved_level = userlevel;
    if (rc != LM_TENDER_OK) {
        // Lines that could not be read are never written over.
        lm_tender_report(rc, 3, "czhan (540)");
    } else if (locked) {
        userlevel = USER_LEVEL_LOCKED;
        show_lines(s);
        browse_locked(s);
    } else {
        userlevel = USER_LEVEL_OPEN;
        screen = &s;
        lm_discount_default_label(s.lines);
        edit_lines(s, wno);
        lm_discount_lines_finish(s.lines);
        screen = nullptr;
        const int wrc = lm_write_discount_lines(s.lines);
        if (wrc == LM_TENDER_NO_DISCOUNT_RECORD)
            damaged_tender();
        if (wrc == LM_TENDER_LOCKED)
            lm_show_locked_message();
        else
            lm_tender_report(wrc, 5, "czhan (586)");
    }
    userlevel = saved_level;
    // The menu layer keeps no stack of sub-menus a command could have left
    // open, so Shift+Esc needs no Esc of its own for them.
    wclose(wno);
    hlptxt = saved_help;
    return 0;
}
