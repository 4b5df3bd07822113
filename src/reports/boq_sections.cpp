// Sections of the bill of quantities: the level texts of the current
// sections, the section change at every item with its totals, and the copy
// of each closed section's level record with its total in the work pair.
#include "reports/boq_internal.h"
#include "reports/report_producers.h"
#include "reports/report_state.h"
#include "reports/report_workfile.h"
#include "shell/texts.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Places of the fatal errors of this report.
const char* const fatal_source = "HSHZPT";
enum : unsigned { LINE_LEVEL_READ = 439, LINE_WORK_WRITE = 532 };
const int fatal_damage = 3; // tender error: damage met in a record

bool level_used(int level)
{
    if (level == 1)
        return lm_tender->has_level_m != 0;
    if (level == 3)
        return lm_tender->has_level_t != 0;
    return level == 2;
}

// The level record of `level` on the path of key n, or fatal error at line.
std::vector<unsigned char> read_level(int level, const short* n, unsigned line)
{
    short path[LM_LEVELS] = {};
    for (int i = 0; i <= level; ++i)
        path[i] = n[i];
    std::vector<unsigned char> rec;
    lm_tender_select();
    if (lm_tender_read(lm_level_letters[level], 0, path, &rec, LM_LEVEL_LEN) != 0)
        lm_tender_error(fatal_source, line, fatal_damage);
    return rec;
}

// The title as printed: up to 127 or NUL; control bytes print as blanks
// except the line breaks 0x10 and 0x18.
std::string title_text(const std::vector<unsigned char>& rec)
{
    std::string t;
    for (int i = 0; i < LM_LEVEL_TITLE_LEN && i < LM_BOQ_TITLE_MAX; ++i) {
        unsigned char c = rec[LM_LEVEL_TITLE + i];
        if (c == 0 || c == 127)
            break;
        if (c < 0x20 && c != 0x10 && c != 0x18)
            c = ' ';
        t.push_back(static_cast<char>(c));
    }
    return t;
}

void load_level(int level, const short* n)
{
    LmBoqLevel& l = lm_boq_pass.level[level];
    l.code.clear();
    l.title.clear();
    l.title_rtl = 0;
    if (!level_used(level))
        return;
    std::vector<unsigned char> rec = read_level(level, n, LINE_LEVEL_READ);
    l.code = lm_boq_section_code(level, n);
    l.title = title_text(rec);
    l.title_rtl = rec[LM_LEVEL_RTL] == 1;
}

// Keeps the closed section's level record with its total in the work pair
// (added, or replacing the copy an earlier pass wrote).
void write_section(int level, const short* n, double total)
{
    std::vector<unsigned char> rec = read_level(level, n, LINE_WORK_WRITE);
    // No work pair (the engine has not made one): nothing to keep.
    if (!lm_work_base() || !*lm_work_base())
        return;
    lm_put_double(rec.data(), LM_LEVEL_SECTION_TOTAL, total);
    lm_file_desc* previous = lm_work_select();
    int rc = lm_tender_put(rec.data(), static_cast<int>(rec.size()));
    lm_work_unselect(previous);
    if (rc != 0)
        lm_tender_error(fatal_source, LINE_WORK_WRITE, fatal_damage);
}

// A piece of the subtotal text as its label cuts it: right to left the
// stored visual order is turned back (the cutter reverses each line).
std::string piece(const std::string& stored)
{
    return lm_report.rtl ? lm_boq_reversed(stored) : stored;
}

std::string without_breaks(std::string s)
{
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}
} // namespace

std::string lm_boq_section_code(int level, const short* n)
{
    char code[LM_LEVEL_CODE_MAX];
    if (level == 1) {
        int width = std::clamp(static_cast<int>(lm_tender->level.widths[1]), 1,
                               static_cast<int>(LM_LEVEL_WIDTH_MAX));
        std::snprintf(code, sizeof code, "%0*d", width, n[1]);
    } else {
        lm_level_code(n, code, sizeof code, 1, level);
    }
    std::string s = code;
    if (s.size() > LM_BOQ_CODE_MAX)
        s.resize(LM_BOQ_CODE_MAX);
    return without_breaks(s);
}

void lm_boq_load_levels(const short* n)
{
    for (int level = 1; level <= 3; ++level)
        load_level(level, n);
}

std::string lm_boq_subtotal_text(const std::string& code, const std::string& title, int)
{
    std::string lead = without_breaks(lm_text(2024));
    std::string tail = without_breaks(lm_text(2025));
    std::string name = without_breaks(title);
    std::string t = piece(lead);
    if (!code.empty())
        t += " " + piece(code);
    if (!name.empty())
        t += " " + piece(name);
    return t + piece(tail);
}

int lm_boq_section_change(int at_end)
{
    LmBoqPass& p = lm_boq_pass;
    const int deepest = lm_boq_deepest();
    p.closed_level = 0;
    if (!p.have_prev) {
        if (at_end)
            return 0;
        lm_boq_load_levels(p.key);
        std::copy(p.key, p.key + LM_LEVELS, p.prev);
        p.have_prev = 1;
        return 0;
    }
    int changed = at_end ? 1 : 0;
    for (int level = 1; !changed && level <= deepest; ++level) {
        if (level == 3 && !level_used(3))
            break;
        if (!std::equal(p.key, p.key + level + 1, p.prev))
            changed = level;
    }
    if (!changed)
        return 0;

    LmBoqLevel& deep = p.level[deepest];
    deep.total += p.item_total;
    p.closed_level = deepest;
    p.closed_code = deep.code;
    p.closed_title = deep.title;
    p.closed_title_rtl = deep.title_rtl;
    p.closed_total = deep.total;
    p.item_total = 0;
    p.section_total = 0;
    p.section_items = 0;
    for (int level = deepest; level >= changed; --level) {
        if (!level_used(level))
            continue;
        if (level > 1 && level_used(level - 1))
            p.level[level - 1].total += p.level[level].total;
        write_section(level, p.prev, p.level[level].total);
        if (at_end) {
            p.level[level].code.clear();
            p.level[level].title.clear();
        } else {
            load_level(level, p.key);
        }
    }
    for (int level = changed; level <= 3; ++level)
        p.level[level].total = 0;
    const int flags[4] = {0, 1, lm_tender->report_flag1 != 0, lm_tender->report_flag2 != 0};
    p.closed_new_page = at_end || flags[changed];
    std::copy(p.key, p.key + LM_LEVELS, p.prev);
    return changed;
}

int lm_boq_first_item()
{
    lm_boq_pass = LmBoqPass();
    return lm_boq_read_item(1);
}

void lm_report_pass_reset()
{
    lm_summary_reset();
    lm_boq_pass = LmBoqPass();
    lm_boq_body_reset();
    if (lm_boq)
        lm_boq->item_counter = 0;
    if (lm_boq_read_item(1) == 0)
        lm_boq_section_change(0);
}

int lm_boq_walk_sections()
{
    lm_report_pass_reset();
    LmBoqPass& p = lm_boq_pass;
    while (p.have_item) {
        lm_boq_item_amount();
        if (p.counts) {
            p.item_total += p.amount;
            p.section_total += p.amount;
        }
        if (lm_boq_read_item(0) != 0) {
            lm_boq_section_change(1);
            break;
        }
        lm_boq_section_change(0);
    }
    lm_report_pass_reset();
    return 0;
}
