// Column headings of the bill-of-quantities lists per list mode: six texts,
// each broken into lines at "@", some of them numbered with the bid's
// number. Data only; the lists draw them.
#pragma once

enum : int {
    LM_HEADINGS = 6,
    LM_HEADING_LINES_MAX = 4, // further "@" parts join the last line
    LM_HEADING_LINE_MAX = 64,
    LM_LIST_MODES = 4, // 0 (no headings) to 3
};

struct LmListHeadings {
    int count;  // 6, or 0 for a list mode without headings
    int height; // rows of the heading area: the most lines of one heading
    int lines[LM_HEADINGS];
    // Line j of heading i in stored form; line 0 is the top one.
    char text[LM_HEADINGS][LM_HEADING_LINES_MAX][LM_HEADING_LINE_MAX];
};

// The number put in front of a numbered heading ("%d %s"): the number of
// the bid whose prices the list shows, so that "Bid price" reads "2 Bid
// price" while the second bid is prepared or in force. 1 until
// lm_heading_number_refresh sets it from a tender.
extern int lm_heading_number;

// Sets lm_heading_number from the open tender's submission status: the
// current submission's number when the bid is submitted, else one more
// than the submissions made. Unchanged when the status cannot be read.
void lm_heading_number_refresh();

// Text number of heading `column` (0 to 5) of list mode `mode`; 0 when the
// mode has no headings or either is out of range.
int lm_list_heading_text(int mode, int column);

// Fills out for list mode `mode` from the running edition's texts. A
// heading, or a part after "@", that begins in reading order with the first
// five characters of text 2663 or the first three of text 2664 or 2665
// gets lm_heading_number and a blank in front. 0; -1 for a mode outside 0
// to 3 (out is then empty, as for mode 0).
int lm_list_headings(int mode, LmListHeadings* out);
