// The commands this layer provides to the main command table.
#include "tender/screens/screens.h"

#include "tender/screens/browse_command.h"
#include "tender/screens/discount_list.h"

LmMenuRoutine lm_tender_command(int command)
{
    switch (command) {
    case 1:
        return lm_browse_tender;
    case 2:
        return lm_level_discounts;
    default:
        return nullptr;
    }
}

LmTenderRoutine lm_tender_exit_reminder()
{
    return nullptr;
}
