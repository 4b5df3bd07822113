// The producers as the engine calls them: the real ones of the bill and of
// the summary by default. Tests put their own in to drive the engine with
// reports of a known shape.
#pragma once

struct LmReportLineProducers {
    int (*build_descriptor)();
    void (*free_descriptor)();
    int (*table_width)();
    int (*first_item)();
    void (*pass_reset)();
    int (*summary_prepass)();
    void (*header_line)(int x0);
    int (*footer_line)(int x0);
    int (*boq_body_line)(int x0);
    int (*summary_body_line)(int x0);
    int (*totals_body_line)(int x0);
};

extern LmReportLineProducers lm_report_producers;
// The real producers.
LmReportLineProducers lm_report_default_producers();
