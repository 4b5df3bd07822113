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
struct WINF;

using LmWdoActivate = void (*)(void* menu);
using LmWdoKeyAction = void (*)(int zero, int action);
class TWdoForm;

// The forms' state in one record, as the program starts: the title-close hook
// (below) and the default caption. lm_wdoform_reset puts it back.
struct LmFormState {
    void (*title_close_hook)(TWdoForm* form) = nullptr;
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
    void* KeepList = nullptr;
    TLabelSay* lblTitle = nullptr;
    QFrame* pnlMazav = nullptr;
    QFrame* pnlBot = nullptr;
    QList<QPushButton*> EscButtons;
    QList<QList<QPushButton*>> BtnStack;
    QList<QPushButton*> OwnButtons;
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
    void Werase();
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
// program receives Shift+Escape (the menu layer ends its loop after the
// running command). Null: nothing more happens.
inline constexpr auto& lm_title_close_hook = lm_form_state.title_close_hook;

// The form of a window that wopen has just set up (parent -1 main form, 0
// application-owned, n embedded in window n).
TWdoForm* wdoform_create(int wno, int parent);
void wdoform_destroy(TWdoForm* form);
void wdoform_default_buttons(TWdoForm* form);
void wdoform_place_over_main(TWdoForm* form);
void wdoform_push_keybar(TWdoForm* form);
void wdoform_pop_keybar(TWdoForm* form);
void wdoform_set_default_caption(const char* text);
void wdoform_centre(TWdoForm* form, bool vertical);
// True for controls that take typed keys themselves (memos being edited).
bool wdoform_control_takes_keys(QWidget* focus);

// Caption of new windows (text 1181 until start-up sets the product caption).
QString wdoform_default_caption();
