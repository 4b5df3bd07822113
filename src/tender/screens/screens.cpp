// The commands this layer provides to the main command table.
#include "tender/screens/screens.h"

#include "tender/screens/general_discounts.h"

LmMenuRoutine lm_tender_command(int command)
{
    switch (command) {
    case 3:
        return lm_general_discounts;
    default:
        return nullptr;
    }
}

LmTenderRoutine lm_tender_exit_reminder()
{
    return nullptr;
}
