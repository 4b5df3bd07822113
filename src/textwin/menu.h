// Menus: the menu tables, the character-mode menu records built from them,
// the main window's menu bar with its panels of command buttons, and the
// command loop that runs one command at a time.
#pragma once
#include <QFrame>
#include <QMenuBar>
#include <QToolButton>
#include <cstdint>
#include <vector>

struct LmMenuEntry;
using LmMenuRoutine = int (*)(const LmMenuEntry* entry);

// Entry flags read here.
enum : int {
    ME_DISABLED = 0x01,
    ME_SUBMENU = 0x08,  // command is the index of another menu table
    ME_AT_ONCE = 0x400, // runs even while another command runs
};

// Kind flags (kind / 100) of a menu table.
enum : int { MK_NO_TOP = 0x01, MK_TOP_DISABLED = 0x02, MK_WIDE = 0x08 };

// TLmMenu options.
enum : int { MO_NARROW_FIRST = 0x01, MO_RETURN_DEFAULT = 0x02, MO_END_PROGRAM = 0x04 };

struct LmMenuEntry {
    const char* label;  // text name of the label
    const char* second; // text name of the second text (its number is the help context)
    LmMenuRoutine routine;
    int command;
    int flags;
    int accel;           // accelerator digit, 0 none
    const char* caption; // text name of the button caption, null none
    const char* bitmap;  // name of the button picture, null none
    std::uint8_t panel, position, runPanel, runGroup;
};

struct LmMenuRecord;

struct LmMenuTable {
    LmMenuRecord* cache; // the menu record once built
    const char* style;
    const char* title;  // text name, null none
    const char* second; // text name, "" none
    int kind;
    const LmMenuEntry* entries;
    int count;
};

// ---- menu styles and records --------------------------------------------

struct LmMenuStyle {
    LmMenuStyle* next;
    int marker; // 209
    char name[32];
    int values[7];
};

struct LmMenuItem {
    LmMenuItem* next;
    LmMenuItem* prev;
    char text[96];
    char second[96];
    int key;
    LmMenuRoutine value;
    LmMenuRecord* submenu;
    const char* code;
    int index; // 1-based
    int flags;
    const int* accel;
    int tag;
    int marker; // 6809
};

struct LmMenuRecord {
    LmMenuRecord* chain; // next older record
    int marker;          // 619
    int top, left;
    char title[96];
    int values[7];
    LmMenuItem* first;
    LmMenuItem* last;
    int count;
    int longest, longestSecond;
};

class TLmMenu;

// The menus' state in one record, as the program starts; the names below are
// the program's names for its fields. lm_menus_reset puts it back.
struct LmMenuState {
    LmMenuTable* const* tables = nullptr;
    int table_count = 0;
    LmMenuStyle* styles = nullptr;   // newest first, ending in the default style
    LmMenuRecord* records = nullptr; // newest first
    TLmMenu* main_menu = nullptr;
    LmMenuStyle default_style = {};
    bool default_made = false; // default_style is on the styles chain
};
extern LmMenuState lm_menu_state;
// Frees the menu records and styles, forgets them in the tables that cached
// them, and drops the tables and the main menu (its window is closed by the
// window layer's reset, which should come first).
void lm_menus_reset();

// Tables the menu bar is built from, by index (set once by the program).
inline constexpr auto& lm_menu_tables = lm_menu_state.tables;
inline constexpr int& lm_menu_table_count = lm_menu_state.table_count;
// Menu styles, newest first.
inline constexpr auto& vcmstyle = lm_menu_state.styles;
// Menu records, newest first (chained through LmMenuRecord::chain).
inline constexpr auto& vcmchain = lm_menu_state.records;

int vcmdefstyle(const char* name, int a, int b, int c, int d, int e, int f, int g);
LmMenuStyle* vcmfindstyle(const char* name);
LmMenuRecord* vcmopen(int top, int left, const char* title, int options, const char* style);
LmMenuItem* vcmitem(LmMenuRecord* menu, const char* text, const char* second, int key,
                    LmMenuRoutine value, LmMenuRecord* submenu, const char* code, int index,
                    int flags);
LmMenuRecord* lmtblmenu(int top, int left, int table, int withTitle);

// The item tag of an entry of a table of that group.
int lm_menu_tag(const LmMenuEntry* e, int group);

// ---- the menu bar --------------------------------------------------------

class TLmBtnMenu : public QToolButton
{
    Q_OBJECT

  public:
    TLmBtnMenu(QWidget* parent, const LmMenuEntry* entry, int tag);
    const LmMenuEntry* Entry;
    int Tag;
    bool EnabledFlag = true;
};

class TLmPanelMenu : public QFrame
{
    Q_OBJECT

  public:
    TLmPanelMenu(QWidget* form, int wno, bool wide, int panel, int columns);
    bool Wide;
    int Panel;
    int Wno;
    int FontSize = 0;
    int ButtonWidth = 0;
    int Columns;
    std::vector<TLmBtnMenu*> Buttons;
};

using LmBeforeCommand = int (*)(QAction* item, const LmMenuEntry* entry);
using LmAfterCommand = void (*)(int result, const LmMenuEntry* entry);
using LmTopItemHook = void (*)(QAction* item);

class TLmMenu : public QMenuBar
{
    Q_OBJECT

  public:
    TLmMenu(int wno, const char* defaultText, LmTopItemHook topHook, int defaultIndex, int options,
            int firstPanel, const int* tables, int count);
    ~TLmMenu() override;

    bool Running = false;
    bool ReturnToDefault = false;
    bool EndProgram = false;
    bool Switching = false;
    const LmMenuEntry* PendingEntry = nullptr;
    const LmMenuEntry* DefaultEntry = nullptr;
    int PendingTag = 0;
    int DefaultTag = 0;
    int DefaultIndex = 0;
    QByteArray DefaultText;
    const LmMenuEntry* RunningEntry = nullptr;
    int PanelPositions[25] = {};
    int TableGroups[25] = {};
    TLmPanelMenu* Panels[25] = {};
    TLmPanelMenu* VisiblePanel = nullptr;
    int Wno;
    int FirstPanel;
    LmBeforeCommand BeforeCommand = nullptr;
    LmAfterCommand AfterCommand = nullptr;
    LmTopItemHook TopHook = nullptr;
    std::vector<QMenu*> TopMenus; // one per table with a top-level item
    std::vector<int> TopTables;   // their table indexes

    // The command chooser of menu items and buttons.
    void chooseEntry(const LmMenuEntry* entry, int tag);
    // The activation routine: runs the default command and the loop.
    void start();
    // The entry whose accelerator digit is `accel` (menu tables in order), or null.
    const LmMenuEntry* entryByAccel(int accel) const;
    // Every entry of the menu bar's tables with its tag, in table order.
    std::vector<std::pair<const LmMenuEntry*, int>> entries() const;
    // Opens the drop-down of a top-level item (null: the first one shown and
    // enabled); false when there is none to open.
    bool openTop(QAction* top);
    // Opens the drop-down whose title has this mnemonic; false when none has.
    bool openByMnemonic(QChar letter);

  protected:
    // Follows the form's width: the bar and the panels keep their edges.
    bool eventFilter(QObject* target, QEvent* event) override;

  private:
    void run(const LmMenuEntry* entry, QAction* item);
    void placePanels();
    void switchFor(const LmMenuEntry* entry, int tag);
    void restoreFor(const LmMenuEntry* entry, int tag);
    void showPanel(int panel);
    void releaseButtons();
    void pressButton(const LmMenuEntry* entry);
    QMenu* buildTop(int table, QWidget* parent, const QString& name);
    int tables_[25] = {};
    int tableCount_ = 0;
    QString mnemonics_; // letters the titles took, folded
};

// While the opening screen stands no command can run: the menu bar is
// hidden and the command buttons are disabled (opening true); false puts
// both back.
void lmmenuopening(TLmMenu* menu, bool opening);

// Sets the return-to-default and end-program options (bits 0x02, 0x04) and
// makes entry (may be null) the default.
void lmsetmenuopt(TLmMenu* menu, const LmMenuEntry* entry, int options);

// The main window's menu bar once built (null before).
inline constexpr auto& lm_main_menu = lm_menu_state.main_menu;
