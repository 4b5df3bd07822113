// The store's windows through hooks the window layer installs, with
// defaults on standard error, and the damaged-index path.
#include "records/store_ui.h"

#include "records/store_internal.h"
#include "shell/exit.h"
#include "shell/texts.h"

#include <cstdio>
#include <filesystem>

namespace {

void damaged_on_stderr()
{
    std::fprintf(stderr, "%s\n%s\n%s\n", lm_text(1701), lm_text(1702), lm_text(1703));
}

void busy_on_stderr(const char* data_path)
{
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n", lm_text(4049), data_path, lm_text(4050), lm_text(4051));
}

const LmStoreUi defaults = {damaged_on_stderr, busy_on_stderr};
LmStoreUi installed = defaults;

} // namespace

void lm_set_store_ui(const LmStoreUi* ui)
{
    installed = defaults;
    if (!ui)
        return;
    if (ui->damaged_index)
        installed.damaged_index = ui->damaged_index;
    if (ui->file_busy)
        installed.file_busy = ui->file_busy;
}

const LmStoreUi& lm_store_ui() { return installed; }

namespace lmstore {

void damaged_index(Pair& p)
{
    lm_store_ui().damaged_index();
    const std::string index = p.index_path;
    // Close every pair so that nothing holds the files any more.
    for (int def = 0; def < LM_MAX_FILES; ++def)
        lm_close_file(def);
    std::error_code ec;
    std::filesystem::remove(index, ec);
    lm_curr_desc = nullptr;
    lm_exit(0);
}

} // namespace lmstore
