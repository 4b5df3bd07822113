// The bottom panel's standard buttons, the pictures of the buttons, and what
// a click on a bar's button does.
#include "textwin/buttonbar.h"

#include "shell/state.h"
#include "shell/texts.h"
#include "textwin/buttons.h"
#include "textwin/celltext.h"
#include "textwin/keys.h"
#include "textwin/optpanels.h"
#include "textwin/wdoform.h"

#include <QFile>
#include <QFrame>
#include <QHash>
#include <algorithm>

// Both help contexts start at 0, so until a caller sets one of them (or sets lm_help_hook), a
// click with code 0x70 in ActionClick falls through to an ordinary key-down.
int LmProgHlp = 0;
int LmPeulHlp = 0;
void (*lm_help_hook)(int context) = nullptr;

namespace
{

// Pictures stay loaded for the whole run; a missing one is remembered too.
QHash<QByteArray, QIcon>& loaded_pictures()
{
    // A function-local static, built on the first call and kept until exit. Keys are resource
    // names exactly as given, while the file path is lowercased, so "BTOUT" and "btout" are
    // separate entries that load the same file.
    static QHash<QByteArray, QIcon> pictures;
    return pictures;
}

} // namespace

QIcon lm_button_picture(const char* resource)
{
    // A null or empty name returns a null icon without touching the cache.
    if (!resource || !*resource)
        return QIcon();
    QHash<QByteArray, QIcon>& pictures = loaded_pictures();
    auto it = pictures.find(resource);
    // A hit returns the stored icon, a null one included, so a missing file is looked up only once
    // per name.
    if (it != pictures.end())
        return *it;
    // For "BTOUT" the path is ":/buttons/btout.png" in the Qt resource system.
    const QString path = QString(":/buttons/%1.png").arg(QString::fromLatin1(resource).toLower());
    QIcon icon = QFile::exists(path) ? QIcon(path) : QIcon();
    pictures.insert(resource, icon);
    if (!icon.isNull()) {
        // On the first successful load, every bitmap-table entry with the same resource name and a
        // zero loaded field gets the cache size after the insert, which is at least 1. Entries
        // already marked keep their value.
        for (int i = 1; i <= LM_BITMAPS; ++i)
            if (LmBitmapEntry* e = lm_bitmap_entry(i);
                !e->loaded && qstrcmp(e->resource, resource) == 0)
                e->loaded = static_cast<int>(pictures.size());
    }
    return icon;
}

TLmKeyButton* spdButton(TWdoForm* f, QWidget* p, int position, const QByteArray& hint,
                        const QByteArray& caption, int keyCode, int width)
{
    auto* b = new TLmKeyButton(p, f, caption, keyCode);
    b->Hint = hint;
    b->setToolTip(lm_cell_reading_text(hint.constData()));
    // The button is 4 pixels shorter than the panel and sits 2 pixels down, which leaves a 2-pixel
    // margin above and below.
    const int h = p->height() - 4;
    // The position counts from the start edge. With LmBiDiMode 1, x is the position itself.
    // Otherwise it is mirrored: on a 400-pixel panel, position 0 and width 40 give x = 360.
    b->setGeometry(LmBiDiMode == 1 ? position : p->width() - position - width, 2, width, h);
    b->hide();
    return b;
}

TLmKeyButton* EscButton(TWdoForm* f, QWidget* p, int* position, int hintText, const char* resource,
                        int keyCode, int width)
{
    QByteArray hint(lm_text(hintText));
    TLmKeyButton* b = spdButton(f, p, *position, hint, QByteArray(), keyCode, width);
    b->Picture = resource;
    b->Standard = true;
    // With SetOwner null, the destructor removes the button from no EscButtons list. It lives in
    // StdButtons, which lm_bar_layout repositions.
    b->SetOwner = nullptr; // not one of a set
    QIcon pic = lm_button_picture(resource);
    b->setIcon(pic);
    // The icon side is the smallest of 32, width-6 and height-6. Width 46 and height 28 give
    // 22×22. At 16 or less, Qt's default icon size stays.
    const int side = std::min({32, width - 6, b->height() - 6});
    if (side > 16)
        b->setIconSize(QSize(side, side));
    b->PictureOnly = !pic.isNull();
    if (pic.isNull())
        b->setText(lm_cell_paint_text(hint.constData()));
    *position += width;
    b->show();
    f->StdButtons.append(b);
    return b;
}

QFrame* PanelBot(TWdoForm* f, int bottomY, int height, bool flat, int options)
{
    auto* p = new QFrame(f);
    // The panel stays hidden while its buttons are built. Any nonzero options show it, even
    // options with none of the four bits.
    p->hide();
    p->setObjectName("pnlBot");
    p->setFrameStyle(flat ? QFrame::NoFrame : (QFrame::Panel | QFrame::Raised));
    p->setGeometry(0, bottomY - height, f->width(), height);
    f->pnlBot = p;
    // Each standard button is CharWidth×4.6 wide, truncated: CharWidth 8 gives 36.
    const int w = static_cast<int>(f->CharWidth * 4.6f);
    int pos = 0;
    // Exit takes precedence over home when both bits are set. Both send LM_KEY_EXIT.
    if (options & LM_BOT_EXIT)
        EscButton(f, p, &pos, 1182, "BTOUT", LM_KEY_EXIT, w);
    else if (options & LM_BOT_HOME)
        EscButton(f, p, &pos, 1183, "BTHOME", LM_KEY_EXIT, w);
    if ((options & LM_BOT_ESCAPE) && lm_state && lm_state->state > 2)
        EscButton(f, p, &pos, 1185, "BTESC", LM_KEY_CLOSE, w);
    if (options & LM_BOT_SUPPORT)
        EscButton(f, p, &pos, 1186, "BTCAD", LM_KEY_SUPPORT, w);
    // place_pictures starts the main window's picture buttons at BtnExtent, right after these.
    f->BtnExtent = pos;
    f->Panels.append(p);
    if (options)
        p->show();
    return p;
}

void ActionClick(TLmKeyButton* b)
{
    TWdoForm* form = b->Form;
    // Form is a guarded pointer, so a destroyed form reads as null here and the click does
    // nothing.
    if (!form)
        return;
    const int t = b->KeyCode;
    TWdoForm* host = lm_bar_host(form);
    // Codes 134 and 135 go first to the form's KeyAction, then to the host's. They fall through to
    // the checks below only when neither routine is set.
    if (t == 134 || t == 135) {
        LmWdoKeyAction routine = form->KeyAction ? form->KeyAction : host->KeyAction;
        if (routine) {
            routine(0, t);
            return;
        }
    }
    if (t == LM_KEY_EXIT || t == LM_KEY_CLOSE) {
        if (t == LM_KEY_EXIT && lm_state) {
            // An exit resets the run state to 2 and clears busy before the host closes. A close
            // does neither.
            lm_state->state = 2;
            lm_state->busy = 0;
        }
        // The close reads as Shift+Escape; sending the code again would
        // replace that key with one no screen reads.
        host->close();
        return;
    }
    if (t == 0x85) {
        lmlangpopup(b);
        return;
    }
    if (t == 0x70 && LmProgHlp + LmPeulHlp != 0 && lm_help_hook) {
        lm_help_hook(LmProgHlp + LmPeulHlp);
        return;
    }
    // The key-down goes to the button's form, not to the bar's host.
    lm_send_keydown(form, t);
}
