// The cell font and its metrics, shared by every text window.
#include "textwin/cellfont.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>
#include <cstring>

// constinit makes the state constant-initialized, so it is usable before any dynamic
// initialization runs.
constinit LmCellFontState lm_cellfont_state;

void lm_cellfont_reset()
{
    // The shared font is deleted before the state is cleared. Deleting a null pointer does
    // nothing.
    delete LmHebFont;
    lm_cellfont_state = LmCellFontState{};
}

QString lm_face_name(const char* face)
{
    // A null face is treated as empty, and empty maps to Liberation Sans like the listed sans
    // faces.
    QString f = QString::fromLatin1(face ? face : "");
    if (f.isEmpty() || f == "Arial" || f == "MS Sans Serif" || f == "Tahoma")
        return QStringLiteral("Liberation Sans");
    if (f.startsWith("Miriam") || f == "David" || f == "Narkisim")
        return QStringLiteral("Nachlieli CLM");
    if (f == "Courier New")
        return QStringLiteral("Liberation Mono");
    if (f == "Times New Roman")
        return QStringLiteral("Liberation Serif");
    return f;
}

namespace
{

QFont font_from_log(const LmLogFont& lf, int dh, int dw)
{
    QFont font(lm_face_name(lf.face));
    // The pixel size is |height| - dh, at least 4. Height -15 with the small reduction of 2 gives
    // 13.
    int h = std::abs(lf.height) - dh;
    font.setPixelSize(h > 4 ? h : 4);
    if (lf.weight >= 600)
        font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    int w = lf.width - dw;
    if (w > 0) {
        // The logical width is an average character width: stretch to it.
        QFontMetricsF fm(font);
        double natural = fm.averageCharWidth();
        if (natural > 0) {
            // The stretch matches the logical average width. 14 against a natural 7 gives 200,
            // which is also the cap. The floor is 50.
            int stretch = static_cast<int>(100.0 * w / natural);
            if (stretch < 50)
                stretch = 50;
            if (stretch > 200)
                stretch = 200;
            font.setStretch(stretch);
        }
    }
    return font;
}

} // namespace

void lm_make_hebfont(TLmHebFont* out, const fonts_glob& desc, bool small)
{
    out->Font = font_from_log(desc.cell, small ? 2 : 0, small ? 2 : 0);
    QFontMetricsF fm(out->Font);
    double w0 = fm.horizontalAdvance(QLatin1Char('0'));
    double wa = fm.horizontalAdvance(QLatin1Char('a'));
    // The character width is the wider of '0' and 'a' plus half a pixel. The fraction is kept, not
    // rounded away.
    out->CharWidth = static_cast<float>((w0 > wa ? w0 : wa) + 0.5);
    // The character height is the line height rounded down.
    out->CharHeight = static_cast<float>(std::floor(fm.height()));
    out->Descent = static_cast<int>(fm.descent());
    out->Charset = desc.cell.charset;
    std::snprintf(out->FaceName, sizeof out->FaceName, "%s", desc.cell.face);
    out->Size = desc.cell.height;
    out->Pitch = desc.cell.pitch_family;
    // A zero charset becomes 177, and an empty face becomes "Miriam".
    out->HebCharset = desc.heb_charset ? desc.heb_charset : 177;
    std::snprintf(out->HebFaceName, sizeof out->HebFaceName, "%s",
                  desc.heb_face[0] ? desc.heb_face : "Miriam");
    out->SizeSetting = desc.size_setting;
    out->SizeFlag = 1;
    out->IsNT = desc.is_nt;
}

TLmHebFont* lm_hebfont()
{
    if (!LmHebFont) {
        // The font is built on the first call. A zero cell height means no start-up description,
        // so fixed sizes are filled in first.
        if (lmCFont.cell.height == 0) {
            // No start-up description (tests): the 800-pixel sizes.
            lmCFont.cell.height = -15;
            lmCFont.cell.width = 14;
            std::snprintf(lmCFont.cell.face, sizeof lmCFont.cell.face, "Arial");
        }
        LmHebFont = new TLmHebFont();
        lm_make_hebfont(LmHebFont, lmCFont, false);
    }
    return LmHebFont;
}

static QFont menu_font(bool bold)
{
    QFont f = QGuiApplication::font();
    if (bold)
        f.setBold(true);
    return f;
}

float FindSystemFontHeight(bool use_minimum, float minimum)
{
    QFontMetricsF fm(menu_font(false));
    // The height is the largest of the heights of '0' and U+00B7 and the line height, plus half a
    // pixel. It is floored at minimum only when use_minimum is set.
    double h = std::max(fm.boundingRect(QLatin1Char('0')).height(),
                        fm.boundingRect(QChar(0x00B7)).height());
    h = std::max(h, fm.height()) + 0.5;
    if (use_minimum && h < minimum)
        h = minimum;
    return static_cast<float>(h);
}

float FindSystemFontWidth(bool use_minimum, float minimum, bool bold)
{
    QFontMetricsF fm(menu_font(bold));
    double w =
        std::max(fm.horizontalAdvance(QLatin1Char('0')), fm.horizontalAdvance(QChar(0x00B7))) + 0.5;
    if (use_minimum && w < minimum)
        w = minimum;
    return static_cast<float>(w);
}
