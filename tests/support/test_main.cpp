// Test entry: a QApplication on the offscreen platform, a private settings
// location and a private clipboard, so that a test run from a desktop session
// never touches the user's settings or what the user copied. Both are emptied
// before every test so that no test sees what another one left.
#include "platform/settings.h"
#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace
{
// The offscreen platform cannot raise windows and says so on every raise();
// that line drowns the test output, so it alone is dropped.
QtMessageHandler default_handler = nullptr;
void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("does not support raise()")))
        return;
    default_handler(type, context, text);
}

// Empties the settings folders and, on the offscreen platform (whose
// clipboard lives in this process), the clipboard around every test.
class Isolation : public ::testing::EmptyTestEventListener
{
  public:
    explicit Isolation(QString folder) : folder_(std::move(folder)) {}

  private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (const char* part : {"/user", "/system"}) {
            QDir(folder_ + part).removeRecursively();
            QDir().mkpath(folder_ + part);
        }
        clear_clipboard();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { clear_clipboard(); }
    static void clear_clipboard()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QGuiApplication::clipboard()->clear();
    }
    QString folder_;
};
} // namespace

int main(int argc, char** argv)
{
    default_handler = qInstallMessageHandler(quiet_handler);
    // Offscreen whatever the session says: a real display would hand the tests
    // the user's clipboard. PRICORA_TEST_DISPLAY=1 keeps the session's platform
    // for a run that needs one (under Xvfb, say).
    const char* keep = std::getenv("PRICORA_TEST_DISPLAY");
    if (!keep || std::string(keep) != "1")
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    if (!std::getenv("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QTemporaryDir settings;
    testsupport::redirect_settings(settings.path().toStdString());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Isolation(settings.path()));
    return RUN_ALL_TESTS();
}
