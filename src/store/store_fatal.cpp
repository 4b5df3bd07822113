// The reactions to the store's failures: the hook table the core calls,
// and the program's own reactions with their windows (defaults on standard
// error).
#include "store/store_ui.h"

#include "shell/exit.h"
#include "shell/fatal.h"
#include "shell/texts.h"
#include "store/record_store.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

// Default damaged-index window: texts 1701, 1702 and 1703 on standard error, one per line.
void damaged_on_stderr()
{
    std::fprintf(stderr, "%s\n%s\n%s\n", lm_text(1701), lm_text(1702), lm_text(1703));
}

void busy_on_stderr(const char* data_path)
{
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n", lm_text(4049), data_path, lm_text(4050),
                 lm_text(4051));
}

const LmStoreUi default_ui = {damaged_on_stderr, busy_on_stderr};
LmStoreUi installed_ui = default_ui;
// Value-initialised, so every hook is null until lm_store_use_program_reactions or
// lm_set_store_reactions installs one.
LmStoreReactions installed_reactions = {};

// The result code is ignored: each write failure becomes fatal error 5 at the given place, e.g.
// "lmct1pcr (369)" for an add.
void program_write_failed(int, unsigned line)
{
    lm_fatal(lm_place("lmct1pcr", line), 5, 0);
}

void program_no_memory(unsigned line)
{
    // Only place 194 carries text 1704 after it; every place is fatal error 1.
    lm_fatal(line == 194 ? lm_place("lmct1pcr", 194, lm_text(1704)) : lm_place("lmct1pcr", line), 1,
             0);
}

void program_damaged(const char* index_path)
{
    lm_store_ui().damaged_index();
    const std::string index = index_path ? index_path : "";
    // Nothing may hold the files any more; the next open rebuilds the index.
    for (int def = 0; def < LM_MAX_FILES; ++def)
        lm_close_file(def);
    // The error_code overload keeps a missing or undeletable index from throwing, so the exit
    // still happens.
    std::error_code ec;
    if (!index.empty())
        std::filesystem::remove(index, ec);
    lm_curr_desc = nullptr;
    lm_exit(0);
}

void program_busy(const char* data_path)
{
    lm_store_ui().file_busy(data_path);
    lm_exit(0);
}

} // namespace

void lm_set_store_reactions(const LmStoreReactions* r)
{
    // A null pointer clears every hook.
    installed_reactions = r ? *r : LmStoreReactions{};
}

const LmStoreReactions& lm_store_reactions()
{
    return installed_reactions;
}

void lm_store_use_program_reactions()
{
    static const LmStoreReactions program = {program_write_failed, program_no_memory,
                                             program_damaged, program_busy};
    lm_set_store_reactions(&program);
}

void lm_set_store_ui(const LmStoreUi* ui)
{
    // Each call starts again from the standard-error defaults, so a hook left null in `ui` gets
    // the default, not an earlier installed one.
    installed_ui = default_ui;
    if (!ui)
        return;
    if (ui->damaged_index)
        installed_ui.damaged_index = ui->damaged_index;
    if (ui->file_busy)
        installed_ui.file_busy = ui->file_busy;
}

const LmStoreUi& lm_store_ui()
{
    return installed_ui;
}
