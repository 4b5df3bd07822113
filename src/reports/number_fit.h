// Numbers in report columns: the most informative text of a value that fits a
// column of n characters of a proportional report font.
#pragma once

// Formats value for a column `chars` characters wide in report font `font`
// into out (at least 31 bytes): the full form, without separators, without
// decimals, abbreviated with K/M/G, or `chars` asterisks.
void fit_number_to_column(double value, char* out, int chars, int decimals, int force_sign,
                          int group_thousands, int font);

// Rewrites a formatted number with a K/M/G suffix so that it is narrower than
// `room`. 0 on success; 1 when no abbreviation fits (text must then be
// discarded).
int abbreviate_number(int room, char* text, int font);
