// A prepared report page: the compact list of what is drawn on it. The
// preview, the printer and the PDF all paint from this list, and the pages
// text of script mode is written from it.
#pragma once
#include <string>
#include <vector>

enum : unsigned char {
    LM_OP_TEXT = 1,  // a label's text
    LM_OP_VRULE = 2, // a vertical line of height h at x (a label's left frame line)
    LM_OP_HRULE = 3, // a horizontal line of width w at y (a label's top frame line)
};

enum : unsigned char {
    LM_ALIGN_LEFT = 0,
    LM_ALIGN_RIGHT = 1,
    LM_ALIGN_CENTRE = 2,
};

// Positions are band pixels (LM_REPORT_DPI) from the top left corner of the
// page's printable area (inside the margins).
struct LmReportOp {
    unsigned char kind = 0;
    unsigned char font = 0;  // report font index
    unsigned char align = 0; // LM_ALIGN_*
    signed char script = 0;  // script class of the text (-1, 0, 1)
    short x = 0, y = 0, w = 0, h = 0;
    int text = 0; // offset of the text (code page 862 bytes as the label holds them) in pool
    int len = 0;  // its length in bytes
    int attrs =
        -1; // offset of len attribute bytes in pool (bit 1 bold, 2 italic, 4 underline), -1 none
};

struct LmReportPage {
    int number = 0; // 1-based page number of the pass
    std::vector<LmReportOp> ops;
    std::string pool;
};

// Page geometry of the running report, in band pixels: the paper and the
// margins as the page set-up decided them.
struct LmReportPaper {
    int width = 794; // A4 portrait
    int height = 1123;
    int left = 38, top = 38, right = 38, bottom = 38;
    int landscape = 0;
    int paper_size = 9; // printer paper code (9 = A4)
};
