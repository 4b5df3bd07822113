// TLmOptionsPanel: building, forming the menu's lists, dropping it down and
// picking an item.
#include "textwin/optpanel.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/actions.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/optpanels.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace
{

// Pixels; it is also stored in DropButtonWidth.
constexpr int drop_button_width = 11;

// A null list counts as empty.
int list_length(const char* const* list)
{
    int n = 0;
    while (list && list[n])
        ++n;
    return n;
}

QString reading(const QByteArray& stored)
{
    return lm_cell_reading_text(stored.constData());
}

// The width of a character of a font: the larger of "0" and "a", plus a half.
int char_width(const QFont& font)
{
    QFontMetricsF m(font);
    // Rounds the wider advance to the nearest pixel: 7.2 gives 7, 7.6 gives 8.
    return static_cast<int>(std::max(m.horizontalAdvance('0'), m.horizontalAdvance('a')) + 0.5);
}

TWdoForm* main_form()
{
    return wisopen(VcMainWdo) ? winfo[VcMainWdo].form : nullptr;
}

// A pick reaches the running screen as its key: through the current window,
// which is the one reading.
void send_key(int code)
{
    if (!code)
        return;
    // Falls back to the main form when the current window is not open or has no form.
    TWdoForm* f = wisopen(wcurrent) && winfo[wcurrent].form ? winfo[wcurrent].form : main_form();
    lm_send_keydown(f, code);
}

} // namespace

// The panel stays hidden while it is built and is shown at the end. A non-empty hint makes a
// drop-down panel with a menu and a drop button; otherwise it is a plain sunken panel.
TLmOptionsPanel::TLmOptionsPanel(QWidget* owner, const char* hint, int top, int left, int width,
                                 int height, const QColor& textColour, const QColor& colour,
                                 int style, const char* const* list1, const char* const* list2,
                                 const char* const* list3, const char* const* list4,
                                 const int* values, LmOptFill fill, LmOptPick pick)
    : TLmPanel(owner)
{
    hide();
    Caption.clear();
    DropDown = hint && *hint;
    if (DropDown)
        Hint = lm_cell_store_text(lm_cell_reading_text(lm_text(1170)) + lm_cell_reading_text(hint));
    // The menu font as it is, not mixed with the cell font of the form.
    QFont font = QApplication::font("QMenu");
    font.setResolveMask(QFont::AllPropertiesResolved);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    TWdoForm* m = main_form();
    // With no main form cw is 0, so a bold font keeps its weight.
    const float cw = m ? m->CharWidth : 0;
    int x = char_width(font);
    // A bold font wider than the cell font loses its weight: the row must
    // hold its panels.
    if (cw > 0 && x > cw && font.bold()) {
        font.setBold(false);
        x = char_width(font);
    }
    setFont(font);
    // width is in characters of the chosen font, e.g. 10 characters of 8 pixels give 80. A plain
    // panel is moved down by 1 and made 2 pixels shorter.
    setGeometry(left, DropDown ? top : top + 1, width * x, DropDown ? height : height - 2);
    QPalette pal = palette();
    if (DropDown) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        BevelWidth = 2;
        pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    } else {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        BevelWidth = 0;
        pal.setColor(QPalette::WindowText, textColour);
        pal.setColor(QPalette::Window, colour);
    }
    setPalette(pal);
    setMouseTracking(true);
    if (DropDown) {
        Menu = new TOptPanelPopupMenu(this);
        // Without list2 the menu stays empty until the fill routine or a later
        // FormOptionsPanelLists call fills it.
        if (list2)
            FormOptionsPanelLists(list1, list2, list3, list4, values, nullptr);
        fillRoutine = fill;
        pickRoutine = pick;
        setLayoutDirection(LmBiDiMode == 1 ? Qt::RightToLeft : Qt::LeftToRight);
        DropButton = new QToolButton(this);
        DropButton->setObjectName("DropDown");
        DropButton->setAutoRaise(true);
        DropButton->setFocusPolicy(Qt::NoFocus);
        DropButton->setIcon(QIcon(QPixmap(":/panels/dropdn.png")));
        DropButton->setToolTip(reading(Hint));
        DropButton->setMouseTracking(true);
        QObject::connect(DropButton, &QToolButton::clicked, this, [this] { OptPanelClick(); });
        ActiveOptions = true;
        DropButtonWidth = drop_button_width;
        // Needs BevelWidth, which is set above; resizeEvent places the button again on each
        // resize.
        placeDropButton();
    } else {
        setCursor(Qt::ArrowCursor);
    }
    show();
}

TLmOptionsPanel::~TLmOptionsPanel() = default;

void TLmOptionsPanel::placeDropButton()
{
    if (!DropButton)
        return;
    const int edge = 2 * BevelWidth;
    // E.g. height 24 and bevel 2 give a 11 x 16 button at (4, 4); the height never goes below 4.
    DropButton->setGeometry(edge, edge, drop_button_width, std::max(4, height() - 4 * BevelWidth));
}

void TLmOptionsPanel::resizeEvent(QResizeEvent* event)
{
    TLmPanel::resizeEvent(event);
    placeDropButton();
}

// Each list2 entry, a "-" separator included, adds one text and one menu action in order. Indexes
// in itemTexts, values, actions and the menu therefore line up. With acts, an item whose action
// has key code 0 is disabled.
void TLmOptionsPanel::FormOptionsPanelLists(const char* const* list1, const char* const* list2,
                                            const char* const* list3, const char* const* list4,
                                            const int* values, const int* acts)
{
    if (!list2 || !Menu)
        return;
    itemTexts.clear();
    boxTexts.clear();
    Menu->clear();
    const int n = list_length(list2), n1 = list_length(list1), n4 = list_length(list4);
    for (int i = 0; i < n; ++i) {
        const QByteArray text = lm_text_by_name(list2[i]);
        itemTexts << text;
        const bool enabled = !acts || lm_action_keycode(acts[i]) != 0;
        if (std::strcmp(list2[i], "-") == 0) {
            QAction* s = Menu->addSeparator();
            s->setObjectName(QString("OP%1").arg(i));
            continue;
        }
        // With a key box text the item shows it after its own text.
        QString caption =
            list1 && i < n1
                ? QString("    %1   %2    ").arg(reading(text), reading(lm_text_by_name(list1[i])))
                : QString("    %1    ").arg(reading(text));
        QAction* a = Menu->addAction(caption);
        a->setObjectName(QString("OP%1").arg(i));
        // What a user reads as the item (scripts click it by that).
        a->setProperty("lmClickText", reading(text).trimmed());
        if (list4 && i < n4 && *list4[i]) {
            a->setShortcut(QKeySequence::fromString(lm_key_name_for_menu(list4[i])));
            // Only while the menu is open: outside it keys go to the screen.
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        a->setCheckable(false);
        a->setEnabled(enabled);
        a->setData(values ? values[i] : 0);
        // i is captured by value, so each action reports its list position to itemPicked. Because
        // the menu was cleared above, that position is also its index in Menu->actions().
        QObject::connect(a, &QAction::triggered, this, [this, i] { itemPicked(i); });
    }
    // Two parts: one entry per list3 name holding the list1 text at the same position (empty past
    // list1's end), then the raw list1 names. E.g. three of each give six entries.
    for (int j = 0, n3 = list_length(list3); j < n3; ++j)
        boxTexts << QByteArray(j < n1 ? lm_text_by_name(list1[j]) : "");
    for (int j = 0; j < n1; ++j)
        boxTexts << QByteArray(list1[j]);
    if (acts)
        actions = QList<int>(acts, acts + n);
    else
        actions.clear();
    update();
}

bool TLmOptionsPanel::isActive() const
{
    return DropDown && Menu && !Menu->actions().isEmpty();
}

QPoint TLmOptionsPanel::popupPos() const
{
    TWdoForm* m = main_form();
    // The scale is the main window's width divided by 800. With a width of 1600, panels left of
    // 170 pixels drop their menu left-aligned and the others right-aligned.
    const float scale = m ? m->width() * 0.00125f : 1.0f;
    const QPoint top = mapToGlobal(QPoint(0, 0));
    int left;
    if (x() < 85 * scale)
        left = top.x();
    else
        // The menu ends under the panel's right edge.
        left = top.x() + width() - Menu->sizeHint().expandedTo(Menu->minimumSize()).width();
    int y = top.y() + height();
    // When the main form's visible bottom panel starts above this panel's bottom edge, the menu
    // opens three panel heights above the panel instead.
    if (m && m->pnlBot && m->pnlBot->isVisible() &&
        m->pnlBot->mapToGlobal(QPoint(0, 0)).y() < top.y() + height())
        y = top.y() - 3 * height();
    return {left, y};
}

void TLmOptionsPanel::ShowThePopUp()
{
    if (!Menu)
        return;
    // The fill routine first, as a panel filled from the running screen
    // (panel 1) has its items only then.
    if (fillRoutine)
        fillRoutine(this, Menu);
    if (Menu->actions().isEmpty())
        return;
    // At least as wide as the panel, so that short items leave room for
    // the marker.
    Menu->setMinimumWidth(width());
    Menu->popup(popupPos());
}

int TLmOptionsPanel::indexOf(const QAction* item) const
{
    return Menu ? static_cast<int>(Menu->actions().indexOf(const_cast<QAction*>(item))) : -1;
}

void TLmOptionsPanel::itemPicked(int index)
{
    // Out-of-range indexes, disabled items and separators are ignored.
    if (!Menu || index < 0 || index >= Menu->actions().size())
        return;
    QAction* item = Menu->actions()[index];
    if (!item->isEnabled() || item->isSeparator())
        return;
    // A non-zero filter result cancels the pick and leaves picked and pickedIndex unchanged.
    if (clickFilter && clickFilter(this, item))
        return;
    // These are set before dispatch, so the pick routine sees them. Dispatch goes to the pick
    // routine, else to the item's action key code, else to the item's data value.
    picked = 1;
    pickedIndex = index;
    if (pickRoutine)
        pickRoutine(this, Menu, item);
    else if (index < actions.size())
        send_key(lm_action_keycode(actions[index]));
    else
        send_key(item->data().toInt());
}

void TLmOptionsPanel::OptPanelClick()
{
    setCursor(Qt::ArrowCursor);
    ShowThePopUp();
}

void TLmOptionsPanel::OptPanelMouseMove()
{
    if (!DropDown) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const bool active = isActive();
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(active ? reading(Hint) : QString());
    if (DropButton)
        DropButton->setToolTip(active ? reading(Hint) : QString());
}

void TLmOptionsPanel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a drop-down panel opens the menu; anything else goes to the base class.
    if (DropDown && event->button() == Qt::LeftButton) {
        OptPanelClick();
        return;
    }
    TLmPanel::mousePressEvent(event);
}

void TLmOptionsPanel::mouseMoveEvent(QMouseEvent* event)
{
    OptPanelMouseMove();
    TLmPanel::mouseMoveEvent(event);
}

void TLmOptionsPanel::enterEvent(QEnterEvent* event)
{
    // The panel's items may have changed with the screen since the last drop.
    if (DropDown && fillRoutine)
        fillRoutine(this, Menu);
    OptPanelMouseMove();
    TLmPanel::enterEvent(event);
}

TLmOptionsPanel* lm_optpanel(int wno, int n)
{
    return qobject_cast<TLmOptionsPanel*>(lmoptpanel(wno, n));
}

// Only acts when the active popup is an options panel menu. Return, Escape, Backspace, the arrows,
// Home and End map directly. A given ch wins over vk. Letters, digits and space are lowercased
// unless shift bit 1 is set, and 0x70 to 0x7B become F1 to F12. A typed key uses its uppercased
// first character, e.g. 'A' without shift gives the text "a" with key 'A'.
bool lm_optpanel_menu_key(int vk, int shift, char32_t ch)
{
    auto* menu = qobject_cast<TOptPanelPopupMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible())
        return false;
    int key = 0;
    QString text;
    switch (vk) {
    case 0x0D:
        key = Qt::Key_Return;
        break;
    case 0x1B:
        key = Qt::Key_Escape;
        break;
    case 0x08:
        key = Qt::Key_Backspace;
        break;
    case 0x26:
        key = Qt::Key_Up;
        break;
    case 0x28:
        key = Qt::Key_Down;
        break;
    case 0x24:
        key = Qt::Key_Home;
        break;
    case 0x23:
        key = Qt::Key_End;
        break;
    default:
        if (ch) {
            text = QString::fromUcs4(&ch, 1);
        } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == ' ') {
            QChar c(vk);
            text = (shift & 1) ? QString(c) : QString(c.toLower());
        } else if (vk >= 0x70 && vk <= 0x7B) {
            key = Qt::Key_F1 + (vk - 0x70);
        }
        if (!text.isEmpty())
            key = text[0].toUpper().unicode();
        break;
    }
    if (!key)
        return true; // the open menu swallows what it cannot take, as it does typed keys
    // Shift bits: 1 Shift, 4 Control, 2 Alt.
    Qt::KeyboardModifiers mods;
    if (shift & 1)
        mods |= Qt::ShiftModifier;
    if (shift & 4)
        mods |= Qt::ControlModifier;
    if (shift & 2)
        mods |= Qt::AltModifier;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(menu, &press);
    // A press such as Return or Escape may close the menu, so the release is sent only while the
    // menu is still visible.
    if (menu->isVisible()) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(menu, &release);
    }
    return true;
}
