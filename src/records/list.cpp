// Record lists: filling the loaded window forward and backward, sliding it
// by recycling the node at the far end, rebuilding it around a key, freeing.
#include "records/list.h"

#include "shell/fatal.h"
#include "store/record_store.h"
#include "textwin/window.h"

#include <cstdlib>
#include <cstring>

RecordList* lm_list = nullptr;
ListView* lm_view = nullptr;
ListDescriptor* lm_desc = nullptr;
long lm_list_nodes_allocated = 0;
long lm_list_reads = 0;

namespace
{

int key_len()
{
    return lm_file_defs[LM_DEF_TENDER].key_len > 0 ? lm_file_defs[LM_DEF_TENDER].key_len : 14;
}

ListNode* alloc_node(const char* routine, unsigned line)
{
    void* p = nullptr;
    if (lmalloc(&p, static_cast<std::size_t>(lm_list->nodeSize)) != 0 || !p)
        lm_fatal(lm_place("LM/Lmlsp", line, routine), 1, 0);
    ++lm_list_nodes_allocated;
    return static_cast<ListNode*>(p);
}

void release_node(ListNode* n)
{
    if (lm_desc && lm_desc->freeNode)
        lm_desc->freeNode(n);
    std::free(n);
    --lm_list_nodes_allocated;
}

// Clears a node for the next readRecord, keeping nothing of the old record.
void wipe(ListNode* n)
{
    if (lm_desc && lm_desc->freeNode)
        lm_desc->freeNode(n);
    std::memset(n, 0, static_cast<std::size_t>(lm_list->nodeSize));
}

int read_into(ListNode* n)
{
    n->rows = 1;
    n->extra = 0;
    int r = lm_desc->readRecord(n);
    if (n->rows < 1)
        n->rows = 1;
    return r;
}

void link_last(ListNode* n)
{
    n->next = nullptr;
    n->prev = lm_list->last;
    if (lm_list->last)
        lm_list->last->next = n;
    else
        lm_list->first = n;
    lm_list->last = n;
    ++lm_list->count;
}

void link_first(ListNode* n)
{
    n->prev = nullptr;
    n->next = lm_list->first;
    if (lm_list->first)
        lm_list->first->prev = n;
    else
        lm_list->last = n;
    lm_list->first = n;
    ++lm_list->count;
}

// Makes the read window current while records are read.
struct ReadWindow {
    int saved = wcurrent;
    ReadWindow()
    {
        if (lm_desc && lm_desc->readWno > 0 && wisopen(lm_desc->readWno))
            wcurrent = lm_desc->readWno;
    }
    ~ReadWindow() { wcurrent = saved; }
};

// The list positions the store through keyBuffer, so that the screens find
// there the key it last positioned on (see RecordList).
const unsigned char* remember_position(const unsigned char* key)
{
    unsigned char k[LM_LIST_KEY_MAX] = {};
    std::memcpy(k, key, static_cast<std::size_t>(key_len()));
    std::memcpy(lm_list->keyBuffer, k, sizeof k);
    return lm_list->keyBuffer;
}

int get_equal(const unsigned char* key)
{
    ++lm_list_reads;
    return lm_get_equal(remember_position(key));
}

int step(bool forward)
{
    ++lm_list_reads;
    return forward ? lm_next_in_set() : lm_prev_in_set();
}

// Fills from the store's current record (res: result of the read that found
// it) until capacity; forward appends, backward prepends.
void fill(int res, bool forward)
{
    ReadWindow rw;
    ListNode* spare = nullptr;
    const unsigned line = forward ? 61 : 164;
    const char* routine = forward ? "Crelst_1" : "Crelst_2";
    while (res == 0 && lm_list->count < lm_list->capacity) {
        if (!spare)
            spare = alloc_node(routine, line);
        if (read_into(spare) == 0) {
            forward ? link_last(spare) : link_first(spare);
            spare = nullptr;
        } else {
            wipe(spare);
        }
        if (lm_list->count < lm_list->capacity)
            res = step(forward);
    }
    const int flag = forward ? LL_MORE_AFTER : LL_MORE_BEFORE;
    if (res != 0)
        lm_list->flags &= ~flag;
    else if (step(forward) == 0)
        lm_list->flags |= flag;
    else
        lm_list->flags &= ~flag;
    if (spare) {
        std::free(spare);
        --lm_list_nodes_allocated;
    }
}

int start(int capacity, int nodeSize, int probe, bool fromEnd)
{
    lm_list_free(lm_list, lm_view);
    lm_list->capacity = capacity < 1 ? 1 : capacity;
    lm_list->nodeSize = nodeSize < static_cast<int>(sizeof(ListNode))
                            ? static_cast<int>(sizeof(ListNode))
                            : nodeSize;
    ++lm_list_reads;
    const unsigned char* target = remember_position(lm_list->setKey);
    int res = fromEnd ? lm_last_in_set(target, lm_list->setLength)
                      : lm_first_in_set(target, lm_list->setLength);
    if (probe) {
        if (res == 0) {
            ReadWindow rw;
            ListNode* scratch = alloc_node(fromEnd ? "Crelst_2" : "Crelst_1", fromEnd ? 164 : 61);
            read_into(scratch);
            release_node(scratch);
        }
        return 0;
    }
    fill(res, !fromEnd);
    // Filling from one end says nothing about the other.
    lm_list->flags &= fromEnd ? ~LL_MORE_AFTER : ~LL_MORE_BEFORE;
    return 0;
}

// Positions the store on a loaded node's record and restarts the set there.
int position_on(const ListNode* n)
{
    unsigned char key[LM_LIST_KEY_MAX];
    lm_list_node_key(n, key);
    if (get_equal(key) != 0)
        return -1;
    return lm_restart_set(lm_list->setLength) == 0 ? 0 : -1;
}

} // namespace

void lm_list_node_key(const ListNode* n, unsigned char* out)
{
    std::memcpy(out, n->key, static_cast<std::size_t>(key_len()));
    lm_key_transform(lm_curr_desc ? lm_curr_desc->key_no : -1, out);
}

int lm_list_first(int capacity, int nodeSize, int probe)
{
    return start(capacity, nodeSize, probe, false);
}
int lm_list_last(int capacity, int nodeSize, int probe)
{
    return start(capacity, nodeSize, probe, true);
}

void lm_list_free(RecordList* list, ListView* view)
{
    if (list) {
        RecordList* saved = lm_list;
        lm_list = list;
        for (ListNode* n = list->first; n;) {
            ListNode* next = n->next;
            release_node(n);
            n = next;
        }
        // Every flag goes: entry order and "may add" belong to the list the
        // screen set them for, not to whatever is built next.
        list->first = list->last = nullptr;
        list->flags = 0;
        list->count = 0;
        lm_list = saved;
    }
    if (view) {
        view->top = view->bottom = view->current = nullptr;
        view->usedRows = view->currentRow = 0;
        view->topSkip = view->topCut = view->bottomCut = 0;
        view->anchor = view->jumpNode = nullptr;
    }
}

void lm_list_unlink(ListNode* n)
{
    if (n->prev)
        n->prev->next = n->next;
    else
        lm_list->first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        lm_list->last = n->prev;
    n->prev = n->next = nullptr;
    --lm_list->count;
    if (lm_view) {
        if (lm_view->top == n) {
            lm_view->top = lm_list->first;
            lm_view->topSkip = 0;
        }
        if (lm_view->current == n)
            lm_view->current = nullptr;
        if (lm_view->anchor == n)
            lm_view->anchor = nullptr;
    }
}

// Loads the record after the last loaded node (forward) or before the first,
// recycling the node at the other end when the list is full. 0 when a record
// was loaded; -1 at the end of the set (the flag is then cleared).
int lm_list_slide(bool forward)
{
    const int flag = forward ? LL_MORE_AFTER : LL_MORE_BEFORE;
    ListNode* edge = forward ? lm_list->last : lm_list->first;
    if (!(lm_list->flags & flag) || !edge)
        return -1;
    ReadWindow rw;
    if (position_on(edge) != 0) {
        lm_list->flags &= ~flag;
        return -1;
    }
    ListNode* node = nullptr;
    unsigned char savedKey[LM_LIST_KEY_MAX];
    bool recycled = false;
    for (;;) {
        if (step(forward) != 0) {
            lm_list->flags &= ~flag;
            if (node && recycled) {
                // Nothing more: put the recycled record back where it was.
                if (get_equal(savedKey) == 0 && read_into(node) == 0) {
                    forward ? link_first(node) : link_last(node);
                    node = nullptr;
                }
            }
            if (node)
                release_node(node);
            return -1;
        }
        if (!node) {
            if (lm_list->count >= lm_list->capacity) {
                node = forward ? lm_list->first : lm_list->last;
                lm_list_node_key(node, savedKey);
                lm_list_unlink(node);
                wipe(node);
                recycled = true;
                lm_list->flags |= forward ? LL_MORE_BEFORE : LL_MORE_AFTER;
            } else {
                node = alloc_node(forward ? "Crelst_1" : "Crelst_2", forward ? 61 : 164);
            }
        }
        if (read_into(node) == 0)
            break;
        wipe(node);
    }
    forward ? link_last(node) : link_first(node);
    // Whether the set goes on beyond the new node.
    if (step(forward) != 0)
        lm_list->flags &= ~flag;
    return 0;
}

ListNode* lm_list_around(ListNode* node, const unsigned char* key, int setLength)
{
    int capacity = lm_list->capacity, nodeSize = lm_list->nodeSize;
    ListNode* keep = node;
    if (keep) {
        // The caller's node survives the rebuild.
        for (ListNode* n = lm_list->first; n; n = n->next)
            if (n == keep) {
                lm_list_unlink(keep);
                break;
            }
    }
    // The caller's key may be keyBuffer itself, which the reads below reuse.
    unsigned char asked[LM_LIST_KEY_MAX] = {};
    std::memcpy(asked, key, static_cast<std::size_t>(key_len()));
    lm_list_free(lm_list, lm_view);
    lm_list->capacity = capacity;
    lm_list->nodeSize = nodeSize;
    ReadWindow rw;
    int res = get_equal(asked);
    if (res != 0) {
        ++lm_list_reads;
        res = lm_get_ge(lm_list->keyBuffer);
    }
    // The found record must belong to the set.
    if (res == 0) {
        if (lm_restart_set(setLength) != 0)
            res = -1;
        else {
            unsigned char probe[LM_LIST_KEY_MAX];
            std::memcpy(probe, lm_curr_desc->fixed_buf, static_cast<std::size_t>(key_len()));
            lm_key_transform(lm_curr_desc->key_no, probe);
            if (std::memcmp(probe, lm_list->setKey, static_cast<std::size_t>(lm_list->setLength)) !=
                0)
                res = 101;
        }
    }
    if (res != 0) {
        if (keep)
            release_node(keep);
        // Nothing at or after the key: end of the set.
        lm_list_last(capacity, nodeSize, 0);
        remember_position(asked);
        return lm_list->last;
    }
    if (!keep)
        keep = alloc_node("Crelst_1", 61);
    else
        wipe(keep);
    ListNode* found = nullptr;
    if (read_into(keep) == 0) {
        link_last(keep);
        found = keep;
    } else {
        release_node(keep);
    }
    // Room is kept for the records that fit the view before this one.
    int reserve = lm_view && lm_view->rows > 0 ? lm_view->rows : 0;
    if (reserve >= capacity)
        reserve = capacity / 2;
    int saveCap = lm_list->capacity;
    lm_list->capacity = saveCap - reserve;
    if (lm_list->capacity < lm_list->count)
        lm_list->capacity = lm_list->count;
    if (lm_list->count < lm_list->capacity)
        fill(step(true), true);
    else
        lm_list->flags =
            step(true) == 0 ? (lm_list->flags | LL_MORE_AFTER) : (lm_list->flags & ~LL_MORE_AFTER);
    lm_list->capacity = saveCap;
    if (lm_list->first && position_on(lm_list->first) == 0) {
        if (lm_list->count < lm_list->capacity)
            fill(step(false), false);
        else
            lm_list->flags = step(false) == 0 ? (lm_list->flags | LL_MORE_BEFORE)
                                              : (lm_list->flags & ~LL_MORE_BEFORE);
    }
    remember_position(asked);
    return found ? found : lm_list->last;
}
