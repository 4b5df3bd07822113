// Start-up settings under the edition's settings key.
#include "app/app_settings.h"

#include "app/lm_main.h"
#include "platform/settings.h"
#include "textwin/celltext.h"

QString lm_app_reg_string(const char* name)
{
    // The name passes through lm_cell_reading_text and UTF-8 before it is looked up under the
    // install folder's key.
    QByteArray utf8 = lm_cell_reading_text(name).toUtf8();
    // The buffer starts as an empty string, so the result is empty when the lookup writes nothing
    // into it.
    char buffer[300] = "";
    GetStrDataRegByRootKey(lm_install_folder(), "", utf8.constData(), buffer, sizeof buffer, 0, 1);
    return QString::fromUtf8(buffer);
}

int lm_app_reg_int(const char* section, const char* name, int def)
{
    // value starts at def, so def comes back whenever GetIntDataRegX leaves it unchanged.
    int value = def;
    GetIntDataRegX(section, name, &value, 0);
    return value;
}
