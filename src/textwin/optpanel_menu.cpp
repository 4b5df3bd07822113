// The drop-down menu of an options panel: items drawn by us (key box, item
// text in stored order, shortcut, current-item marker) and type-ahead.
#include "shell/state.h"
#include "textwin/celltext.h"
#include "textwin/optpanel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

TOptPanelPopupMenu::TOptPanelPopupMenu(TLmOptionsPanel* panel) : QMenu(panel), Panel(panel)
{
    setObjectName("OptPanelMenu");
    // The marker image depends on the edition: mode 1 gets one resource and any other mode the
    // other. If the image cannot be loaded, the pixmap is null and paintEvent simply draws no
    // marker.
    Marker =
        QPixmap(LmBiDiMode == 1 ? ":/panels/curoptpanlitem.png" : ":/panels/curoptpanliteme.png");
    // The items are drawn left to right; the reading direction decides
    // where their parts go.
    setLayoutDirection(Qt::LeftToRight);
}

void TOptPanelPopupMenu::showEvent(QShowEvent* event)
{
    // Type-ahead starts afresh on each opening, so letters typed during an earlier opening never
    // narrow the search.
    Typed.clear();
    QMenu::showEvent(event);
}

void TOptPanelPopupMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = QApplication::palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    p.setFont(font());
    const QFontMetricsF fm(font());
    // One character cell is the wider of 'a' and '0', rounded to the nearest pixel by adding 0.5
    // and truncating. For example, 7.4 becomes 7.9 and then 7.
    const double w = std::max(fm.horizontalAdvance('a'), fm.horizontalAdvance('0')) + 0.5;
    const int iw = static_cast<int>(w);
    const bool rtl = LmBiDiMode == 1;
    const QList<QAction*> items = actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items[i];
        const QRect r = actionGeometry(a);
        if (a->isSeparator()) {
            const int y = r.center().y();
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(r.left() + 2, y, r.right() - 2, y);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(r.left() + 2, y + 1, r.right() - 2, y + 1);
            continue;
        }
        const int top = r.top(), h = r.height() - 1;
        // start is the running edge from which an item's parts are laid, one cell in from the
        // item's reading-start side. In right-to-left mode it moves leftwards as parts are added.
        int start = rtl ? r.right() + 1 - iw : r.left() + iw;
        const QByteArray box = i < Panel->boxTexts.size() ? Panel->boxTexts[i] : QByteArray();
        // Once the panel has any key texts, every item gets a box, with an empty one for items
        // past the list. The box is as wide as its text plus one cell on each side: with iw 7 and
        // "F2" it is 7*4 = 28 pixels.
        if (!Panel->boxTexts.isEmpty()) {
            const int bw = iw * (static_cast<int>(box.size()) + 2);
            const QRect b = rtl ? QRect(start - bw, top, bw, h) : QRect(start, top, bw, h);
            p.fillRect(b, pal.color(QPalette::Highlight));
            p.setPen(pal.color(QPalette::HighlightedText));
            p.drawText(b, Qt::AlignCenter, lm_cell_paint_text(box.constData()));
            start = rtl ? start - bw : start + bw;
        }
        const bool enabled = a->isEnabled();
        // Only an enabled item is highlighted; a greyed item under the mouse keeps the window
        // colour.
        const bool selected = enabled && a == activeAction();
        // The rest of the item, from the end of the key box to the item's far edge, is filled as a
        // whole.
        const QRect rest = rtl ? QRect(r.left(), top, start - r.left(), h)
                               : QRect(start, top, r.right() + 1 - start, h);
        p.fillRect(rest, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Window));
        p.setPen(!enabled   ? QColor(Qt::gray)
                 : selected ? pal.color(QPalette::HighlightedText)
                            : pal.color(QPalette::WindowText));
        const QByteArray text = i < Panel->itemTexts.size() ? Panel->itemTexts[i] : QByteArray();
        const QString shown = lm_cell_paint_text(text.constData());
        // Placed by hand: the stored order is drawn as it is, and Qt would
        // mirror the alignment of a text it finds Hebrew letters in.
        const int baseline = top + (h + fm.ascent() - fm.descent()) / 2;
        const int textW = static_cast<int>(fm.horizontalAdvance(shown) + 0.5);
        // The text starts one cell past start; in right-to-left mode its right end stands one cell
        // before start.
        const int textX = rtl ? start - iw - textW : start + iw;
        p.drawText(textX, baseline, shown);
        if (!a->shortcut().isEmpty()) {
            // After the text, as far as three characters from the item's edge.
            const QString keys = a->shortcut().toString(QKeySequence::NativeText);
            const int keysW = static_cast<int>(fm.horizontalAdvance(keys) + 0.5);
            // The shortcut's outer edge stands three cells from the item's far edge: its right end
            // in left-to-right mode, its left end in right-to-left mode.
            p.drawText(rtl ? r.left() + 3 * iw : r.right() + 1 - 3 * iw - keysW, baseline, keys);
        }
        // The marker is drawn last, at the item's far edge, so it lies over whatever was painted
        // there.
        if (i == Panel->pickedIndex && !Marker.isNull())
            p.drawPixmap(rtl ? r.left() : r.right() + 1 - Marker.width(), top, Marker);
    }
}

namespace
{

// Finds the index of the first item whose stored text contains the typed bytes anywhere, not only
// at its start. It skips "-" entries and returns -1 when nothing matches.
int first_holding(const TLmOptionsPanel* panel, const QByteArray& typed)
{
    for (int i = 0; i < panel->itemTexts.size(); ++i)
        if (panel->itemTexts[i] != "-" && panel->itemTexts[i].contains(typed))
            return i;
    return -1;
}

} // namespace

void TOptPanelPopupMenu::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // Shift is not excluded, so capital letters and shifted symbols still count as typing.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && t.size() == 1 && t[0].isPrint()) {
        // Type-ahead: the first item holding what has been typed so far.
        Typed += t;
        // Matching is done in stored form, since that is the form the item texts are kept in.
        const QByteArray stored = lm_cell_store_text(Typed);
        const int i = Panel->findRoutine ? Panel->findRoutine(Panel, stored.constData())
                                         : first_holding(Panel, stored);
        // A miss or a greyed hit leaves the highlight where it was, but the letter stays in Typed,
        // so later letters keep extending the search text.
        if (i >= 0 && i < actions().size() && actions()[i]->isEnabled())
            setActiveAction(actions()[i]);
        // Printable keys never reach QMenu, so its own keyboard search does not run.
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        // Backspace only shortens the search text and searches nothing; on an empty text it does
        // nothing.
        Typed.chop(1);
        return;
    }
    // Keys such as arrows, Enter and Escape keep QMenu's usual handling.
    QMenu::keyPressEvent(event);
}
