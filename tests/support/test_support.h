// Helpers shared by the test programs.
#pragma once
#include <string>

namespace testsupport
{

// Folder of the source tree and of the build tree.
std::string source_dir();
std::string binary_dir();

// A fresh empty folder under the system's temporary folder; removed at exit.
std::string temp_dir();

// Sets the English edition and loads its text catalogue from the build tree.
// 0, or -1 when the catalogue cannot be read.
int load_english_texts();

// Keeps the user's and the machine-wide settings of this process under
// `folder` (in "user" and "system"), so that tests never touch real ones.
void redirect_settings(const std::string& folder);

} // namespace testsupport
