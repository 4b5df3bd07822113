// Symbols of number entry: the decimal point, the thousands separator and the
// "$" that a caller's picture may use for the decimal position.
#pragma once

// vcsym[0] ".", vcsym[1] ",", vcsym[2] "$". Numbers always use these,
// whatever the system locale.
extern int vcsym[3];
