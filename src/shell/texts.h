// Numbered texts: every user-visible text is an entry of the edition's
// catalogue, looked up by number or by the name form "mspt<number>".
#pragma once

// Converts one catalogue entry, in place, from the catalogue's form (UTF-8,
// reading order) into the form the edition stores (a NUL-terminated
// single-byte text of at most 254 characters).
using LmTextConvert = void (*)(char* text, int capacity);

// Loads the catalogue file at `path`, converting every entry with `convert`
// (null keeps the bytes as written). Returns 0, or -1 when the file cannot
// be read; the texts then read as "NO TEXT".
int lm_load_texts(const char* path, LmTextConvert convert);

// Drops the loaded catalogue.
void lm_unload_texts();

// The text with that number in a buffer of the number ring (valid for at
// least 199 further lookups), "NO TEXT" when missing or empty, "PROBLEM"
// when the wording still holds a table name.
const char* lm_text(int number);

// "mspt<digits>": the text of that number from the name ring; any other
// name is returned unchanged.
const char* lm_text_by_name(const char* name);

// Puts `text` in front of `buffer`'s contents in reading order (before them
// left to right, after them in the right-to-left edition). The buffer must
// have room for both.
char* lm_text_prefix(char* buffer, const char* text);
