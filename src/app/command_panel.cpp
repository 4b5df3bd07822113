// Options panel 3: the main commands, and the record hook of the language menu.
#include "app/command_panel.h"

#include "app/app_hooks.h"
#include "app/commands.h"
#include "records/list.h"
#include "textwin/menu.h"
#include "textwin/optpanel.h"
#include "textwin/optpanels.h"
#include "textwin/window.h"

#include <QPointer>
#include <vector>

namespace
{

QPointer<TLmMenu> bar;
// The commands the panel's items stand for, by index.
std::vector<int> item_commands;

// No command before a tender is open: the panel offers none meanwhile.
void fill(TLmOptionsPanel* panel, TOptPanelPopupMenu* menu)
{
    if (!lm_app_tender_open) {
        menu->clear();
        panel->itemTexts.clear();
        return;
    }
    if (menu->actions().size() != static_cast<int>(lm_command_list.size()))
        lm_command_panel_install(bar);
}

// Chosen as from the menu bar: a running command unwinds first.
void pick(TLmOptionsPanel* panel, TOptPanelPopupMenu*, QAction*)
{
    const int i = panel->pickedIndex;
    if (!bar || i < 0 || i >= static_cast<int>(item_commands.size()))
        return;
    for (const auto& [entry, tag] : bar->entries())
        if (entry->command == item_commands[static_cast<std::size_t>(i)] &&
            (entry->flags & CMD_LISTED)) {
            bar->chooseEntry(entry, tag);
            return;
        }
}

int find(TLmOptionsPanel*, const char* typed)
{
    return lm_command_list_find(typed);
}

void record_direction(int language)
{
    if (lm_view && lm_view->current)
        lm_view->current->direction = language;
}

} // namespace

void lm_command_panel_install(TLmMenu* menuBar)
{
    bar = menuBar;
    lm_lang_hooks.set_record_direction = record_direction;
    TLmOptionsPanel* p = lm_optpanel(VcMainWdo, 3);
    if (!p || !p->Menu)
        return;
    std::vector<const char*> names;
    item_commands.clear();
    for (const LmCommandListEntry& e : lm_command_list) {
        names.push_back(lm_commands[e.command].title);
        item_commands.push_back(e.command);
    }
    names.push_back(nullptr);
    p->FormOptionsPanelLists(nullptr, names.data(), nullptr, nullptr, nullptr, nullptr);
    p->fillRoutine = fill;
    p->pickRoutine = pick;
    p->findRoutine = find;
}
