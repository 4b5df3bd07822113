// The label pool and the placing of labels and rules on the band.
#include "reports/report_labels.h"

#include "reports/report_fonts.h"
#include "reports/report_page.h"
#include "reports/report_state.h"
#include "shell/texts.h"

#include <algorithm>
#include <cstring>

// The pool has a fixed size. Only the first lm_label_count entries belong to the running report.
LmReportLabel lm_labels[LM_LABEL_POOL_MAX];
int lm_label_count = 0;

void lm_labels_create(int columns)
{
    // For example, 6 columns give 13 labels, while 8 columns would give 17 and are cut to 15.
    lm_label_count = std::min(2 * columns + 1, static_cast<int>(LM_LABEL_POOL_MAX));
    lm_labels_reset();
}

void lm_labels_destroy()
{
    // All fifteen entries are cleared, not only those in use, which releases their strings.
    for (LmReportLabel& l : lm_labels)
        l = LmReportLabel();
    lm_label_count = 0;
}

void lm_labels_reset()
{
    // Text, positions and frames stay as they were; a label is simply not drawn until it is placed
    // again.
    for (int i = 0; i < lm_label_count; ++i) {
        LmReportLabel& l = lm_labels[i];
        l.enabled = 0;
        l.font = 0;
        l.script = 0;
    }
}

namespace
{
LmReportLabel* label_at(int label)
{
    // An out-of-range index makes every placing call below do nothing.
    if (label < 0 || label >= lm_label_count)
        return nullptr;
    return &lm_labels[label];
}
} // namespace

void place_text_label(int x, int width, int label, const char* text, int height,
                      const unsigned char* attributes)
{
    LmReportLabel* l = label_at(label);
    if (!l)
        return;
    l->attrs.clear();
    l->left = x;
    l->top = 0;
    l->width = width;
    l->height = height;
    l->enabled = 1;
    l->text = text ? text : "";
    l->script = lm_script_class(l->text.c_str(), static_cast<int>(l->text.size()));
    l->frame_left = 0;
    l->frame_top = 0;
    // The caller must supply at least one attribute byte per text byte.
    if (attributes)
        l->attrs.assign(reinterpret_cast<const char*>(attributes), l->text.size());
}

namespace
{
// An empty label drawn only by one of its frame lines.
void place_rule(int label, int left, int width, int height, int frame_left)
{
    LmReportLabel* l = label_at(label);
    if (!l)
        return;
    l->attrs.clear();
    l->text.clear();
    l->script = 0;
    l->left = left;
    l->top = 0;
    l->width = width;
    l->height = height;
    l->enabled = 1;
    l->frame_left = frame_left;
    // Exactly one frame line is set, so a rule draws a single line.
    l->frame_top = !frame_left;
}
} // namespace

void place_vertical_rule(int x, int label, int height)
{
    place_rule(label, x, 3, height, 1);
}

void place_horizontal_rule(int x, int width, int label)
{
    // For example, x = 100 and width 50 give a rule from 97 that is 51 wide and 2 high.
    place_rule(label, x - 3, width + 1, 2, 0);
}

int put_report_text(int advance, int label, const char* text, int* x, int chars, int font, int kind,
                    int alignment)
{
    LmReportLabel* l = label_at(label);
    if (!l)
        return 0;
    const LmReportFont& f = lm_report_font(font);
    l->font = font;
    // Each call sets the band height, so the last text placed on the band decides it.
    lm_report.band_height = f.line_height;
    l->align = lm_report.rtl ? LM_ALIGN_RIGHT : alignment;
    // A null text still leaves the font, alignment and band height set, but places nothing.
    if (!text)
        return 0;
    // For example, "mspt2001" becomes catalogue text 2001.
    if (std::strncmp(text, "mspt", 4) == 0 && text[4] >= '0' && text[4] <= '9')
        text = lm_text(std::atoi(text + 4));
    std::string t = text ? text : "";
    std::size_t b = t.find_first_not_of(' ');
    std::size_t e = t.find_last_not_of(' ');
    t = b == std::string::npos ? std::string() : t.substr(b, e - b + 1);
    // With chars 0 the width follows the trimmed length, so a text of only blanks measures 0
    // characters.
    int n = chars ? chars : static_cast<int>(t.size());
    int width = report_column_width(kind, n, font);
    const bool rtl = lm_report.rtl != 0;
    // Right to left with advance, x = 500 and width 80 place the label at 420 and leave *x at 420.
    // Left to right, the label goes at 500 and *x becomes 580.
    if (advance) {
        if (rtl) {
            *x -= width;
            place_text_label(*x, width, label, t.c_str(), f.line_height, nullptr);
        } else {
            place_text_label(*x, width, label, t.c_str(), f.line_height, nullptr);
            *x += width;
        }
    } else {
        // Without advance, left to right moves *x back to the label's left edge. Right to left
        // leaves *x as the label's left edge.
        if (!rtl)
            *x -= width;
        place_text_label(*x, width, label, t.c_str(), f.line_height, nullptr);
    }
    l->font = font;
    return width;
}
