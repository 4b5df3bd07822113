// Symbols of number entry.
#include "entry/symbols.h"

constinit LmSymbolState lm_symbol_state;

void lm_symbols_reset()
{
    lm_symbol_state = LmSymbolState{};
}
