// Symbols of number entry: the decimal point, the thousands separator and the
// "$" that a caller's picture may use for the decimal position.
#pragma once

// vcsym[0] ".", vcsym[1] ",", vcsym[2] "$". Numbers always use these,
// whatever the system locale.
struct LmSymbolState {
    int vcsym[3] = {'.', ',', '$'};
};
extern LmSymbolState lm_symbol_state;
// Puts the symbols back to how the program starts.
void lm_symbols_reset();
inline constexpr int (&vcsym)[3] = lm_symbol_state.vcsym;
