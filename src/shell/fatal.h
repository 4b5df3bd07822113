// Fatal-error reports: the place text, the error tables and the report that
// ends the program. The window that shows a report is installed by the
// window layer; without one the report goes to standard error.
#pragma once
#include <cstddef>

// flags of lm_fatal
enum : int {
    LM_FATAL_CONTINUE = 0x01,  // the program goes on after the report
    LM_FATAL_OWN_TABLE = 0x02, // use the screen's registered table
};

// One row of an error table: category (1-based) and message text number.
struct LmErrorEntry {
    int category;
    int text;
};

// A screen's own table: entries and the text numbers naming its categories.
struct LmErrorTable {
    const LmErrorEntry* entries;
    int count;
    const int* category_texts; // category n is category_texts[n - 1]
    int category_count;
};

// What a report shows, ready for a window or for standard error.
struct LmFatalReport {
    int shown_number;       // the number as shown (2011 for 2000 + ENOSPC)
    char first_line[300];   // "Error 5:  <message><suffix>"; empty message when no entry
    char category[255];     // category name, or "FATAL ERROR"
    char hint[255];         // text 4018 or 4019; empty when no entry
    char message_line[300]; // text 4044, ":", number, text 4048
    char place[64];
};

using LmFatalPresenter = void (*)(const LmFatalReport& report);

// Installs the routine that shows a report (null: standard error).
void lm_set_fatal_presenter(LmFatalPresenter presenter);

// Registers a screen's own error table (null removes it).
void lm_register_error_table(const LmErrorTable* table);

// "<base name, lower case> (<line>)"; with a text, the text cut to 30
// characters less that length, "    /" and it. Static buffer until the next call.
const char* lm_place(const char* source_path, unsigned line, const char* text = nullptr);

// Builds the report of error `number` as lm_fatal would show it.
void lm_fatal_report(const char* place, int number, int flags, LmFatalReport* out);

// Reports a fatal error; unless flags has LM_FATAL_CONTINUE the program ends
// with exit code -99 and this does not return.
void lm_fatal(const char* place, int number, int flags);

// Resizes the buffer at *place to size bytes keeping its contents (-2 and the
// place unchanged when that fails), or stores a zero-filled buffer of size
// bytes when *place is null (-1 when that fails). 0 on success. Free with
// std::free.
int lmalloc(void** place, std::size_t size);
