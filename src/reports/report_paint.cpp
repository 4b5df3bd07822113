// Painting a prepared page, and the page as text.
//
// A label's text is drawn as its logical text in one run wherever one run
// can show it, so that the PDF's text comes back in reading order with
// numbers and Latin words the right way round. Only symbols of other faces
// and per-character attributes split a text into runs, each again drawn
// from its logical text.
//
// Everything is drawn in device pixels (positions times the scale), not
// through a scaled painter: Qt rounds a font to whole pixels of the space it
// is drawn in, and the fonts print at their true point size.
#include "reports/report_paint.h"

#include "reports/report_fonts.h"
#include "reports/report_glyphs.h"
#include "shell/codepage.h"
#include "shell/state.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <map>

namespace
{
// What painting one page keeps between its ops.
struct PaintContext {
    QPainter* p = nullptr;
    double s = 1; // device pixels per band pixel
    int direction = LM_DIR_LTR;
    const QFont* current = nullptr;
    const QFont* plain[LM_REPORT_FONTS][2] = {};
    double em_scale[LM_REPORT_FONTS] = {};
};

void use_font(PaintContext& c, const QFont* f)
{
    if (c.current != f) {
        c.p->setFont(*f);
        c.current = f;
    }
}

const QFont* plain_face(PaintContext& c, int font, int face)
{
    const QFont*& f = c.plain[font][face];
    if (!f)
        f = &lm_report_paint_face(font, face, 0, c.s);
    return f;
}

// Painted width of a face 0 / 1 text without attributes in device pixels,
// from the width tables: unhinted widths grow with the size.
double plain_width(PaintContext& c, int font, const unsigned char* t, int n)
{
    if (c.em_scale[font] == 0) {
        const int px = lm_report_font(font).face[LM_FACE_HEBREW].pixelSize();
        const int painted = plain_face(c, font, LM_FACE_HEBREW)->pixelSize();
        c.em_scale[font] = px > 0 ? double(painted) / px : c.s;
    }
    const int* table = lm_report_widths(font).plain;
    long sum = 0;
    for (int i = 0; i < n; ++i)
        sum += table[t[i]];
    return sum / 64.0 * c.em_scale[font];
}

// Device x where a text `text_width` device pixels wide starts.
double start_x(const PaintContext& c, const LmReportOp& op, double text_width, double italic_shift)
{
    if (op.align == LM_ALIGN_RIGHT)
        return (op.x + op.w) * c.s - text_width - italic_shift;
    if (op.align == LM_ALIGN_CENTRE)
        return (op.x + op.w / 2.0) * c.s - text_width / 2;
    return op.x * c.s;
}

struct Run {
    int start, end; // bytes of the stored text
    int face;
    int attrs;
    char16_t symbol; // the glyph of a face 2 / 3 run (one byte long)
    double width;
    double ink_left; // a symbol's left side bearing: it advances by its ink
};

// Runs of one face and one set of attributes, in stored (visual) order.
void paint_runs(PaintContext& c, const LmReportOp& op, const unsigned char* t,
                const unsigned char* attrs, double baseline)
{
    const int font = lm_report_font(op.font).created ? op.font : 0;
    const int base_face = op.script == 1 ? LM_FACE_LATIN : LM_FACE_HEBREW;
    static thread_local std::vector<Run> runs;
    runs.clear();
    for (int i = 0; i < op.len;) {
        const LmGlyph g = op.script == -1 ? lm_glyph_choice(t[i]) : LmGlyph{base_face, 0, 0};
        const int a = attrs ? attrs[i] & 7 : 0;
        Run r{i, i + 1, g.face, a, g.ch, 0, 0};
        if (!g.replaced) {
            r.face = base_face;
            while (r.end < op.len && (attrs ? (attrs[r.end] & 7) : 0) == a &&
                   !(op.script == -1 && lm_glyph_choice(t[r.end]).replaced))
                ++r.end;
        }
        runs.push_back(r);
        i = r.end;
    }
    double total = 0;
    for (Run& r : runs) {
        QFontMetricsF m(lm_report_paint_face(font, r.face, r.attrs, c.s));
        if (r.symbol && r.face >= LM_FACE_GREEK) {
            QRectF box = m.boundingRect(QChar(r.symbol));
            r.width = box.width() > 0 ? box.width() : m.horizontalAdvance(QChar(r.symbol));
            r.ink_left = box.width() > 0 ? box.left() : 0;
        } else {
            r.width = m.horizontalAdvance(lm_dos_to_display(
                reinterpret_cast<const char*>(t) + r.start, r.end - r.start, c.direction));
        }
        total += r.width;
    }
    double x = start_x(c, op, total, 0);
    std::vector<double> xs;
    xs.reserve(runs.size());
    for (const Run& r : runs) {
        xs.push_back(x);
        x += r.width;
    }
    // Reading order, so that the page's text follows it.
    const int n = static_cast<int>(runs.size());
    for (int k = 0; k < n; ++k) {
        const int j = c.direction == LM_DIR_RTL ? n - 1 - k : k;
        const Run& r = runs[j];
        use_font(c, &lm_report_paint_face(font, r.face, r.attrs, c.s));
        if (r.symbol && r.face >= LM_FACE_GREEK) {
            c.p->setLayoutDirection(Qt::LeftToRight);
            c.p->drawText(QPointF(xs[j] - r.ink_left, baseline), QString(QChar(r.symbol)));
        } else {
            c.p->setLayoutDirection(c.direction == LM_DIR_RTL ? Qt::RightToLeft : Qt::LeftToRight);
            c.p->drawText(QPointF(xs[j], baseline),
                          lm_dos_to_display(reinterpret_cast<const char*>(t) + r.start,
                                            r.end - r.start, c.direction));
        }
    }
    c.p->setLayoutDirection(c.direction == LM_DIR_RTL ? Qt::RightToLeft : Qt::LeftToRight);
}

void paint_text(PaintContext& c, const LmReportPage& page, const LmReportOp& op)
{
    if (op.len <= 0 || op.text < 0 ||
        static_cast<std::size_t>(op.text) + static_cast<std::size_t>(op.len) > page.pool.size())
        return;
    const unsigned char* t = reinterpret_cast<const unsigned char*>(page.pool.data() + op.text);
    const unsigned char* attrs = nullptr;
    if (op.attrs >= 0 &&
        static_cast<std::size_t>(op.attrs) + static_cast<std::size_t>(op.len) <= page.pool.size()) {
        attrs = reinterpret_cast<const unsigned char*>(page.pool.data() + op.attrs);
        bool any = false;
        for (int i = 0; i < op.len && !any; ++i)
            any = (attrs[i] & 7) != 0;
        if (!any)
            attrs = nullptr;
    }
    const int font = lm_report_font(op.font).created ? op.font : 0;
    const double baseline = (op.y + lm_report_font(font).ascent[LM_FACE_HEBREW]) * c.s;
    bool one_run = attrs == nullptr;
    if (one_run && op.script == -1)
        for (int i = 0; i < op.len && one_run; ++i)
            one_run = t[i] < 155 || !lm_glyph_choice(t[i]).replaced;
    if (!one_run) {
        paint_runs(c, op, t, attrs, baseline);
        return;
    }
    const int face = op.script == 1 ? LM_FACE_LATIN : LM_FACE_HEBREW;
    const QFont* f = plain_face(c, font, face);
    use_font(c, f);
    double italic_shift = 0;
    if (op.align == LM_ALIGN_RIGHT && f->italic())
        italic_shift = plain_width(c, font, reinterpret_cast<const unsigned char*>(" "), 1);
    const double x = start_x(c, op, plain_width(c, font, t, op.len), italic_shift);
    c.p->drawText(QPointF(x, baseline),
                  lm_dos_to_display(reinterpret_cast<const char*>(t), op.len, c.direction));
}
} // namespace

void lm_report_paint_page(QPainter* p, const LmReportPage& page, double scale)
{
    if (!p)
        return;
    lm_report_paint_faces_trim(4);
    p->save();
    p->setPen(QPen(Qt::black, 0));
    PaintContext c;
    c.p = p;
    c.s = scale > 0 ? scale : 1;
    c.direction = LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR;
    p->setLayoutDirection(c.direction == LM_DIR_RTL ? Qt::RightToLeft : Qt::LeftToRight);
    for (const LmReportOp& op : page.ops) {
        if (op.kind == LM_OP_VRULE)
            p->drawLine(QLineF(op.x * c.s, op.y * c.s, op.x * c.s, (op.y + op.h) * c.s));
        else if (op.kind == LM_OP_HRULE)
            p->drawLine(QLineF(op.x * c.s, op.y * c.s, (op.x + op.w) * c.s, op.y * c.s));
        else if (op.kind == LM_OP_TEXT)
            paint_text(c, page, op);
    }
    p->restore();
}

std::string lm_report_page_text(const LmReportPage& page)
{
    std::string out = "--- page " + std::to_string(page.number) + "\n";
    std::map<int, std::vector<const LmReportOp*>> lines;
    for (const LmReportOp& op : page.ops)
        if (op.kind == LM_OP_TEXT && op.len > 0 && op.text >= 0 &&
            static_cast<std::size_t>(op.text) + static_cast<std::size_t>(op.len) <=
                page.pool.size())
            lines[op.y].push_back(&op);
    const int direction = LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR;
    for (auto& [y, ops] : lines) {
        std::stable_sort(ops.begin(), ops.end(), [](const LmReportOp* a, const LmReportOp* b) {
            return LmBiDiMode ? a->x + a->w > b->x + b->w : a->x < b->x;
        });
        std::string line;
        for (const LmReportOp* op : ops) {
            QString t =
                lm_dos_to_display(page.pool.data() + op->text, op->len, direction).trimmed();
            if (t.isEmpty())
                continue;
            if (!line.empty())
                line += " | ";
            line += t.toStdString();
        }
        if (!line.empty())
            out += line + "\n";
    }
    return out;
}
