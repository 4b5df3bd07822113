// The script's close: the main window's title-bar close ends the program
// cleanly, from the opening screen and from the main window.
#include "script_process.h"
#include "test_support.h"

#include <QProcess>
#include <gtest/gtest.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

TEST(ScriptClose, TitleBarCloseEndsTheProgram)
{
    QString dir = QString::fromStdString(testsupport::temp_dir());
    // On the opening screen the close reads as Shift+Escape: the program ends.
    apptest::Outcome r = apptest::run(false, dir, "close\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    QProcess tool;
    tool.start(QStringLiteral(TENDER_TOOL),
               {"make", "--force",
                QString::fromStdString(testsupport::source_dir()) + "/examples/demo-en.json",
                dir + "/demo"});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0);
    // With a tender open the reminder at exit waits for its key.
    r = apptest::run(false, dir, "open " + dir + "/demo\nclose\nkeys Enter\n");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

} // namespace

#endif
