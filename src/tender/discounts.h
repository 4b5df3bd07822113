// Discounts of the open tender: the percentage of a grouping level (in its
// level record) and the four general discount lines (records N/10 and N/11),
// with the validation of a percentage and the editing rules of the lines.
// Writes are refused while the bid is locked.
#pragma once
#include "tender/tender_codes.h"

enum : int {
    LM_DISCOUNT_LINES = 4,
    LM_DISCOUNT_LABEL_TEXT = 3515, // default label of the first general line
};

// 0 when `percent` may be stored: from -999 to 100 inclusive, and 0 only when
// zero_allowed (a level discount: 0 removes it) or the field was left with
// Esc (left_with_esc). LM_TENDER_BAD_PERCENT otherwise (screen: text 3514,
// after draining pending keys and cancelling a pending command switch).
int lm_check_percent(double percent, int zero_allowed, int left_with_esc);
// The same for the digits an entry field holds ("." decimal point, blanks
// around); a text that is no number is refused. *value (may be null) gets it.
int lm_check_percent_text(const char* text, int zero_allowed, int left_with_esc, double* value);

// ---- level discounts (levels 0 to 3) ----------------------------------------

// The discount percentage of level record (level, n). 0, LM_TENDER_NO_LEVEL,
// LM_TENDER_READ_FAILED, LM_TENDER_BAD_ARGUMENT.
int lm_level_discount_get(int level, const short* n, double* percent);

// The row writer's record: the level record (level, n) with `percent` at byte
// 16 and its section total (bytes 24 to 31) cleared, every other byte as
// read, into out (holds at least LM_LEVEL_LEN bytes; *len gets the length,
// at most max_len). Writes nothing. 0, LM_TENDER_NO_LEVEL, LM_TENDER_LOCKED,
// LM_TENDER_BAD_PERCENT, LM_TENDER_READ_FAILED, LM_TENDER_BAD_ARGUMENT.
int lm_level_discount_record(int level, const short* n, double percent, unsigned char* out,
                             int max_len, int* len);

// Writes `percent` (0 removes the discount) into the level record and marks
// the totals stale (LM_STALE_DISCOUNT), both in one group. Codes as
// lm_level_discount_record, and LM_TENDER_WRITE_FAILED.
int lm_level_discount_set(int level, const short* n, double percent);

// Removing a discount (after the user confirmed texts 3512 and 3513):
// lm_level_discount_set with 0. LM_TENDER_NO_LEVEL is "czhan (392)" there.
int lm_level_discount_remove(int level, const short* n);

// ---- general discount lines -------------------------------------------------

struct LmDiscountLine {
    double percent;     // 0: the line is empty
    char suffix[6];     // five blanks, or "  % " for a percentage line
    char label[21];     // 20 characters as stored (code page 862), NUL after
    unsigned char flag; // the stored flag byte
};

// Reads the lines: all four cleared (0, five blanks, 20 blanks), then filled
// from N/10 (lines 1 to 3) and N/11 (line 4) up to the first percentage of 0;
// a line whose flag has bit 1 gets the suffix "  % " and its percentage
// rounded to 2 decimals. 0; LM_TENDER_NO_DISCOUNT_RECORD when N/10 or N/11
// is missing (the lines read before it are kept); LM_TENDER_READ_FAILED.
int lm_read_discount_lines(LmDiscountLine lines[LM_DISCOUNT_LINES]);

// The total after one general line of `percent` (negative: a surcharge):
// the total rounded to the cent, less its discount rounded to the cent. The
// bid, the totals window and the exports all take a line this way.
double lm_after_general_line(double total, double percent);

// Lines before the first empty one.
int lm_discount_line_count(const LmDiscountLine lines[LM_DISCOUNT_LINES]);

// Deletes line `line` (1 to 4): the lines after it move up one place and the
// last becomes empty. 0 or LM_TENDER_BAD_ARGUMENT.
int lm_delete_discount_line(LmDiscountLine lines[LM_DISCOUNT_LINES], int line);

// Start of editing: when the first label is blank, text 3515 is written into
// it (at its start; at its end in the right-to-left edition). Returns
// LM_DISCOUNT_LABEL_TEXT when it did, else 0.
int lm_discount_default_label(LmDiscountLine lines[LM_DISCOUNT_LINES]);

// The check after a read: deletes the first line with a blank label, the
// percent suffix and a percentage below 0.001 in absolute value; returns its
// number (the screen reads again), or 0 when none was deleted (editing ends).
int lm_discount_lines_tidy(LmDiscountLine lines[LM_DISCOUNT_LINES]);

// End of editing: a first label still holding the default text with a
// percentage below 0.001 is blanked.
void lm_discount_lines_finish(LmDiscountLine lines[LM_DISCOUNT_LINES]);

// Writes the lines: the valid ones (label not blank, |percentage| at least
// 0.001) up to the first invalid one, at most four, into N/10 (1 to 3) and
// N/11 (4), percentage rounded to 2 decimals, flag 130; unused slots get zero
// percentages, flags and labels; other bytes of both records are kept. Both
// records are rewritten in one group. 0, LM_TENDER_LOCKED,
// LM_TENDER_NO_DISCOUNT_RECORD (nothing written), LM_TENDER_READ_FAILED,
// LM_TENDER_WRITE_FAILED (nothing written; screen: fatal error 5 at
// "czhan (586)" with continuation).
int lm_write_discount_lines(const LmDiscountLine lines[LM_DISCOUNT_LINES]);
