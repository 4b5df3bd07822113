// Options panel 1: the keys of the running screen as menu items, and the
// item shown as pressed by a screen.
#include "shell/texts.h"
#include "textwin/actions.h"
#include "textwin/buttons.h"
#include "textwin/optpanel.h"
#include "textwin/optpanels.h"
#include "textwin/window.h"

#include <QAction>
#include <string>
#include <vector>

void lm_optpanel_keys_fill(TLmOptionsPanel* panel, TOptPanelPopupMenu*)
{
    int acts[LM_ACTIONS];
    int n = 0;
    // The window reading keys first: its bar is the one the user sees.
    if (wisopen(wcurrent))
        n = lm_shown_actions(wcurrent, acts, LM_ACTIONS);
    if (n == 0 && wisopen(VcMainWdo))
        n = lm_shown_actions(VcMainWdo, acts, LM_ACTIONS);
    // Kept as names: a caption of the catalogue by its number, a fixed one
    // (or the key name of an action without caption) as the text itself.
    std::vector<std::string> captions, keys;
    std::vector<int> codes;
    for (int i = 0; i < n; ++i) {
        const LmAction* a = lm_action(acts[i]);
        std::string caption = a && a->caption > 0 ? "mspt" + std::to_string(a->caption)
                                                  : lm_action_caption_text(acts[i]).toStdString();
        if (caption.empty() || caption == "-")
            caption = lm_action_keyname(acts[i]);
        captions.push_back(caption);
        keys.push_back(lm_action_keyname(acts[i]));
        codes.push_back(lm_action_keycode(acts[i]));
    }
    std::vector<const char*> list1, list2;
    for (int i = 0; i < n; ++i) {
        list2.push_back(captions[static_cast<std::size_t>(i)].c_str());
        list1.push_back(keys[static_cast<std::size_t>(i)].c_str());
    }
    list1.push_back(nullptr);
    list2.push_back(nullptr);
    // One key box per item.
    panel->FormOptionsPanelLists(list1.data(), list2.data(), list1.data(), nullptr, codes.data(),
                                 acts);
}

int lmoptpanelpress(int n, const char* text)
{
    TLmOptionsPanel* p = lm_optpanel(VcMainWdo, n);
    if (!p || !text)
        return -1;
    // The items of the screen as they stand now.
    if (p->fillRoutine)
        p->fillRoutine(p, p->Menu);
    const int i = static_cast<int>(p->itemTexts.indexOf(QByteArray(text)));
    if (i < 0)
        return -1;
    p->picked = 1;
    p->pickedIndex = i;
    if (p->Menu)
        p->Menu->update();
    return i;
}
