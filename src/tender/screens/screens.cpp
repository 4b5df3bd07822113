// The commands this layer provides to the main command table.
#include "tender/screens/screens.h"

#include "tender/screens/browse_command.h"
#include "tender/screens/discount_list.h"
#include "tender/screens/general_discounts.h"
#include "tender/screens/submission_screens.h"

// Maps main command numbers 1 to 6 to this layer's screens: browsing, level discounts, general
// discounts, submitting, status and instructions. Every other number, 7 to 9 included, gets null.
LmMenuRoutine lm_tender_command(int command)
{
    switch (command) {
    case 1:
        return lm_browse_tender;
    case 2:
        return lm_level_discounts;
    case 3:
        return lm_general_discounts;
    case 4:
        return lm_submit_bid;
    case 5:
        return lm_bid_status;
    case 6:
        return lm_bid_instructions;
    default:
        return nullptr;
    }
}

LmTenderRoutine lm_tender_exit_reminder()
{
    return lm_submission_reminder;
}
