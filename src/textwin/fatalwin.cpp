// The fatal-error window: category box, then the framed report, one key.
#include "textwin/fatalwin.h"

#include "shell/fatal.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/cells.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFrame>
#include <QMessageBox>

namespace
{

// Attribute values for atsaya; BOLD is OR'd onto a colour.
enum : std::uint32_t { RED = 14, BLACK = 2, BOLD = 0x10000 };

// Shows the box without modality and waits in getone. The finished handler turns OK or closing
// into key 13 only while "waiting" is set, so hiding and deleting the box afterwards sends no
// extra key.
void category_box(const char* category)
{
    // A standard box; its OK (or any key) goes through the key reader.
    auto* box = new QMessageBox(QMessageBox::Critical, wdoform_default_caption(),
                                lm_cell_reading_text(category), QMessageBox::Ok);
    box->setObjectName("LmCategoryBox");
    // The box is deleted explicitly below, not when it closes.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowModality(Qt::NonModal);
    QObject::connect(box, &QMessageBox::finished, box, [box]() {
        if (box->property("waiting").toBool())
            lm_send_keydown(nullptr, 13);
    });
    box->setProperty("waiting", true);
    box->show();
    getone();
    box->setProperty("waiting", false);
    box->hide();
    delete box;
}

} // namespace

void lm_fatal_window(const LmFatalReport& r)
{
    // Restores the cursor so an override cursor does not stay over the report.
    QApplication::restoreOverrideCursor();
    vcerrno = 0;
    category_box(r.category);
    int previous = wcurrent;
    int wno =
        cbwopen_nocheck(0, 17, 10, 72, lm_text(4045), W_DIALOG | W_SHOWN | W_BORDER, 0, 0, 3, 176);
    // If the window cannot open, the category box is all the user sees.
    if (wno < 0)
        return;
    TWdoForm* f = winfo[wno].form;
    if (f->lblTitle)
        f->lblTitle->applyAttribute(RED | BOLD), f->lblTitle->update();
    wselect(wno);
    atpush(AT_CENTRE);
    TLabelSay* first = atsaya(1, 0, r.first_line, RED | BOLD);
    if (first) {
        QFont font = first->font();
        font.setUnderline(true);
        first->setFont(font);
        first->fitToText();
        // Refitted to the underlined text, then centred in the form.
        first->move((f->width() - first->width()) / 2, first->y());
    }
    atsaya(3, 0, r.category, RED);
    atsaya(4, 0, r.hint, RED);
    QFrame* frame = box(1, 2, 4, winfo[wno].cols - 3);
    if (frame)
        frame->setGeometry(frame->x(), frame->y() - 5, frame->width(), frame->height() + 10);
    atsaya(6, 0, r.message_line, BLACK);
    atsaya(7, 0, r.place, BLACK);
    atpop();
    static const int enter_action[] = {33};
    wbuttonsa(wno, 1, enter_action, 1);
    wshow(wno);
    // The keyboard filter is removed while the one key is read, and put back afterwards.
    LmKbFunc filter = setkbfunc(nullptr);
    bell();
    getone();
    setkbfunc(filter);
    wclose(wno);
    // The window that was current before comes back, if it is still open.
    if (wisopen(previous))
        wselect(previous);
}

void lm_install_fatal_window()
{
    lm_set_fatal_presenter(lm_fatal_window);
}
