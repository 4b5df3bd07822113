// Running tender-tool as a user does, for the exchange tests.
#pragma once
#include <QByteArray>
#include <QProcess>
#include <QStringList>

namespace exchange_test
{

struct ToolRun {
    int code = -1; // exit code; -1 when it crashed or did not end
    QByteArray out, err;
};

inline ToolRun tender_tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TENDER_TOOL), args);
    p.closeWriteChannel();
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace exchange_test
