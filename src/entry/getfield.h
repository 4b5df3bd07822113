// Entry fields: the field and table records, the declaration operations, the
// transfer between a field's buffer and the caller's variable, and the
// counted allocator every entry record goes through.
#pragma once
#include <cstddef>
#include <cstdint>

class QWidget;
class TVcCustomGrid;
struct GetField;
struct GetTable;

// Magic numbers of valid records.
enum : int { GETFIELD_MAGIC = 105, GETTABLE_MAGIC = 902 };

// A declaration argument equal to this marker takes a default.
enum : int { VC_DEFAULT = -1 };

// Field flags.
enum : int {
    GF_LEVEL = 0x007F,      // access level, two decimal digits (edit, view)
    GF_CLEARFIRST = 0x0080, // the first typed character blanks the field
    GF_AUTOEXIT = 0x0100,   // leave when the last position has been filled
    GF_LISTONLY = 0x0200,   // the value must come from the choice list
    GF_TEXTBLOCK = 0x0400,  // text-block variable (grid cell only)
    GF_TEXT = 0x0800,       // char array variable
    GF_INTEGER = 0x1000,    // int32 variable
    GF_REAL = 0x2000,       // double variable
    GF_STARTPOS = 0x4000,   // preHook returns the 1-based start position
};

// Field types.
enum : int {
    GT_TEMPLATE = 0,  // left-to-right template
    GT_NUMERIC = 1,   // calculator-style number
    GT_RTL = 2,       // right-to-left (Hebrew) template
    GT_TEXTBLOCK = 9, // multi-line text block (its editor sits in the valid slot)
    GT_CONTROL = 10,  // 10 and above: shown by another control kind
    GT_COMBO = 12,
};

// vcerrno values set by this layer.
enum : int {
    VCE_NOMEM = 1,
    VCE_BADTABLE = 2,
    VCE_NODEFAULT = 3,
    VCE_NOACCESS = 6,
    VCE_BADFIELD = 7,
    VCE_NOFIELDS = 8,
};

using GetValid = int (*)(char* buf, GetTable* table);
using GetHook = int (*)(GetTable* table);

struct ChoiceItem {
    ChoiceItem* next;
    const char* shown; // text displayed in the list
    const char* value; // text stored into the field when chosen
};

struct ChoiceList {
    ChoiceItem* first;
    const char* layout; // "%d %d %d %d ": the third number is the visible rows
};

struct GetField {
    GetField* next; // declaration order
    GetField* prev; // reading order, rebuilt by every read
    GetField* nextread;
    std::int32_t magic;
    std::int32_t row, col;
    std::int32_t len;
    void* var;
    const char* picture;
    const char* message;
    const char* help;
    GetValid valid;
    std::int32_t attrActive, attrInactive;
    std::int32_t width;
    std::int32_t flags;
    ChoiceList* choices;
    GetHook preHook;
    GetHook postHook;
    char* mask;
    char* buf;
    std::int32_t attr;
    std::int32_t type;
    std::int32_t dispWidth;
    std::int32_t wno;
    char* dispBuf;
    char* savedText;
    QWidget* control;
    QWidget* listControl;
    std::int32_t curPos;
    std::int32_t scroll;
    bool ownsMask;     // mask was allocated here (numeric variable or no picture)
    char* basePicture; // numeric fields: own copy of the picture the mask is reset from
};

struct GetTable {
    GetField* first;
    GetField* last;
    GetField* current;
    GetField* start;
    GetField* target;
    char name[32];
    std::int32_t targetState;
    std::int32_t targetTextPos;
    std::int32_t magic;
    std::int32_t readCount;
    std::int32_t lastKey;
};

// ---- globals ---------------------------------------------------------------

// The field layer's state in one record, as the program starts; the names
// below are the program's names for its fields. lm_fields_reset puts it back.
struct LmFieldState {
    int alocnt = 0;
    GetTable* default_table = nullptr;
    int userlevel = 0;
    int want_edit_ctrl = 0;
    int insmode = 0;
    int fkey = 0;
    const char* help_text = nullptr;
    int (*textblock_load)(GetField* field) = nullptr;
    void (*textblock_click)(GetField* field, int line, int x) = nullptr;
};
extern LmFieldState lm_field_state;
// Frees the default table and its fields, then puts the rest back.
void lm_fields_reset();

// Successful counted allocations.
inline constexpr int& vcalocnt = lm_field_state.alocnt;
// Default table, made on first use.
inline constexpr auto& vcdgt = lm_field_state.default_table;
// Tens digit: edit level; units digit: view level.
inline constexpr int& userlevel = lm_field_state.userlevel;
// 3 combo box, 4 advanced combo box, else list box.
inline constexpr int& LmWantEditCtrl = lm_field_state.want_edit_ctrl;
// Insert mode of the editors.
inline constexpr int& insmode = lm_field_state.insmode;
// First-key flag published while a field waits.
inline constexpr int& vcfkey = lm_field_state.fkey;
// Current help topic.
inline constexpr auto& hlptxt = lm_field_state.help_text;

// ---- counted allocator -----------------------------------------------------

// Zero-filled block of n bytes counted in vcalocnt; null (vcerrno 1) when
// memory is short.
void* vccalloc(std::size_t n);
// Frees a block of vccalloc (null is fine).
void vcfree(void* block);
// A counted copy of s (null for null).
char* vcstrdup(const char* s);

// ---- string helpers ----------------------------------------------------------

// n - 1 blanks and a NUL.
void blankfill(char* buf, int n);
// Trailing blanks removed in place; an all-blank string becomes empty.
char* rtrim(char* s);
// 1 when s is null, empty or only blanks.
int isblank(const char* s);

// ---- tables and fields ---------------------------------------------------------

// A new empty table named name (cut to 31 characters; null gives ""); null
// with vcerrno 1 when memory is short.
GetTable* tblalloc(const char* name);

// Frees every field of the table (buffers, owned pictures, shown text, list
// and field controls); the table record stays. 0, or -1 with vcerrno 2 (not a
// table) or 8 (no fields).
int clrgets(GetTable* table);

// Declares a field at row, col of window wno (-1 the current one) over var.
// flags must name the variable kind (GF_TEXT, GF_INTEGER or GF_REAL);
// attributes equal to VC_DEFAULT take the window's get attributes. 0, or -1
// with vcerrno set; without a kind flag -1 and the field stays in the table
// as a text block.
int addget(GetTable* table, int wno, int row, int col, void* var, const char* picture,
           GetValid valid, const char* message, const char* help, int attrActive, int attrInactive,
           int width, int flags, ChoiceList* choices, GetHook preHook, GetHook postHook);

// Declares a field over cell (row, col) of a grid, which becomes its
// control; otherwise as addget. Without a variable kind the field is a text
// block (type 9) over the text editor's state given as picture: its text is
// loaded by vctextblockload when that is set. 0, or -1 with vcerrno set.
int addgridget(TVcCustomGrid* grid, GetTable* table, int wno, int row, int col, void* var,
               const char* picture, GetValid valid, const char* message, const char* help,
               int attrActive, int attrInactive, int width, int flags, ChoiceList* choices,
               GetHook preHook, GetHook postHook);

// Loads a text-block field's variable into its editor (set by the text
// editor; null until then).
inline constexpr auto& vctextblockload = lm_field_state.textblock_load;

// Moves a text-block field's editor to line `line` of the field's rows at
// pixel x of the clicked cell (set by the text editor; null until then).
inline constexpr auto& vctextblockclick = lm_field_state.textblock_click;

// True when the field's control is a grid.
bool fieldingrid(const GetField* field);

// addget into the default table and the current window, without hooks.
int atget(int row, int col, void* var, const char* picture, GetValid valid, const char* message,
          const char* help, int attrActive, int attrInactive, int width, int flags,
          ChoiceList* choices);

// A deferred field for the record-line editor: buffers only, no control. A
// null table is allocated. Returns the table, or null (vcerrno 1 or 2).
// editorState is the text editor's state for GF_TEXTBLOCK fields.
GetTable* lmaget(GetTable* table, int wno, int row, int col, void* var, const char* picture,
                 GetValid valid, const char* message, const char* help, int attrActive,
                 int attrInactive, int width, int flags, ChoiceList* choices, GetHook preHook,
                 GetHook postHook, void* editorState);

// Type of a field from its picture: 1 at a first "#", 2 at a first "h", else 0.
int fieldtype(const char* mask);

// True for the picture characters that take input.
bool isinputpos(char c);

// Access levels against userlevel.
bool fieldcanedit(const GetField* field);
bool fieldcansee(const GetField* field);

// Shows the buffer in the field's control (numeric: through the picture).
// 0, or -1 with vcerrno 6 when the user may neither edit nor see the field.
int showfield(GetField* field);

// Copies every field's buffer into its variable.
void storegets(GetTable* table);

// Replaces the field's buffer from a value of its variable kind (a char
// string, an int32 or a double) and shows it.
void setfieldvalue(GetField* field, const void* value);

// 1 when every input position is blank (numbers: blank or "0") and every
// literal holds its literal.
int fieldblank(const GetField* field);

// ---- choice lists ----------------------------------------------------------------

// 1-based index of the item whose value text contains the field's trimmed
// text; 0 when the text is empty or nothing matches.
int choiceindex(const GetField* field);
// The item whose displayed text equals shown (both trimmed) is stored into
// the buffer from the left; 0, or -1 when none matches.
int choicetake(GetField* field, const char* shown);
// Visible rows of a list box from the layout text (3 when it names none).
int choicerows(const ChoiceList* list);
