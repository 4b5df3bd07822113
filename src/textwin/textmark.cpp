// The text-marking dialog: three check boxes and a confirm button.
#include "textwin/textmark.h"

#include <QCheckBox>
#include <QPushButton>

// Builds a fixed 250 by 152 pixel dialog whose three check boxes start unchecked and stay public
// through their member pointers; the dialog itself never reads them.
TFrmTextMark::TFrmTextMark(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QString::fromUtf8("הדגשת הטקסט"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(250, 152);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(13);
    setFont(f);
    // Each entry holds the address of the member to fill, so the loop below sets all three public
    // pointers; the boxes stand 32 pixels apart from y 16.
    struct Box {
        QCheckBox** place;
        const char* caption;
        int y;
    } boxes[] = {
        {&chkbxBold, "Bold", 16}, {&chkbxItalic, "Italic", 48}, {&chkbxUnderline, "Underline", 80}};
    for (const Box& b : boxes) {
        auto* c = new QCheckBox(QString::fromLatin1(b.caption), this);
        c->setLayoutDirection(Qt::RightToLeft); // the text stands left of the box
        c->setGeometry(72, b.y, 97, 17);
        *b.place = c;
    }
    // The copies are taken after setFont, so each keeps Liberation Sans at 13 pixels and each
    // caption shows the style its box selects.
    QFont bold = font(), italic = font(), underline = font();
    bold.setBold(true);
    italic.setItalic(true);
    underline.setUnderline(true);
    chkbxBold->setFont(bold);
    chkbxItalic->setFont(italic);
    chkbxUnderline->setFont(underline);
    Button1 = new QPushButton(QString::fromUtf8("אישור"), this);
    Button1->setGeometry(92, 119, 75, 25);
    // The only button accepts; closing from the title bar takes QDialog's reject path.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}
