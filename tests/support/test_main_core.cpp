// Test entry for the layers without widgets: a QCoreApplication only, and a
// private settings location so that tests never touch real settings.
#include "platform/settings.h"
#include "test_support.h"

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
    testsupport::redirect_settings(settings.path().toStdString());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
