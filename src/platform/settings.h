// Persistent user settings: string values under the product's key, in
// sections, with the machine-wide settings as a read-only fallback. On
// Windows this is the registry (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE); on
// other systems INI files in the user's and the system's configuration
// folders. Every error is swallowed: a failed read leaves the caller's value
// as it was and a failed write is skipped, without a message.
//
// Texts (section, names, values) are UTF-8. Integers are stored as decimal
// text. Value names are trimmed of surrounding blanks before use.
#pragma once

// The product's key; a section name follows it.
#define LM_PRODUCT_KEY "SOFTWARE\\PRICORA\\PRICORAPRO\\"

// The one section the program uses ("General"; the Windows-1255 bytes
// EB EC EC E9, held here in UTF-8).
#define LM_SECTION_GENERAL "כללי"

// Reads the integer `name` of section `section` of the product's key into
// *value. A stored text that is not a whole number reads as 0. When the value
// is missing or empty and `create` is set, *value is written as its default
// (the section is created as needed). Returns 0 when a stored value was read,
// -1 when *value was left unchanged.
int GetIntDataRegX(const char* section, const char* name, int* value, int create);

// Writes `value` as decimal text. Without `create` a missing section is not
// created and nothing is written. Returns 0, or -1 when nothing was written.
int SetIntDataRegX(const char* section, const char* name, int value, int create);

// GetStrDataRegXX on the key "SOFTWARE\PRICORA" + part1 + part2 (null parts
// count as empty).
int GetStrDataRegByRootKey(const char* part1, const char* part2, const char* name, char* buffer,
                           int size, int create, int machine_fallback);

// Reads the string `name` of the user's key `key_path` (for example
// "SOFTWARE\PRICORA\PRICORAPRO\כללי") into buffer, which holds size bytes;
// a longer value is cut at a character boundary. A missing or empty value
// leaves the buffer alone, and with `create` the buffer's current text is
// written as the default. If the buffer is then empty and `machine_fallback`
// is set, the machine-wide value is used when it is not empty. When the
// user's key does not exist and `create` is clear, the machine-wide value is
// read in any case. The machine-wide settings are never written.
// Returns 0 when buffer received a stored value, -1 when it was left as it was.
int GetStrDataRegXX(const char* key_path, const char* name, char* buffer, int size, int create,
                    int machine_fallback);

// For tests: keeps the user's and the machine-wide settings as INI files
// under the two folders from now on, so that real settings are never
// touched (on every system, the registry included).
void lm_settings_redirect(const char* user_folder, const char* system_folder);
