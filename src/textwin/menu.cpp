// Menus: the main window's menu bar and its panels of command buttons, and
// the command loop that runs the chosen command, switches commands by
// sending Escape and returns to the default command.
#include "textwin/menu.h"

#include "shell/exit.h"
#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/wdoform.h"
#include "textwin/window.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cstring>

namespace
{

// Looks up the named catalogue text, passes it through lm_cell_reading_text and trims the spaces
// around it; captions, labels and titles are all read this way.
QString reading(const char* name)
{
    return lm_cell_reading_text(lm_text_by_name(name)).trimmed();
}

// Returns null for a window number that is not open, so every caller here checks the form before
// using it.
TWdoForm* form_of(int wno)
{
    return wisopen(wno) ? winfo[wno].form : nullptr;
}

// Serves as the window's activation callback: wsetactivate hands back the TLmMenu as a void
// pointer, and start() removes this hook from the form itself.
void start_routine(void* menu)
{
    static_cast<TLmMenu*>(menu)->start();
}

// Pixels between two command buttons, and what a button's frame and margins
// take from its caption's room (the style elides a caption beyond it).
constexpr int kButtonGap = 4;
// Example: with ButtonWidth 80, a caption gets 80 - 4 - 12 = 64 pixels before the constructor
// shrinks its font.
constexpr int kButtonFrame = 12;

// The screen's menu font, every property its own: a widget given it does not
// take its parent's family instead (the cell font of the form).
QFont menu_font()
{
    QFont f = QApplication::font("QMenu");
    f.setResolveMask(QFont::AllPropertiesResolved);
    return f;
}

// A title with its mnemonic: the catalogue's own "&" when it has one, else
// the first letter not taken by an earlier title (letters compared folded).
QString with_mnemonic(const QString& title, QString* taken)
{
    // Example: "&File" keeps its own mnemonic and takes 'f'. A later "Files" then finds 'F' taken
    // and returns "F&iles", taking 'i'.
    int amp = static_cast<int>(title.indexOf('&'));
    if (amp >= 0 && amp + 1 < title.size() && title[amp + 1] != '&') {
        *taken += title[amp + 1].toCaseFolded();
        return title;
    }
    QString escaped = QString(title).replace("&", "&&");
    for (int i = 0; i < escaped.size(); ++i) {
        QChar c = escaped[i];
        if (!c.isLetter() || taken->contains(c.toCaseFolded()))
            continue;
        *taken += c.toCaseFolded();
        return escaped.left(i) + "&" + escaped.mid(i);
    }
    // When every letter is already taken, the title gets no mnemonic; its ampersands are doubled
    // so they show literally.
    return escaped;
}

// The key digit of an entry as the menu record shows it: 1, 2 ... by
// position, 0 for a last entry that leaves the program.
QChar entry_digit(const LmMenuTable* t, int i)
{
    // Compares against catalogue text 4010 only for the table's last entry. Any other entry gets
    // its 1-based position, so entry 0 gives '1' and entry 2 gives '3'.
    if (i == t->count - 1 && std::strstr(lm_text_by_name(t->entries[i].label), lm_text(4010)))
        return '0';
    return QChar('1' + i);
}

} // namespace

// Keys of the menu bar that no screen reads: F10, Alt alone and Alt+letter
// open the drop-downs, as in every desktop program. Installed on the
// application after the key recorder, so it sees them first.
class TLmMenuKeys : public QObject
{
  public:
    // The filter is a child of the menu bar, so Qt deletes it along with the bar.
    explicit TLmMenuKeys(TLmMenu* menu) : QObject(menu), menu_(menu) {}

  protected:
    // Returns true, consuming the key, only when a drop-down was actually opened. Alt alone works
    // as a flag: an Alt press with nothing else sets altAlone_, and any other key press, mouse
    // press or deactivation clears it. The Alt release opens the first top item only if the flag
    // is still set.
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Alt released after a click or after another window had the keys
        // (Alt+Tab) is no request for the menu.
        if (type == QEvent::MouseButtonPress ||
            (type == QEvent::WindowDeactivate && target == menu_->window()))
            altAlone_ = false;
        // Mouse and deactivation events only reset the flag; they are never consumed.
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        // While a drop-down is open, it handles its own keys.
        if (QApplication::activePopupWidget() || !usable(target))
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods =
            ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (type == QEvent::KeyRelease) {
            // Example: pressing Alt then F then releasing Alt opens nothing from the release. The
            // F press cleared altAlone_, and the F press itself already went through the mnemonic
            // path.
            bool open = ke->key() == Qt::Key_Alt && altAlone_ && !ke->isAutoRepeat();
            altAlone_ = false;
            return open && menu_->openTop(nullptr);
        }
        // A held key's repeats neither set nor clear the Alt flag.
        if (ke->isAutoRepeat())
            return false;
        // The Alt key's own event may or may not carry its modifier.
        altAlone_ = ke->key() == Qt::Key_Alt && (mods & ~Qt::AltModifier) == 0;
        if (ke->key() == Qt::Key_F10 && mods == Qt::NoModifier)
            return menu_->openTop(nullptr);
        // The produced letter is tried first. The key code A–Z is the fallback when the event's
        // text is not a single letter.
        if (mods == Qt::AltModifier && ke->text().size() == 1 && ke->text()[0].isLetter())
            return menu_->openByMnemonic(ke->text()[0]);
        if (mods == Qt::AltModifier && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
            return menu_->openByMnemonic(QChar(ke->key()));
        return false;
    }

  private:
    // Keys for the menu bar's own window, or for a window it owns (a
    // command's message or list window reading keys), while the bar is on
    // screen: choosing another command there unwinds the running one.
    bool usable(QObject* target) const
    {
        // Walks from the widget's top-level window up through each owning window until it reaches
        // the bar's window. The bar must also be visible and enabled, with no modal widget active.
        auto* w = qobject_cast<QWidget*>(target);
        if (!w || !menu_->isVisible() || !menu_->isEnabled() ||
            QApplication::activeModalWidget() != nullptr)
            return false;
        for (QWidget* top = w->window(); top;
             top = top->parentWidget() ? top->parentWidget()->window() : nullptr)
            if (top == menu_->window())
                return true;
        return false;
    }
    TLmMenu* menu_;
    // True from an Alt-only press until any other key press, a mouse press or a deactivation of
    // the bar's window.
    bool altAlone_ = false;
};

// ---------------------------------------------------------------------------
// Buttons and panels

TLmBtnMenu::TLmBtnMenu(QWidget* parent, const LmMenuEntry* entry, int tag)
    : QToolButton(parent), Entry(entry), Tag(tag)
{
    setAutoRaise(true);
    // Checkable so that pressButton and releaseButtons can show which command runs; NoFocus keeps
    // clicks from taking keyboard focus.
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setText(reading(entry->caption));
    QString label = reading(entry->label);
    // Example: label "Print..Prints the list" gives the tooltip "Prints the list"; a label without
    // ".." is used whole.
    int dots = label.indexOf("..");
    setToolTip(dots >= 0 ? label.mid(dots + 2).trimmed() : label);
    // The picture is a lower-cased resource under :/buttons. A missing picture gives a text-only
    // button, and an entry with no bitmap keeps the default style.
    if (entry->bitmap) {
        QString path =
            QString(":/buttons/%1.png").arg(QString::fromLatin1(entry->bitmap).toLower());
        if (QFile::exists(path)) {
            setIcon(QIcon(path));
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        } else {
            setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
    setEnabled(!(entry->flags & ME_DISABLED));
    // Remembers the table's enabled state so lmmenuopening can restore it after disabling every
    // button.
    EnabledFlag = isEnabled();
    QPalette pal = palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 0x80));
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 0x80));
    setPalette(pal);
    setCursor(Qt::ArrowCursor);
}

// Columns is the highest position any entry has on this panel. Narrow example: cell 8x16,
// LmLanguage 1, 5 columns gives ButtonWidth 80, width 406 and height 44. Wide example: form width
// 800 and 5 columns give ButtonWidth min(160,130) = 130 and height min(54.4, max(48,65)) = 54.
TLmPanelMenu::TLmPanelMenu(QWidget* form, int wno, bool wide, int panel, int columns)
    : QFrame(form), Wide(wide), Panel(panel), Wno(wno), Columns(columns)
{
    setFrameStyle(QFrame::Box | QFrame::Raised);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(true);
    auto* f = qobject_cast<TWdoForm*>(form);
    // Falls back to an 8x16 cell when the parent is not a TWdoForm.
    int cw = f ? static_cast<int>(f->CharWidth) : 8;
    int ch = f ? static_cast<int>(f->CharHeight) : 16;
    int width, height;
    if (!wide || columns == 0) {
        ButtonWidth = (LmLanguage == 1 ? 10 : 8) * cw;
        height = static_cast<int>(2.8 * ch);
        width = columns * ButtonWidth + 6;
    } else {
        width = form->width();
        ButtonWidth = std::min(width / std::max(1, columns), 130);
        height = static_cast<int>(std::min(3.4 * ch, std::max(3.0 * ch, ButtonWidth / 2.0)));
    }
    // The top sits above LabelTop, so when the menu bar constructor later shifts every child above
    // LabelTop down by its own height, the panel moves with the title furniture.
    int top = f ? f->LabelTop - 2 : 0;
    // Right-aligned in English only: Qt places children from the left in a
    // right-to-left form too, so the Hebrew panel stands at the left edge.
    int left = LmLanguage == 1 ? form->width() - width : 0;
    setGeometry(std::max(0, left), top, width, height);
    // Stays hidden until showPanel picks it.
    hide();
}

// ---------------------------------------------------------------------------
// The menu bar

TLmMenu::TLmMenu(int wno, const char* defaultText, LmTopItemHook topHook, int defaultIndex,
                 int options, int firstPanel, const int* tables, int count)
    : QMenuBar(form_of(wno)), Wno(wno), FirstPanel(firstPanel), TopHook(topHook)
{
    // Builds in this order: panels sized from the tables, panel fonts fitted to captions,
    // top-level menus, buttons, then the bar is placed at the top of the form and the default
    // command is hooked.
    setObjectName("Main");
    // Keeps the bar inside the form instead of a platform menu bar outside the window.
    setNativeMenuBar(false);
    setLayoutDirection(LmBiDiMode == 1 ? Qt::RightToLeft : Qt::LeftToRight);
    DefaultIndex = defaultIndex;
    // Kept as an owned copy because start() reads it later.
    DefaultText = defaultText ? QByteArray(defaultText) : QByteArray();
    ReturnToDefault = options & MO_RETURN_DEFAULT;
    EndProgram = options & MO_END_PROGRAM;
    TWdoForm* form = form_of(wno);
    QWidget* host = form ? static_cast<QWidget*>(form) : parentWidget();

    // Tables beyond 25 are ignored, matching the 25 slots of tables_ and TableGroups.
    tableCount_ = std::min(count, 25);
    int highest = 0;
    bool widePanel[25] = {};
    for (int i = 0; i < tableCount_; ++i) {
        tables_[i] = tables[i];
        const LmMenuTable* t = lm_menu_tables[tables[i]];
        // kind packs two values: the low two decimal digits are the group and kind / 100 holds the
        // MK flags. For example, 812 is group 12 with MK_WIDE.
        TableGroups[i] = t->kind % 100;
        for (int k = 0; k < t->count; ++k) {
            const LmMenuEntry& e = t->entries[k];
            // Only panels 1–24 are sized. PanelPositions[p] ends as the highest position on panel
            // p, which becomes its column count.
            if (e.panel > 0 && e.panel < 25) {
                PanelPositions[e.panel] =
                    std::max(PanelPositions[e.panel], static_cast<int>(e.position));
                highest = std::max(highest, static_cast<int>(e.panel));
                if ((t->kind / 100) & MK_WIDE)
                    widePanel[e.panel] = true;
            }
        }
    }
    highest = std::min(highest, 24);
    if (host) {
        for (int p = 1; p <= highest; ++p) {
            // The first panel is wide unless MO_NARROW_FIRST is given; any other panel is wide
            // only if a table with MK_WIDE puts an entry on it.
            bool wide = (p == firstPanel && !(options & MO_NARROW_FIRST)) || widePanel[p];
            Panels[p] = new TLmPanelMenu(host, wno, wide, p, PanelPositions[p]);
        }
        // Fit each panel's font to its widest caption.
        for (int p = 1; p <= highest; ++p) {
            QFont f = menu_font();
            // pointSize is not positive for a pixel-sized font, in which case 9 points is the
            // starting size.
            int size = f.pointSize() > 0 ? f.pointSize() : 9;
            auto widest = [&](int pt) {
                QFont probe = f;
                probe.setPointSize(pt);
                QFontMetrics m(probe);
                int w = 0;
                for (int i = 0; i < tableCount_; ++i) {
                    const LmMenuTable* t = lm_menu_tables[tables_[i]];
                    for (int k = 0; k < t->count; ++k)
                        if (t->entries[k].panel == p && t->entries[k].caption)
                            w = std::max(w, m.horizontalAdvance(reading(t->entries[k].caption)));
                }
                return w;
            };
            // The caption must fit where the button draws it: inside its
            // frame, with the gap that keeps neighbours' captions apart.
            while (widest(size) > Panels[p]->ButtonWidth - kButtonGap - kButtonFrame && size > 6)
                --size;
            Panels[p]->FontSize = size;
        }
    }
    for (int i = 0; i < tableCount_; ++i) {
        const LmMenuTable* t = lm_menu_tables[tables_[i]];
        // Tables with MK_NO_TOP get no drop-down but still get their buttons below.
        if ((t->kind / 100) & MK_NO_TOP)
            continue;
        lmtblmenu(0, 0, tables_[i], 0);
        QMenu* top =
            buildTop(tables_[i], this, QString("Head%1").arg(tables_[i], 2, 10, QChar('0')));
        // Only the first panel's group starts visible. The action's data holds the group shifted
        // by 8, the same byte a tag uses, so switchFor and restoreFor can compare them.
        top->menuAction()->setVisible(TableGroups[i] == firstPanel);
        top->menuAction()->setEnabled(!((t->kind / 100) & MK_TOP_DISABLED));
        top->menuAction()->setData(TableGroups[i] << 8);
        addMenu(top);
        TopMenus.push_back(top);
        TopTables.push_back(tables_[i]);
    }
    // Buttons of every table's entries, whether or not it has a top-level item.
    for (int i = 0; i < tableCount_; ++i) {
        const LmMenuTable* t = lm_menu_tables[tables_[i]];
        for (int k = 0; k < t->count; ++k) {
            const LmMenuEntry& e = t->entries[k];
            // Skips entries with no caption, position 0, panel 0, or a panel that was not created.
            if (!e.caption || e.position == 0 || e.panel == 0 || e.panel > highest ||
                !Panels[e.panel])
                continue;
            TLmPanelMenu* panel = Panels[e.panel];
            auto* b = new TLmBtnMenu(panel, &e, lm_menu_tag(&e, TableGroups[i]));
            QFont f = menu_font();
            f.setPointSize(panel->FontSize);
            b->setFont(f);
            // For LmLanguage 1 the columns are mirrored: with 5 columns, position 2 lands in
            // column 4, at x = 3 * 80 + 5 = 245 for 80-pixel buttons.
            int column = LmLanguage == 1 ? panel->Columns - e.position + 1 : e.position;
            b->setGeometry((column - 1) * panel->ButtonWidth + 3 + kButtonGap / 2, 1,
                           panel->ButtonWidth - kButtonGap, panel->height() - 6);
            // Example: panel height 44 and font height 16 give 16-pixel icons; the result is
            // clamped to 12–32.
            int icon = std::clamp(panel->height() - 12 - QFontMetrics(f).height(), 12, 32);
            b->setIconSize(QSize(icon, icon));
            b->setObjectName(
                QString("B%1%2").arg(tables_[i], 2, 10, QChar('0')).arg(k, 2, 10, QChar('0')));
            QObject::connect(b, &QToolButton::clicked, this, [this, b]() {
                // The click has already toggled the button. It is put back so it shows checked
                // only while its own entry runs; run() later checks it through pressButton.
                b->setChecked(Running && RunningEntry == b->Entry);
                chooseEntry(b->Entry, b->Tag);
            });
            panel->Buttons.push_back(b);
        }
    }
    // The bar takes the top of the form; the title furniture moves below it.
    if (form) {
        // The bar takes its size hint or the font height plus 8, whichever is larger. Every child
        // above LabelTop, the panels included, moves down by that amount.
        int h = std::max(sizeHint().height(), QFontMetrics(font()).height() + 8);
        for (QWidget* c : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c != this && c->y() < form->LabelTop)
                c->move(c->x(), c->y() + h);
        form->LabelTop += h;
        setGeometry(0, 0, form->width(), h);
        form->MenuSlot = this;
        // The form's resizes reach this bar's eventFilter, which keeps the bar and panels at the
        // form's width.
        form->installEventFilter(this);
    }

    showPanel(firstPanel);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new TLmMenuKeys(this));
    // When there is a default and the form has no activation routine yet, start() runs when the
    // window is activated.
    if (form && defaultIndex >= 0 && !form->OnWdoActivate)
        wsetactivate(wno, start_routine, this);
    if (form && form->IsMainForm)
        lm_main_menu = this;
    show();
}

TLmMenu::~TLmMenu()
{
    // The panels are children of the form, not of the bar, so the bar deletes them itself and
    // nulls the slots.
    if (lm_main_menu == this)
        lm_main_menu = nullptr;
    for (TLmPanelMenu*& p : Panels) {
        delete p;
        p = nullptr;
    }
}

// Recurses for entries flagged ME_SUBMENU whose command is a valid table index. Only titles placed
// directly on the bar get mnemonics. Each entry is followed by a separator, and the entries
// capture references into the tables, which must outlive the bar.
QMenu* TLmMenu::buildTop(int table, QWidget* parent, const QString& name)
{
    const LmMenuTable* t = lm_menu_tables[table];
    auto* menu = new QMenu(parent);
    if (t->title)
        menu->setTitle(parent == this ? with_mnemonic(reading(t->title), &mnemonics_)
                                      : reading(t->title));
    menu->setObjectName(name);
    menu->setLayoutDirection(layoutDirection());
    // The drop-downs speak in the bar's font.
    menu->setFont(font());
    const int group = t->kind % 100;
    if (TopHook)
        QObject::connect(menu, &QMenu::aboutToShow, this,
                         [this, menu]() { TopHook(menu->menuAction()); });
    for (int k = 0; k < t->count; ++k) {
        const LmMenuEntry& e = t->entries[k];
        QString itemName = QString("N%1%2").arg(name).arg(k, 2, 10, QChar('0'));
        if ((e.flags & ME_SUBMENU) && e.command > 0 && e.command < lm_menu_table_count) {
            QMenu* sub = buildTop(e.command, menu, itemName);
            sub->setTitle(reading(e.label));
            menu->addMenu(sub);
        } else {
            // The entry's key digit stands in the shortcut column ("label « 1")
            // and is its mnemonic while the drop-down is open.
            QString label = reading(e.label).replace("&", "&&");
            // Example: the second entry labelled "Print" becomes "Print\t« &2". Qt shows the part
            // after the tab in the shortcut column, and "&2" makes 2 the mnemonic.
            QAction* a = menu->addAction(label + "\t\u00AB &" + entry_digit(t, k));
            a->setObjectName(itemName);
            a->setEnabled(!(e.flags & ME_DISABLED));
            int tag = lm_menu_tag(&e, group);
            a->setData(tag);
            QObject::connect(a, &QAction::triggered, this,
                             [this, &e, tag]() { chooseEntry(&e, tag); });
        }
        menu->addSeparator();
    }
    return menu;
}

// Tags are recomputed on each call; entries of MK_NO_TOP tables are included.
std::vector<std::pair<const LmMenuEntry*, int>> TLmMenu::entries() const
{
    std::vector<std::pair<const LmMenuEntry*, int>> out;
    for (int i = 0; i < tableCount_; ++i) {
        const LmMenuTable* t = lm_menu_tables[tables_[i]];
        for (int k = 0; k < t->count; ++k)
            out.emplace_back(&t->entries[k], lm_menu_tag(&t->entries[k], TableGroups[i]));
    }
    return out;
}

const LmMenuEntry* TLmMenu::entryByAccel(int accel) const
{
    // When two entries share a digit, the first in table order wins.
    for (auto& [e, tag] : entries())
        if (e->accel == accel)
            return e;
    return nullptr;
}

void TLmMenu::showPanel(int panel)
{
    if (VisiblePanel)
        VisiblePanel->hide();
    // Panel 0, or a number outside 1–24, leaves no panel shown. raise() keeps the shown panel
    // above the form's other children.
    VisiblePanel = panel > 0 && panel < 25 ? Panels[panel] : nullptr;
    if (VisiblePanel) {
        VisiblePanel->show();
        VisiblePanel->raise();
    }
}

void TLmMenu::releaseButtons()
{
    if (VisiblePanel)
        for (TLmBtnMenu* b : VisiblePanel->Buttons)
            b->setChecked(false);
}

void TLmMenu::pressButton(const LmMenuEntry* entry)
{
    if (!VisiblePanel)
        return;
    // Matches by accelerator digit, not by entry. Any button sharing the digit shows checked, and
    // an entry with digit 0 releases them all.
    for (TLmBtnMenu* b : VisiblePanel->Buttons)
        b->setChecked(entry->accel != 0 && b->Entry->accel == entry->accel);
}

void TLmMenu::switchFor(const LmMenuEntry* entry, int tag)
{
    (void)entry;
    // Tag layout: bits 0–7 hold the panel, 8–15 the group, 16–23 the run panel, 24–31 the run
    // group. For example, 0x02030105 is run group 2, run panel 3, group 1 and panel 5.
    const int group = (tag >> 8) & 0xFF, runPanel = (tag >> 16) & 0xFF,
              runGroup = (tag >> 24) & 0xFF;
    for (QMenu* m : TopMenus) {
        int g = (m->menuAction()->data().toInt() >> 8) & 0xFF;
        // With a run group, only that group's items stay visible and enabled. Without one, the
        // entry's own group stays visible but is disabled.
        if (runGroup) {
            m->menuAction()->setVisible(g == runGroup);
            m->menuAction()->setEnabled(g == runGroup);
        } else if (g == group) {
            m->menuAction()->setEnabled(false);
        }
    }
    if (VisiblePanel)
        VisiblePanel->hide();
    VisiblePanel = nullptr;
    showPanel(runPanel);
}

void TLmMenu::restoreFor(const LmMenuEntry* entry, int tag)
{
    (void)entry;
    // Shows the group's top items again, each enabled unless its table has MK_TOP_DISABLED.
    const int group = (tag >> 8) & 0xFF, panel = tag & 0xFF;
    for (std::size_t i = 0; i < TopMenus.size(); ++i) {
        QMenu* m = TopMenus[i];
        int g = (m->menuAction()->data().toInt() >> 8) & 0xFF;
        const LmMenuTable* t = lm_menu_tables[TopTables[i]];
        m->menuAction()->setVisible(g == group);
        m->menuAction()->setEnabled(!((t->kind / 100) & MK_TOP_DISABLED));
    }
    // The tag's panel is preferred, then the one still visible, then FirstPanel.
    showPanel(panel ? panel : (VisiblePanel ? VisiblePanel->Panel : FirstPanel));
    releaseButtons();
}

void TLmMenu::run(const LmMenuEntry* entry, QAction* item)
{
    pressButton(entry);
    PendingEntry = nullptr;
    Switching = false;
    // Running is set before the routine so that a choice made while it runs is queued by
    // chooseEntry instead of nesting.
    Running = true;
    RunningEntry = entry;
    // Keys typed before the command starts belong to no one.
    lm_keyqueue_clear();
    forceshift(1);
    int result = 0;
    // A nonzero BeforeCommand result cancels the command, and AfterCommand is then skipped as
    // well.
    if (!BeforeCommand || BeforeCommand(item, entry) == 0) {
        result = entry->routine(entry);
        if (AfterCommand)
            AfterCommand(result, entry);
    }
    Running = false;
    RunningEntry = nullptr;
}

void TLmMenu::chooseEntry(const LmMenuEntry* entry, int tag)
{
    if (!entry)
        return;
    // ME_AT_ONCE entries run immediately, even inside a running command, and never touch the
    // panels, queue or loop.
    if (entry->flags & ME_AT_ONCE) {
        if (!BeforeCommand || BeforeCommand(nullptr, entry) == 0) {
            int r = entry->routine ? entry->routine(entry) : 0;
            if (AfterCommand)
                AfterCommand(r, entry);
        }
        return;
    }
    if (Running) {
        // The running command unwinds on Escape; the loop below then starts this one.
        PendingEntry = entry;
        PendingTag = tag;
        forceshift(0);
        Switching = true;
        lm_send_keydown(form_of(Wno), K_ESC);
        for (int i = 0; i < 3; ++i)
            keystuffsh(K_ESC, 1);
        return;
    }
    switchFor(entry, tag);
    // An entry without a routine only switches the bar and puts it back.
    if (!entry->routine) {
        restoreFor(entry, tag);
        return;
    }
    TWdoForm* form = form_of(Wno);
    // The wallpaper is hidden while commands run; the caption and window title are saved before so
    // they can be restored afterwards.
    bool wallpaper = form && form->Wallpaper && form->Wallpaper->isVisible();
    QString caption = form ? form->captionText() : QString();
    QString title = form ? form->windowTitle() : QString();
    if (wallpaper)
        form->Wallpaper->hide();
    run(entry, nullptr);
    const LmMenuEntry* last = entry;
    int lastTag = tag;
    // Runs queued choices one after another. Example: A runs, the user picks B, A unwinds and B
    // runs. When B ends with nothing pending and return-to-default on, the default D runs. After D
    // ends, last is D, so the loop stops. A pending entry without a routine also stops it.
    for (;;) {
        if (!PendingEntry && DefaultIndex >= 0 && ReturnToDefault && DefaultEntry &&
            last != DefaultEntry) {
            PendingEntry = DefaultEntry;
            PendingTag = DefaultTag;
        }
        if (!PendingEntry || !PendingEntry->routine)
            break;
        const LmMenuEntry* next = PendingEntry;
        int nextTag = PendingTag;
        PendingEntry = nullptr;
        switchFor(next, nextTag);
        releaseButtons();
        run(next, nullptr);
        last = next;
        lastTag = nextTag;
    }
    PendingEntry = nullptr;
    restoreFor(last, lastTag);
    // The wallpaper is checked again because commands may have removed it.
    if (wallpaper && form->Wallpaper) {
        // The main screen comes back as it was: its picture and its caption.
        form->Wallpaper->show();
        form->setCaptionString(caption);
        form->setWindowTitle(title);
    }
}

bool TLmMenu::eventFilter(QObject* target, QEvent* event)
{
    if (event->type() == QEvent::Resize && target == parentWidget()) {
        resize(parentWidget()->width(), height());
        placePanels();
    }
    return QMenuBar::eventFilter(target, event);
}

void TLmMenu::placePanels()
{
    QWidget* form = parentWidget();
    // Wide panels take the form's full width. For LmLanguage 1 each panel is right-aligned,
    // clamped to x 0.
    for (TLmPanelMenu* p : Panels) {
        if (!p)
            continue;
        if (p->Wide)
            p->resize(form->width(), p->height());
        p->move(LmLanguage == 1 ? std::max(0, form->width() - p->width()) : 0, p->y());
    }
}

bool TLmMenu::openTop(QAction* top)
{
    // With no item given, the first visible, enabled item of the bar is used.
    if (!top)
        for (QAction* a : actions())
            if (a->isVisible() && a->isEnabled()) {
                top = a;
                break;
            }
    if (!top || !top->isVisible() || !top->isEnabled())
        return false;
    setActiveAction(top);
    // Opened from the keyboard: the first entry is marked, so that Enter
    // chooses it as in every desktop program.
    if (QMenu* drop = top->menu())
        for (QAction* a : drop->actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                drop->setActiveAction(a);
                break;
            }
    return true;
}

bool TLmMenu::openByMnemonic(QChar letter)
{
    const QChar want = letter.toCaseFolded();
    for (QAction* a : actions()) {
        const QString t = a->text();
        for (int i = 0; i + 1 < t.size(); ++i) {
            if (t[i] != '&')
                continue;
            if (t[i + 1] == '&') {
                ++i;
                continue;
            }
            if (t[i + 1].toCaseFolded() == want && a->isVisible() && a->isEnabled())
                return openTop(a);
            break;
        }
    }
    return false;
}

void lmmenuopening(TLmMenu* menu, bool opening)
{
    if (!menu)
        return;
    menu->setVisible(!opening);
    for (TLmPanelMenu* p : menu->Panels)
        if (p)
            for (TLmBtnMenu* b : p->Buttons)
                b->setEnabled(!opening && b->EnabledFlag);
}

void TLmMenu::start()
{
    TWdoForm* form = form_of(Wno);
    // The activation hook is removed so that start runs only once.
    if (form && form->OnWdoActivate == start_routine)
        form->OnWdoActivate = nullptr;
    const LmMenuEntry* def = nullptr;
    int tag = 0;
    if (!DefaultText.isEmpty()) {
        // The default is found by text: the first item of the DefaultIndex-th drop-down whose text
        // contains the reading of DefaultText. Its label, with the "\t« n" part cut and "&&"
        // undone, is then matched against entry labels, and the first match in table order wins.
        if (DefaultIndex >= 0 && DefaultIndex < static_cast<int>(TopMenus.size())) {
            QString want = lm_cell_reading_text(DefaultText.constData()).trimmed();
            for (QAction* a : TopMenus[DefaultIndex]->actions())
                if (!a->isSeparator() && a->text().contains(want)) {
                    QString text = a->text().section('\t', 0, 0).replace("&&", "&");
                    for (auto& [e, t] : entries())
                        if (reading(e->label) == text) {
                            def = e;
                            tag = t;
                            break;
                        }
                    break;
                }
        }
    } else if (VisiblePanel && DefaultIndex >= 0 &&
               DefaultIndex < static_cast<int>(VisiblePanel->Buttons.size())) {
        // Without a default text, DefaultIndex counts buttons of the visible panel instead.
        def = VisiblePanel->Buttons[DefaultIndex]->Entry;
        tag = VisiblePanel->Buttons[DefaultIndex]->Tag;
    }
    // A default already set, for example by lmsetmenuopt, wins over the one found here. A null
    // default makes chooseEntry return at once.
    if (def && !DefaultEntry) {
        DefaultEntry = def;
        DefaultTag = tag;
    }
    chooseEntry(DefaultEntry, DefaultTag);
    // The program exits once the command loop returns.
    if (EndProgram) {
        forceshift(1);
        lm_exit(0);
    }
}

void lmsetmenuopt(TLmMenu* menu, const LmMenuEntry* entry, int options)
{
    if (!menu)
        return;
    menu->ReturnToDefault = options & MO_RETURN_DEFAULT;
    menu->EndProgram = options & MO_END_PROGRAM;
    // DefaultIndex 0 satisfies the loop's DefaultIndex >= 0 test, so return-to-default can work.
    menu->DefaultIndex = 0;
    // A null entry keeps the previous default and its tag.
    if (entry) {
        menu->DefaultEntry = entry;
        for (auto& [e, tag] : menu->entries())
            if (e == entry)
                menu->DefaultTag = tag;
    }
}
