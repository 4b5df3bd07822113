// One options panel of the main window's title row: a plain panel showing a
// text, or a drop-down panel whose menu (drawn by us, with a key box before
// each choice and a marker at the current one) offers choices that reach the
// running screen as keys or through the panel's pick routine.
#pragma once
#include "textwin/controls.h"

#include <QByteArray>
#include <QList>
#include <QMenu>
#include <QPixmap>

class QAction;
class QToolButton;
class TLmOptionsPanel;

// Owner-drawn menu of a drop-down panel; the panel opens it.
class TOptPanelPopupMenu : public QMenu
{
    Q_OBJECT

  public:
    explicit TOptPanelPopupMenu(TLmOptionsPanel* panel);
    TLmOptionsPanel* Panel;
    QPixmap Marker; // the current item's marker, by the reading direction
    // What has been typed since the menu dropped down (type-ahead).
    QString Typed;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

using LmOptFill = void (*)(TLmOptionsPanel* panel, TOptPanelPopupMenu* menu);
using LmOptPick = void (*)(TLmOptionsPanel* panel, TOptPanelPopupMenu* menu, QAction* item);
using LmOptFilter = int (*)(TLmOptionsPanel* panel, QAction* item);
// Type-ahead: the index of the item that the typed text (stored form)
// selects, -1 for none.
using LmOptFind = int (*)(TLmOptionsPanel* panel, const char* typed);

class TLmOptionsPanel : public TLmPanel
{
    Q_OBJECT

  public:
    // hint: stored text; empty or null makes a plain panel. width in
    // characters, height in pixels; style 1 bold, 2 italic, 4 underline.
    // Lists are null-terminated arrays of text names (any may be null):
    // list2 the items, list1 their key boxes, list3 one entry per item that
    // gets a key box, list4 the items' key texts ("F2", "Ctrl+Enter");
    // values the items' tags (synthesized key codes), as long as list2.
    TLmOptionsPanel(QWidget* owner, const char* hint, int top, int left, int width, int height,
                    const QColor& textColour, const QColor& colour, int style,
                    const char* const* list1, const char* const* list2, const char* const* list3,
                    const char* const* list4, const int* values, LmOptFill fill, LmOptPick pick);
    ~TLmOptionsPanel() override;

    bool DropDown = false;
    QByteArray Hint;             // stored form; text 1170 and the hint given
    QList<QByteArray> itemTexts; // stored form, one per item
    QList<QByteArray> boxTexts;  // stored form
    QList<int> actions;          // action numbers, one per item, or empty
    int pickedIndex = -1;
    unsigned char langSwitchable = 0;
    unsigned char picked = 0;
    LmOptFill fillRoutine = nullptr;
    LmOptPick pickRoutine = nullptr;
    LmOptFilter clickFilter = nullptr;
    LmOptFind findRoutine = nullptr; // null: the first item text holding it
    TOptPanelPopupMenu* Menu = nullptr;
    QToolButton* DropButton = nullptr;

    // Rebuilds the menu and the text lists; nothing when list2 is null or
    // the panel has no menu. actions: one action number per item or null.
    void FormOptionsPanelLists(const char* const* list1, const char* const* list2,
                               const char* const* list3, const char* const* list4,
                               const int* values, const int* actions);
    // Drops the menu down (after the fill routine); nothing without items.
    void ShowThePopUp();
    // A drop-down panel with items: it shows the hand cursor and its hint.
    bool isActive() const;
    // What a pick of item index does (the menu's items call it).
    void itemPicked(int index);
    // The item's index in the menu, -1 when it is not one of its items.
    int indexOf(const QAction* item) const;
    // Where the menu drops down (screen coordinates).
    QPoint popupPos() const;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void OptPanelClick();
    void OptPanelMouseMove();
    void placeDropButton();
};

// The main window's options panel n (1 to 5) as a TLmOptionsPanel, or null.
TLmOptionsPanel* lm_optpanel(int wno, int n);

// An options panel's menu is open: the key goes to it (as a typed key
// would). False when none is open. For scripts, whose keys are recorded
// rather than typed.
bool lm_optpanel_menu_key(int vk, int shift, char32_t ch);
