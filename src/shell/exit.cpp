// Ending the program: the input drain and the exit handler run once
// before the process exits.
#include "shell/exit.h"

#include "shell/state.h"

#include <cstdio>
#include <cstdlib>

namespace
{
LmExitHandler exit_handler = nullptr;
LmExitHandler input_drain = nullptr;
bool handler_ran = false;
} // namespace

void lm_set_exit_handler(LmExitHandler handler)
{
    exit_handler = handler;
}
void lm_set_input_drain(LmExitHandler drain)
{
    input_drain = drain;
}

void lm_exit(int code)
{
    if (lm_state)
        lm_state->state |= LM_STATE_ENDING;
    if (input_drain)
        input_drain();
    if (exit_handler && !handler_ran) {
        handler_ran = true;
        exit_handler();
    }
    std::fflush(nullptr);
    std::exit(code);
}
