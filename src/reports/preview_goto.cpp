// The go-to-page dialog of the preview.
#include "reports/preview_goto.h"

#include "reports/preview_window.h"
#include "shell/state.h"
#include "textwin/keys.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Keys and the title-bar close go to the key reader, not to the widgets.
class GotoDialog : public QDialog
{
  public:
    using QDialog::QDialog;

  protected:
    // Keys go to the preview's key recorder, so getone in the loop below reads them like any other
    // key.
    void keyPressEvent(QKeyEvent* event) override { lm_preview_record_key(event); }
    void closeEvent(QCloseEvent* event) override
    {
        // The close is refused here; the recorded Escape makes the loop return 0, and the dialog,
        // living on the stack, goes away on return.
        event->ignore();
        lm_record_key(0x1B, 0);
    }
};

int page_of(const QString& field, int count)
{
    bool ok = false;
    int n = field.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > count)
        return 1;
    return n;
}
} // namespace

int lm_preview_goto_dialog(QWidget* owner, int current, int count, int answer, const int* abandon)
{
    // In script mode no dialog is built; an answer larger than count gives page 1.
    if (answer > 0)
        return page_of(QString::number(answer), count);
    GotoDialog dialog(owner);
    dialog.setObjectName("frmInputQuery");
    dialog.setWindowTitle(lm_preview_text(2091, {count}));
    if (LmBiDiMode)
        dialog.setLayoutDirection(Qt::RightToLeft);
    auto* label = new QLabel(lm_preview_text(2092), &dialog);
    auto* field = new QLineEdit(&dialog);
    field->setObjectName("MaskEdit1");
    // Four characters match the loop's own limit; the field takes no focus, so only the loop edits
    // its text, through setText.
    field->setMaxLength(4);
    field->setFocusPolicy(Qt::NoFocus);
    field->setLayoutDirection(Qt::LeftToRight);
    QFontMetrics fm(field->font());
    field->setFixedWidth(fm.horizontalAdvance("00000") + 16);
    // Qt's own button texts: Hebrew where the program loaded Qt's Hebrew.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    QPushButton* cancel = box->button(QDialogButtonBox::Cancel);
    ok->setFocusPolicy(Qt::NoFocus);
    cancel->setFocusPolicy(Qt::NoFocus);
    // The buttons answer through the key reader too, as Enter and Escape.
    QObject::connect(ok, &QPushButton::clicked, [] { lm_record_key(0x0D, 0); });
    QObject::connect(cancel, &QPushButton::clicked, [] { lm_record_key(0x1B, 0); });

    auto* entry = new QHBoxLayout;
    entry->addWidget(label);
    entry->addWidget(field);
    entry->addStretch(1);
    auto* col = new QVBoxLayout(&dialog);
    col->addLayout(entry);
    col->addWidget(box);

    // text mirrors the field and is the value the loop edits and returns.
    QString text = QString::number(current);
    field->setText(text);
    field->selectAll();

    // Wide enough for its whole caption in the title bar.
    dialog.setMinimumWidth(QFontMetrics(dialog.font()).horizontalAdvance(dialog.windowTitle()) +
                           140);
    dialog.adjustSize();
    // Centres the dialog over the owner; without an owner its place is left to the window system.
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.show();
    dialog.activateWindow();
    dialog.setFocus();
    // With current page 12, typing 5 gives "5", not "125".
    bool fresh = true; // the first digit replaces the proposed page
    for (;;) {
        int key = getone();
        // abandon is seen only after getone returns a key.
        if (abandon && *abandon)
            return 0;
        if (key == K_ENTER)
            return page_of(text, count);
        if (key == K_ESC)
            return 0;
        if (key >= '0' && key <= '9') {
            if (fresh)
                text.clear();
            // A fifth digit is ignored.
            if (text.size() < 4)
                text += QChar(key);
        } else if (key == K_BS) {
            // Backspace on the proposed page clears it entirely; chop on an empty text does
            // nothing.
            if (fresh)
                text.clear();
            text.chop(1);
        } else if (key == K_DEL) {
            text.clear();
        } else {
            // Other keys change nothing and leave the proposal fresh.
            continue;
        }
        fresh = false;
        field->setText(text);
    }
}
