// The open tender: its write-access, size-stamp and version gates, the
// opening sequence that loads its header and settings, and closing it.
#pragma once
#include "platform/version.h"
#include "store/record_store.h"
#include "tender/tender_records.h"

// What the opening sequence loaded, besides the texts it puts in lm_state
// (tender_name, tender_line1, tender_line2, tender_code).
struct LmTenderInfo {
    char path[265];   // the open tender's path without extension
    int store_ready;  // the record store has been initialised
    int file_usable;  // the version check passed
    int size_stamp;   // size stamp of record G read at open
    int floppy;       // the path names drive A: or B:
    int size_rebuilt; // the size check rebuilt the index at this open

    short tender_number;
    unsigned char report_flag1;
    unsigned char report_flag2;
    unsigned char text_direction;
    float levy_percent;
    short format_level;
    char display_code[64]; // K/2 converted for display, or the header code to its first blank

    LmLevelFormat level; // from K/1, with the program's totals bits
    float text_metric;
    int has_level_m;       // level 1 is used
    int has_level_t;       // level 3 is used
    float issuing_version; // K/1, as read
    int min_version;       // K/1 min_version when given, else 0

    // Program's display-flag word per level; bit 4 replaces the file's.
    unsigned short display_flags[LM_LEVELS];

    char picture_quantity[16];
    char picture_price[16];
    char picture_amount[16];
    int decimals_quantity; // all 2
    int decimals_price;
    int decimals_amount;

    // Tender-list flags for the bill-of-quantities screen.
    int lists_first_display; // first display pending
    int lists_refresh;       // refresh pending
    int lists_start;         // list to start with (4: items)
};

extern LmTenderInfo* lm_tender;

// The tender's descriptor (".lrm", ".lmx", variable length, 1300-byte fixed
// buffer) and the holder of its whole-record buffer.
extern lm_file_desc lm_tender_desc;
extern char* lm_tender_record; // whole record last read (length lm_tender_desc.var_len)

// Called after a successful open to build the level-code field table of
// the bill-of-quantities screen (null: nothing to build).
extern void (*lm_tender_open_hook)();

// Points the current file at the tender's descriptor.
void lm_tender_select();

// The pair's file names for a path with or without ".lrm" (any case).
// data and index hold 265 bytes; base (may be null) the path without it.
// 0; -1 when the path without ".lrm" is longer than LM_NAME_MAX (the names
// are then cut and must not be used).
int lm_tender_paths(const char* path, char* base, char* data, char* index);

// 0 when the pair at `path` can be used, 1 after the refusal message. The
// pair is usable when the data file can be made writable and readable and
// the index file is missing or can be made writable. Reads no record.
int lm_check_writable(const char* path);

// The same test without any message.
int lm_tender_writable(const char* path);

// Opens the tender at `path` (without extension) as the current file and
// loads its header and settings. Refusals show their message and end the
// program with exit code 0; failures to open or read end it through the
// tender error table (exit code -99).
void lm_open_tender(const char* path);

// The size-stamp check: at_open 1 at open (one rebuild and re-measure), 0
// before a submission is written. Returns 0 when the file passes; on
// failure shows the message and ends the program with exit code 0.
int lm_check_size(int at_open);

// Tender error `number` (1 and 2: the file cannot be opened or read; 3:
// damage met in a record) at "<source> (<line>)", through the tender's own
// error table; the program ends with exit code -99.
[[noreturn]] void lm_tender_error(const char* source, unsigned line, int number);

// Closes the tender pair (file definition 0).
void lm_close_tender();

// ---- windowless check, for tools ----------------------------------------

enum LmTenderGate : int {
    LM_GATE_USABLE = 0,
    LM_GATE_ACCESS,       // the pair is read-only or the data file is missing
    LM_GATE_OPEN,         // the pair cannot be opened
    LM_GATE_SIZE,         // shorter than its size stamp, or record G missing
    LM_GATE_SETTINGS,     // settings record K/1 missing
    LM_GATE_VERSION,      // file or minimum version above the program's
    LM_GATE_HEADER,       // header record A missing
    LM_GATE_FORMAT_LEVEL, // format level above 7
};

struct LmTenderCheck {
    LmTenderGate gate;
    int store_code;      // isam_err of the failing step
    double file_value;   // the value the version message would show
    long long data_size; // data file size (after a rebuild)
    int size_stamp;
    int size_measured; // 1 when size_stamp and data_size were read (record G found)
    int rebuilt;       // the size check rebuilt the index
};

// Runs the opening sequence on `path` without windows and without ending the
// program; fills out, leaves the pair closed and returns out->gate.
int lm_tender_check(const char* path, LmTenderCheck* out);

// The same, leaving the pair open as the current tender when it is usable
// (for tools that compute on a tender without windows; lm_close_tender).
int lm_tender_open_quiet(const char* path, LmTenderCheck* out);

// A sentence naming the gate, in English, for tools.
const char* lm_tender_gate_text(LmTenderGate gate);

// Version arithmetic of the gate: integer part of (v + 0.005) * 100, for
// versions from 0 to LM_VERSION_VALUE_MAX; INT_MAX (refused) for any other
// value, infinities and NaN included.
constexpr double LM_VERSION_VALUE_MAX = 999.99;
int lm_version_int(double v);
