// Symbols of number entry.
#include "entry/symbols.h"

int vcsym[3] = {'.', ',', '$'};
