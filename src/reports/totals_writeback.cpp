// The write-back of a printed bid: the section totals of the work pair and
// the delivered mark of the submission, landing whole or not at all.
#include "reports/totals_writeback.h"

#include "reports/report_workfile.h"
#include "reports/summary_layout.h"
#include "shell/fatal.h"
#include "store/record_store.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> work_records()
{
    std::vector<std::string> out;
    lm_file_desc* previous = lm_work_select();
    for (int rc = lm_first_record(); rc == 0; rc = lm_next_in_set())
        if (lm_work_record() && lm_work_record_length() > 0)
            out.emplace_back(lm_work_record(), static_cast<std::size_t>(lm_work_record_length()));
    lm_work_unselect(previous);
    return out;
}

[[noreturn]] void fail()
{
    lm_fatal(lm_place("PCRRCZ", 1148, "correct file"), 5, 0);
    std::abort();
}

} // namespace

void lm_totals_write_back(double after_discounts)
{
    // Without the work pair there are no section totals to write.
    if (!lm_summary_has_work())
        return;
    lm_file_desc* current = lm_curr_desc;
    // Submission mode as K/1 says; a record B gone meanwhile is dealt with
    // after the totals are written.
    lm_tender_select();
    std::vector<unsigned char> k1;
    if (lm_tender_read(LM_KIND_SETTINGS, 1, nullptr, &k1, LM_SET_LEN) != 0 ||
        lm_get_i16(k1.data(), LM_SET_CURRENT_SUBMISSION) == 0) {
        lm_curr_desc = current;
        return;
    }
    LmBidStatus st;
    const std::vector<std::string> records = work_records();
    lm_tender_select();
    if (lm_store_begin() != 0)
        fail();
    for (const std::string& r : records) {
        const auto* rec = reinterpret_cast<const unsigned char*>(r.data());
        if (lm_tender_put(rec, static_cast<int>(r.size())) != 0) {
            lm_store_rollback();
            fail();
        }
    }
    const int b = lm_bid_mark_delivered(after_discounts);
    if (b == LM_TENDER_WRITE_FAILED) {
        // The store undid the whole group; nothing of the totals landed.
        lm_store_commit();
        lm_bid_read_status(&st);
    } else {
        if (lm_store_commit() != 0)
            fail();
        if (b != 0)
            lm_bid_read_status(&st);
    }
    lm_curr_desc = current;
}
