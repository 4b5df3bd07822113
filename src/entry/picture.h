// Number pictures: a numeric field keeps its value as a plain digit string and
// shows it through a picture such as "###,###.##" or "-###$##". These plain
// functions over buffers turn values into buffers, lay buffers out, tidy them
// after editing and widen the working picture when the number outgrows it.
// They truncate; rounding is the caller's business.
#pragma once

// Variable kinds of a numeric field (the field flags of the entry tables).
enum : int {
    PIC_INTEGER = 0x1000, // int32 variable
    PIC_REAL = 0x2000,    // double variable
};

// Position of the decimal point (vcsym[0]) in s, -1 when there is none.
int numdecpos(const char* s);

// Decimals of a caller's picture: the characters after its first "." or "$"
// (0 when it has neither).
int picture_decimals(const char* picture);

// Length of the buffer and working picture of a numeric field: the picture's
// length, or without a picture 6 for an integer and 20 for a real.
int numfieldlen(const char* picture, int flags);

// Builds the buffer and the working picture of an integer (flags PIC_INTEGER,
// var an int32) or real (PIC_REAL, var a double) variable. buf and mask must
// each hold numfieldlen(picture, flags) + 1 bytes; the caller allocates them.
// mask becomes a copy of the picture (or that many "#"), buf the value laid
// in by numtofield. Returns 0, or -1 (nothing written) when var, buf or mask
// is null or flags names neither kind.
int numsetup(const void* var, const char* picture, char* buf, char* mask, int flags);

// Puts a number text ("%d" or "%.9lf" form) into buf right-aligned, keeping
// buf's length: decimals cut (not rounded) to `decimals`, then further
// decimals dropped while the text is too long. Returns 0, or 1 when the
// integer part does not fit and buf became all "*".
int numtofield(char* buf, const char* number, int decimals);

// Lays the digit string out through the picture into out (as long as the
// picture, plus NUL): separators only between digits, fill characters, the
// sign, overflow marks "*", decimals padded with "0". Returns 1 when every
// integer position is used and the first one holds no "0" (the field is full).
int sprtnum(char* out, const char* digits, const char* picture);

// Fits the working picture mask (as long as picture) to the number in buf:
// separators first become digit positions, then decimals are given up (buf
// is shifted to match); a number with more decimals than the picture takes
// integer positions back when decimalsWanted allows (-1: the picture's own
// decimals). adding is 1 when a digit is about to be typed. The total width
// never changes. Returns 0 when the number fits, nonzero when it cannot (mask
// and buf are then left as they were, apart from the plain picture copy).
int widenmask(const char* picture, char* mask, char* buf, int adding, int decimalsWanted);

// Tidies a field's buffer after editing. type 1 (numeric): aligns the
// decimal point with mask, fills blank decimals and units with "0", then
// widens mask (widenmask); returns widenmask's result. Other types: copies
// mask's literal positions into buf; returns 0.
int normalizenum(char* buf, char* mask, const char* picture, int type);

// The text a numeric field shows: mask is restored from picture and widened
// to buf, then buf is laid out (sprtnum) into out, which must hold the
// picture's length + 1 bytes. A buffer starting with "*" is shown unchanged.
// Returns sprtnum's full flag (0 for an overflow buffer).
int shownum(char* out, char* mask, char* buf, const char* picture);

// Decimal point of buf and of mask (their lengths when they have none) into
// *bufpoint and *maskpoint. Returns 1 when mask has a sign position ("-");
// without one any "-" in buf becomes a blank.
int numpoints(char* buf, const char* mask, int* bufpoint, int* maskpoint);

// Shifts c in from the right of s[0..n-1]: the first n - 1 characters move
// one place left, c takes the last place.
void numshiftin(char* s, int n, char c);

// Drops s[n - 1]: the characters before it move one place right and a blank
// enters at position 0.
void numdrop(char* s, int n);

// Turns the trailing blanks of buf's decimal part into "0".
void numzerodecimals(char* buf);
