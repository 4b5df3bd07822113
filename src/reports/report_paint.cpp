// First version of page painting and the pages text.
#include "reports/report_paint.h"

#include "reports/report_fonts.h"
#include "shell/codepage.h"
#include "shell/state.h"

#include <QPainter>
#include <algorithm>
#include <map>

namespace
{
QString op_text(const LmReportPage& page, const LmReportOp& op, int direction)
{
    return lm_dos_to_display(page.pool.data() + op.text, op.len, direction);
}
} // namespace

void lm_report_paint_page(QPainter* p, const LmReportPage& page, double scale)
{
    p->save();
    p->scale(scale, scale);
    p->setPen(QPen(Qt::black, 0));
    for (const LmReportOp& op : page.ops) {
        if (op.kind == LM_OP_VRULE) {
            p->drawLine(op.x, op.y, op.x, op.y + op.h);
        } else if (op.kind == LM_OP_HRULE) {
            p->drawLine(op.x, op.y, op.x + op.w, op.y);
        } else if (op.kind == LM_OP_TEXT) {
            const LmReportFont& f = lm_report_font(op.font);
            p->setFont(f.face[op.script == 1 ? LM_FACE_LATIN : LM_FACE_HEBREW]);
            int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
            flags |= op.align == LM_ALIGN_RIGHT    ? Qt::AlignRight
                     : op.align == LM_ALIGN_CENTRE ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
            p->drawText(QRect(op.x, op.y, op.w, op.h), flags, op_text(page, op, LmBiDiMode));
        }
    }
    p->restore();
}

std::string lm_report_page_text(const LmReportPage& page)
{
    std::string out = "--- page " + std::to_string(page.number) + "\n";
    std::map<int, std::vector<const LmReportOp*>> lines;
    for (const LmReportOp& op : page.ops)
        if (op.kind == LM_OP_TEXT && op.len > 0)
            lines[op.y].push_back(&op);
    for (auto& [y, ops] : lines) {
        std::sort(ops.begin(), ops.end(), [](const LmReportOp* a, const LmReportOp* b) {
            return LmBiDiMode ? a->x + a->w > b->x + b->w : a->x < b->x;
        });
        std::string line;
        for (const LmReportOp* op : ops) {
            QString t = op_text(page, *op, LmBiDiMode).trimmed();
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
