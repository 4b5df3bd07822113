// The preview window's widgets: the button row, the page counter and the
// page painted into one image at the chosen zoom. Only the shown page is
// kept; the rest stays with the engine as prepared draw operations.
#pragma once
#include "reports/report_page.h"
#include "reports/report_preview.h"

#include <QImage>
#include <QWidget>
#include <initializer_list>

class QLabel;
class QScrollArea;
class QToolButton;

enum : int {
    LM_ZOOM_FIT = 0,   // the whole page in the window
    LM_ZOOM_100 = 1,   // one band pixel per screen pixel
    LM_ZOOM_WIDTH = 2, // the page's width fills the window (the initial zoom)
};

// The buttons, in their order on the row; their object names are
// "preview_<name>" (zoomfit, zoom100, zoomwidth, first, prev, next, last,
// goto, print, close).
enum : int {
    LM_PV_ZOOM_FIT = 0,
    LM_PV_ZOOM_100,
    LM_PV_ZOOM_WIDTH,
    LM_PV_FIRST,
    LM_PV_PREV,
    LM_PV_NEXT,
    LM_PV_LAST,
    LM_PV_GOTO,
    LM_PV_PRINT,
    LM_PV_CLOSE,
    LM_PV_BUTTONS,
};

class LmPreviewPageView;

class LmPreviewWindow : public QWidget
{
  public:
    explicit LmPreviewWindow(const LmPreviewSource& source, QWidget* owner);

    // Shows page `number` (kept within 1 .. prepared pages); 0, or -1 when the
    // engine cannot give it.
    int show_page(int number);
    void set_zoom(int zoom);
    // Counter and print button after pages were prepared.
    void update_state();

    int current_page() const { return page_.number; }
    int zoom() const { return zoom_; }
    QToolButton* button(int which) const { return buttons_[which]; }
    QString counter_text() const;
    // The shown page as the window paints it (null before the first page).
    const QImage& page_image() const { return image_; }
    // Scrolls the page by a tenth of the window (dir -1 up, 1 down).
    void scroll_page(int dir);

    // What a click on a button or the title-bar close asks of the loop.
    void (*on_button)(int which) = nullptr;
    void (*on_close)() = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void render();
    double scale_for(int zoom) const;

    const LmPreviewSource& source_;
    LmReportPage page_;
    QImage image_;
    int zoom_ = LM_ZOOM_WIDTH;
    QToolButton* buttons_[LM_PV_BUTTONS] = {};
    QLabel* counter_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    LmPreviewPageView* view_ = nullptr;
    QSize viewport_;
};

// A catalogue text in reading order with its placeholders filled with (at
// most two) numbers as lm_format_text fills them.
QString lm_preview_text(int number, std::initializer_list<int> values = {});

// Records a Qt key press for the key reader, as the program's own windows do
// (the application's recorder leaves windows of other kinds alone).
void lm_preview_record_key(QKeyEvent* event);

// The open preview's window, null when none is open.
LmPreviewWindow* lm_preview_window();
