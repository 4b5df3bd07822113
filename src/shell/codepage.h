// Code page 862 (the stored DOS form, visual order) and Windows-1255 / UTF-16
// (logical order), and the conversions between them that every screen,
// the clipboard and the text catalogue use.
#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// Direction flag of every conversion.
enum : int {
    LM_DIR_LTR = 0, // left-to-right line
    LM_DIR_RTL = 1, // right-to-left line (Hebrew base)
};

// ---- single characters -------------------------------------------------

// The character of a code page 862 byte. Bytes below 0x80 are themselves
// (control codes included: stored texts use 0x7F and 0x10-0x1F as marks).
char16_t lm_cp862_to_unicode(unsigned char byte);

// The code page 862 byte of a character; '?' when the code page lacks it.
unsigned char lm_unicode_to_cp862(char16_t ch);

// The same for Windows-1255. Its unassigned bytes read as U+0080 + offset
// so that they survive a round trip.
char16_t lm_cp1255_to_unicode(unsigned char byte);
unsigned char lm_unicode_to_cp1255(char16_t ch);

// ---- whole texts, no reordering ----------------------------------------

std::u16string lm_cp862_decode(std::string_view dos);
std::string lm_cp862_encode(std::u16string_view text);
std::u16string lm_cp1255_decode(std::string_view ansi);
std::string lm_cp1255_encode(std::u16string_view text);

// ---- the conversions of stored texts ------------------------------------
// Every operation returns 0, or -1 when an argument is null or memory runs
// out; on -1 the caller's buffer is unchanged and no result is stored.

// DOS -> Windows: drops leading blanks, puts a right-to-left line into
// right-to-left reading order (reverses it) and converts it with
// PrepWinString. *result receives a new NUL-terminated Windows-1255 text
// (free it with std::free).
int LrmOemToWin_NoBlanks(const char* dos, char** result, int direction);

// The same, written back into `text` (the result is never longer).
int LrmOemToWin_ToSameString(char* text, int direction);

// Windows -> DOS for a right-to-left line, in place: PrepDosString
// (direction 1, no characters dropped, blank fill), then reversed.
int LrmWinToOem(char* text);

// Code page 862 -> UTF-16, control characters to blanks, ReorderRuns, then
// Windows-1255. *ansi receives a new NUL-terminated text (free with
// std::free) and *utf16 the UTF-16 text; either place may be null.
// Tail gaps can make the result shorter than the DOS text.
int PrepWinStringX(const char* dos, int direction, char** ansi, std::u16string* utf16);

// The same for the first `length` bytes of a text that need not end with NUL.
int PrepWinStringX(const char* dos, int length, int direction, char** ansi, std::u16string* utf16);

// PrepWinStringX keeping only the Windows-1255 result.
int PrepWinString(const char* dos, char** ansi, int direction);

// Windows -> DOS in place. `text` is a NUL-terminated Windows-1255 text, or
// a NUL-terminated UTF-16 text (char16_t units) when is_utf16 is non-zero;
// afterwards the same buffer holds the NUL-terminated code page 862 text:
// reordered, direction marks removed, geresh written as '`', every byte of
// `drop` (may be null) removed, every control byte and blank replaced by
// `fill`.
int PrepDosString(void* text, int direction, int is_utf16, const char* drop, char fill);

// ---- forms for the Qt layer --------------------------------------------

// Stored text (code page 862, visual order) -> the logical text to draw.
// Unlike LrmOemToWin_NoBlanks, leading blanks are kept. length -1: up to NUL.
QString lm_dos_to_display(const char* dos, int direction);
QString lm_dos_to_display(const char* dos, int length, int direction);

// Logical text -> stored form (code page 862, visual order), as LrmWinToOem
// does for a right-to-left line; blanks and control characters become blanks.
QByteArray lm_display_to_dos(const QString& text, int direction);

// ---- text catalogue ----------------------------------------------------
// In place, for the numbered-text loader: `text` holds a NUL-terminated
// UTF-8 entry in reading order within `capacity` bytes; afterwards it holds
// the code page 862 form, cut to capacity - 1 bytes.

// Hebrew edition: visual order, as LrmWinToOem makes it.
void lm_catalogue_to_dos_rtl(char* text, int capacity);

// English edition: code page 862, order unchanged.
void lm_catalogue_to_dos_ltr(char* text, int capacity);
