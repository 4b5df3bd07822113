// Visual <-> logical order of one line by runs: Hebrew words, Latin words,
// numbers and neutral marks are reordered as whole runs so that numbers,
// Latin words and brackets stay readable. The same reordering turns a
// logical line into its visual form and back.
#pragma once
#include <string>

// Run types, tried in this order when a run begins.
enum LmRunType : int {
    LM_RUN_END = 0,      // closes a run list; its start is the text length
    LM_RUN_HEBREW = 1,   // Hebrew letters
    LM_RUN_WORD = 2,     // Latin letter or letter-like symbol, then those, digits, inner separators
    LM_RUN_NUMBER = 3,   // digits, with separators between digits
    LM_RUN_BLANKS = 4,   // blanks
    LM_RUN_SIGN = 5,     // number signs, '+' or '-' right after a number
    LM_RUN_UNIT = 6,     // '%', '$' or '#' right after a number
    LM_RUN_OPERATOR = 7, // '"', '-', '*', '+', '=' and separators
    LM_RUN_BACKSLASH = 8, // a backslash, then backslashes or operator characters
    LM_RUN_OTHER = 9,     // any other single character
};

// Splits text[0..length) into runs. `types` and `starts` need room for
// length + 1 entries; after the R runs comes an LM_RUN_END entry whose start
// is `length`. Returns R.
int SplitRuns(const char16_t* text, int length, int* types, int* starts);

// True when one of the `count` runs is Hebrew: the line's brackets are then
// mirrored.
bool HasHebrewRun(const int* types, int count);

// Looks in text[lo..hi] for the blanks between the last Latin word and a
// trailing number part. True when found: the gap is [*gap_start, *gap_end]
// (empty when *gap_end < *gap_start).
bool FindTailGap(const char16_t* text, int lo, int hi, int* gap_start, int* gap_end);

// Reorders text[0..length) in place for a line of the given direction
// (1 right to left, 0 left to right). Returns the new length, which is
// shorter when a tail gap was left out; a NUL then follows the text.
int ReorderRuns(char16_t* text, int length, int direction);

// The same on a string.
void ReorderRuns(std::u16string& text, int direction);

// The partner of a bracket, or the character itself.
char16_t lm_mirror_bracket(char16_t ch);
