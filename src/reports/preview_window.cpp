// The preview window's widgets: button row, page counter, the shown page.
#include "reports/preview_window.h"

#include "reports/report_paint.h"
#include "reports/report_state.h"
#include "shell/state.h"
#include "shell/text_format.h"
#include "shell/texts.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{
constexpr int page_margin = 12; // grey around the page, screen pixels

// Button icons are drawn here: the program ships no bitmaps for them.
QIcon glyph_icon(const QString& glyph, int point_size)
{
    // 24 by 24 matches the icon size the buttons are given.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f("DejaVu Sans");
    f.setPointSize(point_size);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(pm.rect(), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

// Draws either a printer or a sheet with three lines of text.
QIcon page_icon(bool printer)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    if (printer) {
        p.setBrush(Qt::white);
        p.drawRect(7, 3, 10, 8);
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(3, 10, 18, 8);
        p.setBrush(Qt::white);
        p.drawRect(7, 15, 10, 6);
    } else {
        p.setBrush(Qt::white);
        p.drawRect(6, 3, 12, 18);
        p.drawLine(9, 8, 15, 8);
        p.drawLine(9, 12, 15, 12);
        p.drawLine(9, 16, 15, 16);
    }
    return QIcon(pm);
}
} // namespace

// The page itself: paints the window's current image centred on grey.
class LmPreviewPageView : public QWidget
{
  public:
    // The view paints the window's image through this pointer; render reassigns that same member,
    // so the pointer stays valid for the window's life.
    explicit LmPreviewPageView(const QImage* image) : image_(image)
    {
        setAutoFillBackground(false);
        // paintEvent fills the whole rectangle, so nothing behind it needs drawing.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void resize_for(QSize viewport)
    {
        QSize want = image_->size() + QSize(2 * page_margin, 2 * page_margin);
        // Never smaller than the viewport, so a small page is centred; larger when the page and
        // its margins exceed it, which brings the scroll bars.
        setFixedSize(want.expandedTo(viewport));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (image_->isNull())
            return;
        // Horizontally centred, at least a margin from the edge; vertically the next lines keep
        // the page at the top margin in either case.
        int x = std::max(page_margin, (width() - image_->width()) / 2);
        int y = std::max(page_margin, (height() - image_->height()) / 2);
        if (height() > image_->height() + 2 * page_margin)
            y = page_margin;
        // A dark copy offset by 3 pixels is the page's shadow.
        p.fillRect(x + 3, y + 3, image_->width(), image_->height(), QColor(70, 70, 70));
        p.drawImage(x, y, *image_);
    }

  private:
    const QImage* image_;
};

QString lm_preview_text(int number, std::initializer_list<int> values)
{
    // Filled in the stored form, whose placeholders name their values where
    // the visual order of a right-to-left text moves them.
    const char* text = lm_text(number);
    if (values.size() == 0)
        return lm_cell_reading_text(text);
    // Only the first two values are used; a missing second one is 0.
    char out[512];
    int args[2] = {0, 0};
    int i = 0;
    for (int v : values)
        if (i < 2)
            args[i++] = v;
    lm_format_text(out, sizeof out, text, {args[0], args[1]});
    return lm_cell_reading_text(out);
}

void lm_preview_record_key(QKeyEvent* event)
{
    lm_record_key_event(event);
}

LmPreviewWindow::LmPreviewWindow(const LmPreviewSource& source, QWidget* owner)
    : QWidget(owner, Qt::Window), source_(source)
{
    setObjectName("preview");
    setWindowTitle(lm_cell_reading_text(lm_text(2035)));
    if (LmBiDiMode)
        setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    // Back and forward point the other way in the right-to-left layout.
    bool rtl = LmBiDiMode != 0;
    const struct {
        const char* name;
        int hint;
        QIcon icon;
    } made[LM_PV_BUTTONS] = {
        {"zoomfit", 2047, page_icon(false)},
        {"zoom100", 2048, glyph_icon("1:1", 8)},
        {"zoomwidth", 2049, glyph_icon(QString(QChar(0x2194)), 14)},
        {"first", 2050, glyph_icon(QString(QChar(rtl ? 0x21E5 : 0x21E4)), 14)},
        {"prev", 2051, glyph_icon(QString(QChar(rtl ? 0x25B6 : 0x25C0)), 12)},
        {"next", 2052, glyph_icon(QString(QChar(rtl ? 0x25C0 : 0x25B6)), 12)},
        {"last", 2053, glyph_icon(QString(QChar(rtl ? 0x21E4 : 0x21E5)), 14)},
        {"goto", 2054, glyph_icon("#", 12)},
        {"print", 2055, page_icon(true)},
        {"close", 2057, QIcon()},
    };
    // The index i doubles as the button's LM_PV_ constant: it is what on_button receives and where
    // buttons_ stores it, so the table's order must follow those constants.
    for (int i = 0; i < LM_PV_BUTTONS; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("preview_") + made[i].name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(lm_preview_text(made[i].hint));
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        // Close is the only button shown as text; its table icon is empty.
        if (i == LM_PV_CLOSE) {
            b->setText(lm_preview_text(2056));
            b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            b->setIcon(made[i].icon);
        }
        connect(b, &QToolButton::clicked, this, [this, i] {
            // Without on_button a click does nothing.
            if (on_button)
                on_button(i);
        });
        buttons_[i] = b;
        row->addWidget(b);
        // Gaps separate the zoom group and the navigation group; the stretch after the counter
        // pushes Close to the far end.
        if (i == LM_PV_ZOOM_WIDTH || i == LM_PV_GOTO)
            row->addSpacing(12);
        if (i == LM_PV_PRINT) {
            counter_ = new QLabel(this);
            counter_->setObjectName("preview_counter");
            row->addSpacing(12);
            row->addWidget(counter_);
            row->addStretch(1);
        }
    }
    // Not complete yet: no printing from a report still being prepared.
    buttons_[LM_PV_PRINT]->setEnabled(false);
    // Hidden for preview-only sources; update_state keeps it disabled too.
    if (source_.preview_only)
        buttons_[LM_PV_PRINT]->hide();

    scroll_ = new QScrollArea(this);
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Not resizable: resize_for sets the view's size, and the scroll area adds bars when it
    // exceeds the viewport.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignCenter);
    view_ = new LmPreviewPageView(&image_);
    scroll_->setWidget(view_);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The zooms that follow the window follow its page area (scroll bars
    // coming and going included).
    scroll_->viewport()->installEventFilter(this);

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addLayout(row);
    col->addWidget(scroll_, 1);
}

QString LmPreviewWindow::counter_text() const
{
    return counter_->text();
}

double LmPreviewWindow::scale_for(int zoom) const
{
    const LmReportPaper& paper = lm_report.paper;
    // The room is the viewport less the grey margin on each side.
    QSize room = scroll_->viewport()->size() - QSize(2 * page_margin, 2 * page_margin);
    double across = std::max(1, paper.width);
    double down = std::max(1, paper.height);
    // 1:1 ignores the room: one paper unit per screen pixel.
    if (zoom == LM_ZOOM_100)
        return 1.0;
    // Page width leaves room for the vertical scroll bar it will need.
    double w = room.width() -
               (zoom == LM_ZOOM_WIDTH ? scroll_->verticalScrollBar()->sizeHint().width() : 0);
    double s = w / across;
    if (zoom == LM_ZOOM_FIT)
        s = std::min(s, room.height() / down);
    // Kept between a tenth and eight times, also for a viewport smaller than the margins.
    return std::clamp(s, 0.1, 8.0);
}

void LmPreviewWindow::render()
{
    const LmReportPaper& paper = lm_report.paper;
    double s = scale_for(zoom_);
    if (page_.number < 1) {
        // Without a page the image is null and the view shows grey only.
        image_ = QImage();
    } else {
        QSize size(static_cast<int>(paper.width * s + 0.5),
                   static_cast<int>(paper.height * s + 0.5));
        // The image is reallocated only when the size changes; otherwise it is cleared and reused.
        if (image_.size() != size)
            image_ = QImage(size, QImage::Format_RGB32);
        image_.fill(Qt::white);
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Page painting is relative to the printable area, offset from the paper's edge.
        p.translate(paper.left * s, paper.top * s);
        lm_report_paint_page(&p, page_, s);
    }
    // The view is resized before repainting so the new size is centred.
    view_->resize_for(scroll_->viewport()->size());
    view_->update();
}

int LmPreviewWindow::show_page(int number)
{
    int count = source_.page_count ? source_.page_count() : 0;
    // The number is kept within 1 .. count; with no pages it is 1.
    number = std::clamp(number, 1, std::max(1, count));
    LmReportPage page;
    // On failure the previous page_ stays shown.
    if (!source_.page || source_.page(number, &page) != 0) {
        update_state(); // a report of no page still says so
        return -1;
    }
    page_ = std::move(page);
    // A source that leaves the number unset gets the requested one.
    if (page_.number < 1)
        page_.number = number;
    render();
    // A newly shown page starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
    update_state();
    return 0;
}

void LmPreviewWindow::set_zoom(int zoom)
{
    zoom_ = zoom;
    render();
}

void LmPreviewWindow::update_state()
{
    int count = source_.page_count ? source_.page_count() : 0;
    // A page number below 0 is shown as 0.
    counter_->setText(lm_preview_text(2044, {std::max(page_.number, 0), count}));
    // Printing stays disabled until the source exists and reports the report complete.
    bool complete = source_.complete && source_.complete();
    buttons_[LM_PV_PRINT]->setEnabled(complete && !source_.preview_only);
}

void LmPreviewWindow::scroll_page(int dir)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    // One step is a tenth of the viewport's height, at least one pixel.
    bar->setValue(bar->value() + dir * std::max(1, scroll_->viewport()->height() / 10));
}

void LmPreviewWindow::keyPressEvent(QKeyEvent* event)
{
    lm_preview_record_key(event);
}

void LmPreviewWindow::closeEvent(QCloseEvent* event)
{
    // The title-bar close asks the engine like the close button; the loop
    // closes the window itself when the engine agrees.
    event->ignore();
    if (on_close)
        on_close();
}

bool LmPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        QSize now = scroll_->viewport()->size();
        // viewport_ holds the last size seen, so a resize to the same size renders nothing.
        if (now != viewport_) {
            viewport_ = now;
            // Fit and width zooms depend on the viewport and are rendered again; at 1:1 only the
            // view's size follows.
            if (zoom_ != LM_ZOOM_100)
                render();
            else
                view_->resize_for(now);
        }
    }
    return QWidget::eventFilter(watched, event);
}
