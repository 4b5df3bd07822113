// The summary: a depth-first walk over the section records of the work
// pair, from the deepest depth up to the shallowest level, one band per
// call. Each section's level discount is applied, and the final amounts are
// written back into the work pair, so that a shallower depth shows the
// amounts the deeper ones reduced.
#include "platform/rounding.h"
#include "reports/report_fonts.h"
#include "reports/report_labels.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "reports/summary_layout.h"
#include "shell/fatal.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/tender_file.h"
#include "tender/tender_records.h"

#include <cstdio>
#include <cstring>
#include <deque>

namespace
{

enum LineType : int {
    LINE_EMPTY = 0,
    LINE_HEADING = 1,
    LINE_DETAIL = 2,
    LINE_TOTAL = 3,
    LINE_CONTINUATION = 4,
    LINE_CONTINUED = 5, // a total line of a block that goes on on the next page
    LINE_RULED = 6,
    LINE_NONE = 7, // no band: only asks for the footer
};

struct Band {
    int type = LINE_NONE;
    std::string code, title;
    int numbers = 0; // the detail's last line: its amounts
    double amount = 0, discount = 0, after = 0, final_amount = 0;
    int footer_after = 0; // the footer block (and a new page) follows this band
};

struct Section {
    unsigned char key[LM_TENDER_KEY_LEN] = {}; // index form
    short n[LM_LEVELS] = {};
    std::string title;
    int visual = 0;
    double discount = 0;
    double amount = 0;
};

enum Step : int { STEP_START, STEP_VISIT, STEP_DESCEND, STEP_NEXT, STEP_END, STEP_FINISHED };

struct Walk {
    int started = 0;
    int shallowest = 2, depth = 2, level = 2;
    int step = STEP_START;
    Section cur[4];
    double tot[4] = {}; // running totals of the amounts shown at each level
    int block_open = 0; // a heading one level above the depth awaits its total block
    int continued = 0;  // the next page starts with the continuation line
    int after_total = 0;
    int page = -1, on_page = 0; // bands of the summary on the current page
    int last_counter = 0;
    double grand = 0;
    std::deque<Band> queue;
};
Walk w;

// Bytes of the key and the prefix a level's records share with their parent.
int prefix_len(int level)
{
    return level == w.shallowest ? 2 : 2 + 2 * level;
}

void fill_section(Section* s)
{
    const char* rec = lm_work_record();
    const int len = lm_work_record_length();
    *s = Section();
    if (!rec || len < LM_TENDER_KEY_LEN)
        return;
    const auto* u = reinterpret_cast<const unsigned char*>(rec);
    LmTenderKey k;
    lm_key_get(u, &k);
    std::memcpy(s->n, k.n, sizeof s->n);
    std::memcpy(s->key, u, LM_TENDER_KEY_LEN);
    lm_key_transform(lm_curr_desc ? lm_curr_desc->key_no : -1, s->key);
    if (len >= LM_LEVEL_SECTION_TOTAL + 8) {
        s->visual = u[LM_LEVEL_RTL];
        s->discount = lm_get_float(u, LM_LEVEL_DISCOUNT);
        s->amount = lm_get_double(u, LM_LEVEL_SECTION_TOTAL);
    }
    for (int i = LM_LEVEL_TITLE; i < len; ++i) {
        const unsigned char c = u[i];
        if (c == 127 || c == 0)
            break;
        s->title += c == 0x10 || c == 0x18 ? static_cast<char>(c)
                    : c < 0x20             ? ' '
                                           : static_cast<char>(c);
    }
}

// The first record of `level` under the parent path (null: any), or -1.
int first_of(int level, const short* parent)
{
    if (!lm_summary_has_work())
        return -1;
    short n[LM_LEVELS] = {};
    if (parent)
        std::memcpy(n, parent, sizeof(short) * static_cast<std::size_t>(level));
    unsigned char target[LM_TENDER_KEY_LEN];
    lm_make_key(target, lm_level_letters[level], 0, n);
    lm_file_desc* previous = lm_work_select();
    int rc = lm_first_in_set(target, prefix_len(level));
    if (rc == 0)
        fill_section(&w.cur[level]);
    lm_work_unselect(previous);
    return rc == 0 ? 0 : -1;
}

// The record after the current one of `level` under the same parent, or -1.
int next_of(int level)
{
    unsigned char found[LM_TENDER_KEY_LEN];
    lm_file_desc* previous = lm_work_select();
    int rc = lm_curr_desc ? lm_key_after(lm_curr_desc->key_no, w.cur[level].key, found) : -1;
    if (rc == 0 &&
        std::memcmp(found, w.cur[level].key, static_cast<std::size_t>(prefix_len(level))) != 0)
        rc = -1;
    if (rc == 0)
        rc = lm_get_equal(found);
    if (rc == 0)
        fill_section(&w.cur[level]);
    lm_work_unselect(previous);
    return rc == 0 ? 0 : -1;
}

// The section's amount in its work record.
void write_amount(const Section& s, double amount)
{
    if (!lm_summary_has_work())
        return;
    lm_file_desc* previous = lm_work_select();
    int rc = lm_get_equal(s.key);
    if (rc == 0 && lm_work_record() && lm_work_record_length() >= LM_LEVEL_SECTION_TOTAL + 8) {
        std::string rec(lm_work_record(), static_cast<std::size_t>(lm_work_record_length()));
        lm_put_double(reinterpret_cast<unsigned char*>(&rec[0]), LM_LEVEL_SECTION_TOTAL, amount);
        rc = lm_rewrite_record(rec.data(), static_cast<int>(rec.size()));
    }
    lm_work_unselect(previous);
    // Totals that silently kept an old amount would print a wrong bid.
    if (rc != 0)
        lm_fatal(lm_place("HSHZPT", 532), 5, 0);
}

std::string level_word(int level)
{
    return lm_text(2106 + level);
}

std::string section_code(int level, const short* n)
{
    char out[LM_LEVEL_CODE_MAX];
    if (level == 1) {
        int width = lm_tender ? lm_tender->level.widths[1] : 1;
        std::snprintf(out, sizeof out, "%0*d", width < 1 || width > LM_LEVEL_WIDTH_MAX ? 1 : width,
                      n[1]);
    } else {
        lm_level_code(n, out, sizeof out, 1, level);
    }
    return out;
}

void push_total_block(int type, const std::string& code, double amount, int footer_after)
{
    Band rule;
    rule.type = LINE_RULED;
    Band total;
    total.type = type;
    total.code = code;
    total.final_amount = amount;
    w.queue.push_back(rule);
    w.queue.push_back(total);
    rule.footer_after = footer_after;
    w.queue.push_back(rule);
}

// The parent at depth - 1 has no more children: its total block.
void close_block(int level)
{
    const double sum = w.tot[w.depth];
    write_amount(w.cur[level], sum);
    w.tot[level] += sum;
    w.tot[w.depth] = 0;
    std::string code = lm_summary_join(lm_summary_join(lm_text(2106), level_word(level)),
                                       section_code(level, w.cur[level].n));
    push_total_block(LINE_TOTAL, code, sum, 0);
    w.block_open = 0;
    w.after_total = 1;
}

// Queues the current record's lines; 0 when the page ends before it.
int queue_record()
{
    const Section& s = w.cur[w.level];
    const bool detail = w.level == w.depth;
    std::vector<std::string> lines =
        lm_summary_wrap(s.title, s.visual, lm_summary_layout.px[LM_SUM_TITLE], 4);
    const int lh = lm_summary_line_height();
    const bool gap = w.after_total && !detail;
    int need = static_cast<int>(lines.size()) * lh + 6;
    if (gap)
        need += lm_report_font(0).line_height;
    if (!detail)
        need += lh + 6; // a heading keeps its first child with it
    if (w.level > w.shallowest)
        need += 3 + lm_summary_total_height() + 3; // the block's total may follow
    const bool fresh = lm_report.page_number != w.page || w.on_page == 0;
    if (!fresh && lm_report.cur_y + need > lm_report.bottom_limit) {
        if (w.block_open) {
            push_total_block(LINE_CONTINUED, lm_text(2110), w.tot[w.depth], 1);
            w.continued = 1;
        } else {
            Band end;
            end.footer_after = 1;
            w.queue.push_back(end);
        }
        w.after_total = 0;
        return 0;
    }
    if (w.continued) {
        Band b;
        b.type = LINE_CONTINUATION;
        b.final_amount = w.tot[w.depth];
        w.queue.push_back(b);
        w.continued = 0;
    }
    if (gap) {
        Band b;
        b.type = LINE_EMPTY;
        w.queue.push_back(b);
    }
    w.after_total = 0;
    double final_amount = s.amount;
    double after = 0;
    if (detail && s.discount != 0) {
        after = s.amount - s.amount * s.discount * 0.01;
        doh_round_double(&after, 2);
        final_amount = after;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Band b;
        b.type = detail ? LINE_DETAIL : LINE_HEADING;
        if (i == 0)
            b.code = lm_summary_join(level_word(w.level), section_code(w.level, s.n));
        b.title = lines[i];
        if (detail && i + 1 == lines.size()) {
            b.numbers = 1;
            b.amount = s.amount;
            b.discount = s.discount;
            b.after = after;
            b.final_amount = final_amount;
        }
        w.queue.push_back(b);
    }
    if (detail) {
        write_amount(s, final_amount);
        w.tot[w.depth] += final_amount;
    } else if (w.level == w.depth - 1) {
        w.block_open = 1;
    }
    return 1;
}

// Moves the walk on until it has queued lines; 1 when the summary is done.
int advance()
{
    while (w.queue.empty()) {
        switch (w.step) {
        case STEP_START:
            for (double& t : w.tot)
                t = 0;
            w.block_open = w.continued = w.after_total = 0;
            w.level = w.shallowest;
            w.step = first_of(w.level, nullptr) == 0 ? STEP_VISIT : STEP_FINISHED;
            break;
        case STEP_VISIT:
            if (queue_record())
                w.step = w.level == w.depth ? STEP_NEXT : STEP_DESCEND;
            break;
        case STEP_DESCEND:
            if (first_of(w.level + 1, w.cur[w.level].n) == 0) {
                ++w.level;
                w.step = STEP_VISIT;
            } else {
                if (w.level == w.depth - 1)
                    close_block(w.level);
                w.step = STEP_NEXT;
            }
            break;
        case STEP_NEXT:
            if (next_of(w.level) == 0) {
                w.step = STEP_VISIT;
            } else if (w.level == w.shallowest) {
                w.step = STEP_END;
            } else {
                --w.level;
                if (w.level == w.depth - 1)
                    close_block(w.level);
            }
            break;
        case STEP_END:
            if (w.depth > w.shallowest) {
                // The next depth starts on a page of its own.
                --w.depth;
                w.step = STEP_START;
                Band end;
                end.footer_after = 1;
                w.queue.push_back(end);
            } else {
                w.grand = w.tot[w.shallowest];
                w.step = STEP_FINISHED;
            }
            break;
        default:
            return 1;
        }
    }
    return 0;
}

void lay_out(const Band& b, int x0)
{
    const LmSummaryLayout& l = lm_summary_layout;
    const int lh = lm_summary_line_height();
    int label = 0;
    switch (b.type) {
    case LINE_EMPTY:
        lm_summary_rules(x0, &label, lm_report_font(0).line_height);
        lm_report.band_height = lm_report_font(0).line_height;
        break;
    case LINE_HEADING:
    case LINE_DETAIL:
        lm_summary_rules(x0, &label, lh);
        lm_summary_text(x0, LM_SUM_CODE, &label, b.code, 5, LM_ALIGN_LEFT);
        lm_summary_text(x0, LM_SUM_TITLE, &label, b.title, 4, LM_ALIGN_LEFT);
        if (b.numbers) {
            lm_summary_text(x0, LM_SUM_AMOUNT, &label,
                            lm_summary_number(b.amount, l.chars[LM_SUM_AMOUNT], 1), 5,
                            LM_ALIGN_RIGHT);
            if (b.discount != 0) {
                lm_summary_text(x0, LM_SUM_DISCOUNT, &label,
                                lm_summary_number(b.discount, l.chars[LM_SUM_DISCOUNT], 0), 5,
                                LM_ALIGN_RIGHT);
                lm_summary_text(x0, LM_SUM_AFTER, &label,
                                lm_summary_number(b.after, l.chars[LM_SUM_AFTER], 1), 5,
                                LM_ALIGN_RIGHT);
            }
            lm_summary_text(x0, LM_SUM_FINAL, &label,
                            lm_summary_number(b.final_amount, l.chars[LM_SUM_FINAL], 1), 5,
                            LM_ALIGN_RIGHT);
        }
        lm_report.band_height = lh;
        break;
    case LINE_TOTAL:
    case LINE_CONTINUED: {
        // The total's words may be longer than the code column: they run
        // on over the empty title column.
        const int th = lm_summary_total_height();
        lm_summary_rules(x0, &label, th, 1u << LM_SUM_TITLE);
        if (label < lm_label_count) {
            const int width = l.px[LM_SUM_CODE] + 7 + l.px[LM_SUM_TITLE];
            const int left = lm_report.rtl ? lm_summary_text_x(x0, LM_SUM_TITLE)
                                           : lm_summary_text_x(x0, LM_SUM_CODE);
            place_text_label(left, width, label, b.code.c_str(), lm_report_font(6).line_height,
                             nullptr);
            lm_labels[label].font = 6;
            lm_labels[label].align = lm_report.rtl ? LM_ALIGN_RIGHT : LM_ALIGN_LEFT;
            ++label;
        }
        lm_summary_text(x0, LM_SUM_FINAL, &label,
                        lm_summary_number(b.final_amount, l.chars[LM_SUM_FINAL], 1), 5,
                        LM_ALIGN_RIGHT);
        lm_report.band_height = th;
        break;
    }
    case LINE_CONTINUATION:
        lm_summary_rules(x0, &label, lh);
        lm_summary_text(x0, LM_SUM_TITLE, &label, lm_text(2111), 4, LM_ALIGN_LEFT);
        lm_summary_text(x0, LM_SUM_FINAL, &label,
                        lm_summary_number(b.final_amount, l.chars[LM_SUM_FINAL], 1), 5,
                        LM_ALIGN_RIGHT);
        lm_report.band_height = lh;
        break;
    case LINE_RULED:
        lm_summary_ruled_line(x0, &label);
        break;
    default:
        lm_report.band_height = 0;
        break;
    }
    if (lm_report.page_number != w.page) {
        w.page = lm_report.page_number;
        w.on_page = 0;
    }
    if (b.type != LINE_NONE)
        ++w.on_page;
    lm_report.cur_y += lm_report.band_height;
    if (b.footer_after) {
        lm_report.footer_active = 1;
        lm_report.footer_step = 0;
    }
}

void start()
{
    w = Walk();
    w.started = 1;
    w.shallowest = lm_tender && lm_tender->has_level_m ? 1 : 2;
    w.depth = lm_tender && lm_tender->has_level_t ? 3 : 2;
    w.level = w.shallowest;
}

} // namespace

void lm_summary_reset()
{
    w = Walk();
    lm_summary_layout.built = 0;
    lm_totals_reset();
}

int lm_summary_has_work()
{
    const char* base = lm_work_base();
    return base && *base;
}

double lm_summary_grand_total()
{
    return w.grand;
}

int lm_summary_body_line(int x0)
{
    // A new pass restarts the page counter; one that ended early (a print
    // range, a cancel) must not leave the walk where it stopped.
    if (!w.started || lm_report.page_counter < w.last_counter)
        start();
    w.last_counter = lm_report.page_counter;
    if (!lm_summary_layout.built)
        lm_summary_layout_build();
    lm_report.band_height = 0;
    if (advance())
        return 1;
    Band b = w.queue.front();
    w.queue.pop_front();
    lay_out(b, x0);
    return 0;
}
