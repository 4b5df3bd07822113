// The label pool of the running report: up to fifteen printable labels and
// rule marks that a line producer places on one band; the engine turns the
// enabled ones into the page's draw operations when the band is printed.
#pragma once
#include <string>

enum : int { LM_LABEL_POOL_MAX = 15 };

struct LmReportLabel {
    int enabled = 0;
    int left = 0, top = 0, width = 0, height = 0; // band pixels, top within the band
    int font = 0;                                 // report font index
    int align = 0;                                // LM_ALIGN_*
    int frame_left = 0;                           // draws a vertical rule at left
    int frame_top = 0;                            // draws a horizontal rule at top
    int script = 0;                               // script class of text
    std::string text;                             // code page 862 bytes
    std::string attrs;                            // one byte per text byte, empty when none
};

extern LmReportLabel lm_labels[LM_LABEL_POOL_MAX];
extern int lm_label_count; // labels of this report: min(2 * columns + 1, 15)

// Creates the pool for a report of `columns` columns / destroys it.
void lm_labels_create(int columns);
void lm_labels_destroy();
// Disables every label and sets font 0 and script class 0 (start of a line).
void lm_labels_reset();

// Places a text label: left x, width, height; attributes (one byte per text
// byte) or null.
void place_text_label(int x, int width, int label, const char* text, int height,
                      const unsigned char* attributes);
// An empty label whose left frame line is a vertical rule of `height` at x.
void place_vertical_rule(int x, int label, int height);
// An empty label whose top frame line is a horizontal rule from x - 3, width + 1 wide.
void place_horizontal_rule(int x, int width, int label);

// The common way to print one text: sets the label's font and alignment
// (right in right-to-left layout, else `alignment`), the band height to the
// font's line height, looks up "msptN" text names, trims and measures the text
// (report_column_width of kind, chars or the text's length) and places it at
// *x: with `advance`, *x is the starting edge in reading direction and moves
// to the far edge; without, *x is the finishing edge. Returns the width.
int put_report_text(int advance, int label, const char* text, int* x, int chars, int font, int kind,
                    int alignment);
