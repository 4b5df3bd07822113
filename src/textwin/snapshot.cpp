// Window snapshots for scripts and tests.
#include "textwin/snapshot.h"

#include "shell/codepage.h"
#include "shell/state.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/controls.h"
#include "textwin/optpanel.h"
#include "textwin/statusbar.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace
{

struct Piece {
    QRect rect;
    QString text;
};

// A stored text as a reader of the screen reads it. In the right-to-left
// edition a text without a Hebrew letter (a folder, a number line built at
// run time) stands on the screen as it is stored and reads so too.
QString readable(const char* stored)
{
    if (!stored)
        return QString();
    if (LmBiDiMode == 1) {
        bool hebrew = false;
        for (const char* c = stored; *c && !hebrew; ++c)
            hebrew =
                static_cast<unsigned char>(*c) >= 0x80 && static_cast<unsigned char>(*c) <= 0x9A;
        if (!hebrew)
            return QString::fromStdU16String(lm_cp862_decode(stored));
    }
    return lm_cell_reading_text(stored);
}

// A button as the user tells it: its caption, a picture button by its
// picture.
QString button_name(const TLmKeyButton* b)
{
    if (b->PictureOnly)
        return QString::fromLatin1(b->Picture);
    return readable(b->Caption.constData()).trimmed();
}

// The buttons shown on f's bottom panel with their left edges, left to
// right: "=== buttons: 12 [Close] | 90 [BTHOME]".
QString bar_line(const TWdoForm* f)
{
    if (!f->pnlBot || !f->pnlBot->isVisibleTo(f))
        return QString();
    QList<TLmKeyButton*> shown;
    for (TLmKeyButton* b : f->pnlBot->findChildren<TLmKeyButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisibleTo(f))
            shown << b;
    if (shown.isEmpty())
        return QString();
    std::sort(shown.begin(), shown.end(),
              [](const TLmKeyButton* a, const TLmKeyButton* b) { return a->x() < b->x(); });
    QStringList items;
    for (const TLmKeyButton* b : shown)
        items
            << QString("%1 [%2]%3").arg(b->x()).arg(button_name(b)).arg(b->isEnabled() ? "" : "-");
    return "=== buttons: " + items.join(" | ");
}

QString label_text(const TLmLabel* l)
{
    return readable(l->Text.constData());
}

void collect(QWidget* w, QWidget* form, std::vector<Piece>& out)
{
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || !c->isVisibleTo(form) || c->inherits("TLmBaseStatusBar"))
            continue;
        if (auto* sub = qobject_cast<TWdoForm*>(c); sub && sub->isVisible())
            continue; // an embedded window is a window of its own
        QRect r(c->mapTo(form, QPoint(0, 0)), c->size());
        if (qobject_cast<QMenuBar*>(c))
            continue; // listed on its own line
        if (auto* l = qobject_cast<TLmLabel*>(c)) {
            QString t = label_text(l).trimmed();
            if (!t.isEmpty())
                out.push_back({r, t});
            continue;
        }
        if (auto* b = qobject_cast<TLmKeyButton*>(c)) {
            // "*" marks the button that Enter presses where buttons take the focus.
            QString mark = b->focusPolicy() != Qt::NoFocus && b->isDefault() ? "*" : "";
            out.push_back({r, "[" + button_name(b) + "]" + mark});
            continue;
        }
        if (auto* p = qobject_cast<TLmPanel*>(c)) {
            QString t = readable(p->Caption.constData()).trimmed();
            if (!t.isEmpty())
                out.push_back({r, t});
            continue;
        }
        if (auto* l = qobject_cast<QLabel*>(c)) {
            if (!l->text().trimmed().isEmpty())
                out.push_back({r, l->text().trimmed()});
            continue;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            QString t = b->text();
            t.remove(QChar(0x202D)).remove(QChar(0x202C)).remove('&');
            out.push_back({r, "[" + t.trimmed() + "]"});
            continue;
        }
        if (auto* m = qobject_cast<TLmMemo*>(c)) {
            out.push_back({r, "<" + m->toPlainText() + ">"});
            continue;
        }
        if (auto* cb = qobject_cast<TLmComboBox*>(c)) {
            out.push_back({r, "<" + readable(cb->ShownText.constData()).trimmed() + ">"});
            continue;
        }
        if (auto* v = qobject_cast<QAbstractItemView*>(c)) {
            QAbstractItemModel* model = v->model();
            if (model) {
                for (int row = 0; row < model->rowCount(); ++row) {
                    QStringList cells;
                    for (int col = 0; col < model->columnCount(); ++col)
                        cells << model->index(row, col).data().toString().trimmed();
                    QRect rr = v->visualRect(model->index(row, 0));
                    if (rr.isEmpty())
                        continue;
                    out.push_back({QRect(v->viewport()->mapTo(form, rr.topLeft()), rr.size()),
                                   cells.join(" | ")});
                }
            }
            continue;
        }
        collect(c, form, out);
    }
}

QStringList rows_in_reading_order(std::vector<Piece> pieces, bool rtl)
{
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        return a.rect.center().y() < b.rect.center().y();
    });
    QStringList lines;
    size_t i = 0;
    while (i < pieces.size()) {
        // Pieces whose middles lie within half a line of each other share a row.
        size_t j = i + 1;
        int half = std::max(4, pieces[i].rect.height() / 2);
        while (j < pieces.size() &&
               pieces[j].rect.center().y() - pieces[i].rect.center().y() <= half)
            ++j;
        std::vector<Piece> row(pieces.begin() + static_cast<long>(i),
                               pieces.begin() + static_cast<long>(j));
        std::sort(row.begin(), row.end(), [rtl](const Piece& a, const Piece& b) {
            return rtl ? a.rect.right() > b.rect.right() : a.rect.left() < b.rect.left();
        });
        QStringList texts;
        for (const Piece& p : row)
            texts << p.text;
        lines << texts.join("  ");
        i = j;
    }
    return lines;
}

} // namespace

QString lm_snapshot_text()
{
    QStringList out;
    for (int i = 1; i <= wno_active; ++i) {
        int wno = wdisplay[i];
        if (!wisopen(wno) || !(winfo[wno].flags & W_SHOWN) || !winfo[wno].form)
            continue;
        TWdoForm* f = winfo[wno].form;
        // The title a user sees: the window's own, else the caption of its
        // title bar (a window of its own has one; an embedded window not).
        QString title = winfo[wno].title ? readable(winfo[wno].title).trimmed() : QString();
        if (f->IsMainForm || (title.isEmpty() && f->isWindow()))
            title = f->captionText();
        out << QString("=== window %1: %2").arg(wno).arg(title);
        if (auto* bar = qobject_cast<QMenuBar*>(f->MenuSlot); bar && bar->isVisibleTo(f)) {
            // The top-level entries the menu bar shows.
            QStringList heads;
            for (QAction* a : bar->actions())
                if (a->isVisible())
                    heads << a->text().remove('&');
            out << "=== menu: " + heads.join(" | ");
        }
        std::vector<Piece> pieces;
        collect(f, f, pieces);
        // The title label is the heading already.
        if (f->lblTitle)
            pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                        [&](const Piece& p) { return p.text == title; }),
                         pieces.end());
        out << rows_in_reading_order(pieces, LmBiDiMode == 1);
        if (QString bar = bar_line(f); !bar.isEmpty())
            out << bar;
    }
    if (VcMainWdo && winfo[VcMainWdo].form && winfo[VcMainWdo].form->StatusBar) {
        // The fields as they stand on the screen, in reading order.
        QList<TLmLabel*> order = winfo[VcMainWdo].form->StatusBar->Fields;
        std::stable_sort(order.begin(), order.end(), [](const TLmLabel* a, const TLmLabel* b) {
            return LmBiDiMode == 1 ? a->x() > b->x() : a->x() < b->x();
        });
        QStringList fields;
        for (TLmLabel* l : order)
            fields << label_text(l).trimmed();
        out << "=== status: " + fields.join(" | ");
    }
    if (auto* m = qobject_cast<TOptPanelPopupMenu*>(QApplication::activePopupWidget())) {
        // An options panel's open menu: its items as read, "> " before the
        // current one, the highlighted one in brackets, a greyed one in
        // parentheses.
        QStringList items;
        const QList<QAction*> actions = m->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction* a = actions[i];
            QString t = a->isSeparator() ? "-" : a->property("lmClickText").toString();
            if (!a->isEnabled() && !a->isSeparator())
                t = "(" + t + ")";
            if (a == m->activeAction())
                t = "[" + t + "]"; // highlighted
            if (i == m->Panel->pickedIndex)
                t = "> " + t;
            items << t;
        }
        out << "=== options menu: " + items.join(" | ");
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            out << "=== message: " + box->windowTitle() + ": " + box->text();
    }
    return out.join('\n') + '\n';
}

QImage lm_snapshot_image()
{
    if (!VcMainWdo || !winfo[VcMainWdo].form)
        return QImage();
    TWdoForm* main = winfo[VcMainWdo].form;
    QImage image = main->grab().toImage();
    QPainter p(&image);
    QPoint origin = main->mapToGlobal(QPoint(0, 0));
    for (int i = 1; i <= wno_active; ++i) {
        int wno = wdisplay[i];
        if (!wisopen(wno) || wno == VcMainWdo || !winfo[wno].form)
            continue;
        TWdoForm* f = winfo[wno].form;
        if (!f->isWindow() || !f->isVisible())
            continue;
        QPoint at = f->mapToGlobal(QPoint(0, 0)) - origin;
        QPixmap pic = f->grab();
        p.drawPixmap(at, pic);
        p.setPen(Qt::black);
        p.drawRect(QRect(at, pic.size()).adjusted(0, 0, -1, -1));
    }
    if (auto* m = qobject_cast<TOptPanelPopupMenu*>(QApplication::activePopupWidget())) {
        // An options panel's open menu over the windows.
        p.drawPixmap(m->mapToGlobal(QPoint(0, 0)) - origin, m->grab());
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            QPoint at = box->mapToGlobal(QPoint(0, 0)) - origin;
            p.drawPixmap(at, box->grab());
        }
    }
    return image;
}
