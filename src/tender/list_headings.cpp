// Column headings of the bill-of-quantities lists.
#include "tender/list_headings.h"

#include "platform/utilities.h"
#include "shell/codepage.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "tender/submission.h"

#include <QString>
#include <QStringList>
#include <cstring>

// Set by lm_heading_number_refresh and read by lm_list_headings for every numbered part.
int lm_heading_number = 1;

namespace
{

int direction()
{
    return LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR;
}

// Texts are compared and split in reading order; in the right-to-left
// edition the stored form is visual, so "@" parts and prefixes would
// otherwise come from the wrong end.
QString reading(const char* stored)
{
    return lm_dos_to_display(stored, -1, direction());
}

bool numbered(const QString& part)
{
    const struct {
        int text;
        int chars;
    } prefixes[] = {{2663, 5}, {2664, 3}, {2665, 3}};
    for (const auto& p : prefixes) {
        // An empty prefix is skipped, because startsWith would match every part.
        QString prefix = reading(lm_text(p.text)).left(p.chars);
        if (!prefix.isEmpty() && part.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

void lm_heading_number_refresh()
{
    LmBidStatus st;
    if (lm_bid_read_status(&st) != 0)
        return;
    // Example: one submission made and none current gives 2.
    lm_heading_number = st.current > 0 ? st.current : st.count + 1;
}

int lm_list_heading_text(int mode, int column)
{
    if (mode < 1 || mode >= LM_LIST_MODES || column < 0 || column >= LM_HEADINGS)
        return 0;
    // Each mode has six consecutive texts. Example: mode 2, column 3 gives 3585 + 6 + 3 = 3594.
    return 3585 + (mode - 1) * LM_HEADINGS + column;
}

int lm_list_headings(int mode, LmListHeadings* out)
{
    std::memset(out, 0, sizeof *out);
    if (mode < 0 || mode >= LM_LIST_MODES)
        return -1;
    if (mode == 0)
        return 0;
    out->count = LM_HEADINGS;
    for (int i = 0; i < LM_HEADINGS; ++i) {
        // An empty text still gives one empty part, so the heading counts one line.
        QStringList parts = reading(lm_text(lm_list_heading_text(mode, i))).split('@');
        while (parts.size() > LM_HEADING_LINES_MAX)
            parts[LM_HEADING_LINES_MAX - 1] += ' ' + parts.takeAt(LM_HEADING_LINES_MAX);
        out->lines[i] = static_cast<int>(parts.size());
        if (out->lines[i] > out->height)
            out->height = out->lines[i];
        for (int j = 0; j < parts.size(); ++j) {
            QString part = parts[j];
            // The number is added in reading order, before the part goes back to stored form.
            if (numbered(part))
                part = QString("%1 %2").arg(lm_heading_number).arg(part);
            QByteArray stored = lm_display_to_dos(part, direction());
            // Each line is cut to LM_HEADING_LINE_MAX bytes in stored form.
            lm_copy_text(out->text[i][j], LM_HEADING_LINE_MAX, stored.constData());
        }
    }
    return 0;
}
