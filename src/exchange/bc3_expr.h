// The expressions of FIEBDC-3 measurement lines of type 3.
#pragma once
#include <QString>

// Evaluates text with + - * / ^, parentheses, numbers with '.' and the
// variables a, b, c, d (the line's units, length, width and height; vars[0]
// to vars[3]). Returns 0 with *out, or -1 when the text is not such an
// expression, nests deeper than 32 or does not give a finite number.
int bc3_eval(const QString& text, const double vars[4], double* out);
