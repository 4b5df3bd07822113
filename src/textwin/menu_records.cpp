// Menus: menu styles and the character-mode menu records built from the
// menu tables (kept for the screens that list commands).
#include "platform/utilities.h"
#include "textwin/menu.h"

#include "shell/fatal.h"
#include "shell/texts.h"
#include "textwin/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Holds the built-in default style and the flag saying it has been linked; lm_menus_reset sets it
// back to a value-initialised state.
constinit LmMenuState lm_menu_state;

namespace
{

// Each style, menu record and item is stamped with its marker when allocated. The style walks and
// vcmitem compare against these and fail with VCE_CHAIN or VCE_BADMENU on a node that lacks the
// expected one.
enum : int { STYLE_MARKER = 209, MENU_MARKER = 619, ITEM_MARKER = 6809 };
// Codes the functions below leave in vcerrno; each failing function also returns -1 or null.
enum : int {
    VCE_NOMEM = 2,
    VCE_BADMENU = 9,
    VCE_CHAIN = 11,
    VCE_NOSTYLE = 13,
    VCE_STYLE_EXISTS = 19
};

// Links the static default style, named "DEFAULT", once. Without the flag, a second call would set
// def.next to vcmstyle, which is def itself, and the chain would become a loop. Both lookup
// functions call this first, so "DEFAULT" is on the chain before any search.
void ensure_default_style()
{
    if (lm_menu_state.default_made)
        return;
    lm_menu_state.default_made = true;
    LmMenuStyle& def = lm_menu_state.default_style;
    def = {nullptr, STYLE_MARKER, "DEFAULT", {2, -1, 27, 113, 19, 9, 0}};
    // Pushed at the head, so styles defined later come before it in the chain.
    def.next = vcmstyle;
    vcmstyle = &def;
}

} // namespace

// The table caches are cleared first because they point at the records freed below. Otherwise
// lmtblmenu would hand those records back later.
void lm_menus_reset()
{
    for (int i = 0; lm_menu_tables && i < lm_menu_table_count; ++i)
        lm_menu_tables[i]->cache = nullptr;
    while (LmMenuRecord* m = vcmchain) {
        vcmchain = m->chain;
        while (LmMenuItem* it = m->first) {
            m->first = it->next;
            std::free(it);
        }
        std::free(m);
    }
    while (LmMenuStyle* s = vcmstyle) {
        vcmstyle = s->next;
        // The default style lives inside lm_menu_state, not on the heap, so it is unlinked but not
        // freed.
        if (s != &lm_menu_state.default_style)
            std::free(s);
    }
    // This also clears default_made, so the next lookup links the default again.
    lm_menu_state = LmMenuState{};
}

// The whole chain is walked before adding, so a name already present, "DEFAULT" included, leaves
// the chain unchanged. Returns 0 on success, or -1 with vcerrno set.
int vcmdefstyle(const char* name, int a, int b, int c, int d, int e, int f, int g)
{
    ensure_default_style();
    for (LmMenuStyle* s = vcmstyle; s; s = s->next) {
        if (s->marker != STYLE_MARKER) {
            vcerrno = VCE_CHAIN;
            return -1;
        }
        if (std::strcmp(s->name, name) == 0) {
            vcerrno = VCE_STYLE_EXISTS;
            return -1;
        }
    }
    auto* s = static_cast<LmMenuStyle*>(std::calloc(1, sizeof(LmMenuStyle)));
    if (!s) {
        vcerrno = VCE_NOMEM;
        return -1;
    }
    s->marker = STYLE_MARKER;
    lm_copy_text(s->name, sizeof s->name, name);
    const int v[7] = {a, b, c, d, e, f, g};
    std::memcpy(s->values, v, sizeof v);
    s->next = vcmstyle;
    vcmstyle = s;
    return 0;
}

// A null name looks up "DEFAULT". Names are unique because vcmdefstyle refuses duplicates, so the
// first match is the only one.
LmMenuStyle* vcmfindstyle(const char* name)
{
    ensure_default_style();
    for (LmMenuStyle* s = vcmstyle; s; s = s->next) {
        if (s->marker != STYLE_MARKER) {
            vcerrno = VCE_CHAIN;
            return nullptr;
        }
        if (std::strcmp(s->name, name ? name : "DEFAULT") == 0)
            return s;
    }
    vcerrno = VCE_NOSTYLE;
    return nullptr;
}

// options is ignored. An unknown style falls back to "DEFAULT"; if that lookup also fails, the
// record keeps the zero values calloc gave it. Records are pushed on vcmchain so that
// lm_menus_reset can free them.
LmMenuRecord* vcmopen(int top, int left, const char* title, int options, const char* style)
{
    (void)options;
    LmMenuStyle* s = vcmfindstyle(style);
    if (!s)
        s = vcmfindstyle("DEFAULT");
    auto* m = static_cast<LmMenuRecord*>(std::calloc(1, sizeof(LmMenuRecord)));
    if (!m) {
        vcerrno = VCE_NOMEM;
        return nullptr;
    }
    m->marker = MENU_MARKER;
    m->top = top;
    m->left = left;
    lm_copy_text(m->title, sizeof m->title, title);
    if (s)
        std::memcpy(m->values, s->values, sizeof m->values);
    m->chain = vcmchain;
    vcmchain = m;
    return m;
}

LmMenuItem* vcmitem(LmMenuRecord* menu, const char* text, const char* second, int key,
                    LmMenuRoutine value, LmMenuRecord* submenu, const char* code, int index,
                    int flags)
{
    if (!menu || menu->marker != MENU_MARKER) {
        vcerrno = VCE_BADMENU;
        return nullptr;
    }
    auto* it = static_cast<LmMenuItem*>(std::calloc(1, sizeof(LmMenuItem)));
    if (!it) {
        vcerrno = VCE_NOMEM;
        return nullptr;
    }
    it->marker = ITEM_MARKER;
    lm_copy_text(it->text, sizeof it->text, text);
    lm_copy_text(it->second, sizeof it->second, second);
    it->key = key;
    it->value = value;
    it->submenu = submenu;
    it->code = code;
    it->index = index;
    it->flags = flags;
    // Appends at the tail of the doubly linked list; first is set only for the first item.
    it->prev = menu->last;
    if (menu->last)
        menu->last->next = it;
    else
        menu->first = it;
    menu->last = it;
    ++menu->count;
    // Widths are strlen byte counts, e.g. items "Open" and "Save as" leave longest at 7.
    menu->longest = std::max(menu->longest, static_cast<int>(std::strlen(it->text)));
    menu->longestSecond = std::max(menu->longestSecond, static_cast<int>(std::strlen(it->second)));
    return it;
}

int lm_menu_tag(const LmMenuEntry* e, int group)
{
    // Shifts bind tighter than |, so each field lands in its own byte: panel 3, group 2, runPanel
    // 0, runGroup 1 gives 3 | 512 | 16777216 = 16777731.
    return e->panel | group << 8 | e->runPanel << 16 | e->runGroup << 24;
}

// Builds the record for table index table once and caches it in the table. Later calls return the
// cache whatever top, left and withTitle are. Returns null when there are no tables or the index
// is out of range.
LmMenuRecord* lmtblmenu(int top, int left, int table, int withTitle)
{
    if (!lm_menu_tables || table < 0 || table >= lm_menu_table_count)
        return nullptr;
    LmMenuTable* t = lm_menu_tables[table];
    if (t->cache)
        return t->cache;
    const char* title = t->title ? lm_text_by_name(t->title) : "";
    char titleCopy[96];
    lm_copy_text(titleCopy, sizeof titleCopy, title);
    const char* second = t->second && *t->second ? lm_text_by_name(t->second) : "";
    char secondCopy[96];
    lm_copy_text(secondCopy, sizeof secondCopy, second);
    // g is the widest of title and second text less 5, and each entry label. E.g. a 20-character
    // title, no second text and labels up to 12 give g = 15, and left 40 opens the menu at 40 - 15
    // - 7 = 18.
    int g = std::max(static_cast<int>(std::strlen(titleCopy)),
                     static_cast<int>(std::strlen(secondCopy))) -
            5;
    for (int i = 0; i < t->count; ++i)
        g = std::max(g, static_cast<int>(std::strlen(lm_text_by_name(t->entries[i].label))));
    LmMenuRecord* m =
        vcmopen(top, std::max(0, left - g - 7), withTitle ? titleCopy : "", 0, t->style);
    if (!m)
        lm_fatal(lm_place("Lmrtaf", 0), 1, 0);
    // The last two decimal digits of kind, e.g. 1203 gives 3; this becomes the tag's second byte.
    const int group = t->kind % 100;
    for (int i = 0; i < t->count; ++i) {
        const LmMenuEntry& e = t->entries[i];
        LmMenuRecord* sub = nullptr;
        if ((e.flags & ME_SUBMENU) && e.command > 0)
            sub = lmtblmenu(top + 2, left - 1, e.command, 0);
        const char* label = lm_text_by_name(e.label);
        // The digit is both shown and used as the item's key. Only the last item, and only when
        // its label holds text 4010, gets '0' instead of its position digit.
        char digit = static_cast<char>('1' + i);
        if (i == t->count - 1 && std::strstr(label, lm_text(4010)))
            digit = '0';
        char text[96];
        std::snprintf(text, sizeof text, "%s \xAE%c  ", label, digit);
        LmMenuItem* it = vcmitem(m, text, "", digit, e.routine, sub, e.second, i + 1, e.flags);
        if (!it)
            lm_fatal(lm_place("Lmrtaf", 0), 1, 0);
        // Points into the table entry, so the table must outlive the record.
        it->accel = &e.accel;
        it->tag = lm_menu_tag(&e, group);
    }
    // An empty item with flags 32 follows the entries.
    vcmitem(m, "", "", 0, nullptr, nullptr, nullptr, 0, 32);
    if (secondCopy[0]) {
        char line[128];
        int w = g + 5;
        int len = static_cast<int>(std::strlen(secondCopy));
        // Centres the second text in g + 5 columns, e.g. g 15 and 8 characters give a pad of 6; a
        // longer text gets a pad of 0.
        int pad = std::max(0, (w - len) / 2);
        std::snprintf(line, sizeof line, "%*s%s", pad, "", secondCopy);
        vcmitem(m, line, "", 0, nullptr, nullptr, nullptr, 0, 1);
    }
    // The record is cached only once it is complete, so a failed build is never cached (it is
    // fatal anyway).
    t->cache = m;
    return m;
}
