// First version: the ten fonts on their faces with plain metrics.
#include "reports/report_fonts.h"

#include <QFontMetrics>
#include <cmath>

LmReportFont lm_report_fonts[LM_REPORT_FONTS];
int lm_report_font_map[LM_REPORT_FONTS] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

namespace
{
struct FontRow {
    int points;
    int bold;
    int italic;
};
const FontRow rows[LM_REPORT_FONTS] = {{9, 0, 0}, {10, 1, 0}, {9, 0, 0}, {9, 0, 1}, {9, 0, 0},
                                       {9, 0, 0}, {8, 1, 0},  {9, 0, 0}, {7, 1, 0}, {5, 1, 0}};

QFont make_face(const char* family, const FontRow& r)
{
    QFont f(family);
    f.setPixelSize(static_cast<int>(std::lround(r.points * LM_REPORT_DPI / 72.0)));
    f.setBold(r.bold != 0);
    f.setItalic(r.italic != 0);
    return f;
}
} // namespace

int lm_report_fonts_create()
{
    for (int i = 0; i < LM_REPORT_FONTS; ++i) {
        LmReportFont& f = lm_report_fonts[i];
        f.face[LM_FACE_HEBREW] = make_face("Arial", rows[i]);
        f.face[LM_FACE_LATIN] = make_face("Arial", rows[i]);
        f.face[LM_FACE_GREEK] = make_face("Times New Roman", rows[i]);
        f.face[LM_FACE_SYMBOL] = make_face("Symbol", rows[i]);
        for (int k = 0; k < 4; ++k)
            f.ascent[k] = QFontMetrics(f.face[k]).ascent();
        QFontMetrics m(f.face[0]);
        f.line_height = m.height();
        f.max_char_width = m.maxWidth();
        f.printer_ratio = 1.0;
        f.created = 1;
    }
    return 0;
}

void lm_report_fonts_destroy()
{
    for (LmReportFont& f : lm_report_fonts)
        f = LmReportFont();
}

const LmReportFont& lm_report_font(int font)
{
    if (font < 0 || font >= LM_REPORT_FONTS || !lm_report_fonts[font].created)
        return lm_report_fonts[0];
    return lm_report_fonts[font];
}
