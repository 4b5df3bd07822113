// Bid submission on the open tender: the submission status (K/1 and the
// current record B), the lock, the bid computation, writing a submission,
// releasing it, and what the status, instructions and exit-reminder windows
// show, as data for the screens.
#pragma once
#include "tender/tender_codes.h"

enum : int {
    LM_SUBMISSIONS_MAX = 99,
};

struct LmBidStatus {
    char name[26];     // B bytes 42-66, right-aligned, blank-padded on the left
    char identity[11]; // B bytes 32-41
    char third[9];     // B bytes 67-74
    int count;         // K/1: submissions made
    int current;       // K/1: submission in force; 0 = not submitted
    char check_code[5];
    int unpriced;  // K/1: unpriced items at the current submission
    int lock_word; // K/1 bytes 48-49
    int found;     // record B (sub-code = count) was read
    int delivered; // its delivered mark
    int repaired;  // B was missing: count lowered, current cleared, K/1 rewritten
};

// Reads the status: K/1, and when the current submission is not 0 the record
// B whose sub-code is the submission count. A missing B with a count above
// 0 is repaired (count - 1, current 0, K/1 rewritten) and reads as not
// submitted. 0; LM_TENDER_NO_SETTINGS ("zpt0 (1228)"); LM_TENDER_READ_FAILED;
// LM_TENDER_WRITE_FAILED (the repair).
int lm_bid_read_status(LmBidStatus* st);

// 1 when the bid is locked (K/1's lock word or current submission is not
// 0; also when K/1 cannot be read, so that nothing is changed then), else 0.
int lm_bid_locked();

// 1 once after the start of the program and after every submission: the
// discount commands then show the locked message (texts 1786, 1787) and
// call this to learn it is due; it is then cleared.
int lm_bid_take_locked_notice();

// ---- bidder details -------------------------------------------------------

struct LmBidder {
    char name[26];     // as stored: right-aligned in 25 characters
    char identity[11]; // digits
    char third[9];
};

// The name as typed (NUL-terminated) turned into its stored form: backspace
// and NUL characters become blanks, a byte 127 ends it, the right-to-left
// edition reverses it into visual order, right-aligned in 25 characters.
void lm_bidder_name_store(const char* typed, char out[26]);

// The previous bidder's details (record B of the status), the name trimmed,
// as the details window starts with.
void lm_bidder_from_status(const LmBidStatus* st, LmBidder* out);

// The details of the last submission made, also after it was released, as
// the details window offers them again: from record B of the status when
// it was read, else from record B numbered by the submission count; empty
// when there is none. 0 or LM_TENDER_READ_FAILED (out empty).
int lm_bid_last_bidder(const LmBidStatus* st, LmBidder* out);

// ---- the bid computation ----------------------------------------------------

struct LmBid {
    double level_total;       // the grand total of the levels, before the general lines
    double grand_total;       // after the general discount lines
    int unpriced;             // unpriced items (the confirmation's count)
    int unpriced_no_quantity; // those of them without a quantity
    int items;                // item records read
    int levels_written;       // level records whose net total was written
};

// Computes the bid from the items, independently of the level totals:
// every level's net after its discount written into its level record (bytes
// 32 to 39), all of them in one group. 0; LM_TENDER_NO_ITEMS ("zpt0 (658)");
// LM_TENDER_READ_FAILED ("zpt0 (717)"); LM_TENDER_WRITE_FAILED ("zpt0 (792)";
// no net written).
int lm_bid_compute(LmBid* out);

// The confirmation's unpriced lines: text 1791 with the count when no
// unpriced item lacks a quantity, else 1793 before 1792 (count) and 1794
// (count without quantity); no line when nothing is unpriced.
struct LmBidConfirmation {
    int row3_lead; // 1793 or 0
    int row3_text; // 1791, 1792 or 0 (formatted with unpriced)
    int row4_text; // 1794 or 0 (formatted with unpriced_no_quantity)
};
void lm_bid_confirmation(const LmBid* bid, LmBidConfirmation* out);

// ---- submitting and releasing -------------------------------------------------

// The refusal before anything is asked: LM_TENDER_LIMIT when 99 submissions
// exist (texts 1786, 1787), LM_TENDER_SUBMITTED when the bid is submitted
// (the command offers the release), else 0; codes of lm_bid_read_status.
// *next_number (may be null) gets the new submission's number.
int lm_bid_can_submit(int* next_number);

// Writes the confirmed submission: checks the size stamp again (nothing
// written when it fails: LM_TENDER_SIZE_REFUSED), writes record B (number =
// count + 1; an existing B of that number is rewritten) with bid->grand_total
// at 24, then K/1: count + 1, current = the new count, the unpriced count
// and a new check code. A failed write of B is kept in *b_code (may be null;
// screen: fatal error 5 at "zpt0 (631)" with continuation) and K/1 is still
// written, as the status repair expects. `seed` seeds the check code's
// generator (0: from the clock). 0; LM_TENDER_LIMIT; LM_TENDER_SUBMITTED;
// LM_TENDER_NO_SETTINGS ("zpt0 (1210)"); LM_TENDER_WRITE_FAILED ("zpt0
// (1207)"). Afterwards the locked notice is due again and
// lm_bid_submitted_this_run() is 1.
int lm_bid_submit(const LmBidder* who, const LmBid* bid, unsigned seed, int* b_code);

// The printed bid: the current submission's record B (sub-code = the
// submission count) gets `total` (the total after the general discount
// lines) at byte 16 and the delivered mark 1 at byte 75, rewritten whole
// (80 bytes; bytes past them kept). Writes inside an open group join it.
// 0; LM_TENDER_NOT_SUBMITTED (no current submission, nothing written);
// LM_TENDER_NO_SETTINGS; LM_TENDER_READ_FAILED (record B missing or
// unreadable: the caller reads the status again, which drops a vanished
// submission); LM_TENDER_WRITE_FAILED.
int lm_bid_mark_delivered(double total);

// Releases the submitted bid (after the user confirmed with "9"): K/1's
// current submission becomes 0; the count and every record B stay. 0;
// LM_TENDER_NOT_SUBMITTED; LM_TENDER_NO_SETTINGS; LM_TENDER_WRITE_FAILED.
int lm_bid_release();

// The check code made from a generator seeded with `seed` (0: the clock):
// the first four characters of decimal random numbers appended until there
// are at least five.
void lm_bid_check_code(unsigned seed, char out[5]);

// 1 when a submission was written during this run of the program.
int lm_bid_submitted_this_run();
// Forgets the run's submission and makes the locked notice due (tests, a
// new tender).
void lm_bid_reset_run();

// ---- what the windows show --------------------------------------------------

// Status window (command 5): title 1747, texts 1748-1753 on rows 1, 3, 5,
// 7, 9, 11, a rule on row 12, then row 13 and row 14.
struct LmStatusView {
    int title;      // 1747
    int lines[6];   // 1748 to 1753
    int rows[6];    // 1, 3, 5, 7, 9, 11
    int row13_text; // 1754 (submitted, B missing), 1755 (submitted), 1756
    int count;      // shown after 1755 with "/" and the check code
    char check_code[5];
    int row14_text; // 1757 (submitted and delivered) or 1758
};
int lm_bid_status_view(LmStatusView* out);

// Instructions window (command 6): title 1759 and five texts at fixed cells.
struct LmTextCell {
    int text, row, column;
};
extern const int lm_instructions_title;     // 1759
extern const LmTextCell lm_instructions[5]; // 1760 to 1764

// Exit reminder: reads the status and closes the tender. show 0 when the
// bid is submitted and delivered, or K/1 could not be read; else caption
// 1740, line 1 text 1741 (not submitted) or 1742, then 1743 and 1744.
struct LmReminder {
    int show;
    int caption; // 1740
    int line1;   // 1741 or 1742
    int line3;   // 1743
    int line5;   // 1744
};
void lm_bid_reminder(LmReminder* out);
