// The search beyond the loaded window: the set's records after the last
// loaded node, then from the set's first record up to the first loaded one,
// read one at a time into a single scratch node.
#include "records/search.h"

#include "shell/fatal.h"
#include "store/record_store.h"
#include "textwin/keys.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cstring>

long lm_search_reads = 0;
int (*lm_search_quick)(int column, const char* value, const char* visual) = nullptr;

namespace
{

enum : int { KEY_LEN = 14, EVENTS_EVERY = 256 };

int key_len()
{
    const int k = lm_file_defs[LM_DEF_TENDER].key_len;
    return k > 0 && k <= LM_LIST_KEY_MAX ? k : KEY_LEN;
}

// A pending Esc: first in the type-ahead queue, or pressed since the search
// began (the window system is asked only now and then, it costs more than
// a read).
bool escape_pending(long reads)
{
    if (lm_keyqueue_count() > 0 && lm_key_state.queue[0].key == K_ESC) {
        getone();
        return true;
    }
    if (reads % EVENTS_EVERY == 0 && QCoreApplication::instance()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (lm_keyhit_out == K_ESC) {
            keyset(0);
            return true;
        }
    }
    return false;
}

void clear_node(ListNode* n)
{
    if (lm_desc->freeNode)
        lm_desc->freeNode(n);
    std::memset(n, 0, static_cast<std::size_t>(lm_list->nodeSize));
}

// Reads the store's current record into the node; true when it belongs to
// the list.
bool read_node(ListNode* n)
{
    clear_node(n);
    n->rows = 1;
    ++lm_search_reads;
    ++lm_list_reads;
    if (lm_desc->readRecord(n) != 0)
        return false;
    if (n->rows < 1)
        n->rows = 1;
    return true;
}

// The store's current record's key, index form.
void store_key(unsigned char* out)
{
    std::memset(out, 0, LM_LIST_KEY_MAX);
    std::memcpy(out, lm_curr_desc->fixed_buf, static_cast<std::size_t>(key_len()));
    lm_key_transform(lm_curr_desc->key_no, out);
}

} // namespace

ListNode* Look_In_File(int (*match)(ListNode* node), int (*skip)(), int* stopped)
{
    *stopped = 0;
    if (!lm_list || !lm_desc || !lm_desc->readRecord || !lm_list->first || !lm_curr_desc)
        return nullptr;
    void* p = nullptr;
    if (lmalloc(&p, static_cast<std::size_t>(lm_list->nodeSize)) != 0 || !p)
        lm_fatal(lm_place("LM/Lmitur", 282, "Look_In_File"), 1, 0);
    auto* scratch = static_cast<ListNode*>(p);
    std::memset(scratch, 0, static_cast<std::size_t>(lm_list->nodeSize));
    ++lm_list_nodes_allocated;
    long reads = 0;
    int res = 0;
    if (lm_list->flags & LL_MORE_AFTER) {
        unsigned char key[LM_LIST_KEY_MAX] = {};
        lm_list_node_key(lm_list->last, key);
        res = lm_get_equal(key);
        if (res == 0)
            res = lm_restart_set(lm_list->setLength);
        while (res == 0) {
            if (escape_pending(++reads)) {
                *stopped = 1;
                break;
            }
            res = lm_next_in_set();
            if (res == 0 && !(skip && skip()) && read_node(scratch) && match(scratch))
                return scratch;
        }
    }
    if (!*stopped && (lm_list->flags & LL_MORE_BEFORE)) {
        unsigned char first[LM_LIST_KEY_MAX] = {}, key[LM_LIST_KEY_MAX];
        lm_list_node_key(lm_list->first, first);
        for (res = lm_first_in_set(lm_list->setKey, lm_list->setLength); res == 0;
             res = lm_next_in_set()) {
            // The loaded window begins here: it is searched from memory.
            store_key(key);
            if (std::memcmp(key, first, static_cast<std::size_t>(key_len())) >= 0)
                break;
            if (escape_pending(++reads)) {
                *stopped = 1;
                break;
            }
            if (!(skip && skip()) && read_node(scratch) && match(scratch))
                return scratch;
        }
    }
    clear_node(scratch);
    std::free(scratch);
    --lm_list_nodes_allocated;
    return nullptr;
}
