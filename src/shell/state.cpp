// The program state shared by every layer, and the edition it runs as.
#include "shell/state.h"

#include <cstring>

int LmLanguage = 1;
std::uint8_t LmBiDiMode = 0;
LmState* lm_state = nullptr;

void lm_set_edition(int edition)
{
    LmLanguage = edition == 1 ? 1 : 0;
    LmBiDiMode = edition == 1 ? 0 : 1;
}

LmState* lm_state_create()
{
    static LmState record;
    std::memset(&record, 0, sizeof record);
    lm_state = &record;
    return lm_state;
}
