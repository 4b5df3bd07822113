// Writing a printed bid back into the tender.
#pragma once

// In submission mode: every section record of the work pair into the tender
// (added or replaced), and the current submission's record B marked
// delivered with `after_discounts`, all in one durable group. Does nothing
// when no submission is current. A level record that cannot be written is
// fatal ("correct file"); a record B that cannot be read or written has the
// submission status read again, which drops a vanished submission.
void lm_totals_write_back(double after_discounts);
