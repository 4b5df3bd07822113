// Test entry for the layers without widgets: a QCoreApplication only, and a
// private settings location so that tests never touch real settings.
#include "platform/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    QTemporaryDir settings;
    const QByteArray user = (settings.path() + "/user").toUtf8();
    const QByteArray system = (settings.path() + "/system").toUtf8();
    QDir().mkpath(settings.path() + "/user");
    QDir().mkpath(settings.path() + "/system");
    lm_settings_redirect(user.constData(), system.constData());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
