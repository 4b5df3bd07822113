// Filling in the placeholders of a numbered text. "%d", "%s", "%5.2f" take
// the values in turn; "%2$d" names the value it shows, so that a translation
// (and the visual order of a right-to-left text) may place the values of a
// sentence in an order of its own.
#pragma once
#include <initializer_list>

// A placeholder as written: '%', an optional value number and '$', flags
// from "-+ 0#", a width, a '.' and a precision, an optional 'l', and one of
// d (integer), u (integer shown unsigned), f (number with decimals), s (text).
struct LmPlaceholder {
    int length;    // characters of the placeholder in the text
    int argument;  // the value it names (1 ...), 0 for the next in turn
    char flags[6]; // as written, NUL-terminated
    int width;     // -1 when none
    int precision; // -1 when none
    char type;     // 'd', 'u', 'f' or 's'
};

// Highest value number, width and precision a placeholder may give.
constexpr int LM_FORMAT_ARGUMENTS_MAX = 9;
constexpr int LM_FORMAT_WIDTH_MAX = 254;

// Reads the placeholder that starts at `text`. Returns its length and fills
// *out (may be null), or 0 when `text` does not start with a whole one
// ("%%", "100% off", a value number of 0 or above LM_FORMAT_ARGUMENTS_MAX, a
// width or precision above LM_FORMAT_WIDTH_MAX).
int lm_parse_placeholder(const char* text, LmPlaceholder* out);

// One value to fill in: an integer, a number with decimals or a text.
struct LmFormatArg {
    enum Kind : int { INTEGER, REAL, TEXT };
    Kind kind;
    long long integer;
    double real;
    const char* text; // null reads as an empty text

    LmFormatArg(int v) : kind(INTEGER), integer(v), real(0), text(nullptr) {}
    LmFormatArg(long v) : kind(INTEGER), integer(v), real(0), text(nullptr) {}
    LmFormatArg(long long v) : kind(INTEGER), integer(v), real(0), text(nullptr) {}
    LmFormatArg(unsigned v) : kind(INTEGER), integer(v), real(0), text(nullptr) {}
    LmFormatArg(unsigned long v)
        : kind(INTEGER), integer(static_cast<long long>(v)), real(0), text(nullptr)
    {
    }
    LmFormatArg(double v) : kind(REAL), integer(0), real(v), text(nullptr) {}
    LmFormatArg(const char* v) : kind(TEXT), integer(0), real(0), text(v) {}
};

// Writes `format` into `out` (room for `size` bytes; always NUL-terminated
// when size > 0, cut when longer) with every placeholder replaced by its
// value; "%%" gives '%', any other '%' stays as it is. A placeholder without
// a number takes the value after the one the previous such placeholder took
// (the first takes value 1); numbered ones do not move that count.
// Returns the length of the whole result, cut or not, or -1 when a
// placeholder names a value that is not given or is of another kind (d and u
// need an integer, f an integer or a real, s a text): that placeholder is
// then written as it stands, so that the fault shows and nothing is read
// that was not passed.
int lm_format_text(char* out, int size, const char* format,
                   std::initializer_list<LmFormatArg> args);
