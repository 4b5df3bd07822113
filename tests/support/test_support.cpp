#include "test_support.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace testsupport {

std::string source_dir() { return PRICORA_SOURCE_DIR; }
std::string binary_dir() { return PRICORA_BINARY_DIR; }

std::string temp_dir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

} // namespace testsupport
