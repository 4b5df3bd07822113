// Nodes of the browser's lists: reading level and item records into them,
// their order, and drawing their lines into the lists' grids.
#include "tender/screens/browse_lists.h"

#include "records/search.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/list_headings.h"
#include "tender/tender_file.h"
#include "textwin/grid.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

double lm_browse_cell_width = 0;
int lm_browse_list_mode = 1;

namespace
{

// The record the store read last, whole.
const unsigned char* current_record(int* len)
{
    *len = lm_tender_desc.var_len;
    if (lm_tender_record && *len > 0)
        return reinterpret_cast<const unsigned char*>(lm_tender_record);
    *len = LM_TENDER_FIXED_LEN;
    return reinterpret_cast<const unsigned char*>(lm_tender_desc.fixed_buf);
}

// Copies text from `from` until `end`, 127 or NUL, at most `width` bytes:
// formatting codes 1 to 7 left out; a line break ends it (lineOnly) or
// becomes a blank.
int copy_text(const unsigned char* from, const unsigned char* end, char* out, int width,
              bool lineOnly)
{
    int n = 0;
    for (const unsigned char* p = from; p < end && n < width; ++p) {
        unsigned char c = *p;
        if (c == 0 || c == 127)
            break;
        if (c >= 1 && c <= 7)
            continue;
        if (c >= 0x10 && c <= 0x1F) {
            if (lineOnly)
                break;
            c = ' ';
        }
        out[n++] = static_cast<char>(c);
    }
    while (n > 0 && out[n - 1] == ' ')
        --n;
    out[n] = 0;
    return n;
}

void take_key(ListNode* node, unsigned char* key, short* n, const unsigned char* rec)
{
    std::memcpy(key, rec, LM_TENDER_KEY_LEN);
    node->key = key;
    LmTenderKey k;
    lm_key_get(rec, &k);
    std::memcpy(n, k.n, sizeof k.n);
}

int read_level(ListNode* node)
{
    auto* l = reinterpret_cast<LmLevelNode*>(node);
    int len = 0;
    const unsigned char* r = current_record(&len);
    take_key(node, l->key, l->n, r);
    node->rows = 1;
    node->extra = 0;
    int level = static_cast<int>(std::strchr(lm_level_letters, r[0]) - lm_level_letters);
    lm_level_code(l->n, l->code, sizeof l->code, 1, level);
    l->title[0] = 0;
    if (len > LM_LEVEL_TITLE)
        copy_text(r + LM_LEVEL_TITLE, r + std::min(len, LM_LEVEL_TITLE + LM_LEVEL_TITLE_LEN),
                  l->title, LM_BROWSE_TITLE_MAX, false);
    l->rtl = len > LM_LEVEL_RTL && r[LM_LEVEL_RTL] == 1;
    l->discount = len >= LM_LEVEL_DISCOUNT + 4 ? lm_get_float(r, LM_LEVEL_DISCOUNT) : 0;
    node->direction = l->rtl ? 0 : 1;
    return 0;
}

int read_item(ListNode* node)
{
    auto* it = reinterpret_cast<LmItemNode*>(node);
    int len = 0;
    const unsigned char* r = current_record(&len);
    take_key(node, it->key, it->n, r);
    node->extra = 0;
    // Descriptions laid out for another character width are wrapped again.
    lm_item_row_read(r, len, lm_browse_cell_width, &it->row);
    node->rows = std::clamp(it->row.line_count, 1, static_cast<int>(LM_BROWSE_ROWS_MAX));
    node->direction = it->row.rtl ? 0 : 1;
    return 0;
}

int compare_nodes(ListNode* node, int mode, const void* other)
{
    unsigned char a[LM_LIST_KEY_MAX], b[LM_LIST_KEY_MAX];
    lm_list_node_key(node, a);
    if (mode == 2)
        lm_list_node_key(static_cast<const ListNode*>(other), b);
    else
        std::memcpy(b, other, LM_TENDER_KEY_LEN);
    return std::memcmp(a, b, LM_TENDER_KEY_LEN);
}

int grid_row(int fromRow)
{
    return lm_view->firstRow + fromRow - 1;
}

void put_text(TLmBaseGrid* g, int row, int col, const char* text, bool rtl)
{
    g->setCell(row, col, QByteArray(text));
    g->setCellDirection(row, col, rtl ? GD_RTL : GD_LTR);
}

void draw_level(ListNode* node, int from, int first, int last)
{
    if (from < first || from > last || !lm_view->grid)
        return;
    auto* l = reinterpret_cast<LmLevelNode*>(node);
    TLmBaseGrid* g = lm_view->grid;
    int row = grid_row(from);
    put_text(g, row, 0, l->code, false);
    put_text(g, row, 1, l->title, l->rtl);
    if (lm_browse_list_mode == 2 && g->colCount_ > 2) {
        char text[LM_ITEM_CELL_MAX + 1];
        lm_browse_percent_text(l->discount, text);
        put_text(g, row, 2, text, false);
    }
}

void draw_item(ListNode* node, int from, int first, int last)
{
    if (!lm_view->grid)
        return;
    auto* it = reinterpret_cast<LmItemNode*>(node);
    const LmItemRow& row = it->row;
    TLmBaseGrid* g = lm_view->grid;
    LmItemCells cells;
    lm_item_row_cells(&row, &cells);
    const QColor colour = row.red ? QColor(Qt::red) : QColor();
    const bool rtl = LmLanguage != 1;
    for (int i = 0; i < node->rows; ++i) {
        const int at = from + i;
        if (at < first || at > last)
            continue;
        const int r = grid_row(at);
        char line[LM_ITEM_TEXT_MAX + 1];
        if (lm_item_row_line(&row, i, line, sizeof line) < 0)
            line[0] = 0;
        put_text(g, r, 0, i == 0 ? row.code : "", false);
        put_text(g, r, 1, line, row.rtl);
        put_text(g, r, 2, i == 0 ? cells.unit : "", rtl);
        put_text(g, r, 3, i == 0 ? cells.quantity : "", false);
        put_text(g, r, 4, i == 0 ? cells.price : "", false);
        put_text(g, r, 5, i == 0 ? cells.amount : "", rtl && (row.flags & LM_ITEM_INCLUDED));
        g->setRowTextColour(r, colour);
    }
}

void clear_rows(int from, int to)
{
    lm_grid_clear_rows(from, to);
    if (TLmBaseGrid* g = lm_view->grid)
        for (int r = from; r <= to; ++r)
            g->setRowTextColour(grid_row(r), QColor());
}

// Titles and descriptions are text blocks (right to left where the
// edition reads so), so that a selection over their lines copies as one.
const LmGridColumn level_columns[] = {
    {0, 10, 11, GC_STRING1, 0, nullptr, nullptr},
    {12, 71, 60, GC_BLOCK_RTL, 0, nullptr, nullptr},
};
const LmGridColumn discount_columns[] = {
    {0, 10, 11, GC_STRING1, 0, nullptr, nullptr},
    {12, 61, 50, GC_BLOCK_RTL, 0, nullptr, nullptr},
    {63, 72, 10, GC_REAL, 0, nullptr, nullptr},
};
const LmGridColumn item_columns[] = {
    {0, 10, 11, GC_STRING1, 0, nullptr, nullptr},
    {12, 42, LM_ITEM_WRAP_COLUMNS, GC_BLOCK_RTL, 0, nullptr, nullptr},
    {44, 48, 5, GC_STRING1, 0, nullptr, nullptr},
    {50, 59, 10, GC_REAL, 0, nullptr, nullptr},
    {61, 70, 10, GC_REAL, 0, nullptr, nullptr},
    {72, 82, 11, GC_REAL, 0, nullptr, nullptr},
};

// The view's column table of a grid's columns (the search reads the kinds
// there): each column's place and kind, taken from the grid's table.
template <auto& Grid> const ListColumn* view_of()
{
    constexpr std::size_t n = std::size(Grid);
    static ListColumn view[n];
    for (std::size_t i = 0; i < n; ++i)
        view[i] = {Grid[i].leftCol, Grid[i].flags};
    return view;
}

// A text as a text block: blanks as 8, lines joined by soft line ends,
// ended by 127.
char block[LM_ITEM_TEXT_MAX + LM_ITEM_LINES_MAX + 2];

// A right-to-left line goes from the right, as the grids and the editor hold
// a right-to-left text block (the cell shows it in visual order).
int encode_line(const char* from, int len, int at, bool rtl)
{
    for (int i = 0; i < len && at < static_cast<int>(sizeof block) - 2; ++i) {
        const char c = from[rtl ? len - 1 - i : i];
        block[at++] = c == ' ' ? 8 : c;
    }
    return at;
}

void item_to_columns(ListNode* node)
{
    const LmItemRow& row = reinterpret_cast<const LmItemNode*>(node)->row;
    int at = 0;
    const int lines = std::clamp(row.line_count, 1, static_cast<int>(LM_ITEM_LINES_MAX));
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            block[at++] = 16;
        const int start =
            std::clamp(static_cast<int>(row.line_start[i]), 0, static_cast<int>(LM_ITEM_TEXT_MAX));
        const int len = std::clamp(static_cast<int>(row.line_len[i]), 0,
                                   static_cast<int>(LM_ITEM_TEXT_MAX) - start);
        at = encode_line(row.text + start, len, at, row.rtl != 0);
    }
    block[at++] = 127;
    block[at] = 0;
    LmSearchCell* c = lm_search_cells;
    c[0] = {row.code, static_cast<int>(sizeof row.code), 0, 0.0};
    c[1] = {block, at, 0, 0.0};
    c[2] = {row.unit_name, static_cast<int>(sizeof row.unit_name), 0, 0.0};
    c[3] = {nullptr, 0, 0, row.quantity};
    c[4] = {nullptr, 0, 0, row.price};
    c[5] = {nullptr, 0, 0, row.amount};
}

void level_to_columns(ListNode* node)
{
    const auto* l = reinterpret_cast<const LmLevelNode*>(node);
    int at =
        encode_line(l->title, static_cast<int>(strnlen(l->title, sizeof l->title)), 0, l->rtl != 0);
    block[at++] = 127;
    block[at] = 0;
    LmSearchCell* c = lm_search_cells;
    c[0] = {l->code, static_cast<int>(sizeof l->code), 0, 0.0};
    c[1] = {block, at, 0, 0.0};
    c[2] = {nullptr, 0, 0, l->discount};
}

} // namespace

bool lm_item_node_priceable(const LmItemNode* node)
{
    return node->row.priceable != 0;
}

int lm_browse_set_length(int level, const int* used, int usedCount)
{
    int parent = -1;
    for (int i = 0; i < usedCount && used[i] < level; ++i)
        parent = used[i];
    return 2 + 2 * (parent + 1);
}

void lm_browse_describe(LmBrowseList* l)
{
    l->desc = ListDescriptor{};
    l->desc.readRecord = l->level == 4 ? read_item : read_level;
    l->desc.compare = compare_nodes;
    l->desc.drawNode = l->level == 4 ? draw_item : draw_level;
    l->desc.showCurrent = lm_grid_show_current;
    l->desc.clearRows = clear_rows;
}

int lm_browse_node_size(int level)
{
    return level == 4 ? static_cast<int>(sizeof(LmItemNode))
                      : static_cast<int>(sizeof(LmLevelNode));
}

const short* lm_browse_node_numbers(const ListNode* node)
{
    // Both node kinds keep key and numbers at the same place.
    static_assert(offsetof(LmItemNode, n) == offsetof(LmLevelNode, n));
    return reinterpret_cast<const LmLevelNode*>(node)->n;
}

int lm_browse_item_quick(int column, const char* value, const char* visual)
{
    int len = 0;
    const unsigned char* r = current_record(&len);
    if (column != 1 || len <= LM_ITEM_DESCRIPTION || r[0] != LM_KIND_ITEM)
        return 1;
    const bool rtl = r[LM_ITEM_RTL] == 1 && visual;
    const char* v = rtl ? visual : value;
    // The description as the row holds it, less where its lines break:
    // formatting codes left out, every other control byte a blank. Every
    // run of the value without a blank must occur in it.
    static unsigned char text[LM_ITEM_RECORD_MAX + 1];
    int n = 0;
    for (int i = LM_ITEM_DESCRIPTION; i < len && n < LM_ITEM_RECORD_MAX; ++i) {
        const unsigned char c = r[i];
        if (c == 127 || c == 0)
            break;
        if (c >= 1 && c <= 7)
            continue;
        text[n++] = c < 32 ? ' ' : c;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(v);
    while (*p) {
        while (*p && (*p <= ' ' || *p == '*'))
            ++p;
        const unsigned char* e = p;
        while (*e && *e > ' ' && *e != '*')
            ++e;
        // The record holds a right-to-left line in visual order, the value
        // stands from the right.
        if (e > p && (rtl ? std::search(text, text + n, std::reverse_iterator(e),
                                        std::reverse_iterator(p)) == text + n
                          : std::search(text, text + n, p, e) == text + n))
            return 0;
        p = e;
    }
    return 1;
}

const ListColumn* lm_browse_view_columns(int level)
{
    return level == 4                 ? view_of<item_columns>()
           : lm_browse_list_mode == 2 ? view_of<discount_columns>()
                                      : view_of<level_columns>();
}

void (*lm_browse_to_columns(int level))(ListNode*)
{
    return level == 4 ? item_to_columns : level_to_columns;
}

const LmGridColumn* lm_browse_columns(int level, int* count)
{
    if (level == 4) {
        *count = 6;
        return item_columns;
    }
    if (lm_browse_list_mode == 2) {
        *count = 3;
        return discount_columns;
    }
    *count = 2;
    return level_columns;
}

void lm_browse_percent_text(double percent, char* out)
{
    out[0] = 0;
    if (std::fabs(percent) < 0.001)
        return;
    lm_item_picture_text(percent, "-###.##", out);
    std::strcat(out, "%");
}

QStringList lm_browse_headings(int level, int mode, int* headingRows)
{
    LmListHeadings h;
    lm_list_headings(mode, &h);
    QStringList texts;
    *headingRows = 1;
    // Level lists show the code and the title under the first two
    // headings; the discount lists their discount under the fourth.
    static const int items[] = {0, 1, 2, 3, 4, 5}, discounts[] = {0, 1, 3};
    const int* which = level == 4 ? items : discounts;
    const int count = level == 4 ? h.count : std::min(h.count, mode == 2 ? 3 : 2);
    for (int i = 0; i < count; ++i) {
        const int c = which[i];
        QByteArray whole;
        for (int j = 0; j < h.lines[c]; ++j)
            whole += (j ? "@" : "") + QByteArray(h.text[c][j]);
        texts << QString::fromLatin1(whole);
        *headingRows = std::max(*headingRows, h.lines[c]);
    }
    return texts;
}

void lm_browse_draw_line(ListNode* node)
{
    int row = lm_list_node_row(node);
    if (row >= 1 && row <= lm_view->rows && lm_desc->drawNode)
        lm_desc->drawNode(node, row, 1, lm_view->rows);
}
