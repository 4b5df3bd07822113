// Conversion of stored cell texts for painting and for reading.
#include "textwin/celltext.h"

#include "shell/codepage.h"
#include "shell/state.h"

#include <QChar>

QString lm_cell_paint_text(const char* text)
{
    // The left-to-right override keeps the stored (visual) order on screen.
    std::u16string s = lm_cp862_decode(text ? text : "");
    return QChar(0x202D) + QString::fromStdU16String(s) + QChar(0x202C);
}

QString lm_cell_reading_text(const char* text)
{
    return lm_dos_to_display(text ? text : "", LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR);
}

QByteArray lm_cell_store_text(const QString& text)
{
    return lm_display_to_dos(text, LmBiDiMode ? LM_DIR_RTL : LM_DIR_LTR);
}
