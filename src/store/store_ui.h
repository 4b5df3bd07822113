// What the program does when the record store fails: the store core only
// returns codes and tells the installed reactions; the program installs
// the reactions its users expect (fatal-error reports, the damaged-index
// and busy-file windows, the end of the program). Tools and tests install
// none, or their own.
#pragma once

// ---- reactions (called by the core where a failure happens) -------------

struct LmStoreReactions {
    // A write failed and was undone: code 37 (add, at line 369) or 105
    // (rewrite, at line 409 or 427).
    void (*write_failed)(int code, unsigned line);
    // Memory for a record (line 44) or the store's start (line 194) could
    // not be had.
    void (*no_memory)(unsigned line);
    // Damage met while reading the open pair (a record that cannot be read
    // whole, an SQLite error): the index at `index_path` is not to be
    // trusted.
    void (*damaged)(const char* index_path);
    // The pair whose data file is `data_path` is held by another program.
    void (*busy)(const char* data_path);
};

// Installs `r` (copied; null installs none: every failure only returns its
// code). A reaction that returns lets the operation return its code.
void lm_set_store_reactions(const LmStoreReactions* r);
const LmStoreReactions& lm_store_reactions();

// The program's reactions: fatal error 5 at "lmct1pcr (369/409/427)" for a
// failed write, fatal error 1 at "lmct1pcr (44)" and, after text 1704, at
// "lmct1pcr (194)" for no memory; on damage the damaged-index window, every
// pair closed, the index file deleted and the program ended with exit code
// 0; on a busy pair the busy-file window and exit code 0.
void lm_store_use_program_reactions();

// ---- windows of the program's reactions ----------------------------------

struct LmStoreUi {
    // Show texts 1701, 1702 and 1703 and wait for a key.
    void (*damaged_index)();
    // Show the locked-file window naming `data_path` and wait for a key.
    void (*file_busy)(const char* data_path);
};

// Installs `ui` (copied; a null member or a null ui restores that default,
// which writes the texts to standard error).
void lm_set_store_ui(const LmStoreUi* ui);

// The windows in force.
const LmStoreUi& lm_store_ui();
