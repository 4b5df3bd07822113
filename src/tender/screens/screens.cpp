// The commands this layer provides to the main command table.
#include "tender/screens/screens.h"

LmMenuRoutine lm_tender_command(int command)
{
    switch (command) {
    default:
        return nullptr;
    }
}

LmTenderRoutine lm_tender_exit_reminder()
{
    return nullptr;
}
