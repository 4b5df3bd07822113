// The search in a list's current column: asking when needed, the loaded
// records after the current one, the file beyond the window, the loaded
// records from the first, then the found record made current or the
// not-found report.
#include "records/search.h"

#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "textwin/celltext.h"
#include "textwin/msgwin.h"
#include "textwin/window.h"

#include <QApplication>
#include <QByteArray>
#include <QCursor>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

enum : int { KIND_AT = 79, KEEP_FLAGS = LL_ENTRY_ORDER | LL_MAY_ADD };

// The prepared value of the running search.
struct Prepared {
    int column = 0;
    int kind = 0;
    const char* value = nullptr; // as typed, reading order
    bool rtlColumn = false;      // a right-to-left block column (in either edition)
    QByteArray visual;           // the value for its right-to-left records
};
Prepared run;

// A value in reading order as a right-to-left record's text block holds it:
// each part between "*" in visual order and then from the right, as the
// block's lines are.
QByteArray rtl_parts(const char* value)
{
    const QList<QByteArray> parts = QByteArray(value).split('*');
    QByteArray out;
    for (int i = 0; i < static_cast<int>(parts.size()); ++i) {
        const QByteArray& part = parts[i];
        QByteArray v;
        if (!part.isEmpty()) {
            const std::u16string u = lm_cp862_decode(
                std::string_view(part.constData(), static_cast<std::size_t>(part.size())));
            v = lm_display_to_dos(QString::fromStdU16String(u), 1);
            // A part keeps its blanks at both ends: the conversion may not.
            while (v.size() < part.size() && part.endsWith(' ') && !v.startsWith(' '))
                v.prepend(' ');
            while (v.size() < part.size() && part.startsWith(' ') && !v.endsWith(' '))
                v.append(' ');
            std::reverse(v.begin(), v.end());
        }
        if (i > 0)
            out.append('*');
        out.append(v);
    }
    return out;
}

int match_node(ListNode* node)
{
    LmSearchCell& cell = lm_search_cells[run.column];
    cell = LmSearchCell{nullptr, -1, 0, 0.0};
    lm_mode->toColumns(node);
    if (run.rtlColumn && node->direction != 1)
        return lm_match(&cell, run.kind, run.visual.constData());
    return lm_match(&cell, run.kind, run.value);
}

bool text_kind(int kind)
{
    return kind != LM_COL_INTEGER && kind != LM_COL_REAL;
}

int skip_record()
{
    return lm_search_quick(run.column, run.value, run.rtlColumn ? run.visual.constData() : nullptr)
               ? 0
               : 1;
}

bool value_blank(const char* value, int kind)
{
    if (!text_kind(kind))
        return false;
    for (const char* c = value; *c; ++c)
        if (*c != ' ' && *c != '*')
            return false;
    return true;
}

// Text 4009 and the value, in the message window; then a key.
void report(const char* value, int kind)
{
    char shown[64] = {};
    if (kind == LM_COL_REAL) {
        double v;
        std::memcpy(&v, value, sizeof v);
        std::snprintf(shown, sizeof shown, "%.3f", v);
    } else if (kind == LM_COL_INTEGER) {
        std::int32_t v;
        std::memcpy(&v, value, sizeof v);
        std::snprintf(shown, sizeof shown, "%d", static_cast<int>(v));
    } else {
        std::snprintf(shown, sizeof shown, "%.40s", value);
    }
    QByteArray line;
    if (LmBiDiMode == 1) {
        const std::u16string u = lm_cp862_decode(shown);
        line =
            lm_cell_store_text(lm_cell_reading_text(lm_text(4009)) + QString::fromStdU16String(u));
    } else {
        line = QByteArray(lm_text(4009)) + shown;
    }
    LmMsgLine l = {1, 1, line.constData(), -1, 2};
    lm_message(10, 10, 14, 69, true, &l, 1);
}

void show_plain(ListNode* node)
{
    if (node && lm_desc->showCurrent)
        lm_desc->showCurrent(0, lm_list_node_row(node), node);
}

void show_current()
{
    ListNode* n = lm_view->current;
    if (n && lm_desc->showCurrent)
        lm_desc->showCurrent(LS_CURRENT, lm_list_node_row(n), n);
}

} // namespace

int lm_search(int key, int setLength)
{
    if (!lm_list || !lm_view || !lm_desc || !lm_mode || !lm_mode->toColumns ||
        !lm_view->columnTable || !lm_view->current)
        return 0;
    lm_search_reads = 0;
    ListView* v = lm_view;
    const int column = std::clamp(v->currentColumn, 0, std::max(0, v->columns - 1));
    const int kind = column < LM_SEARCH_COLUMNS ? lm_search_kind(v->columnTable[column].flags) : 0;
    if (!kind)
        return 0;
    const int savedLength = lm_list->setLength, savedFlags = lm_list->flags;
    if (setLength > 0 && setLength < savedLength) {
        // Never narrower than the list's own set.
        lm_list->setLength = setLength;
        lm_list->flags |= LL_MORE_AFTER | LL_MORE_BEFORE;
    }
    auto restore = [&] {
        lm_list->setLength = savedLength;
        lm_list->flags = savedFlags;
    };
    char* value = lm_mode->searchValue;
    const bool ask = key == LM_SEARCH_NEW || value[KIND_AT] != kind ||
                     lm_mode->searchColumn != column || value_blank(value, kind);
    if (ask) {
        char typed[sizeof lm_mode->searchValue];
        std::memcpy(typed, value, sizeof typed);
        if (value[KIND_AT] != kind)
            std::memset(typed, 0, sizeof typed);
        typed[KIND_AT] = 0;
        if (Get_bitui(typed, kind) != 0) {
            restore();
            show_current();
            return 0;
        }
        typed[KIND_AT - 1] = 0;
        if (value_blank(typed, kind)) {
            // A text block may come back empty: nothing to look for.
            restore();
            show_current();
            return 0;
        }
        std::memcpy(value, typed, sizeof typed);
        value[KIND_AT] = static_cast<char>(kind);
        lm_mode->searchColumn = column;
    }
    const int savedWindow = wcurrent;
    if (lm_desc->readWno > 0 && wisopen(lm_desc->readWno))
        wcurrent = lm_desc->readWno;
    const bool cursor = QApplication::instance() != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    run.column = column;
    run.kind = kind;
    run.value = value;
    // Records held in visual order are searched in reading order whatever
    // the edition: the value is turned into their order once.
    run.rtlColumn = (v->columnTable[column].flags & LM_COL_BLOCK_RTL) != 0;
    if (text_kind(kind)) {
        while (*run.value == '*')
            ++run.value;
        if (run.rtlColumn)
            run.visual = rtl_parts(run.value);
    }
    ListNode* old = v->current;
    ListNode* found = nullptr;
    for (ListNode* n = old->next; n && !found; n = n->next)
        if (match_node(n))
            found = n;
    ListNode* fromFile = nullptr;
    int stopped = 0;
    if (!found && (lm_list->flags & (LL_MORE_AFTER | LL_MORE_BEFORE)))
        fromFile = Look_In_File(
            match_node, lm_search_quick && text_kind(kind) ? skip_record : nullptr, &stopped);
    if (!found && !fromFile && !stopped)
        for (ListNode* n = lm_list->first; n && !found; n = n->next) {
            if (match_node(n))
                found = n;
            if (n == old)
                break;
        }
    if (cursor)
        QApplication::restoreOverrideCursor();
    wcurrent = savedWindow;
    restore();
    if (found) {
        show_plain(old);
        lm_list_show(found, 0, 0);
        return 1;
    }
    if (fromFile) {
        unsigned char key14[LM_LIST_KEY_MAX] = {};
        lm_list_node_key(fromFile, key14);
        // Found in another set of the wider one: the list moves to that set.
        if (std::memcmp(key14, lm_list->setKey, static_cast<std::size_t>(savedLength)) != 0)
            std::memcpy(lm_list->setKey, key14, static_cast<std::size_t>(savedLength));
        show_plain(old);
        ListNode* at = lm_list_around(fromFile, key14, lm_list->setLength);
        lm_list->flags |= savedFlags & KEEP_FLAGS;
        if (at)
            lm_list_show(at, 0, 1);
        return at ? 1 : 0;
    }
    show_current();
    if (!stopped) {
        report(value, kind);
        if (v->wno > 0 && wisopen(v->wno))
            wselect(v->wno);
    }
    return 0;
}
