// The level browser: the used levels' lists in one window, each on its own
// grid; the lists above the current one stay visible with their current
// rows. Enter descends, Esc ascends, and a move past the end of a set
// crosses into the neighbouring set.
#include "tender/screens/level_browser.h"
#include "tender/screens/screens.h"

#include "records/search.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/list_headings.h"
#include "tender/screens/browse_path.h"
#include "tender/screens/totals_window.h"
#include "tender/tender_file.h"
#include "textwin/buttonbar.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/grid.h"
#include "textwin/keys.h"
#include "textwin/mainwdo.h"
#include "textwin/menu.h"
#include "textwin/msgwin.h"
#include "textwin/optpanels.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

struct Browser {
    LmBrowseSetup setup;
    int used[LM_LEVELS];
    int usedCount;
    LmBrowseList lists[LM_LEVELS]; // by place in used
    int cur;                       // place of the current list
    int wno;
    int fontDelta; // the grids' font, smaller until the item grid fits
    int floppyWno;
    LmBrowsePath* path;
    bool relayout; // the main window was resized: lay the grids out again
};

Browser* B = nullptr;

void place_window();
void fit_font();

// The browser's window follows the main window when the window manager or
// the user resizes it; the grids are laid out again at the next point where
// no field is being edited (a key in a level list, a move between lists).
class FollowMain : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && B) {
            // After the main window has moved its own bars to the new size.
            QMetaObject::invokeMethod(
                this,
                [] {
                    if (B)
                        place_window();
                },
                Qt::QueuedConnection);
            B->relayout = true;
        }
        return false;
    }
};

char level_letter(int level)
{
    return lm_level_letters[level];
}

LmBrowseList& current()
{
    return B->lists[B->cur];
}

// The path's numbers down to `level`, zeros below (all six for the items).
void cut(const short* n, int level, short* out)
{
    for (int i = 0; i < LM_LEVELS; ++i)
        out[i] = (level == 4 || i <= level) ? n[i] : 0;
}

// The path takes the numbers of a row of `level`; the numbers below stay
// when the row is the one the path already runs through.
void path_from(const short* row, int level)
{
    short* n = B->path->n;
    int last = level == 4 ? LM_LEVELS - 1 : level;
    bool same = true;
    for (int i = 0; i <= last; ++i)
        same = same && n[i] == row[i];
    for (int i = 0; i <= last; ++i)
        n[i] = row[i];
    if (!same)
        for (int i = last + 1; i < LM_LEVELS; ++i)
            n[i] = 0;
}

void select_list(int place)
{
    lmsetlist(&B->lists[place].ctx, 0);
}

// Loads the list at `place` for the current path: its set under the path's
// numbers above it, positioned on the path's record of its level.
void build_list(int place)
{
    LmBrowseList& l = B->lists[place];
    select_list(place);
    if (l.built)
        lm_list_free(&l.list, &l.view);
    const int level = l.level;
    short parent[LM_LEVELS];
    int setLength = lm_browse_set_length(level, B->used, B->usedCount);
    int parentLevel = (setLength - 2) / 2 - 1;
    cut(B->path->n, parentLevel, parent);
    if (parentLevel < 0)
        std::memset(parent, 0, sizeof parent);
    lm_tender_select();
    lm_make_key(l.list.setKey, level_letter(level), 0, parent);
    l.list.setLength = setLength;
    l.list.capacity = LM_BROWSE_CAPACITY;
    l.list.nodeSize = lm_browse_node_size(level);
    short own[LM_LEVELS];
    cut(B->path->n, level, own);
    bool positioned = false;
    for (int i = parentLevel + 1; i < LM_LEVELS; ++i)
        positioned = positioned || own[i] != 0;
    unsigned char key[LM_LIST_KEY_MAX] = {};
    lm_make_key(key, level_letter(level), 0, own);
    ListNode* at = nullptr;
    if (positioned) {
        at = lm_list_around(nullptr, key, setLength);
    } else {
        lm_list_first(LM_BROWSE_CAPACITY, l.list.nodeSize, 0);
        at = lm_list->first;
    }
    l.view.current = at ? at : lm_list->first;
    l.built = 1;
}

int form_height(int wno)
{
    TWdoForm* f = wisopen(wno) ? winfo[wno].form : nullptr;
    return f ? f->height() : 400;
}

// A grid for the list at `place`, at pixel row y, with `dataRows` rows of
// records (0: as many as fit below y).
void make_grid(int place, int y, int dataRows)
{
    LmBrowseList& l = B->lists[place];
    int cols = 0, headRows = 1;
    const LmGridColumn* columns = lm_browse_columns(l.level, &cols);
    const QStringList headings = lm_browse_headings(l.level, B->setup.listMode, &headRows);
    TWdoForm* f = winfo[B->wno].form;
    int rows = headRows + std::max(dataRows, 1);
    auto make = [&] {
        l.grid.reset();
        l.grid = std::make_unique<TLmGrid>(f, B->fontDelta, headRows, 1, nullptr, 0, 1, columns,
                                           nullptr, rows, cols, 80, 0, B->wno);
        l.grid->headingTexts = headings;
        l.grid->parseHeadings(headings);
    };
    make();
    if (dataRows == 0) {
        // As many rows as fit, then the grid made again with them.
        int rh = std::max(1, l.grid->rowHeight(0));
        rows = headRows + std::max(1, (form_height(B->wno) - y - 8) / rh - headRows);
        make();
    }
    l.grid->move(l.grid->x(), y);
    vcgridshow(l.grid.get());
    l.view.grid = l.grid.get();
    l.view.grid2 = nullptr;
    l.view.wno = B->wno;
    l.view.firstRow = headRows;
    l.view.rows = rows - headRows;
    l.view.columns = cols;
    l.view.columnTable = lm_browse_view_columns(l.level);
    l.view.columnMove = l.level != 4;
    if (l.view.currentColumn >= cols)
        l.view.currentColumn = 0;
}

// Lays the window out for the current list: the lists above it one row
// each (their current record), the current one filling the rest.
void layout()
{
    int y = 2;
    for (int p = 0; p <= B->cur; ++p) {
        LmBrowseList& l = B->lists[p];
        make_grid(p, y, p < B->cur ? 1 : 0);
        y = l.grid->y() + l.grid->height() + 2;
        select_list(p);
        if (l.view.current)
            lm_list_show(l.view.current, 0, 1);
        if (p < B->cur)
            vcgridrowstate(l.grid.get(), l.view.firstRow, l.view.firstRow, 0);
    }
    for (int p = B->cur + 1; p < B->usedCount; ++p)
        B->lists[p].grid.reset();
    select_list(B->cur);
    if (B->floppyWno > 0) {
        if (current().level <= 3)
            wshow(B->floppyWno);
        else
            whide(B->floppyWno);
        wselect(B->wno);
    }
}

void free_list(int place)
{
    LmBrowseList& l = B->lists[place];
    if (l.built) {
        select_list(place);
        lm_list_free(&l.list, &l.view);
    }
    l.built = 0;
    l.grid.reset();
    l.view = ListView{};
}

void status_help(int text)
{
    if (text > 0)
        lm_status_help(lm_text(text));
}

void show_help()
{
    if (current().level != 4 && B->setup.helpLine)
        lm_status_help(B->setup.helpLine);
    else
        status_help(current().level == 4 ? B->setup.itemHelp : B->setup.helpText);
}

// One line at row 20, column 0, as wide as the text and one more; the key
// that closed it.
int one_line(int text)
{
    QByteArray t(lm_text(text));
    int w = wopen(20, 0, 20, static_cast<int>(t.size()) + 1, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0,
                  0, VcMainWdo);
    if (w > 0)
        watsay(w, 0, 0, t.constData());
    int key = getone();
    if (w > 0)
        wclose(w);
    if (B && B->wno > 0)
        wselect(B->wno);
    return key;
}

void empty_message()
{
    const int level = current().level;
    int text = level == 4 ? B->setup.emptyText : 3536;
    QByteArray line(lm_text(text));
    const char* name = lm_browse_name_above(level);
    if (LmLanguage == 1)
        line += name;
    else
        line = QByteArray(name) + line;
    LmMsgLine lines[] = {{1, 0, line.constData(), -1, AT_CENTRE}};
    lm_message(10, 15, 14, 65, true, lines, 1);
}

// Reads keys on the current list until it is left.
int read_list()
{
    lm_browse_buttons(false);
    for (;;) {
        int key = getone();
        if (B->relayout) {
            B->relayout = false;
            fit_font();
            layout();
        }
        const int shift = Shift_st_curr;
        const int level = current().level;
        if (key == K_ESC) {
            if (lm_keyhit_shift & SS_CTRL)
                continue;
            return shift == 3 ? LM_BROWSE_END : LM_BROWSE_UP;
        }
        if (key == K_ENTER && level != 4 && level < B->setup.deepest && lm_view->current) {
            lm_browse_take_path();
            return LM_BROWSE_DOWN;
        }
        if (key == K_F5) {
            lm_browse_totals(key);
            continue;
        }
        if (key == K_F8 || key == 347 || key == 357) {
            lm_browse_search(key);
            continue;
        }
        if ((key == K_LEFT || key == K_RIGHT) && level != 4) {
            if (lmlistcolkey(key) == 0 && lm_view->current)
                lm_desc->showCurrent(LS_CURRENT, lm_list_node_row(lm_view->current),
                                     lm_view->current);
            continue;
        }
        int r = lm_list_key(key, 0, 1, 1, 0);
        if (r < 0 && lm_browse_cross(key) == LM_BROWSE_UP)
            return LM_BROWSE_UP;
        lm_browse_take_path();
        lm_browse_title_refresh();
    }
}

// The upper lists follow the path after the current list moved to
// another set.
void follow_path()
{
    for (int p = 0; p < B->cur; ++p)
        build_list(p);
    layout();
}

int first_place(int level)
{
    for (int i = 0; i < B->usedCount; ++i)
        if (B->used[i] == level)
            return i;
    return 0;
}

// Below the main window's title panel and command buttons, above its
// status bar.
void place_window()
{
    TWdoForm* m = VcMainWdo && wisopen(VcMainWdo) ? winfo[VcMainWdo].form : nullptr;
    TWdoForm* f = winfo[B->wno].form;
    if (!m || !f)
        return;
    int top =
        m->pnlMazav && m->pnlMazav->isVisible() ? m->pnlMazav->y() + m->pnlMazav->height() : 0;
    if (TLmMenu* bar = lm_main_menu)
        for (TLmPanelMenu* p : bar->Panels)
            if (p && p->isVisible())
                top = std::max(top, p->y() + p->height());
    int bottom = m->StatusBar && m->StatusBar->isVisible() ? m->StatusBar->y() : m->height();
    if (m->pnlBot && m->pnlBot->isVisible())
        bottom = m->pnlBot->y(); // the list's keys show on that bar
    f->setGeometry(0, top, m->width(), std::max(100, bottom - top));
}

// The largest grid font (down to four points smaller) whose item grid fits
// the window's width.
void fit_font()
{
    TWdoForm* f = winfo[B->wno].form;
    int cols = 0;
    const LmGridColumn* columns = lm_browse_columns(4, &cols);
    for (B->fontDelta = 0; B->fontDelta > -4; --B->fontDelta) {
        TLmGrid probe(f, B->fontDelta, 1, 1, nullptr, 0, 1, columns, nullptr, 2, cols, 80, 0,
                      B->wno);
        lm_browse_cell_width = probe.cw;
        if (probe.totalWidth + 4 <= f->width())
            break;
    }
}

void open_floppy_panel()
{
    B->floppyWno = 0;
    if (!lm_tender || !lm_tender->floppy)
        return;
    int w = wopen(17, 66, 20, 79, nullptr, W_DIALOG | W_BORDER, 0, 0, 0, 0, VcMainWdo);
    if (w <= 0)
        return;
    watsay(w, 0, 0, lm_text(3550));
    watsay(w, 1, 0, lm_text(3551));
    B->floppyWno = w;
}

} // namespace

void lm_browse_buttons(bool editing)
{
    if (!B)
        return;
    const int level = current().level;
    // Enter opens the level below where the command goes deeper; the
    // discount lists read it while their column is edited too.
    const bool opens = level != 4 && level < B->setup.deepest;
    std::vector<int> actions, popup;
    auto offer = [&](int action, int flags) {
        actions.push_back(action);
        popup.push_back(flags);
    };
    if (opens)
        offer(14, 0);
    if (editing) {
        offer(1, 0);
        offer(2, 0);
    }
    offer(15, 0);
    offer(11, 1);
    offer(12, 1);
    offer(16, 0);
    offer(17, 0);
    offer(18, 0);
    offer(131, 0);
    if (editing) {
        offer(106, 1);
        offer(108, 1);
        offer(107, 1);
    }
    lmbuttonbar(VcMainWdo, B->wno, opens ? 1 : -1, true, actions.data(), popup.data(),
                static_cast<int>(actions.size()), true);
}

int lm_browse_wno()
{
    return B ? B->wno : 0;
}

const short* lm_browse_current_path()
{
    static short none[LM_LEVELS] = {};
    return B ? B->path->n : none;
}

int lm_browse_current_level()
{
    return B ? current().level : -1;
}

const char* lm_browse_name_above(int level)
{
    int above = -1;
    if (B)
        for (int i = 0; i < B->usedCount && B->used[i] < level; ++i)
            above = B->used[i];
    return above >= 1 && above <= 5 ? lm_text(1717 + above) : "";
}

void lm_browse_take_path()
{
    if (B && lm_view && lm_view->current)
        path_from(lm_browse_node_numbers(lm_view->current), current().level);
}

void lm_browse_title_refresh()
{
    if (!B)
        return;
    const LmItemRow* row = nullptr;
    if (current().level == 4 && lm_view && lm_view->current)
        row = &reinterpret_cast<const LmItemNode*>(lm_view->current)->row;
    char text[256];
    lm_browse_title(row, text, sizeof text);
    const QString title = lm_cell_reading_text(text);
    lmoptpaneltitle(title);
}

void lm_browse_redraw()
{
    if (B && lm_view && lm_view->current)
        lm_list_show(lm_view->current, 0, 1);
}

int lm_browse_cross(int key)
{
    if (!B || B->setup.listMode == 2)
        return 0;
    const bool forward = key == K_DOWN || key == K_PGDN || key == K_END || key == ' ';
    const bool backward = key == K_UP || key == K_PGUP || key == K_HOME;
    if ((!forward && !backward) || !lm_list->first)
        return 0;
    lm_tender_select();
    unsigned char edge[LM_LIST_KEY_MAX] = {}, found[LM_LIST_KEY_MAX] = {};
    lm_list_node_key(forward ? lm_list->last : lm_list->first, edge);
    int rc = forward ? lm_key_after(lm_tender_desc.key_no, edge, found)
                     : lm_key_before(lm_tender_desc.key_no, edge, found);
    // Neighbouring sets under the same chapter: the prefix of the list's
    // set less its last level, never past level 1.
    const int setLength = lm_list->setLength;
    const int parentLength = std::min(std::max(setLength - 2, 1), 6);
    const short* n = B->path->n;
    if (rc == 0 &&
        std::memcmp(found, lm_list->setKey, static_cast<std::size_t>(parentLength)) == 0) {
        if (lm_get_equal(found) != 0)
            return 0;
        LmTenderKey k;
        lm_key_get(reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf), &k);
        if (k.n[2] != n[2] && B->setup.listMode == 1 && one_line(3524) == K_ESC)
            return 0;
        std::memcpy(lm_list->setKey, found, static_cast<std::size_t>(setLength));
        if (forward)
            lm_list_first(LM_BROWSE_CAPACITY, lm_list->nodeSize, 0);
        else
            lm_list_last(LM_BROWSE_CAPACITY, lm_list->nodeSize, 0);
        if (!lm_list->first)
            return 0;
        lm_view->current = forward ? lm_list->first : lm_list->last;
        // The path takes the new set's numbers.
        short row[LM_LEVELS];
        std::memcpy(row, lm_browse_node_numbers(lm_view->current), sizeof row);
        std::memcpy(B->path->n, row, sizeof row);
        follow_path();
        lm_browse_title_refresh();
        return 0;
    }
    if (key == K_UP || key == K_PGUP)
        return 0;
    int text = 3526;
    if (n[1] != 0) {
        unsigned char m[LM_TENDER_KEY_LEN];
        lm_make_key(m, 'M', 0, nullptr);
        if (lm_last_in_set(m, 1) == 0) {
            LmTenderKey k;
            lm_key_get(reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf), &k);
            if (k.n[1] != n[1]) {
                bell();
                text = 3525;
            }
        }
    }
    return one_line(text) == K_ESC ? 0 : LM_BROWSE_UP;
}

int lm_browse_totals(int key)
{
    (void)key;
    lm_browse_take_path();
    TLmBaseGrid* g = lm_view ? lm_view->grid : nullptr;
    const int caret = g ? g->showCaret : 0;
    if (g)
        g->showCaret = 0;
    lm_show_totals(B ? B->path->n : nullptr, lm_browse_current_level());
    if (g)
        g->showCaret = static_cast<std::uint8_t>(caret);
    if (B)
        wselect(B->wno);
    lm_browse_redraw();
    return 0;
}

int lm_browse_search(int key)
{
    if (!B || !lm_view || !lm_view->current)
        return 0;
    LmBrowseList& l = current();
    const int level = l.level;
    // F8 searches under the current chapter (4 key bytes), Shift+F8 under
    // the level the list belongs to; command 2 keeps to the list's own set.
    int setLength = 4;
    if (B->setup.listMode == 2)
        setLength = l.list.setLength;
    else if (key == 347)
        setLength = std::max(4, 2 * level);
    if (key == 357)
        setLength = l.searchLength > 0 ? l.searchLength : setLength;
    else
        l.searchLength = setLength;
    l.search.wno = l.search.msgWno = B->wno;
    ListMode* savedMode = lm_mode;
    // A list whose one column is being edited (prices, discounts), and the
    // item list, which has no column movement, search their descriptions
    // and titles: their current column is only where the field is.
    const bool edited = lm_mode != &l.search;
    lm_mode = &l.search;
    const int savedColumn = lm_view->currentColumn;
    if (level == 4 || edited)
        lm_view->currentColumn = 1;
    auto* savedQuick = lm_search_quick;
    lm_search_quick = level == 4 ? lm_browse_item_quick : nullptr;
    const int found = lm_search(key == 357 ? key : 322, setLength);
    lm_search_quick = savedQuick;
    lm_view->currentColumn = savedColumn;
    lm_mode = savedMode;
    if (!found) {
        lm_browse_redraw();
        return 0;
    }
    // The found record may lie under another parent: the path takes its
    // numbers and the lists above follow.
    const short* row = lm_browse_node_numbers(lm_view->current);
    const int last = level == 4 ? LM_LEVELS - 1 : level;
    bool same = true;
    for (int i = 0; i < last; ++i)
        same = same && row[i] == B->path->n[i];
    lm_browse_take_path();
    if (!same)
        follow_path();
    else
        lm_browse_redraw();
    lm_browse_title_refresh();
    return 0;
}

int lm_level_browser(const LmBrowseSetup* setup)
{
    Browser browser{};
    Browser* saved = B;
    B = &browser;
    B->setup = *setup;
    B->path = lm_browse_path(lm_curr_file_num);
    lm_heading_number_refresh();
    lm_browse_list_mode = setup->listMode;
    B->usedCount = lm_browse_used_levels(setup->deepest, B->used);
    for (int i = 0; i < B->usedCount; ++i) {
        B->lists[i].level = B->used[i];
        lm_browse_describe(&B->lists[i]);
        B->lists[i].ctx = ListContext{
            0, &B->lists[i].list, &B->lists[i].view, &B->lists[i].desc, nullptr, nullptr};
        B->lists[i].search = ListMode{};
        B->lists[i].search.mode = UM_UPDATE;
        B->lists[i].search.toColumns = lm_browse_to_columns(B->used[i]);
        B->lists[i].searchLength = 0;
    }
    int result = LM_BROWSE_UP;
    if (B->usedCount == 0) {
        B = saved;
        return result;
    }
    int start = setup->startLevel < 0 ? B->used[0] : setup->startLevel;
    B->cur = first_place(start);
    start = B->used[B->cur];
    if (lm_browse_path_check(B->path->n, start, B->used, B->usedCount) < 0 && B->cur > 0) {
        // No record of that level at all: the first used level instead.
        B->cur = 0;
        lm_browse_path_check(B->path->n, B->used[0], B->used, B->usedCount);
    }
    const int savedWindow = wcurrent;
    int mainRows = VcMainWdo && wisopen(VcMainWdo) ? winfo[VcMainWdo].rows : 24;
    B->wno = wopen(0, 0, std::max(10, mainRows - 1), 79, nullptr, W_DIALOG | W_SHOWN, 0, 0, 0, 0,
                   VcMainWdo);
    if (B->wno <= 0) {
        B = saved;
        return result;
    }
    winfo[B->wno].form->BtnHost = VcMainWdo;
    place_window();
    std::unique_ptr<FollowMain> follow;
    if (TWdoForm* m = winfo[VcMainWdo].form) {
        follow = std::make_unique<FollowMain>();
        m->installEventFilter(follow.get());
    }
    fit_font();
    open_floppy_panel();
    if (setup->titleText > 0)
        lmoptpanelcaption(3, lm_text(setup->titleText));
    const QString savedTitle = lmoptpaneltitletext();
    const QByteArray savedStatus = lm_status_help("");
    for (int p = 0; p <= B->cur; ++p)
        build_list(p);
    layout();
    for (;;) {
        if (B->relayout) {
            B->relayout = false;
            fit_font();
            layout();
        }
        LmBrowseList& l = current();
        select_list(B->cur);
        show_help();
        lm_browse_title_refresh();
        int r;
        if (!l.list.first) {
            empty_message();
            r = LM_BROWSE_UP;
        } else {
            r = !B->setup.locked && B->setup.runList ? B->setup.runList(&l) : 0;
            if (r == 0) {
                // The list's own mode while the browser reads it: its search
                // state and the text of its text-block columns.
                ListMode* savedMode = lm_mode;
                lm_mode = &l.search;
                r = read_list();
                lm_mode = savedMode;
            }
        }
        if (l.list.first)
            lm_browse_take_path();
        if (r == LM_BROWSE_END) {
            result = LM_BROWSE_END;
            break;
        }
        if (r == LM_BROWSE_DOWN && B->cur + 1 < B->usedCount) {
            ++B->cur;
            build_list(B->cur);
            layout();
            continue;
        }
        if (r == LM_BROWSE_UP) {
            if (B->cur == 0)
                break;
            free_list(B->cur);
            --B->cur;
            layout();
        }
    }
    follow.reset();
    B->path->level = current().level;
    for (int p = B->usedCount - 1; p >= 0; --p)
        free_list(p);
    if (B->floppyWno > 0)
        wclose(B->floppyWno);
    wclose(B->wno);
    if (savedWindow > 0 && wisopen(savedWindow))
        wselect(savedWindow);
    lm_status_restore(savedStatus);
    lmoptpaneltitle(savedTitle);
    if (setup->titleText > 0)
        lmoptpanelcaption(3, "");
    B = saved;
    return result;
}
