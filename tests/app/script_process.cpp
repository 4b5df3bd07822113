// Running an edition on a script, for the tests that drive it from outside.
#include "script_process.h"

#include "test_support.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE)

namespace apptest
{

QString Outcome::file(const QString& name) const
{
    QFile f(dir + "/" + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

Outcome run(bool hebrew, const QString& dir, const QString& script, bool as_nobody,
            const QString& argument)
{
    Outcome r;
    r.dir = dir;
    // Truncate replaces the script of an earlier run in the same folder.
    QFile f(dir + "/run.script");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(script.toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the edition run without a display. HOME and XDG_CONFIG_HOME
    // point into dir, so settings are read and written inside the test's folder. XDG_RUNTIME_DIR
    // is also removed from the inherited environment.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir);
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    if (as_nobody) {
        // The modifier runs in the child between fork and exec. setgid comes before setuid because
        // after the user change the process could no longer change its group. If either call
        // fails, the child exits with 99 before the edition starts, and run reports code 99.
        p.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(99);
        });
    }
    QStringList args{QStringLiteral("--script"), dir + "/run.script"};
    if (!argument.isEmpty())
        args << argument;
    p.start(QString::fromUtf8(hebrew ? PRICORAH_EXE : PRICORA_EXE), args);
    // On timeout a failure is recorded, but the outcome is still built from whatever the process
    // has produced.
    EXPECT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    // A crash gives -1, matching Outcome's default, while a normal end keeps the program's own
    // exit code.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString new_dir()
{
    QString dir = QString::fromStdString(testsupport::temp_dir());
    // In Qt's permission bits 0x7777 sets read, write and execute for owner, user, group and
    // others, so the user that run drops to can write here.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777)); // other users may write
    return dir;
}

QJsonObject demo_source(bool hebrew)
{
    QFile f(QString::fromStdString(testsupport::source_dir()) +
            (hebrew ? "/examples/demo-he.json" : "/examples/demo-en.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // A file that does not parse gives an empty object; only the failed open is reported.
    return QJsonDocument::fromJson(f.readAll()).object();
}

QJsonObject two_item_source(const QString& name, int number, bool with_items)
{
    // The lambda turns a brace list of numbers into the JSON array form used for every key and for
    // the widths.
    auto key = [](std::initializer_list<int> k) {
        QJsonArray a;
        for (int v : k)
            a.append(v);
        return a;
    };
    QJsonObject src;
    src.insert("header", QJsonObject{{"name", name}, {"number", number}});
    src.insert("settings",
               QJsonObject{{"widths", key({0, 2, 2, 0, 3, 0})}, {"issuing_version", 2.90}});
    src.insert("levels",
               QJsonArray{QJsonObject{{"kind", "M"}, {"key", key({0, 1})}, {"title", "Works"}},
                          QJsonObject{{"kind", "R"}, {"key", key({0, 1, 1})}, {"title", "Earth"}}});
    // With with_items false the tender keeps its chapter and section but has no items key.
    if (with_items)
        src.insert("items", QJsonArray{QJsonObject{{"key", key({0, 1, 1, 0, 1, 0})},
                                                   {"price", 12.5},
                                                   {"quantity", 4},
                                                   {"unit", 5},
                                                   {"description", "Digging"}},
                                       QJsonObject{{"key", key({0, 1, 1, 0, 2, 0})},
                                                   {"price", 3},
                                                   {"quantity", 10},
                                                   {"unit", 5},
                                                   {"description", "Filling"}}});
    return src;
}

#if defined(TENDER_TOOL)
QJsonObject tender_tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(TENDER_TOOL), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    // The tool's standard error is attached to the failure message when the exit code is not 0.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QString make_tender(const QString& dir, const QJsonObject& src, const QString& name)
{
    QString json = dir + "/" + name + ".json";
    QFile f(json);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(src).toJson());
    f.close();
    // The tool's printed result is not needed; the tender's path is built from dir and name
    // instead.
    tender_tool({"make", "--force", json, dir + "/" + name});
    return dir + "/" + name;
}
#endif

QString catalogue_text(bool hebrew, int number)
{
    QFile f(QString::fromStdString(testsupport::source_dir()) +
            (hebrew ? "/texts/pricorah.txt" : "/texts/pricora.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    // The tab is part of the key, so number 12 does not match a line starting with "123". For
    // example, number 1217 matches only a line starting with "1217" and a tab, and the rest of
    // that line is returned. The first matching line wins.
    const QString key = QString::number(number) + "\t";
    while (!in.atEnd()) {
        QString l = in.readLine();
        if (l.startsWith(key))
            return l.mid(key.size());
    }
    return {};
}

} // namespace apptest

#endif
