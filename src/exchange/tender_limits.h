// What a tender can hold, applied to texts, units and numbers coming from
// another program: each function says what it changed so that the import
// can report it.
#pragma once
#include <QString>

// Longest description an imported item gets, in stored bytes: about two
// printed pages of a bill; the program itself could hold more.
constexpr int EX_DESCRIPTION_MAX = 4000;

// The text with every character code page 862 lacks replaced: letters lose
// their accents (é -> e), German umlauts are spelled out (ü -> ue), typographic quotes and dashes
// become plain ones, anything else '?'. Tabs and other control characters become blanks; line
// breaks stay when keep_breaks, else blanks. *replaced (may be null) gets the characters that were
// replaced, each once.
QString ex_fit_codepage(const QString& text, bool keep_breaks, QString* replaced);

// The text cut to at most `bytes` stored bytes (code page 862: one byte a
// character), at the last blank when there is one in the second half.
// Returns the text unchanged when it fits.
QString ex_cut_text(const QString& text, int bytes);

// Our unit code for a unit as another program writes it ("m²", "ud", "St",
// "psch"); 0 when there is none.
int ex_unit_code(const QString& unit);

// The program's range rules: a quantity counts when 0.001 <= |q| <= 1e8, a
// price when 0.001 <= |p| <= 1e9.
bool ex_quantity_in_range(double q);
bool ex_price_in_range(double p);
