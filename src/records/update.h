// Element update: a record list whose current record is always open for
// editing as a line of entry fields, written back when the line is left
// changed; in append mode a new element opens past the last one.
#pragma once
#include "entry/getfield.h"
#include "records/list.h"

// ListMode.mode
enum : int { UM_UPDATE = 1, UM_APPEND = 2 };
// ListMode.flags
enum : int {
    UF_RESTORE_DIRECTION = 0x01,
    UF_START_AT_COLUMN = 0x02,
    UF_REDRAW_ABORTED = 0x08,
    UF_ABORT_ENDS_ONCE = 0x1000,
};

struct ListMode {
    int mode;
    int flags;
    int msgWno;
    int wno;
    ListNode* current;       // the node being written
    void** vars;             // the line's column variables, one per field
    GetTable* table;         // the line's fields, one per column, in column order
    const int* fieldColumns; // grid column of each field (null: one field per column)
    void* file;              // passed to buildRecord
    unsigned char* record;   // where buildRecord puts the record to write
    char searchValue[80];
    int searchColumn;
    void (*copyNode)(ListNode* from, ListNode* to);
    void (*loadLine)(ListNode* node, void* user);
    void* loadUser;
    void (*toColumns)(ListNode* node);
    int (*buildRecord)(ListNode* node, void* file);
    void (*beforeWrite)(int when, ListNode* node, ListNode* old, int zero);
    int (*duplicateText)(ListNode* node, void* file, char* text);
    int (*afterWrite)(ListNode* node);
    int (*keyChanged)(ListNode* node, ListNode* old);
    int (*afterWrite2)(ListNode* node);
    int (*afterAll)(int zero, ListNode* node, ListNode* old, int notice);
    int (*saveOnly)(ListNode* node);
    void (*rowChanged)(ListNode* node, int why);
    void (*initNode)(ListNode* node);
    void (*lineHook)(ListNode* node, int why);
    int (*afterAdd)(ListNode* node);
    GetHook lineGetHook1, lineGetHook3, lineTextHook;
};

extern ListMode* lm_mode;

// A function key of the update screen and its callback (null: the key only
// ends the line edit). Tables end with key 0.
struct LmKeyAction {
    int key;
    int (*callback)(int key);
};

extern int lmlget_wderr;
extern int (*DfdufGetHook)(int key, int result);
extern int lm_update_flush; // set while a write runs

// The update loop; returns after Esc, F4, Shift+F9 or a key of keyTable
// without a callback (F4 and Shift+F9 push F4 / Enter back for the caller).
// A key of keyTable ends the line edit, whose changes are written first; then
// its callback runs and its result is the next key (0: none). A pending anchor
// of the view (its node, row, column and sub-line) is applied when the loop
// starts and in place of the next movement. endKeys: keys that end the line
// edit so that the loop handles them (movement keys belong here).
int lm_update(const LmKeyAction* keyTable, const int* endKeys);

// A node for a new element (how: 0x1f bits 2 link after the last, 4 always
// fresh; 0x20 mark the record that now lies outside the window).
ListNode* New_ele(int how);

// Reads the current record's line; the first nonzero change flag (0 when
// nothing changed or the line was aborted). When a changed line is left, the
// fields from the current one on must pass their validation (text 4002). *endKey receives the key
// that ended it (Down for next, Enter and accept).
int lm_line_edit(GetTable* table, int* endKey);

// The append loop at the end of the list; returns the key that ended it.
int lm_append(int flags, int firstTime);

// 1 when the field's buffer differs from its variable (texts without their
// trailing blanks, integers by value, reals by more than 0.00001).
int lm_field_changed(GetField* field);

// Text 4003 (or duplicateText) for result 2, text 4004 for any other failure.
void lm_write_error(int result, int wno);
void lm_write_notice(int wno);

// Writes, messages and notices of the update loop (tests and benchmarks).
extern int lm_update_writes;
