// Reading the lines of a text catalogue file (texts/*.txt): one
// "number<TAB>text" per line, "#" comments, backslash escapes.
#pragma once
#include <string>

// Highest text number a catalogue may hold.
constexpr int LM_TEXT_NUMBER_MAX = 65535;

// Longest stored text; longer entries are cut.
constexpr int LM_TEXT_MAX = 254;

// Result of lm_catalogue_parse_line.
enum : int {
    LM_LINE_MALFORMED = -1, // not a comment and not a valid entry
    LM_LINE_SKIP = 0,       // blank line or comment
    LM_LINE_ENTRY = 1,      // *number and *text were set
};

// Parses one line without its line end (a trailing CR is ignored). The text
// is taken after the first TAB, unescaped blanks and tabs at both of its ends
// are dropped, and the escapes \s (blank), \t (tab) and \\ (backslash) are
// resolved; any other backslash makes the line malformed, as do a number
// outside 1..LM_TEXT_NUMBER_MAX or anything but digits before the TAB.
int lm_catalogue_parse_line(const std::string& line, int* number, std::string* text);
