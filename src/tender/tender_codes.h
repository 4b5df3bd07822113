// Result codes of the bidder's operations on the open tender (totals,
// discounts, submission). The operations show nothing: a screen maps each
// code to what the user sees, as the comments say.
#pragma once

enum : int {
    LM_TENDER_OK = 0,
    // A write failed: the record store has already reported it to its
    // write-failure reaction (the program's is fatal error 5), isam_err
    // holds 37 or 105, and a group the write belonged to was undone whole.
    LM_TENDER_WRITE_FAILED = -1,
    // A read met damage or an unexpected store code (isam_err says which).
    LM_TENDER_READ_FAILED = -2,
    // The bid is locked (submitted, or K/1's lock word): nothing was
    // written. Screen: texts 1786 and 1787 (the locked message).
    LM_TENDER_LOCKED = -3,
    // A percentage out of range, or a zero one where none is allowed:
    // nothing was written. Screen: text 3514.
    LM_TENDER_BAD_PERCENT = -4,
    // The level record of the row is missing: nothing was written.
    // Screen: fatal error 3 with continuation at "czhan (277)" (writing a
    // discount) or "czhan (392)" (removing one).
    LM_TENDER_NO_LEVEL = -5,
    // Record N/10 or N/11 is missing. Screen: the damaged-file message of
    // the size check (texts 3505, 3506), and the program ends with code 0.
    LM_TENDER_NO_DISCOUNT_RECORD = -6,
    // Settings record K/1 is missing. Screen: fatal error 3 at
    // "zpt0 (1228)" (reading the status) or "zpt0 (1210)" (writing it).
    LM_TENDER_NO_SETTINGS = -7,
    // 99 submissions exist: nothing was written. Screen: texts 1786 and
    // 1787 in the limit window.
    LM_TENDER_LIMIT = -8,
    // The tender holds no item. Screen: tender error 2 at "zpt0 (658)".
    LM_TENDER_NO_ITEMS = -9,
    // The data file no longer matches its size stamp: nothing was written.
    // Screen: the size message (texts 3505 to 3508), program ends with 0.
    LM_TENDER_SIZE_REFUSED = -10,
    // Release asked of a bid that is not submitted, or a submission of one
    // that is: nothing was written (the screen offers the other command).
    LM_TENDER_NOT_SUBMITTED = -11,
    LM_TENDER_SUBMITTED = -12,
    // A line number outside 1 to 4 or a level outside the tender's.
    LM_TENDER_BAD_ARGUMENT = -13,
    // The item to be priced does not exist: nothing was written.
    LM_TENDER_NO_ITEM = -14,
};
