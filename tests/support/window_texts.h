// What a text window shows, for tests of screens: its texts joined by "|".
#pragma once
#include "textwin/cells.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <string>

namespace testsupport
{

// The non-blank texts written in window wno, in the order of its labels;
// empty when the window is not open.
inline std::string window_texts(int wno)
{
    std::string all;
    if (wno <= 0 || !wisopen(wno) || !winfo[wno].form)
        return all;
    for (TLmLabel* l : winfo[wno].form->findChildren<TLmLabel*>())
        if (!l->Text.trimmed().isEmpty())
            all += (all.empty() ? "" : "|") + l->Text.trimmed().toStdString();
    return all;
}

} // namespace testsupport
