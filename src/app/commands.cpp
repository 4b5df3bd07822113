// The main command table, the menu tables and dispatch of the commands.
#include "app/commands.h"

#include "app/app_hooks.h"
#include "app/command_panel.h"
#include "platform/utilities.h"
#include "reports/report_engine.h"
#include "shell/exit.h"
#include "shell/texts.h"
#include "tender/screens/screens.h"
#include "textwin/cells.h"
#include "textwin/msgwin.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QPointer>
#include <cstdio>
#include <cstring>

// lm_commands_install fills each slot still null, first from lm_tender_command and then from
// lm_report_command. Slot 0 is never run, because dispatch takes only 1 to 9.
LmMenuRoutine lm_command_routines[10] = {};
std::vector<LmCommandListEntry> lm_command_list;

// Indexed by command number. Entry 0 also gives dispatch its title for a number outside 1 to 9,
// and entries 4 to 8 have no second title.
const LmCommandInfo lm_commands[10] = {
    {.title = "", .title2 = "", .help = "", .values = {0, 0, 0, 0, 0}, .listMode = 0},
    {.title = "mspt3554",
     .title2 = "mspt3555",
     .help = "mspt3556",
     .values = {0, 0, 4, 4, 0},
     .listMode = 1},
    {.title = "mspt3557",
     .title2 = "mspt3558",
     .help = "mspt3559",
     .values = {0, 0, 4, 3, 0},
     .listMode = 2},
    {.title = "mspt3560",
     .title2 = "mspt3561",
     .help = "mspt3562",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "mspt3574",
     .title2 = "",
     .help = "mspt3575",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "mspt3576",
     .title2 = "",
     .help = "mspt3577",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "mspt3578",
     .title2 = "",
     .help = "mspt3579",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "mspt3580",
     .title2 = "",
     .help = "mspt3581",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "mspt3582",
     .title2 = "",
     .help = "mspt3583",
     .values = {0, 0, 0, 0, 0},
     .listMode = 0},
    {.title = "", .title2 = "", .help = "", .values = {0, 0, 0, 0, 0}, .listMode = 0},
};

namespace
{

// Every menu entry goes through lm_command_dispatch. L marks an entry both as listed for the
// options panel and as a menu entry.
constexpr LmMenuRoutine run = lm_command_dispatch;
constexpr int L = CMD_LISTED | CMD_MENU;

// The fourth field of each entry is the command number that dispatch and the command list read.
// The exit entry has command 0 and only CMD_EXIT, so it is never listed.
const LmMenuEntry menu0[] = {
    {"mspt1802", "mspt1803", run, 1, L, 1, "mspt1804", "BT17", 1, 6, 1, 1},
    {"mspt1805", "mspt1806", run, 3, L, 2, "mspt1807", "BT19", 1, 5, 1, 1},
    {"mspt1808", "mspt1809", run, 2, L, 3, "mspt1810", "BT19", 1, 4, 2, 1},
    {"mspt1811", "mspt1812", run, 0, CMD_EXIT, 9, "mspt1813", "BTOUT", 1, 0, 1, 1},
};
const LmMenuEntry menu1[] = {
    {"mspt1815", "mspt1816", run, 4, L, 4, "mspt1817", "BT33", 1, 3, 1, 1},
};
const LmMenuEntry menu2[] = {
    {"mspt1819", "mspt1820", run, 7, L, 5, "mspt1821", "BTPRV", 1, 2, 0, 1},
    {"mspt1822", "mspt1823", run, 8, L, 6, "mspt1824", "BT15", 1, 1, 0, 1},
};
const LmMenuEntry menu3[] = {
    {"mspt1826", "mspt1827", run, 5, L, 0, nullptr, nullptr, 0, 0, 1, 1},
    {"mspt1828", "mspt1829", run, 6, L, 0, nullptr, nullptr, 0, 0, 1, 1},
};
// These entries have CMD_MENU without CMD_LISTED, so both lm_fill_command_list and the panel's
// pick skip them.
const LmMenuEntry menu4[] = {
    {"mspt1830", "mspt1831", run, 1, CMD_MENU, 1, "mspt1832", "BT17", 2, 5, 1, 0},
    {"mspt1833", "mspt1834", run, 3, CMD_MENU, 2, "mspt1835", "BT19", 2, 4, 1, 0},
    {"mspt1836", "mspt1837", run, 2, CMD_MENU, 3, "mspt1838", "BT19", 2, 3, 2, 0},
    {"mspt1839", "mspt1840", run, 4, CMD_MENU, 0, nullptr, nullptr, 0, 0, 0, 0},
    {"mspt1841", "mspt1842", run, 7, CMD_MENU, 5, "mspt1843", "BTPRV", 2, 2, 0, 1},
    {"mspt1844", "mspt1845", run, 8, CMD_MENU, 6, "mspt1846", "BT15", 2, 1, 0, 0},
    {"mspt1847", "mspt1848", run, 0, CMD_EXIT, 9, "mspt1849", "BTOUT", 2, 0, 1, 0},
};

// The counts (4, 1, 2, 2, 7) must match the arrays, because lm_fill_command_list walks each table
// by its count.
LmMenuTable table0 = {nullptr, "Main", "mspt1801", "", 1, menu0, 4};
LmMenuTable table1 = {nullptr, "Main", "mspt1814", "", 1, menu1, 1};
LmMenuTable table2 = {nullptr, "Main", "mspt1818", "", 1, menu2, 2};
LmMenuTable table3 = {nullptr, "Main", "mspt1825", "", 1, menu3, 2};
LmMenuTable table4 = {nullptr, "Main", nullptr, "", 2, menu4, 7};

// Gone with the main window's form.
QPointer<TLmMenu> menu_bar;

// The opening sequence has run before the loop starts; nothing to refuse.
int before_command(QAction*, const LmMenuEntry*)
{
    // Zero lets every command go ahead.
    return 0;
}

void command_loop()
{
    // When there is no bar, nothing runs here, and run_commands goes straight on to lm_exit(0).
    if (menu_bar)
        menu_bar->start();
}

// The main window closed from its title bar: the running command reads
// Shift+Escape and returns, and then the program ends (exit code 0) instead
// of starting the default command again.
void title_close(TWdoForm* form)
{
    // Only a close of the form that holds the menu bar's window sets MO_END_PROGRAM; closing any
    // other form leaves the bar running.
    if (menu_bar && wisopen(menu_bar->Wno) && winfo[menu_bar->Wno].form == form)
        lmsetmenuopt(menu_bar, nullptr, MO_END_PROGRAM);
}

} // namespace

LmMenuTable* const lm_main_menu_tables[5] = {&table0, &table1, &table2, &table3, &table4};

int lm_command_dispatch(const LmMenuEntry* entry)
{
    // The exit entry never reaches a routine: lm_exit does not return.
    if (entry->flags & CMD_EXIT)
        lm_exit(0);
    int command = entry->command;
    // Only commands 1 to 9 that have a routine run. For example, command 7 falls to the message
    // below until some layer sets lm_command_routines[7].
    if (command > 0 && command < 10 && lm_command_routines[command])
        return lm_command_routines[command](entry);
    // No screen for this command yet: say so plainly.
    LmMsgLine lines[] = {
        {1, 1, lm_text_by_name(lm_commands[command > 0 && command < 10 ? command : 0].title), -1,
         AT_CENTRE},
        {3, 1, lm_text(1850), -1, AT_CENTRE}};
    lm_message(9, 10, 15, 69, true, lines, 2);
    return CMD_DONE;
}

TLmMenu* lm_commands_install(int mainWno)
{
    // The menu layer finds its tables through these globals, so they are set before the bar is
    // built from table indices 0 to 4.
    lm_menu_tables = lm_main_menu_tables;
    lm_menu_table_count = 5;
    // This adds the style that all five tables name.
    vcmdefstyle("Main", 34, -1, 0, 0, 0, 0, 0);
    static const int tables[] = {0, 1, 2, 3, 4};
    // A repeated install replaces the old bar; deleting a null pointer does nothing.
    delete menu_bar;
    menu_bar = new TLmMenu(mainWno, nullptr, nullptr, 0,
                           MO_NARROW_FIRST | MO_RETURN_DEFAULT | MO_END_PROGRAM, 1, tables, 5);
    menu_bar->BeforeCommand = before_command;
    lm_app_hooks.command_loop = command_loop;
    lm_title_close_hook = title_close;
    // Tender screens come first: report routines fill only the slots still empty after them, and
    // routines set earlier by other layers are kept.
    for (int c = 1; c < 10; ++c)
        if (!lm_command_routines[c])
            lm_command_routines[c] = lm_tender_command(c);
    for (int c = 1; c < 10; ++c)
        if (!lm_command_routines[c])
            lm_command_routines[c] = lm_report_command(c);
    // A reminder that is already installed stays.
    if (!lm_app_hooks.submission_reminder)
        lm_app_hooks.submission_reminder = lm_tender_exit_reminder();
    // This runs last, once the routines and menu_bar exist, because it also installs panel 3 with
    // menu_bar.
    lm_fill_command_list();
    return menu_bar;
}

int lm_fill_command_list()
{
    lm_command_list.clear();
    // seen keeps each command only once. For example, command 1 stands in both menu0 and menu4,
    // but only menu0's entry is listed.
    bool seen[10] = {};
    for (LmMenuTable* t : lm_main_menu_tables)
        for (int i = 0; i < t->count && lm_command_list.size() < 100; ++i) {
            const LmMenuEntry& e = t->entries[i];
            // An entry is skipped when it is not listed, has flag 0x08, has a number outside 1 to
            // 9, or repeats a command.
            if (!(e.flags & CMD_LISTED) || (e.flags & 0x08) || e.command <= 0 || e.command > 9 ||
                seen[e.command])
                continue;
            seen[e.command] = true;
            LmCommandListEntry item{e.command, {}};
            // The title comes from the text named in lm_commands, not from the menu entry, and is
            // bounded to 96 bytes.
            lm_copy_text(item.title, sizeof item.title,
                         lm_text_by_name(lm_commands[e.command].title));
            lm_command_list.push_back(item);
        }
    lm_command_panel_install(menu_bar);
    return static_cast<int>(lm_command_list.size());
}

int lm_command_list_find(const char* text)
{
    // A case-sensitive substring search that returns the first match in list order; an empty text
    // matches entry 0 whenever the list is not empty.
    for (std::size_t i = 0; i < lm_command_list.size(); ++i)
        if (std::strstr(lm_command_list[i].title, text))
            return static_cast<int>(i);
    return -1;
}
