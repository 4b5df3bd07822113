// The symbol table: Greek letters and mathematical signs of code page 862
// that the Hebrew face lacks, printed from the Greek or the symbol face.
#include "reports/report_fonts.h"
#include "reports/report_glyphs.h"
#include "shell/codepage.h"

namespace
{
struct SymbolEntry {
    unsigned char dos;
    unsigned char replacement; // 0: the byte's own character
    unsigned char kind;        // 0 face 0, 1 face 2, 2 face 3
};

// Searched in this order. Face 3 replacements are codes of the symbol
// encoding (the face maps them to its Greek letters and signs); the face 2
// one is a code of the Greek code page.
const SymbolEntry symbols[] = {
    {0xAB, 0xBD, 0}, {0xAC, 0xBC, 0}, {0xE0, 'a', 2},  {0xE1, 'b', 2},  {0xE2, 'G', 2},
    {0xE3, 'p', 2},  {0xE4, 'S', 2},  {0xE5, 's', 2},  {0xE6, 'm', 2},  {0xE8, 'F', 2},
    {0xE9, 'Q', 2},  {0xEA, 'W', 2},  {0xEB, 'd', 2},  {0xEC, 0xA5, 2}, {0xED, 'j', 2},
    {0xEE, 'e', 2},  {0xEF, 0xC7, 2}, {0xF0, 0xBA, 2}, {0xF1, 0xB1, 2}, {0xF2, 0xB3, 2},
    {0xF3, 0xA3, 2}, {0xF4, 0xF3, 2}, {0xF5, 0xF5, 2}, {0xF6, 0xB8, 2}, {0xF7, 0xBB, 2},
    {0xF8, 0xB0, 2}, {0xF9, 0xD7, 2}, {0xFA, '.', 2},  {0xFB, 0xD6, 2}, {0xFC, 0, 0},
    {0xFD, 0xB2, 1}, {0xFE, 0xB7, 2},
};
} // namespace

int lm_symbol_lookup(unsigned char dos, unsigned char* replacement)
{
    for (const SymbolEntry& e : symbols)
        if (e.dos == dos) {
            if (replacement)
                *replacement = e.replacement;
            return e.kind;
        }
    if (replacement)
        *replacement = 0;
    return -1;
}

LmGlyph lm_glyph_choice(unsigned char dos)
{
    LmGlyph g;
    g.ch = lm_cp862_to_unicode(dos);
    if (dos < 155)
        return g;
    unsigned char r = 0;
    const int kind = lm_symbol_lookup(dos, &r);
    if (kind == 1) {
        // Code 0xB2 of the Greek code page is the superscript two, as in Latin-1.
        g.face = LM_FACE_GREEK;
        g.ch = r;
        g.replaced = 1;
    } else if (kind == 2) {
        g.face = LM_FACE_SYMBOL;
        g.ch = r;
        g.replaced = 1;
    } else if (kind == 0 && r) {
        // 0xBD and 0xBC of the Windows Hebrew code page: one half, one quarter.
        g.ch = lm_cp1255_to_unicode(r);
    }
    return g;
}
