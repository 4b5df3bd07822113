// The submission commands (4, 5 and 6) and the reminder at exit, over the
// data of tender/submission.h, and what their windows share.
#pragma once
#include "textwin/menu.h"

#include <initializer_list>
#include <string>

// Command 4: submits the bid, or releases a submitted one.
int lm_submit_bid(const LmMenuEntry* entry);
// Command 5: the submission status window.
int lm_bid_status(const LmMenuEntry* entry);
// Command 6: the fixed instructions.
int lm_bid_instructions(const LmMenuEntry* entry);
// The exit handler's reminder when the bid is not submitted or not
// delivered; reads the status, closes the tender, shows the window.
void lm_submission_reminder();

// Pieces of one line (stored form) joined in reading order: the
// right-to-left edition keeps its lines in visual order, so there the last
// piece comes first.
std::string lm_line_join(std::initializer_list<std::string> pieces);

// Centres the title of a message window over the width its texts gave it.
void lm_title_centred(int wno);

// Tender error `number` (the tender error table) at lm_place("zpt0", line);
// the program ends.
[[noreturn]] void lm_submission_tender_error(int number, unsigned line);
