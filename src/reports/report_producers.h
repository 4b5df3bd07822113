// The line producers of the bill-of-quantities report and of the summary and
// totals report, as the engine's line loop calls them. Each call lays out
// exactly one band (placing labels of the pool and setting lm_report's
// band_height) unless said otherwise; producers add the band height to
// lm_report.cur_y. A producer asks for the footer block (and so a new page)
// by setting lm_report.footer_active = 1 with footer_step 0.
#pragma once

// The report descriptor (columns, widths) of the bill, built for every report
// and freed at its end. 0, or -1 when it cannot be built.
int lm_boq_build_descriptor();
void lm_boq_free_descriptor();
// Character and pixel width of the table of the current part.
int lm_report_table_width();

// Positions the record walk on the first item. 0, or non-zero when the tender
// has no item.
int lm_boq_first_item();

// Start of a pass: record walk on the first item, level headers reloaded,
// totals cleared, every producer's state at its start.
void lm_report_pass_reset();
// The bill's item walk without laying out anything: every closed section's
// level record goes into the work pair with its total, as a printed pass
// leaves them; then the walk is back on the first item with cleared totals.
// 0 (a missing level record is a fatal error).
int lm_boq_walk_sections();
// Kind 2: a silent walk over all items that fills the work file with the
// section totals, then the walk is repositioned. 0, or -1 on a fatal error.
int lm_summary_prepass();

// The page header block, one band per call from step lm_report.header_step;
// clears lm_report.header_active when the block ends.
void lm_report_header_line(int x0);
// The page footer block, one band per call; returns 1 when it ended (the
// engine then requests the end of the page).
int lm_report_footer_line(int x0);

// The summary's column geometry (prepared on header step 1 of the summary
// part) and its column titles: line 0, 1 or 2 of them on header steps 8 to 10.
void lm_summary_prepare_columns();
void lm_summary_title_line(int line, int x0);
// Pixel width of the summary's table (lm_report_table_width in the summary
// and totals parts).
int lm_summary_table_width();
// The summary and totals producers back at their start (start of a pass;
// lm_report_pass_reset calls it).
void lm_summary_reset();

// Body producers: one band per call; return 1 (laying out nothing) when
// their part is finished.
int lm_boq_body_line(int x0);
int lm_summary_body_line(int x0);
int lm_totals_body_line(int x0);
