// The ten report fonts, their faces, metrics and per-byte width tables.
//
// Faces are asked for by the families fontconfig really has ("Arial" and
// "Times New Roman" only resolve to them through aliases that differ from one
// set-up to another). Measuring fonts have the integer pixel height of the
// font table's point size at 96 dpi; pages are painted at the true point
// size. The two differ for 10, 8, 7 and 5 points, which is what the printer
// ratio measures and what the 1/20 widening makes room for.
#include "reports/report_fonts.h"

#include "reports/report_glyphs.h"
#include "shell/codepage.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <deque>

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

// Families per face, first the one fontconfig has, then the name the font
// table gives (whatever alias the system keeps for it).
const char* const families[4][2] = {{"Liberation Sans", "Arial"},
                                    {"Liberation Sans", "Arial"},
                                    {"Liberation Serif", "Times New Roman"},
                                    {"Standard Symbols PS", "Symbol"}};

LmFontWidths widths[LM_REPORT_FONTS];

// The painting faces of one scale.
struct PaintFaces {
    double scale = 0;
    QFont face[LM_REPORT_FONTS][4][8];
    bool made[LM_REPORT_FONTS][4][8] = {};
};
std::deque<PaintFaces> paint_faces; // a deque: faces handed out stay put

void set_style(QFont& f, const FontRow& r)
{
    f.setBold(r.bold != 0);
    f.setItalic(r.italic != 0);
    // Unhinted and unkerned: widths then scale with the size and add up.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
}

// A face of the wanted family, or false when fontconfig has neither name.
bool make_face(int face, const FontRow& r, QFont* out)
{
    for (const char* family : families[face]) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(r.points * LM_REPORT_DPI / 72);
        set_style(f, r);
        // fontconfig names some families with their foundry ("... [URW ]").
        if (QFontInfo(f).family().startsWith(QString::fromLatin1(family), Qt::CaseInsensitive)) {
            *out = f;
            return true;
        }
    }
    return false;
}

int to64(qreal w)
{
    return static_cast<int>(std::lround(w * 64));
}

void fill_widths(const LmReportFont& f, LmFontWidths* w)
{
    QFontMetricsF m0(f.face[LM_FACE_HEBREW]);
    QFontMetricsF m2(f.face[LM_FACE_GREEK]);
    QFontMetricsF m3(f.face[LM_FACE_SYMBOL]);
    const int blank = to64(m0.horizontalAdvance(QLatin1Char(' ')));
    w->max64 = 64;
    for (int b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        w->plain[b] =
            b < 0x20 ? blank : to64(m0.horizontalAdvance(QChar(lm_cp862_to_unicode(byte))));
        LmGlyph g = lm_glyph_choice(byte);
        if (!g.replaced) {
            w->aware[b] = b < 0x20 ? blank : to64(m0.horizontalAdvance(QChar(g.ch)));
        } else {
            const QFontMetricsF& m = g.face == LM_FACE_GREEK ? m2 : m3;
            qreal box = m.boundingRect(QChar(g.ch)).width();
            w->aware[b] = to64(box > 0 ? box : m.horizontalAdvance(QChar(g.ch)));
        }
        w->max64 = std::max({w->max64, w->plain[b], w->aware[b]});
    }
}

// Width of code 153 (a Hebrew letter) at the point size on a 600 dpi
// printer, in band pixels, over its width in the measuring font.
double printer_ratio(int font)
{
    const double scale = 600.0 / double(LM_REPORT_DPI);
    const QChar glyph(lm_cp862_to_unicode(153));
    qreal printed = QFontMetricsF(lm_report_paint_face(font, LM_FACE_HEBREW, 0, scale))
                        .horizontalAdvance(glyph) /
                    scale;
    qreal screen =
        QFontMetricsF(lm_report_fonts[font].face[LM_FACE_HEBREW]).horizontalAdvance(glyph);
    if (screen <= 0)
        return 1.0;
    // Hundredths: the 1/64 pixel steps of the glyph widths are not a difference.
    return std::round(printed / screen * 100) / 100;
}
} // namespace

int lm_report_fonts_create()
{
    lm_report_fonts_destroy();
    for (int i = 0; i < LM_REPORT_FONTS; ++i) {
        LmReportFont& f = lm_report_fonts[i];
        if (!make_face(LM_FACE_HEBREW, rows[i], &f.face[LM_FACE_HEBREW])) {
            // No family of the table: the system's default sans serif.
            QFont any;
            any.setStyleHint(QFont::SansSerif);
            any.setPixelSize(rows[i].points * LM_REPORT_DPI / 72);
            set_style(any, rows[i]);
            f.face[LM_FACE_HEBREW] = any;
        }
        for (int k = 1; k < 4; ++k)
            if (!make_face(k, rows[i], &f.face[k]))
                f.face[k] = f.face[LM_FACE_HEBREW];
        for (int k = 0; k < 4; ++k)
            f.ascent[k] = QFontMetrics(f.face[k]).ascent();
        QFontMetrics m(f.face[LM_FACE_HEBREW]);
        f.line_height = m.height();
        f.created = 1;
    }
    for (int i = 0; i < LM_REPORT_FONTS; ++i) {
        LmReportFont& f = lm_report_fonts[i];
        f.printer_ratio = printer_ratio(i);
        fill_widths(f, &widths[i]);
        widths[i].widen = i > 0 && f.printer_ratio > lm_report_fonts[0].printer_ratio;
        const int max64 =
            widths[i].widen ? widths[i].max64 + widths[i].max64 / 20 : widths[i].max64;
        f.max_char_width = (max64 + 63) / 64;
    }
    return 0;
}

void lm_report_fonts_destroy()
{
    // QFont shares its data: resetting each entry releases every distinct
    // font once, whatever indices share it.
    for (int i = 0; i < LM_REPORT_FONTS; ++i) {
        lm_report_fonts[i] = LmReportFont();
        widths[i] = LmFontWidths();
    }
    paint_faces.clear();
}

const LmReportFont& lm_report_font(int font)
{
    if (font < 0 || font >= LM_REPORT_FONTS || !lm_report_fonts[font].created)
        return lm_report_fonts[0];
    return lm_report_fonts[font];
}

const LmFontWidths& lm_report_widths(int font)
{
    if (font < 0 || font >= LM_REPORT_FONTS || !lm_report_fonts[font].created)
        return widths[0];
    return widths[font];
}

double lm_report_font_points(int font)
{
    if (font < 0 || font >= LM_REPORT_FONTS)
        font = 0;
    return rows[font].points;
}

const QFont& lm_report_paint_face(int font, int face, int attrs, double scale)
{
    if (font < 0 || font >= LM_REPORT_FONTS || !lm_report_fonts[font].created)
        font = 0;
    face &= 3;
    attrs &= 7;
    if (!(scale > 0))
        scale = 1;
    PaintFaces* set = nullptr;
    for (PaintFaces& p : paint_faces)
        if (p.scale == scale)
            set = &p;
    if (!set) {
        paint_faces.emplace_back();
        set = &paint_faces.back();
        set->scale = scale;
    }
    if (!set->made[font][face][attrs]) {
        QFont f = lm_report_fonts[font].face[face];
        f.setPixelSize(std::max(
            1, static_cast<int>(std::lround(rows[font].points * LM_REPORT_DPI / 72.0 * scale))));
        if (attrs & 1)
            f.setBold(true);
        if (attrs & 2)
            f.setItalic(true);
        if (attrs & 4)
            f.setUnderline(true);
        set->face[font][face][attrs] = f;
        set->made[font][face][attrs] = true;
    }
    return set->face[font][face][attrs];
}

void lm_report_paint_faces_trim(int keep)
{
    if (static_cast<int>(paint_faces.size()) > keep)
        paint_faces.clear();
}
