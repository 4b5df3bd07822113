// Record lists: a window of at most `capacity` loaded records of one key-
// prefix set, the view of them on screen, and the movement keys. The screen
// describes its records through a ListDescriptor of callbacks.
#pragma once
#include <cstddef>

class TLmBaseGrid;

// RecordList flags.
enum : int {
    LL_MORE_AFTER = 0x02,  // the file holds records after the last loaded one
    LL_MORE_BEFORE = 0x04, // records before the first loaded one
    LL_ENTRY_ORDER = 0x80, // entry order, not key order
    LL_MAY_ADD = 0x100,    // an update may add a record that is missing
};

enum : int { LM_LIST_KEY_MAX = 32 };

// Header of every node; the screen's data follows it (nodeSize bytes in all).
struct ListNode {
    ListNode* prev;
    ListNode* next;
    int rows;           // grid rows the record takes (at least 1)
    int direction;      // 1 left-to-right record, else right-to-left
    unsigned char* key; // the record's key (record form) within the node data
    int extra;          // the screen's word, cleared by readRecord
};

// The screen's data of a node.
inline unsigned char* lm_node_data(ListNode* node)
{
    return reinterpret_cast<unsigned char*>(node + 1);
}

struct RecordList {
    ListNode* first;
    ListNode* last;
    int capacity;
    int nodeSize; // header included
    int count;
    int flags; // LL_*
    int setLength;
    unsigned char setKey[14]; // index form
    // The key (index form, zero-padded) of the list's last positioning of
    // the store: setKey when a set is started, a node's key when the window
    // slides, the key asked for when it is rebuilt around a record.
    unsigned char keyBuffer[LM_LIST_KEY_MAX];
};

struct ListColumn {
    int position;
    int flags; // as the grid's column flags
};

struct ListView {
    ListNode* top;
    ListNode* bottom;
    ListNode* current;
    int usedRows;
    int currentRow; // 1-based view row of the current node's first row
    int rows;
    int topCut, bottomCut;
    int topSkip; // rows of the top node hidden above the view
    int wno;
    int firstRow; // grid row of view row 1
    int columns, currentColumn;
    int subLines, currentSubLine;
    const ListColumn* columnTable;
    TLmBaseGrid* grid;
    TLmBaseGrid* grid2;
    int columnMove;   // Left and Right move between columns
    ListNode* anchor; // remembered across an update
    int anchorRow, anchorColumn, anchorSubLine;
    // A pending jump stored by a click: record, its first row, line, column, pixels.
    ListNode* jumpNode;
    int jumpRow, jumpLine, jumpColumn, jumpPixel;
};

struct ListDescriptor {
    int options;
    int readWno;
    // Copies the store's current record into the node; 0 when it belongs to the list.
    int (*readRecord)(ListNode* node);
    // Order of the node against another node (mode 2) or a key in index form (mode 1).
    int (*compare)(ListNode* node, int mode, const void* other);
    void (*freeNode)(ListNode* node);
    void* reserved;
    // Draws the node whose first row is view row fromRow, only the rows firstRow..lastRow.
    void (*drawNode)(ListNode* node, int fromRow, int firstRow, int lastRow);
    // Shows the node at view row `row` as current (flags 2) or plain; flags 4 redraws the line.
    void (*showCurrent)(int flags, int row, ListNode* node);
    void (*clearRows)(int from, int to);
    // Optional: sub-lines of a multi-row record; after-move routine of clicks.
    int (*subLines)(ListNode* node);
    void (*afterMove)(ListNode* node);
};

// The active list, its view and descriptor.
extern RecordList* lm_list;
extern ListView* lm_view;
extern ListDescriptor* lm_desc;

// showCurrent flags.
enum : int { LS_CURRENT = 2, LS_REDRAW = 4 };

// Fills the list from the start (end) of its set (setKey, setLength). With
// probe only the first (last) record is read into a scratch node, which is
// freed again. Returns 0; an empty set leaves an empty list.
int lm_list_first(int capacity, int nodeSize, int probe);
int lm_list_last(int capacity, int nodeSize, int probe);

// Rebuilds the window around the record with this key (index form; the first
// record after it when there is none): node, when given, becomes its entry.
// Returns the node of that record, or the list's last node (null: empty).
ListNode* lm_list_around(ListNode* node, const unsigned char* key, int setLength);

// Frees every node (freeNode first); clears first, last, count and every flag
// of the list, and the view's nodes and rows.
void lm_list_free(RecordList* list, ListView* view);

// One movement key: 0 moved, 1 not a movement key, -1 cannot move (beep first
// when asked). pageKeys 0 ignores PgUp / PgDn; loadMore 0 never reads the file.
int lm_list_key(int key, int flags, int pageKeys, int loadMore, int beep);

// Makes the node current and scrolls it into view with as many records
// before it as fit.
void lm_list_show(ListNode* node, int flags, int rebuilt);

// Puts a new or changed (unlinked) node in its key place; 1 when the window
// was rebuilt around it, 0 when it was linked in, -1 when refused.
int lm_list_insert(ListNode* node);

// Unlinks a node from the list without freeing it.
void lm_list_unlink(ListNode* node);

// Makes the node with this key (index form) current; 1 exact, -1 only a
// neighbour, 0 the list is empty.
int lm_list_locate(const unsigned char* key);

// Shows the view from the first loaded node (which 1) or ending at the last (2).
void lm_list_view_end(int flags, int which);

// Draws the whole view from its top node and shows the current line.
void lm_list_redraw();

// View row of a node's first row (may be < 1 when cut at the top), 0 when
// the node is not in the view's span.
int lm_list_node_row(const ListNode* node);

// The node shown at view row `row` (1-based), null when none.
ListNode* lm_list_node_at(int row);

// Record store key of a node, in index form, into out (14 bytes).
void lm_list_node_key(const ListNode* node, unsigned char* out);

// Counters for tests and the benchmark: nodes allocated and store reads.
extern long lm_list_nodes_allocated;
extern long lm_list_reads;
