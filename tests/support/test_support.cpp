/*
 * Backs the shared test helpers: build-time source and build folders, temporary folders that live
 * until the process ends, loading the English catalogue, and moving settings into a given folder.
 */
#include "test_support.h"

#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"

#include "platform/settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace testsupport
{

std::string source_dir()
{
    return PRICORA_SOURCE_DIR;
}
std::string binary_dir()
{
    return PRICORA_BINARY_DIR;
}

std::string temp_dir()
{
    // Static, so every folder stays alive and its path valid until exit, when the destructors
    // remove them; each call adds a new one.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

int load_english_texts()
{
    lm_set_edition(1);
    const std::string texts = binary_dir() + "/bin/texts/pricora.txt";
    // Any nonzero result from the loader becomes -1.
    return lm_load_texts(texts.c_str(), lm_catalogue_to_dos_ltr) == 0 ? 0 : -1;
}

void redirect_settings(const std::string& folder)
{
    // Both subfolders are created before the redirect is made.
    const std::string user = folder + "/user", system = folder + "/system";
    QDir().mkpath(QString::fromStdString(user));
    QDir().mkpath(QString::fromStdString(system));
    lm_settings_redirect(user.c_str(), system.c_str());
}

} // namespace testsupport
