// The right-click menu of a button set: the set's actions offered in it,
// ordered and grouped by the right-click table.
#pragma once
#include <QMenu>
#include <QPointer>

class TWdoForm;

class TLmPopupMenu : public QMenu
{
    Q_OBJECT

  public:
    TLmPopupMenu(QWidget* owner, int wno);
    int LmBiDiMode;
    int Wno; // the window whose set it offers
    // The form a chosen entry sends its key to.
    QPointer<TWdoForm> Target;
    // Each entry enabled exactly when the shown button with its key code is;
    // paste only while the clipboard holds text.
    void followButtons();
};

// Fills f's popup menu from its set's actions and popup flags (bit 0x01):
// entries not in the right-click table first (last to first) and a
// separator, then the table's entries in its order with separators between
// its groups. No entry: the menu is deleted.
void lmpopupitems(TWdoForm* f, const int* actions, const int* popupFlags, int count);
// The key codes of the entries in order, 0 for a separator (tests, options).
QList<int> lm_popup_codes(const TLmPopupMenu* m);
