// The ten report fonts (four faces each), their metrics, the choice of face
// and glyph for the characters of code page 862, the width measures and the
// line breaker that report lines are laid out with.
//
// Texts are bytes of code page 862 (Hebrew letters 0x80-0x9A), Hebrew stored
// in visual order, NUL-terminated unless a length is given. Widths are band
// pixels: pixels of the report page at 96 dots per inch.
#pragma once
#include <QFont>

enum : int {
    LM_REPORT_FONTS = 10,
    LM_REPORT_DPI = 96, // band pixels per inch
};

// Text kinds the producers pass (bit values).
enum : int {
    LM_TEXT_NUMERIC = 8,
    LM_TEXT_LATIN = 32,
    LM_TEXT_HEBREW = 64,
    LM_TEXT_REVERSE_LINES = 0x10 | 0x40, // the line cutter reverses each cut line
    LM_TEXT_NUMERIC_WIDTH = 0x4006,      // report_column_width measures digits
};

// Faces of a report font.
enum : int {
    LM_FACE_HEBREW = 0, // Hebrew, digits and punctuation
    LM_FACE_LATIN = 1,  // texts whose letters are all Latin
    LM_FACE_GREEK = 2,  // the superscript-two glyph
    LM_FACE_SYMBOL = 3, // Greek letters and mathematical signs
};

struct LmReportFont {
    int created = 0;
    QFont face[4];
    int ascent[4] = {0, 0, 0, 0}; // band pixels
    int line_height = 0;          // band pixels
    int max_char_width = 0;
    double printer_ratio = 1.0;
};

// The fonts of the running report; index map of ten entries (identity).
extern LmReportFont lm_report_fonts[LM_REPORT_FONTS];
extern int lm_report_font_map[LM_REPORT_FONTS];

// Creates the ten fonts with their faces and metrics (at the start of every
// report). 0, or -1 when no font could be made (the report cannot run).
int lm_report_fonts_create();
// Destroys the fonts and the measuring buffers (at the end of every report).
void lm_report_fonts_destroy();
// The font of index `font`, font 0 for an index out of range or not created.
const LmReportFont& lm_report_font(int font);

// Script class of the first n bytes (n < 0: up to the NUL): -1 when a byte is
// above 126, 1 when there are Latin letters and nothing above 126, else 0.
int lm_script_class(const char* text, int n = -1);

// Printed width of the first n bytes (n < 0: up to the NUL) in `font`.
int report_text_width(const char* text, int n, int font, int script_aware);
// Width reserved for n characters of `font` for a text of `kind`.
int report_column_width(int kind, int n, int font);
// Lines the text needs in a column `width` wide; 1 for an empty text or a
// width below 1.
int wrap_line_count(int kind, const char* text, int width, int font);
// Copies the next line of *text that fits `width` into out (out_size bytes
// with the NUL) and moves *text to the start of the following line (null
// when none is left). With an attribute cursor, the line's attribute bytes
// go to attributes_out (out_size bytes) and the cursor moves with the text.
// Returns 1 when attributes_out received bytes of which one is non-zero, else
// 0. Kinds with a bit of LM_TEXT_REVERSE_LINES reverse the line and its
// attributes.
int cut_wrapped_line(int kind, const char** text, int width, char* out, int out_size, int font,
                     unsigned char* attributes_out, const unsigned char** attribute_cursor);
