// Level discounts and the general discount lines.
#include "tender/discounts.h"

#include "platform/rounding.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "store/record_store.h"
#include "tender/submission.h"
#include "tender/tender_file.h"
#include "tender/tender_io.h"
#include "tender/tender_records.h"
#include "tender/totals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

// A line read with flag 0x02 shows percent_suffix; lm_discount_lines_tidy finds such a line by the
// '%' in its suffix.
constexpr char blank_suffix[] = "     ";
constexpr char percent_suffix[] = "  % ";

// True for an empty string as well as for one of spaces only, so a label cut to nothing counts as
// blank.
bool blank(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ')
            return false;
    return true;
}

// A cleared line has percent 0, which ends lm_discount_line_count and the loop over lines in
// lm_bid_compute.
void clear_line(LmDiscountLine& l)
{
    l.percent = 0;
    std::memcpy(l.suffix, blank_suffix, sizeof l.suffix);
    std::memset(l.label, ' ', LM_DISC_LABEL_LEN);
    l.label[LM_DISC_LABEL_LEN] = '\0';
    l.flag = 0;
}

// The default label as the first line holds it (20 characters).
void default_label(char* out)
{
    const char* text = lm_text(LM_DISCOUNT_LABEL_TEXT);
    int len = static_cast<int>(std::strlen(text));
    // A text longer than the field is cut to its first LM_DISC_LABEL_LEN characters; a shorter one
    // is padded with spaces on the side away from where it is placed.
    if (len > LM_DISC_LABEL_LEN)
        len = LM_DISC_LABEL_LEN;
    std::memset(out, ' ', LM_DISC_LABEL_LEN);
    out[LM_DISC_LABEL_LEN] = '\0';
    // The right-to-left edition holds it at the end of the field, where its
    // reading starts.
    std::memcpy(LmBiDiMode ? out + LM_DISC_LABEL_LEN - len : out, text,
                static_cast<std::size_t>(len));
}

bool level_ok(int level)
{
    // Levels 0 to 3 index lm_level_letters and set how many path numbers the level's key keeps.
    return level >= 0 && level <= 3;
}

// Keeps n[0..level] and zeroes the rest: level 2 with n {4,7,3,9,…} gives {4,7,3,0,…}. Always
// returns 0.
int level_path(int level, const short* n, short* path)
{
    std::memset(path, 0, sizeof(short) * LM_LEVELS);
    std::memcpy(path, n, sizeof(short) * static_cast<std::size_t>(level + 1));
    return 0;
}

// The level record with the new percentage and its section total cleared.
int discount_record(int level, const short* n, double percent, std::vector<unsigned char>* rec)
{
    // Checks run in this order: level, tender file selected, bid lock, percent with zero allowed,
    // then the read, which fails with LM_TENDER_NO_LEVEL when the level has no record.
    if (!level_ok(level))
        return LM_TENDER_BAD_ARGUMENT;
    lm_tender_select();
    if (lm_bid_locked())
        return LM_TENDER_LOCKED;
    if (lm_check_percent(percent, 1, 0) != 0)
        return LM_TENDER_BAD_PERCENT;
    short path[LM_LEVELS];
    level_path(level, n, path);
    int rc = lm_tender_read(lm_level_letters[level], 0, path, rec, LM_LEVEL_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return LM_TENDER_NO_LEVEL;
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    lm_put_float(rec->data(), LM_LEVEL_DISCOUNT, static_cast<float>(percent));
    std::memset(rec->data() + LM_LEVEL_SECTION_TOTAL, 0, 8);
    return 0;
}

} // namespace

int lm_check_percent(double percent, int zero_allowed, int left_with_esc)
{
    // Non-finite values and values outside -999..100 are refused, so 150 fails and -5 passes.
    if (!std::isfinite(percent) || percent < -999 || percent > 100)
        return LM_TENDER_BAD_PERCENT;
    // A value that rounds to 0 at two places, such as 0.004, is refused unless zero_allowed or
    // left_with_esc is set.
    if (round2(percent) == 0 && !zero_allowed && !left_with_esc)
        return LM_TENDER_BAD_PERCENT;
    return 0;
}

int lm_check_percent_text(const char* text, int zero_allowed, int left_with_esc, double* value)
{
    // Entry fields hold "." as the decimal point whatever the locale.
    const char* end = text + std::strlen(text);
    // Spaces are trimmed on both sides; a text of spaces only parses as 0 and then meets the zero
    // rule. " 12.5 " gives 12.5, while "12,5" stops at ',' and is refused.
    while (text < end && *text == ' ')
        ++text;
    while (end > text && end[-1] == ' ')
        --end;
    double v = 0;
    if (text < end) {
        auto [stop, ec] = std::from_chars(text, end, v);
        if (ec != std::errc() || stop != end)
            return LM_TENDER_BAD_PERCENT;
    }
    // The parsed value is stored before the range check, so the caller receives it even when the
    // code returned is LM_TENDER_BAD_PERCENT.
    if (value)
        *value = v;
    return lm_check_percent(v, zero_allowed, left_with_esc);
}

// Reads only; unlike a set, it does not check the bid lock.
int lm_level_discount_get(int level, const short* n, double* percent)
{
    if (!level_ok(level))
        return LM_TENDER_BAD_ARGUMENT;
    lm_tender_select();
    short path[LM_LEVELS];
    level_path(level, n, path);
    std::vector<unsigned char> rec;
    int rc = lm_tender_read(lm_level_letters[level], 0, path, &rec, LM_LEVEL_LEN);
    if (rc == LM_ERR_NOT_FOUND)
        return LM_TENDER_NO_LEVEL;
    if (rc != 0)
        return LM_TENDER_READ_FAILED;
    *percent = lm_get_float(rec.data(), LM_LEVEL_DISCOUNT);
    return 0;
}

// Builds the changed record without writing it; when it does not fit in max_len, nothing is copied
// and `len` is left as it was.
int lm_level_discount_record(int level, const short* n, double percent, unsigned char* out,
                             int max_len, int* len)
{
    std::vector<unsigned char> rec;
    int rc = discount_record(level, n, percent, &rec);
    if (rc != 0)
        return rc;
    if (static_cast<int>(rec.size()) > max_len)
        return LM_TENDER_BAD_ARGUMENT;
    std::memcpy(out, rec.data(), rec.size());
    *len = static_cast<int>(rec.size());
    return 0;
}

int lm_level_discount_set(int level, const short* n, double percent)
{
    std::vector<unsigned char> rec;
    int rc = discount_record(level, n, percent, &rec);
    if (rc != 0)
        return rc;
    // The read above left the level record current.
    if (lm_store_begin() != 0)
        return LM_TENDER_WRITE_FAILED;
    if (lm_rewrite_record(rec.data(), static_cast<int>(rec.size())) != 0) {
        lm_store_rollback();
        return LM_TENDER_WRITE_FAILED;
    }
    rc = lm_mark_totals_stale(n, LM_STALE_DISCOUNT);
    if (rc != 0) {
        lm_store_rollback();
        return rc;
    }
    return lm_store_commit() == 0 ? 0 : LM_TENDER_WRITE_FAILED;
}

int lm_level_discount_remove(int level, const short* n)
{
    // Removal is a set to 0, which discount_record accepts because it allows zero.
    return lm_level_discount_set(level, n, 0.0);
}

int lm_read_discount_lines(LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    for (int i = 0; i < LM_DISCOUNT_LINES; ++i)
        clear_line(lines[i]);
    lm_tender_select();
    int line = 0;
    for (int sub : {LM_DISC_SUB_FIRST, LM_DISC_SUB_SECOND}) {
        std::vector<unsigned char> rec;
        int rc = lm_tender_read(LM_KIND_DISCOUNTS, sub, nullptr, &rec, LM_DISC_LEN);
        // A missing record returns early, and the lines read before it stay filled.
        if (rc == LM_ERR_NOT_FOUND)
            return LM_TENDER_NO_DISCOUNT_RECORD;
        if (rc != 0)
            return LM_TENDER_READ_FAILED;
        const int slots = sub == LM_DISC_SUB_FIRST ? 3 : 1;
        for (int slot = 0; slot < slots; ++slot, ++line) {
            double p = lm_get_double(rec.data(), LM_DISC_PERCENTS + 8 * slot);
            if (p == 0 || !std::isfinite(p))
                return 0;
            LmDiscountLine& l = lines[line];
            l.flag = rec[static_cast<std::size_t>(LM_DISC_FLAGS + slot)];
            l.percent = p;
            std::memcpy(l.label, &rec[static_cast<std::size_t>(LM_DISC_LABELS + 20 * slot)],
                        LM_DISC_LABEL_LEN);
            // Zero bytes become spaces so that blank() and the strcmp in lm_discount_lines_finish
            // see a padded label.
            for (int i = 0; i < LM_DISC_LABEL_LEN; ++i)
                if (l.label[i] == '\0')
                    l.label[i] = ' ';
            if (l.flag & 0x02) {
                std::memcpy(l.suffix, percent_suffix, sizeof percent_suffix);
                l.percent = round2(p);
            }
        }
    }
    return 0;
}

int lm_discount_line_count(const LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    int n = 0;
    // Counts only the leading lines with a nonzero percent; a zero line hides any line after it.
    while (n < LM_DISCOUNT_LINES && lines[n].percent != 0)
        ++n;
    return n;
}

int lm_delete_discount_line(LmDiscountLine lines[LM_DISCOUNT_LINES], int line)
{
    if (line < 1 || line > LM_DISCOUNT_LINES)
        return LM_TENDER_BAD_ARGUMENT;
    for (int i = line - 1; i + 1 < LM_DISCOUNT_LINES; ++i)
        lines[i] = lines[i + 1];
    clear_line(lines[LM_DISCOUNT_LINES - 1]);
    return 0;
}

int lm_discount_default_label(LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    if (!blank(lines[0].label))
        return 0;
    default_label(lines[0].label);
    // Returns the text number when it filled the first label and 0 when that label was already
    // set, so the caller can tell the two apart.
    return LM_DISCOUNT_LABEL_TEXT;
}

int lm_discount_lines_tidy(LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    for (int i = 0; i < LM_DISCOUNT_LINES; ++i) {
        const LmDiscountLine& l = lines[i];
        // Deletes only the first line with a blank label, a '%' suffix and a percent below 0.001,
        // then returns its 1-based number; later such lines need another call.
        if (blank(l.label) && std::strchr(l.suffix, '%') && std::fabs(l.percent) < 0.001) {
            lm_delete_discount_line(lines, i + 1);
            return i + 1;
        }
    }
    return 0;
}

void lm_discount_lines_finish(LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    char text[LM_DISC_LABEL_LEN + 1];
    default_label(text);
    if (std::strcmp(lines[0].label, text) == 0 && std::fabs(lines[0].percent) < 0.001)
        std::memset(lines[0].label, ' ', LM_DISC_LABEL_LEN);
}

int lm_write_discount_lines(const LmDiscountLine lines[LM_DISCOUNT_LINES])
{
    lm_tender_select();
    if (lm_bid_locked())
        return LM_TENDER_LOCKED;
    std::vector<unsigned char> recs[2];
    const int subs[2] = {LM_DISC_SUB_FIRST, LM_DISC_SUB_SECOND};
    for (int r = 0; r < 2; ++r) {
        int rc = lm_tender_read(LM_KIND_DISCOUNTS, subs[r], nullptr, &recs[r], LM_DISC_LEN);
        if (rc == LM_ERR_NOT_FOUND)
            return LM_TENDER_NO_DISCOUNT_RECORD;
        if (rc != 0)
            return LM_TENDER_READ_FAILED;
        unsigned char* rec = recs[r].data();
        // The flag, percent and label areas of both records are zeroed first, so lines dropped
        // since the last write leave nothing behind.
        std::memset(rec + LM_DISC_FLAGS, 0, 3);
        std::memset(rec + LM_DISC_PERCENTS, 0, 24);
        std::memset(rec + LM_DISC_LABELS, 0, 60);
    }
    for (int i = 0; i < LM_DISCOUNT_LINES; ++i) {
        const LmDiscountLine& l = lines[i];
        // Writing stops at the first line with a blank label or a near-zero percent; later lines
        // are not stored.
        if (blank(l.label) || std::fabs(l.percent) < 0.001)
            break;
        // Line index 0–2 goes to slots 0–2 of the first record and index 3 to slot 0 of the
        // second.
        unsigned char* rec = recs[i / 3].data();
        const int slot = i % 3;
        rec[LM_DISC_FLAGS + slot] = LM_DISC_LINE_FLAG;
        lm_put_double(rec, LM_DISC_PERCENTS + 8 * slot, round2(l.percent));
        // The label is stored without a terminator; bytes past a short label stay zero from the
        // clearing above.
        std::memcpy(rec + LM_DISC_LABELS + 20 * slot, l.label,
                    std::min<std::size_t>(std::strlen(l.label), LM_DISC_LABEL_LEN));
    }
    if (lm_store_begin() != 0)
        return LM_TENDER_WRITE_FAILED;
    for (auto& rec : recs) {
        int rc = lm_tender_put(rec.data(), static_cast<int>(rec.size()));
        if (rc != 0) {
            lm_store_rollback();
            // A failed add or rewrite maps to a write failure, and any other code from the put
            // maps to a read failure.
            return rc == LM_ERR_ADD_FAILED || rc == LM_ERR_REWRITE_FAILED ? LM_TENDER_WRITE_FAILED
                                                                          : LM_TENDER_READ_FAILED;
        }
    }
    return lm_store_commit() == 0 ? 0 : LM_TENDER_WRITE_FAILED;
}

double lm_after_general_line(double total, double percent)
{
    // Total 200 with 12.5 percent gives 200 − 25 = 175. lm_bid_compute feeds each line's result
    // into the next, so 1000 with 10 and then 5 gives 900 and then 855.
    const double t = round2(total);
    return t - round2(t * percent / 100);
}
