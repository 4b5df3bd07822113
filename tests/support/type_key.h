// Typing a key code of the key reader the way the keyboard produces it.
#pragma once
#include "textwin/keys.h"

#include <gtest/gtest.h>

namespace testsupport
{

// Records the key-down (plain, with Shift, Ctrl or Ctrl+Shift) that the key
// reader translates into key code k; false, and a failure, when none does.
inline bool type_key_code(int k)
{
    for (int shift : {0, int(SS_SHIFT), int(SS_CTRL), int(SS_CTRL | SS_SHIFT)})
        for (int vk = 1; vk < 256; ++vk)
            if (lm_translate_key(vk, shift) == k) {
                lm_record_key(vk, shift);
                return true;
            }
    ADD_FAILURE() << "no key types code " << k;
    return false;
}

} // namespace testsupport
