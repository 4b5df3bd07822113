// The script's close: the main window's title-bar close ends the program
// cleanly, from the opening screen and from the main window.
#include "test_support.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#if defined(PRICORA_EXE) && defined(TENDER_TOOL)

namespace {

int run_script(const QString& dir, const QString& script, QByteArray* err)
{
    QFile f(dir + "/close.script");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir);
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PRICORA_EXE), {QStringLiteral("--script"), dir + "/close.script"});
    EXPECT_TRUE(p.waitForFinished(60000));
    *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(ScriptClose, TitleBarCloseEndsTheProgram)
{
    QString dir = QString::fromStdString(testsupport::temp_dir());
    QByteArray err;
    // On the opening screen the close reads as Shift+Escape: the program ends.
    EXPECT_EQ(run_script(dir, "close\n", &err), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    QProcess tool;
    tool.start(QStringLiteral(TENDER_TOOL),
               {"make", "--force",
                QString::fromStdString(testsupport::source_dir()) + "/examples/demo-en.json",
                dir + "/demo"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    EXPECT_EQ(run_script(dir, "open " + dir + "/demo\nclose\n", &err), 0) << err.toStdString();
}

} // namespace

#endif
