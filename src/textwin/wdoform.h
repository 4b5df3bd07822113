// TWdoForm: the form that renders one text window, sized from the cell font,
// with its title panel, bottom button panel and the list of written controls.
#pragma once
#include <QList>
#include <QString>
#include <QWidget>
#include <cstdint>

class QEventLoop;
class QFrame;
class QLabel;
class QPushButton;
class TLabelSay;
class TLmStatusBar;
class TLmPopupMenu;
struct WINF;

using LmWdoActivate = void (*)(void* menu);
using LmWdoKeyAction = void (*)(int zero, int action);
class TWdoForm;

// The forms' state in one record, as the program starts: the title-close hook
// and the erase test (below) and the default caption. lm_wdoform_reset puts
// it back.
struct LmFormState {
    void (*title_close_hook)(TWdoForm* form) = nullptr;
    bool (*erase_keeps)(const void* table, const QWidget* control) = nullptr;
    QString default_caption;
    bool default_caption_set = false;
};
extern LmFormState lm_form_state;
void lm_wdoform_reset();

class TWdoForm : public QWidget
{
    Q_OBJECT

  public:
    // child: embedded in owner's form (it takes owner's metrics).
    TWdoForm(QWidget* owner, Qt::WindowFlags flags, bool child, int wno, WINF* record,
             bool mainForm);
    ~TWdoForm() override;

    LmWdoActivate OnWdoActivate = nullptr;
    void* WdoMenu = nullptr;
    bool IsKeyBar = false;
    bool IsMainForm = false;
    bool NotShown = true;
    int WdoNo = 0;
    int BtnOwner = 0;
    int BtnHost = 0;
    float CharWidth = 0;
    float CharHeight = 0;
    int Descent = 0;
    int BtnExtent = 0;
    // The field table being read in the window (set by the read loop for
    // every window that shows one of its fields), or null: EraBox spares the
    // controls of its fields.
    void* KeepList = nullptr;
    TLabelSay* lblTitle = nullptr;
    QFrame* pnlMazav = nullptr;
    QFrame* pnlBot = nullptr;
    // The window's own buttons (for a key bar: its set, on its owner's panel).
    QList<QPushButton*> EscButtons;
    // Key-bar windows whose sets are on this window's bar, the shown one
    // last; the own buttons show while it is empty.
    QList<TWdoForm*> BtnStack;
    QList<QPushButton*> OwnButtons;
    // The bottom panel's standard buttons (exit or home, escape, support).
    QList<QPushButton*> StdButtons;
    // The right-click menu of the window's own set (null when it offers none).
    TLmPopupMenu* WdoPopup = nullptr;
    QList<QWidget*> EraseList;
    QList<QWidget*> Panels;
    QList<QWidget*> BrowseGrids;
    bool Modal = false;
    bool BarSized = false;
    bool TitleAddsHeight = false;
    int BottomLineY = 0;
    int LabelTop = 0;
    int LabelLeft = 0;
    int LastSayTop = 0;
    int LastSayRight = 0;
    bool (*MsgFilter)(TWdoForm* form, QEvent* event) = nullptr;
    LmWdoKeyAction KeyAction = nullptr;

    // Main window furniture (slots filled by the main window's set-up and by
    // the menu and options-panel layers).
    TLmStatusBar* StatusBar = nullptr;
    QWidget* MenuSlot = nullptr;    // the menu bar, made by the menu layer
    QWidget* OptionsSlot = nullptr; // where the options panels go (the title panel)
    QLabel* Wallpaper = nullptr;
    int BottomGap = 0; // pixels between the bottom panel and the status bar

    void PanelFromTitle();
    void ReSizepnlMazav();
    void AddToErase(QWidget* control);
    void RemoveFromErase(QWidget* control);
    // Deletes every control of the erase list.
    void Werase();
    // Deletes the erase-list controls lying wholly inside the cells (clamped
    // to the virtual size), except the controls of KeepList's fields.
    void EraBox(int top, int left, int bottom, int right);
    void ControlErase(const char* className);

    // Shows the form and runs its own loop until it is hidden or closed.
    void ShowModal();
    void showWindow();
    void setCaptionText(const char* text);
    void setCaptionString(const QString& text);
    QString captionText() const { return caption_; }
    int clientWidth() const { return width(); }
    int clientHeight() const { return height(); }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QEventLoop* modalLoop_ = nullptr;
    QString caption_;
    bool activated_ = false;
};

// Called when the title-bar close of a modal form is pressed, before the
// program receives Shift+Escape; the main window's menu bar installs it so
// that the program ends after the running command, with no default command
// after it. Null: nothing more happens.
inline constexpr auto& lm_title_close_hook = lm_form_state.title_close_hook;
// Whether a control shows a field of a field table (KeepList); installed by
// the read loop. Null: EraBox spares nothing.
inline constexpr auto& lm_erase_keeps = lm_form_state.erase_keeps;

// The form of a window that wopen has just set up (parent -1 main form, 0
// application-owned, n embedded in window n).
TWdoForm* wdoform_create(int wno, int parent);
void wdoform_destroy(TWdoForm* form);
void wdoform_default_buttons(TWdoForm* form);
void wdoform_place_over_main(TWdoForm* form);
// A key bar shown: its set goes on top of its owner's bar (hiding the set
// shown there) and the main window's bottom panel shows. Nothing without an
// open owner.
void wdoform_push_keybar(TWdoForm* form);
// A key bar hidden: its set leaves its owner's bar and the set below shows.
void wdoform_pop_keybar(TWdoForm* form);
// A form going: its bar leaves its owner's bar, its buttons go (also those on
// another form's panel), and key bars shown on its bar count as not shown.
void wdoform_drop_buttons(TWdoForm* form);
void wdoform_set_default_caption(const char* text);
void wdoform_centre(TWdoForm* form, bool vertical);
// True for controls that take typed keys themselves (memos being edited).
bool wdoform_control_takes_keys(QWidget* focus);

// Caption of new windows (text 1181 until start-up sets the product caption).
QString wdoform_default_caption();
