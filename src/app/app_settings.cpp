// Start-up settings under the edition's settings key.
#include "app/app_settings.h"

#include "app/lm_main.h"
#include "textwin/celltext.h"

#include <QSettings>

namespace {
QSettings& settings()
{
    static QSettings s(QStringLiteral("Pricora"), QString::fromLatin1(lm_install_folder() + 1));
    return s;
}
} // namespace

QString lm_app_reg_string(const char* name)
{
    return settings().value(lm_cell_reading_text(name)).toString();
}

int lm_app_reg_int(const char* section, const char* name, int def)
{
    QString key = QString::fromUtf8(section) + "/" + QString::fromLatin1(name);
    bool ok = false;
    int v = settings().value(key).toInt(&ok);
    return ok ? v : def;
}
