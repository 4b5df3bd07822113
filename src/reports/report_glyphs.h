// Which face and glyph print a byte of code page 862 in a report font, the
// per-byte width tables the measures and the line breaker add up, and the
// faces at their true point size that pages are painted with.
#pragma once
#include <QFont>

// The symbol table: the kind of a byte (0 face 0, 1 face 2, 2 face 3) and its
// replacement byte (0 when the byte keeps its own character); -1 when the
// byte is not in the table.
int lm_symbol_lookup(unsigned char dos, unsigned char* replacement);

struct LmGlyph {
    int face = 0;     // LM_FACE_*
    char16_t ch = 0;  // the character drawn in that face
    int replaced = 0; // 1 when a face 2 or 3 glyph stands in for the byte
};
// Glyph choice of one byte: below 155 face 0 with the byte's own character,
// else as the symbol table says (a miss stays in face 0).
LmGlyph lm_glyph_choice(unsigned char dos);

// Widths of the 256 bytes in one report font, in 1/64 band pixel. Hinting
// and kerning are off, so a text's width is the sum of its bytes' widths.
struct LmFontWidths {
    int plain[256] = {}; // face 0 / 1 (same family and size), control bytes as blanks
    int aware[256] = {}; // the glyph a label prints (black-box width when replaced)
    int widen = 0;       // the 1/20 rule applies (printer ratio above font 0's)
    int max64 = 64;      // widest byte in either table
};
// The tables of `font` (font 0 for an index out of range or not created).
const LmFontWidths& lm_report_widths(int font);

// Point size of a report font (its row of the font table).
double lm_report_font_points(int font);

// A face of a report font at its true point size for painting `scale`
// device pixels per band pixel, in device pixels (Qt rounds a font's size to
// whole pixels of the space it is drawn in, so a painter scaled from band
// pixels would print every font at its measuring size). `attrs` adds bold
// (1), italic (2), underline (4). Faces are kept until the fonts are
// destroyed.
const QFont& lm_report_paint_face(int font, int face, int attrs, double scale);

// Forgets the painting faces of all scales when more than `keep` are kept
// (a preview zoomed and resized makes a new scale each time). Only between
// pages: faces handed out before are gone.
void lm_report_paint_faces_trim(int keep);
