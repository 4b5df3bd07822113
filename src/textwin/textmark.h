// The dialog that chooses bold, italic and underline for marked text.
#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

class TFrmTextMark : public QDialog
{
    Q_OBJECT

  public:
    explicit TFrmTextMark(QWidget* owner);
    QCheckBox* chkbxBold;
    QCheckBox* chkbxItalic;
    QCheckBox* chkbxUnderline;
    QPushButton* Button1;
};
