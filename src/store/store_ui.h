// The record store's windows: the damaged-index message and the busy-file
// wait. The window layer installs its own; the defaults write the texts to
// standard error. The store itself closes, deletes and ends the program.
#pragma once

struct LmStoreUi {
    // The index was found damaged while stepping: show texts 1701, 1702 and
    // 1703 and wait for a key. The store then deletes the index and ends.
    void (*damaged_index)();
    // The pair is held by another program: show the locked-file window
    // naming `data_path` and wait for a key. The store then ends the program.
    void (*file_busy)(const char* data_path);
};

// Installs `ui` (copied; a null member or a null ui restores that default).
void lm_set_store_ui(const LmStoreUi* ui);

// The hooks in force.
const LmStoreUi& lm_store_ui();
