// Test entry: a QApplication on the offscreen platform when no display is set,
// and a private settings location so that tests never touch real settings.
#include "platform/settings.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// The offscreen platform cannot raise windows and says so on every raise();
// that line drowns the test output, so it alone is dropped.
QtMessageHandler default_handler = nullptr;
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    default_handler(type, context, text);
}
} // namespace

int main(int argc, char** argv)
{
    default_handler = qInstallMessageHandler(quiet_handler);
    const char* display = std::getenv("DISPLAY");
    if (!std::getenv("QT_QPA_PLATFORM") && (!display || !*display))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (!std::getenv("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    const QByteArray user = (settings.path() + "/user").toUtf8();
    const QByteArray system = (settings.path() + "/system").toUtf8();
    QDir().mkpath(settings.path() + "/user");
    QDir().mkpath(settings.path() + "/system");
    lm_settings_redirect(user.constData(), system.constData());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
