// The submission status, the lock, writing and releasing a submission, and
// the data of the status, instructions and reminder windows.
#include "tender/submission.h"

#include "shell/state.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct RunState {
    int submitted = 0;  // a submission was written in this run
    int notice_due = 1; // the locked message is due in the discount commands
};
// The one run state that every function below reads or changes; lm_bid_reset_run puts back its
// defaults.
RunState run;

// Reads the settings record (sub-code 1) into k1 at LM_SET_LEN bytes. A missing record becomes
// LM_TENDER_NO_SETTINGS, any other failure LM_TENDER_READ_FAILED, and success 0.
int read_settings(std::vector<unsigned char>* k1)
{
    int rc = lm_tender_read(LM_KIND_SETTINGS, 1, nullptr, k1, LM_SET_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return LM_TENDER_NO_SETTINGS;
    return rc == 0 ? 0 : LM_TENDER_READ_FAILED;
}

// An add or rewrite failure becomes LM_TENDER_WRITE_FAILED, which the screens treat as already
// reported. Any other store code counts as a failed read.
int write_code(int rc)
{
    return rc == LM_ERR_ADD_FAILED || rc == LM_ERR_REWRITE_FAILED ? LM_TENDER_WRITE_FAILED
                                                                  : LM_TENDER_READ_FAILED;
}

// Copies text into a blank-padded field of `width` bytes.
void put_field(unsigned char* rec, int off, int width, const char* text)
{
    // Text longer than the field is cut at width and no terminator is written; with width 10,
    // "1234" becomes "1234" and six blanks.
    std::memset(rec + off, ' ', static_cast<std::size_t>(width));
    std::size_t len = std::strlen(text);
    std::memcpy(rec + off, text, len < static_cast<std::size_t>(width) ? len : width);
}

// Strips trailing blanks, then shifts what is left to end at column width and pads the front with
// blanks. text must hold width + 1 bytes and its stripped length must not exceed width. For
// example, "AB  " at width 5 becomes "   AB".
void right_align(char* text, int width)
{
    int len = static_cast<int>(std::strlen(text));
    while (len > 0 && text[len - 1] == ' ')
        text[--len] = '\0';
    std::memmove(text + (width - len), text, static_cast<std::size_t>(len));
    std::memset(text, ' ', static_cast<std::size_t>(width - len));
    text[width] = '\0';
}

// The size stamp check as before a submission: the stamp read now must be
// the one read at open and the data file not shorter than it.
bool size_still_passes()
{
    // Any failure to read the file-info record counts as a failed check.
    std::vector<unsigned char> g;
    if (lm_tender_read(LM_KIND_FILE_INFO, 0, nullptr, &g, LM_FILE_INFO_LEN) != 0)
        return false;
    const int stamp = lm_get_i32(g.data(), LM_FILE_INFO_STAMP);
    return stamp == lm_tender->size_stamp && lm_file_size() >= lm_tender->size_stamp;
}

} // namespace

// Fills st from the settings record. When a submission is current, it reads the submission record
// whose sub-code is the submission count, not the current number. A missing record is repaired.
// For example, count 3 with current 3 and no record 3 leaves count 2, current 0 and repaired 1,
// and the settings record is written back with those values.
int lm_bid_read_status(LmBidStatus* st)
{
    std::memset(st, 0, sizeof *st);
    lm_tender_select();
    std::vector<unsigned char> k1;
    if (int rc = read_settings(&k1); rc != 0)
        return rc;
    st->lock_word = lm_get_i16(k1.data(), LM_SET_LOCK);
    st->count = lm_get_i16(k1.data(), LM_SET_SUBMISSION_COUNT);
    st->current = lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION);
    lm_get_text(k1.data(), LM_SET_CHECK_CODE, 4, st->check_code, false);
    st->unpriced = lm_get_i16(k1.data(), LM_SET_UNPRICED);
    // With no current submission the name stays 25 blanks and found stays 0.
    std::memset(st->name, ' ', 25);
    if (st->current == 0)
        return 0;
    std::vector<unsigned char> b;
    int rc = LM_ERR_NOT_FOUND;
    // Sub-codes are single bytes: a count beyond them names no record.
    if (st->count >= 1 && st->count <= 255)
        rc = lm_tender_read(LM_KIND_SUBMISSION, st->count, nullptr, &b, LM_SUB_LEN);
    if (rc == 0) {
        st->found = 1;
        lm_get_text(b.data(), LM_SUB_NAME, LM_SUB_NAME_LEN, st->name, false);
        right_align(st->name, LM_SUB_NAME_LEN);
        lm_get_text(b.data(), LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, st->identity, false);
        lm_get_text(b.data(), LM_SUB_THIRD, LM_SUB_THIRD_LEN, st->third, false);
        st->delivered = b[LM_SUB_DELIVERED];
        return 0;
    }
    if (rc != LM_ERR_NOT_FOUND)
        return LM_TENDER_READ_FAILED;
    // A current number with a count of 0 or less leaves nothing to take back, so the status is
    // returned unrepaired with found 0.
    if (st->count <= 0)
        return 0;
    // The submission's record never reached the file: the bid is open again
    // and the next submission takes the lost number.
    --st->count;
    st->current = 0;
    st->repaired = 1;
    lm_put_i16(k1.data(), LM_SET_SUBMISSION_COUNT, st->count);
    lm_put_i16(k1.data(), LM_SET_CURRENT_SUBMISSION, 0);
    rc = lm_tender_put(k1.data(), static_cast<int>(k1.size()));
    return rc == 0 ? 0 : write_code(rc);
}

// Returns 1 when the settings cannot be read, when the lock word is set, or when a submission is
// current. A released bid therefore counts as unlocked.
int lm_bid_locked()
{
    lm_tender_select();
    std::vector<unsigned char> k1;
    if (read_settings(&k1) != 0)
        return 1;
    return lm_get_i16(k1.data(), LM_SET_LOCK) != 0 ||
           lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION) != 0;
}

// Returns 1 once after a reset or after a submission attempt, then 0 until one of those re-arms
// it.
int lm_bid_take_locked_notice()
{
    int due = run.notice_due;
    run.notice_due = 0;
    return due;
}

// Keeps at most LM_SUB_NAME_LEN characters and stops at byte 127; each backspace becomes a blank.
// In the right-to-left edition the characters are reversed. The result is right-aligned in 25
// columns, so "AB" is stored as 23 blanks and then "AB".
void lm_bidder_name_store(const char* typed, char out[26])
{
    char name[26] = {};
    int len = 0;
    for (const char* c = typed; *c && len < LM_SUB_NAME_LEN; ++c) {
        if (static_cast<unsigned char>(*c) == 127)
            break;
        name[len++] = *c == '\b' ? ' ' : *c;
    }
    if (LmBiDiMode)
        for (int i = 0, j = len - 1; i < j; ++i, --j)
            std::swap(name[i], name[j]);
    std::memcpy(out, name, sizeof name);
    right_align(out, LM_SUB_NAME_LEN);
}

void lm_bidder_from_status(const LmBidStatus* st, LmBidder* out)
{
    std::memset(out, 0, sizeof *out);
    const char* name = st->name;
    // The stored name is right-aligned, so its leading blanks are dropped before the editor gets
    // it.
    while (*name == ' ')
        ++name;
    std::snprintf(out->name, sizeof out->name, "%s", name);
    std::snprintf(out->identity, sizeof out->identity, "%s", st->identity);
    std::snprintf(out->third, sizeof out->third, "%s", st->third);
}

// With no current submission the status read no record, so this reads the record numbered by the
// count: the last submission, for example one that was released. A missing record gives an empty
// bidder and 0; a failed read gives LM_TENDER_READ_FAILED with out zeroed.
int lm_bid_last_bidder(const LmBidStatus* st, LmBidder* out)
{
    std::memset(out, 0, sizeof *out);
    if (st->found) {
        lm_bidder_from_status(st, out);
        return 0;
    }
    if (st->count < 1 || st->count > 255)
        return 0;
    std::vector<unsigned char> b;
    int rc = lm_tender_read(LM_KIND_SUBMISSION, st->count, nullptr, &b, LM_SUB_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return 0;
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    LmBidStatus last = *st;
    lm_get_text(b.data(), LM_SUB_NAME, LM_SUB_NAME_LEN, last.name, false);
    lm_get_text(b.data(), LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, last.identity, false);
    lm_get_text(b.data(), LM_SUB_THIRD, LM_SUB_THIRD_LEN, last.third, false);
    lm_bidder_from_status(&last, out);
    return 0;
}

// Nothing is asked when every item is priced. Unpriced items that have no quantity get the full
// set of three texts, while other unpriced items get only row3_text.
void lm_bid_confirmation(const LmBid* bid, LmBidConfirmation* out)
{
    *out = {};
    if (bid->unpriced <= 0)
        return;
    if (bid->unpriced_no_quantity > 0) {
        *out = {1793, 1792, 1794};
        return;
    }
    out->row3_text = 1791;
}

// The next number is the count plus one, so count 2 gives submission 3. It is refused at
// LM_SUBMISSIONS_MAX, or while a submission is current.
int lm_bid_can_submit(int* next_number)
{
    LmBidStatus st;
    if (int rc = lm_bid_read_status(&st); rc != 0)
        return rc;
    if (st.count >= LM_SUBMISSIONS_MAX)
        return LM_TENDER_LIMIT;
    if (st.current != 0)
        return LM_TENDER_SUBMITTED;
    if (next_number)
        *next_number = st.count + 1;
    return 0;
}

// A seed of 0 takes the low 32 bits of the clock; any other seed always gives the same code.
// Numbers below 32768 are appended as decimal text until there are at least five digits, and the
// first four are kept. For example, 7 then 12345 give "712345" and the code "7123".
void lm_bid_check_code(unsigned seed, char out[5])
{
    if (seed == 0)
        seed = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count() &
                                     0xFFFFFFFF);
    std::minstd_rand gen(seed);
    std::string digits;
    while (digits.size() < 5)
        digits += std::to_string(gen() % 32768);
    std::memcpy(out, digits.data(), 4);
    out[4] = '\0';
}

// Writes record B first and then the settings. The settings are written even when B failed; b_code
// reports that failure, and the next status read finds B missing and takes the number back.
int lm_bid_submit(const LmBidder* who, const LmBid* bid, unsigned seed, int* b_code)
{
    if (b_code)
        *b_code = 0;
    int number = 0;
    if (int rc = lm_bid_can_submit(&number); rc != 0)
        return rc;
    if (!size_still_passes())
        return LM_TENDER_SIZE_REFUSED;

    unsigned char b[LM_SUB_LEN] = {};
    LmTenderKey key = {LM_KIND_SUBMISSION, static_cast<unsigned char>(number), {}};
    lm_key_put(b, &key);
    lm_put_double(b, LM_SUB_TOTAL, bid->grand_total);
    put_field(b, LM_SUB_IDENTITY, LM_SUB_IDENTITY_LEN, who->identity);
    // The name goes in as is: it must already be in stored form from lm_bidder_name_store, at 25
    // bytes.
    std::memcpy(b + LM_SUB_NAME, who->name, LM_SUB_NAME_LEN);
    put_field(b, LM_SUB_THIRD, LM_SUB_THIRD_LEN, who->third);
    int rc = lm_add_record(b, LM_SUB_LEN);
    // A record left from a released submission under the same number is overwritten.
    if (rc == LM_ERR_DUPLICATE)
        rc = lm_tender_put(b, LM_SUB_LEN);
    if (b_code)
        *b_code = rc;

    std::vector<unsigned char> k1;
    if (int code = read_settings(&k1); code != 0)
        return code;
    lm_put_i16(k1.data(), LM_SET_SUBMISSION_COUNT, number);
    lm_put_i16(k1.data(), LM_SET_CURRENT_SUBMISSION, number);
    lm_put_i16(k1.data(), LM_SET_UNPRICED, bid->unpriced);
    char code[5];
    lm_bid_check_code(seed, code);
    std::memcpy(k1.data() + LM_SET_CHECK_CODE, code, 4);
    rc = lm_rewrite_record(k1.data(), static_cast<int>(k1.size()));
    // Re-armed before the rewrite's result is checked, so a failed rewrite also brings the locked
    // message back.
    run.notice_due = 1;
    if (rc != 0)
        return write_code(rc);
    run.submitted = 1;
    return 0;
}

// Stamps the report total and the delivered flag on the submission record numbered by the count.
int lm_bid_mark_delivered(double total)
{
    lm_tender_select();
    std::vector<unsigned char> k1;
    if (int rc = read_settings(&k1); rc != 0)
        return rc;
    const int count = lm_get_i16(k1.data(), LM_SET_SUBMISSION_COUNT);
    if (lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION) == 0)
        return LM_TENDER_NOT_SUBMITTED;
    if (count < 1 || count > 255)
        return LM_TENDER_READ_FAILED;
    std::vector<unsigned char> b;
    if (lm_tender_read(LM_KIND_SUBMISSION, count, nullptr, &b, LM_SUB_LEN) != 0)
        return LM_TENDER_READ_FAILED;
    lm_put_double(b.data(), LM_SUB_REPORT_TOTAL, total);
    b[LM_SUB_DELIVERED] = 1;
    int rc = lm_tender_put(b.data(), LM_SUB_LEN);
    return rc == 0 ? 0 : write_code(rc);
}

// Clears only the current number; the count stays. The next submission therefore takes count + 1,
// and lm_bid_last_bidder still finds the released record.
int lm_bid_release()
{
    LmBidStatus st;
    if (int rc = lm_bid_read_status(&st); rc != 0)
        return rc;
    if (st.current == 0)
        return LM_TENDER_NOT_SUBMITTED;
    std::vector<unsigned char> k1;
    if (int rc = read_settings(&k1); rc != 0)
        return rc;
    lm_put_i16(k1.data(), LM_SET_CURRENT_SUBMISSION, 0);
    int rc = lm_rewrite_record(k1.data(), static_cast<int>(k1.size()));
    return rc == 0 ? 0 : write_code(rc);
}

int lm_bid_submitted_this_run()
{
    return run.submitted;
}

void lm_bid_reset_run()
{
    run = RunState{};
}

// The title and the six lines at rows 1, 3 up to 11 are set before the status is read, so they are
// filled even when an error code is returned.
int lm_bid_status_view(LmStatusView* out)
{
    std::memset(out, 0, sizeof *out);
    out->title = 1747;
    for (int i = 0; i < 6; ++i) {
        out->lines[i] = 1748 + i;
        out->rows[i] = 1 + 2 * i;
    }
    LmBidStatus st;
    if (int rc = lm_bid_read_status(&st); rc != 0)
        return rc;
    // Row 13 has three cases: not submitted, submitted but its record not found, or submitted with
    // the count and check code shown.
    if (st.current == 0) {
        out->row13_text = 1756;
    } else if (!st.found) {
        out->row13_text = 1754;
    } else {
        out->row13_text = 1755;
        out->count = st.count;
        std::memcpy(out->check_code, st.check_code, sizeof out->check_code);
    }
    out->row14_text = st.current != 0 && st.found && st.delivered ? 1757 : 1758;
    return 0;
}

const int lm_instructions_title = 1759;
const LmTextCell lm_instructions[5] = {
    {1760, 2, 12}, {1761, 4, 33}, {1762, 6, 13}, {1763, 8, 15}, {1764, 10, 15}};

// The tender is closed whatever the read returned. Unreadable settings show nothing, while a
// failed repair write still shows the window. line1 is 1741 when no submission is current (a
// repaired one included), 1742 when one is current but not delivered, and show stays 0 when it is
// delivered.
void lm_bid_reminder(LmReminder* out)
{
    *out = {0, 1740, 0, 1743, 1744};
    LmBidStatus st;
    int rc = lm_bid_read_status(&st);
    lm_close_tender();
    if (rc == LM_TENDER_NO_SETTINGS || rc == LM_TENDER_READ_FAILED)
        return;
    if (st.current == 0)
        out->line1 = 1741;
    else if (!st.delivered)
        out->line1 = 1742;
    out->show = out->line1 != 0;
}
