// Texts to and from the clipboard: plain text for other programs and the
// program's own named formats ("LM_TEXT" for text blocks, "LM_STRING" for
// grid cells), which carry the stored form unchanged.
#pragma once

class QWidget;

// The plain-text format. Named formats get numbers from lm_clipboard_format.
enum : unsigned { LM_CF_TEXT = 1 };

// The number of a named format, registered on first use; 0 for an empty or
// null name or when the table is full. The same name always gives the same
// number.
unsigned lm_clipboard_format(const char* name);

// The MIME type that carries a format ("text/plain" for LM_CF_TEXT,
// "application/x-lm-text" for "LM_TEXT"); null for an unknown number.
const char* lm_clipboard_mime(unsigned format);

// Puts the first `length` bytes of `text` (-1: up to its NUL) on the
// clipboard under `format`, replacing what was there; `owner` (may be null)
// becomes the clipboard's owner. A named format also puts the text as plain
// text, converted for other programs with PrepWinStringX in `direction`.
// "LM_TEXT" data are "H" (direction 1) or "E", the bytes, NUL. Plain-format
// bytes are taken as Windows-1255. False, and the clipboard unchanged, when
// there is no clipboard or no text.
bool DataToClipboard(QWidget* owner, const char* text, int length, unsigned format, int direction);

// Adds only the `format` data to what the clipboard holds, keeping its other
// formats and its owner. For "LM_TEXT" the blanks of the caller's text are
// first turned into byte 8 in `text` itself.
bool DataToClipboard_ToPricoraOnly(QWidget* owner, char* text, int length, unsigned format,
                                   int direction);

// Takes a text from the clipboard. *result receives a new NUL-terminated
// buffer (free with std::free), or null when the clipboard holds neither the
// format nor plain text; *size receives the size of the block taken (text,
// terminator and, for "LM_TEXT", the prefix byte; 2 bytes per character for
// Unicode text), 0 when there is none.
// - plain format: the text in Windows-1255, unchanged;
// - named format: its bytes; "LM_TEXT" without its prefix and reversed when
//   the prefix's direction differs from `direction`;
// - named format missing: the plain text instead, converted with
//   PrepDosString (direction, line ends dropped, blanks and controls as
//   byte 8 for "LM_TEXT", else as blanks).
// False only when there is no clipboard; `owner` is not used.
bool FromClipboard(QWidget* owner, char** result, int* size, unsigned format, int direction);

// True unless the clipboard's data were put by an owner window of class
// `class_name` (its Qt class name).
bool IsClipboardEmpty(const char* class_name);
