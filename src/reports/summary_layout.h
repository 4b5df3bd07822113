// The summary table's six columns, shared by the summary lines, their
// column titles and the totals lines: widths, fonts and where each column
// lies on the band in the reading direction of the report.
#pragma once
#include <string>
#include <vector>

enum : int {
    LM_SUM_CODE = 0,
    LM_SUM_TITLE = 1,
    LM_SUM_AMOUNT = 2,
    LM_SUM_DISCOUNT = 3,
    LM_SUM_AFTER = 4, // amount after the level discount
    LM_SUM_FINAL = 5,
    LM_SUM_COLUMNS = 6,
};

struct LmSummaryLayout {
    int built = 0;
    int chars[LM_SUM_COLUMNS] = {};
    int font[LM_SUM_COLUMNS] = {};
    int px[LM_SUM_COLUMNS] = {}; // pixel width of each column's text
    int table_px = 0;            // sum of (px + 7) + 1
};
extern LmSummaryLayout lm_summary_layout;

// Character widths of the columns for a layout direction and the open
// tender's level format (the code column widens for long level codes).
void lm_summary_column_chars(int rtl, int chars[LM_SUM_COLUMNS]);
// Builds lm_summary_layout from the open tender, the edition and the fonts.
void lm_summary_layout_build();

// x of the rule before column c (c = LM_SUM_COLUMNS: the rule closing the
// table), counted from x0 in reading direction.
int lm_summary_rule_x(int x0, int c);
// Left x of column c's text.
int lm_summary_text_x(int x0, int c);

// Band pieces; each takes the next free label from *label.
void lm_summary_text(int x0, int c, int* label, const std::string& text, int font, int align);
// Vertical rules before every column and after the last, except before the
// columns whose bit is set in skip.
void lm_summary_rules(int x0, int* label, int height, unsigned skip = 0);
// A ruled line: a horizontal rule over every column (band height 3).
void lm_summary_ruled_line(int x0, int* label);

// Line heights: the larger of fonts 5 and 4 (summary lines), of fonts 5
// and 6 (total lines).
int lm_summary_line_height();
int lm_summary_total_height();

// Two texts joined by a blank in reading order (stored texts of the
// right-to-left edition are in visual order).
std::string lm_summary_join(const std::string& first, const std::string& second);
// A number as the summary shows it: fit_number_to_column with 2 decimals,
// no forced sign, in font 5.
std::string lm_summary_number(double value, int chars, int separators);
// The lines of a stored text wrapped into `width` pixels of `font`; visual:
// the text is stored in visual order. At least one line.
std::vector<std::string> lm_summary_wrap(const std::string& text, int visual, int width, int font);

// The running state of the summary and totals parts, restarted with
// lm_summary_reset (report_producers.h).
void lm_totals_reset();
// 1 when the engine made the work pair (without it there is nothing to sum).
int lm_summary_has_work();
// The total of the shallowest level when the summary has finished.
double lm_summary_grand_total();
