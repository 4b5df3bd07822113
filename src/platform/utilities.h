// Small services: today's date as text, repeated string replacement and the
// compaction of a long path into two short display lines.
#pragma once
#include <cstddef>

// A calendar date, as the date source gives it.
struct LmDate {
    int year;  // four digits
    int month; // 1 to 12
    int day;   // 1 to 31
};

using LmDateSource = LmDate (*)();

// Replaces the source of today's date (null: the system's local date, the
// default). Returns the source in use before. Tests use it to fix the day.
LmDateSource lm_set_date_source(LmDateSource source);

// Writes today's date as DD/MM/YYYY into out (at least 11 bytes) and
// returns out.
char* TodayDate(char* out);

// Replaces old_text in text (a buffer of size bytes) by new_text until none
// is left, searching again from the start after every replacement, and
// returns true when at least one replacement was made. When new_text itself
// contains old_text each occurrence is replaced once, left to right, since
// searching again would never end. When the result would not fit in size
// bytes, or old_text is null or empty, text is left unchanged and false
// returned.
bool ReplaceStingByString(char* text, int size, const char* old_text, const char* new_text);

// Splits path (a buffer of path_size bytes) into its folder, left in path,
// and its file name, copied to file (file_size bytes), both shortened for
// display within about `limit` characters when either is too long and limit
// is above 12: the file name is cut with "~", the folder shown as its first
// level, "..." and its last folder. "\" and "/" both separate folders. Texts
// too long for their buffer are cut. Returns 0, or -1 when a buffer is
// missing (nothing changed).
int compact_path(char* path, int path_size, char* file, int file_size, int limit);

// Copies text (null counts as empty) into out, which holds size bytes: cut
// to fit, always NUL-terminated (nothing is written when size is 0).
// Returns out.
char* lm_copy_text(char* out, std::size_t size, const char* text);
