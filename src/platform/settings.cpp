// Persistent user settings on QSettings: the registry on Windows, INI files
// elsewhere. A key path "SOFTWARE\Org\App\Sub\..." becomes the settings of
// organisation Org and application App, group "Sub/...".
#include "platform/settings.h"

#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Set by lm_settings_redirect and never cleared. From then on, open_key skips the registry and
// every key becomes an INI file under the redirected folders.
bool g_redirected = false;

// An opened key. settings stays null when the path names no organisation, and usable() then
// reports the key as unusable.
struct Key {
    std::unique_ptr<QSettings> settings;
    QString group; // the key inside settings; empty for its top
};

// On Windows without redirection, the whole path goes to the registry under the scope's hive.
// Otherwise it is split on either slash and a leading SOFTWARE is dropped: "SOFTWARE\Org\App\A\B"
// gives organisation Org, application App and group "A/B".
Key open_key(const QString& path, QSettings::Scope scope)
{
    Key key;
#ifdef Q_OS_WIN
    if (!g_redirected) {
        const QString root = scope == QSettings::UserScope ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                           : QStringLiteral("HKEY_LOCAL_MACHINE\\");
        key.settings = std::make_unique<QSettings>(root + path, QSettings::NativeFormat);
        key.settings->setFallbacksEnabled(false);
        return key;
    }
#endif
    QStringList parts =
        path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (!parts.isEmpty() &&
        parts.first().compare(QStringLiteral("SOFTWARE"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // A path made only of SOFTWARE or of separators leaves settings null.
    if (parts.isEmpty())
        return key;
    const QString organization = parts.takeFirst();
    const QString application = parts.isEmpty() ? QString() : parts.takeFirst();
    key.group = parts.join(QLatin1Char('/'));
    key.settings =
        std::make_unique<QSettings>(g_redirected ? QSettings::IniFormat : QSettings::NativeFormat,
                                    scope, organization, application);
    // The machine-wide settings are consulted only where asked for.
    key.settings->setFallbacksEnabled(false);
    return key;
}

bool usable(const Key& key)
{
    // Every function that dereferences key.settings is reached only after this check.
    return key.settings && key.settings->status() != QSettings::AccessError;
}

// A key exists when it holds values or sub-keys.
bool exists(const Key& key)
{
    // The group is entered and left again, so the object stays at its top level, which the full
    // paths of value_key rely on.
    QSettings& s = *key.settings;
    if (!key.group.isEmpty())
        s.beginGroup(key.group);
    const bool found = !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
    if (!key.group.isEmpty())
        s.endGroup();
    return found;
}

QString value_key(const Key& key, const QString& name)
{
    // Values are addressed by full path instead of beginGroup, so no group state is left on the
    // object between calls.
    return key.group.isEmpty() ? name : key.group + QLatin1Char('/') + name;
}

// The stored text, or a null string when the value is missing.
QString read_text(const Key& key, const QString& name)
{
    const QVariant v = key.settings->value(value_key(key, name));
    if (!v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QStringList) // an INI value with commas in it
        return v.toStringList().join(QLatin1Char(','));
    QString text = v.toString();
    if (text.isNull())
        text = QLatin1String(""); // present but empty
    return text;
}

bool write_text(const Key& key, const QString& name, const QString& text)
{
    // sync() forces the write now so that status() reflects it. GetIntDataRegX and GetStrDataRegXX
    // ignore a false result.
    key.settings->setValue(value_key(key, name), text);
    key.settings->sync();
    return key.settings->status() == QSettings::NoError;
}

QString clean_name(const char* name)
{
    return QString::fromUtf8(name ? name : "").trimmed();
}

QString product_key(const char* section)
{
    // The section is appended with no separator. A null or empty section therefore gives the
    // product's key itself, whose trailing backslash split() drops.
    return QStringLiteral(LM_PRODUCT_KEY) + QString::fromUtf8(section ? section : "");
}

// Copies text into buffer as UTF-8, cut at a character boundary to fit.
void copy_out(const QString& text, char* buffer, int size)
{
    QByteArray bytes = text.toUtf8();
    int n = static_cast<int>(bytes.size());
    // Needs size >= 1. When the text is cut, n backs off over UTF-8 continuation bytes (10xxxxxx),
    // so a character that would straddle the limit is left out whole.
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

// 0 and the value when the text is a whole number that fits an int.
int to_int(const QString& text)
{
    bool ok = false;
    // toInt fails on overflow or on any stray character, as in "12a" or "99999999999", and both of
    // those read as 0.
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// The machine-wide value of path/name when it is not empty.
bool read_machine(const QString& path, const QString& name, char* buffer, int size)
{
    // The machine-wide key is opened fresh for each read and only read. An empty machine value
    // counts as missing.
    Key machine = open_key(path, QSettings::SystemScope);
    if (!usable(machine))
        return false;
    const QString text = read_text(machine, name);
    if (text.isEmpty())
        return false;
    copy_out(text, buffer, size);
    return true;
}

} // namespace

int GetIntDataRegX(const char* section, const char* name, int* value, int create)
{
    const QString n = clean_name(name);
    if (!value || n.isEmpty())
        return -1;
    Key key = open_key(product_key(section), QSettings::UserScope);
    if (!usable(key))
        return -1;
    const QString text = read_text(key, n);
    // An empty stored text counts as missing, like an absent one. With create, the default is
    // written, yet -1 is still returned because nothing was read.
    if (!text.isEmpty()) {
        *value = to_int(text);
        return 0;
    }
    if (create)
        write_text(key, n, QString::number(*value));
    return -1;
}

int SetIntDataRegX(const char* section, const char* name, int value, int create)
{
    const QString n = clean_name(name);
    if (n.isEmpty())
        return -1;
    Key key = open_key(product_key(section), QSettings::UserScope);
    // Without create, a section that holds no values or sub-keys counts as missing, and nothing is
    // written.
    if (!usable(key) || (!create && !exists(key)))
        return -1;
    return write_text(key, n, QString::number(value)) ? 0 : -1;
}

int GetStrDataRegByRootKey(const char* part1, const char* part2, const char* name, char* buffer,
                           int size, int create, int machine_fallback)
{
    std::string path = "SOFTWARE\\PRICORA";
    // The parts are appended with no separator, so callers supply their own backslashes.
    path += part1 ? part1 : "";
    path += part2 ? part2 : "";
    return GetStrDataRegXX(path.c_str(), name, buffer, size, create, machine_fallback);
}

int GetStrDataRegXX(const char* key_path, const char* name, char* buffer, int size, int create,
                    int machine_fallback)
{
    const QString n = clean_name(name);
    if (!key_path || !buffer || size < 1 || n.isEmpty())
        return -1;
    const QString path = QString::fromUtf8(key_path);
    Key key = open_key(path, QSettings::UserScope);
    // An unusable or missing user key without create goes straight to the machine-wide value,
    // whatever machine_fallback says.
    if (!usable(key) || (!create && !exists(key)))
        return read_machine(path, n, buffer, size) ? 0 : -1;
    const QString text = read_text(key, n);
    if (!text.isEmpty()) {
        copy_out(text, buffer, size);
        return 0;
    }
    if (create) {
        // The default is the buffer's text up to its NUL, or all size bytes when it has none.
        const void* end = std::memchr(buffer, '\0', size);
        const int len = end ? static_cast<int>(static_cast<const char*>(end) - buffer) : size;
        write_text(key, n, QString::fromUtf8(buffer, len));
    }
    // This is reached only when the user's value was missing or empty. An empty default just
    // written still leads to the machine-wide value.
    if (buffer[0] == '\0' && machine_fallback)
        return read_machine(path, n, buffer, size) ? 0 : -1;
    return -1;
}

void lm_settings_redirect(const char* user_folder, const char* system_folder)
{
    if (!user_folder || !system_folder)
        return;
    const QString user = QString::fromUtf8(user_folder);
    const QString system = QString::fromUtf8(system_folder);
    // Both formats get both folders. setPath affects only QSettings objects created afterwards,
    // and open_key creates one for every call.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, user);
        QSettings::setPath(format, QSettings::SystemScope, system);
    }
    g_redirected = true;
}
