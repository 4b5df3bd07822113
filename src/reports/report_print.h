// Printing a prepared report from the preview's print button: the
// print-range dialog, then one pass of the line loop per copy, painted onto
// the chosen print queue or into the PDF.
#pragma once

// The print-range dialog: *first, *last and *copies in and out. Returns
// the key that ended it (Esc: cancelled, nothing changed).
int lm_print_range_dialog(int page_count, int* first, int* last, int* copies);

// The print button: the dialog, then the copies. 0 printed; 1 cancelled in
// the dialog; 2 cancelled while printing (the preview is then closed); -1
// the output could not be opened.
int lm_report_print();

// 1 while the print-range dialog reads its fields.
int lm_print_range_open();
