// Where the text catalogues of an edition are found: beside the executable
// in a build folder, or in the installed data folder next to bin/.
#pragma once
#include <QString>

// The catalogue `name` ("pricora.txt") for the running executable: the first
// that exists of <exe>/texts/name and <exe>/<data>/texts/name, where <data>
// is the install's data folder relative to the executables
// ("../share/pricora"). When neither exists, the first: loading then fails
// and the texts read "NO TEXT", as before.
QString lm_catalogue_path(const QString& name);

// The same lookup from a given executable folder (tests).
QString lm_catalogue_path_from(const QString& exe_dir, const QString& name);

// The install's data folder relative to the executables' folder.
const char* lm_data_from_bin();
