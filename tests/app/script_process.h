// Runs an edition as its own process on a script, the way a user's session
// is driven in the end-to-end tests.
#pragma once
#include <QByteArray>
#include <QString>

namespace apptest
{

struct Outcome {
    int code = -1; // exit code, -1 when the program crashed
    QByteArray out, err;
    QString dir;
    // The text of a file the script wrote into dir; empty when there is none.
    QString file(const QString& name) const;
};

// Runs an edition on a script in dir (its home and working folder);
// `as_nobody` drops to an unprivileged user.
Outcome run(bool hebrew, const QString& dir, const QString& script, bool as_nobody = false);

} // namespace apptest
