// A tender named on the command line: what the argument may name, and both
// editions opening it directly, refusing a bad one and keeping a folder as
// the working folder.
#include "app/program.h"
#include "script_process.h"
#include "shell/catalogue_path.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

TEST(DirectOpen, WhatTheArgumentNames)
{
    const QString dir = QString::fromStdString(testsupport::temp_dir());
    auto touch = [&](const QString& name) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    };
    ASSERT_TRUE(QDir(dir).mkpath("sub"));
    ASSERT_TRUE(QDir(dir).mkpath("folder.lrm"));
    touch("t.lrm");
    touch("UP.LRM");
    touch("notes.txt");
    touch("t.lrm.txt");
    ASSERT_TRUE(QFile::link(dir + "/t.lrm", dir + "/link.lrm"));
    ASSERT_TRUE(QFile::link(dir + "/t.lrm", dir + "/alias"));
    ASSERT_TRUE(QFile::link(dir + "/notes.txt", dir + "/fake.lrm"));
    ASSERT_TRUE(QFile::link(dir + "/gone.lrm", dir + "/dangling.lrm"));
    ASSERT_EQ(mkfifo((dir + "/pipe.lrm").toLocal8Bit().constData(), 0600), 0);
    const QString real = QFileInfo(dir).canonicalFilePath();

    const struct {
        QString arg;
        LmStartKind kind;
        QString path; // expected path for a folder or a tender
    } cases[] = {
        {"", LM_START_NONE, ""},
        {dir, LM_START_FOLDER, dir},
        {dir + "/sub", LM_START_FOLDER, dir + "/sub"},
        // A folder keeps its meaning whatever its name says.
        {dir + "/folder.lrm", LM_START_FOLDER, dir + "/folder.lrm"},
        {dir + "/t.lrm", LM_START_TENDER, real + "/t.lrm"},
        {dir + "/UP.LRM", LM_START_TENDER, real + "/UP.LRM"},
        // Links and ".." lead to the real file, whose folder holds the pair.
        {dir + "/sub/../t.lrm", LM_START_TENDER, real + "/t.lrm"},
        {dir + "/link.lrm", LM_START_TENDER, real + "/t.lrm"},
        {dir + "/alias", LM_START_TENDER, real + "/t.lrm"},
        {dir + "/fake.lrm", LM_START_BAD, ""},
        {dir + "/dangling.lrm", LM_START_BAD, ""},
        {dir + "/pipe.lrm", LM_START_BAD, ""},
        {dir + "/missing.lrm", LM_START_BAD, ""},
        {dir + "/notes.txt", LM_START_BAD, ""},
        {dir + "/t.lrm.txt", LM_START_BAD, ""},
        {dir + "/t", LM_START_BAD, ""},
        {"/dev/null", LM_START_BAD, ""},
    };
    for (const auto& c : cases) {
        QString path = "untouched";
        EXPECT_EQ(lm_start_argument(c.arg, &path), c.kind) << c.arg.toStdString();
        EXPECT_EQ(path, c.path) << c.arg.toStdString();
    }
}

// The catalogues are found from the program's own folder: beside it in a
// build, in the data folder next to bin/ once installed.
TEST(DirectOpen, CataloguesAreFoundFromTheProgramsFolder)
{
    const QString root = QString::fromStdString(testsupport::temp_dir());
    auto put = [&](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root + path).absolutePath()));
        QFile f(root + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    put("/build/bin/texts/pricora.txt");
    put("/usr/share/pricora/texts/pricora.txt");
    put("/both/bin/texts/pricorah.txt");
    put("/both/share/pricora/texts/pricorah.txt");
    ASSERT_TRUE(QDir().mkpath(root + "/none/bin"));
    const struct {
        QString exe_dir, name, found;
    } cases[] = {
        {root + "/build/bin", "pricora.txt", root + "/build/bin/texts/pricora.txt"},
        {root + "/usr/bin", "pricora.txt", root + "/usr/share/pricora/texts/pricora.txt"},
        // A build's own catalogue wins over an installed one.
        {root + "/both/bin", "pricorah.txt", root + "/both/bin/texts/pricorah.txt"},
        // Nowhere: the build tree's name, which then fails to load.
        {root + "/none/bin", "pricora.txt", root + "/none/bin/texts/pricora.txt"},
        {root + "/usr/bin", "pricorah.txt", root + "/usr/bin/texts/pricorah.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lm_catalogue_path_from(c.exe_dir, c.name), c.found)
            << c.exe_dir.toStdString() << " " << c.name.toStdString();
}

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

using apptest::Outcome;

// Runs an edition in dir (its home and working folder) on a script, with
// the command line's argument after it.
Outcome run_with(bool hebrew, const QString& dir, const QString& script, const QString& arg,
                 bool as_nobody = false)
{
    return apptest::run(hebrew, dir, script, as_nobody, arg);
}

QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

std::string show(const Outcome& r)
{
    return "exit " + std::to_string(r.code) + "\nstderr:\n" + r.err.toStdString();
}

// The item row every edition's demo shows first in the bill of quantities.
const char* first_item = "01.01.01.010";

TEST(DirectOpen, BothEditionsOpenTheNamedTenderAtTheBillOfQuantities)
{
    for (bool hebrew : {false, true}) {
        const QString dir = apptest::new_dir();
        ASSERT_TRUE(QDir(dir).mkpath("tenders"));
        const QString t =
            apptest::make_tender(dir + "/tenders", apptest::demo_source(hebrew), "demo");
        // The snapshots are named without a folder: they land in the working
        // folder, which is now the tender's.
        Outcome r = run_with(
            hebrew, dir, "snapshot main.txt\nkeys Shift+Esc\nsnapshot reminder.txt\nkeys Enter\n",
            t + ".lrm");
        ASSERT_EQ(r.code, 0) << (hebrew ? "pricorah " : "pricora ") << show(r);
        const QString main = read(dir + "/tenders/main.txt");
        EXPECT_TRUE(main.startsWith("=== window 1: KG-17/2026 ")) << main.toStdString();
        EXPECT_TRUE(main.contains(first_item)) << main.toStdString();
        EXPECT_FALSE(main.contains(apptest::catalogue_text(hebrew, 1735)))
            << "the opening screen showed:\n"
            << main.toStdString();
        EXPECT_TRUE(
            read(dir + "/tenders/reminder.txt").contains(apptest::catalogue_text(hebrew, 1705)));
        EXPECT_FALSE(QFile::exists(dir + "/main.txt"));
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

TEST(DirectOpen, AFolderStaysTheWorkingFolder)
{
    for (bool hebrew : {false, true}) {
        const QString dir = apptest::new_dir();
        ASSERT_TRUE(QDir(dir).mkpath("tenders"));
        apptest::make_tender(dir + "/tenders", apptest::demo_source(hebrew), "demo");
        // A name without a folder is looked up in the working folder.
        Outcome r = run_with(hebrew, dir,
                             "snapshot opening.txt\nopen demo.lrm\nsnapshot main.txt\n"
                             "keys Shift+Esc\nkeys Enter\n",
                             dir + "/tenders");
        ASSERT_EQ(r.code, 0) << show(r);
        EXPECT_TRUE(read(dir + "/tenders/opening.txt")
                        .contains("[" + apptest::catalogue_text(hebrew, 1735) + "]"));
        EXPECT_TRUE(read(dir + "/tenders/main.txt").contains(first_item))
            << read(dir + "/tenders/main.txt").toStdString();
    }
}

// Arguments that name no usable tender: the refusal the dialog's choice
// gets, then the opening screen as usual, from which a good tender opens.
struct Bad {
    const char* name;
    QString (*prepare)(const QString& dir); // the argument
    bool as_nobody = false;
};

const Bad bad_arguments[] = {
    {"missing", [](const QString& dir) { return dir + "/nothing.lrm"; }},
    {"another kind of file",
     [](const QString& dir) {
         QFile f(dir + "/notes.txt");
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("not a tender\n");
         return f.fileName();
     }},
    {"a device", [](const QString&) { return QString("/dev/zero"); }},
    {"a tender named without its extension",
     [](const QString& dir) { return dir + "/tenders/demo"; }},
    {"a pair the user cannot write",
     [](const QString& dir) {
         const QString t = apptest::make_tender(dir, apptest::demo_source(false), "ro");
         EXPECT_TRUE(QFile::setPermissions(
             t + ".lrm", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
         return t + ".lrm";
     },
     true},
};

TEST(DirectOpen, AnArgumentThatNamesNoUsableTenderIsRefusedAndTheScreenFollows)
{
    for (const Bad& b : bad_arguments) {
        if (b.as_nobody && geteuid() != 0)
            continue; // only root can run the program as a user who may not write
        for (bool hebrew : {false, true}) {
            const QString dir = apptest::new_dir();
            ASSERT_TRUE(QDir(dir).mkpath("tenders"));
            const QString good =
                apptest::make_tender(dir + "/tenders", apptest::demo_source(hebrew), "demo");
            QFile::setPermissions(dir + "/tenders", QFileDevice::Permissions(0x7777));
            // The good tender belongs to whoever runs the program.
            for (const char* ext : {".lrm", ".lmx"})
                if (b.as_nobody)
                    ASSERT_EQ(chown((good + ext).toLocal8Bit().constData(), 65534, 65534), 0);
            const QString arg = b.prepare(dir);
            Outcome r = run_with(hebrew, dir,
                                 "snapshot refused.txt\nkeys Enter\nsnapshot opening.txt\n"
                                 "open " +
                                     good + "\nsnapshot main.txt\nkeys Shift+Esc\nkeys Enter\n",
                                 arg, b.as_nobody);
            const std::string what = std::string(b.name) + (hebrew ? ", Hebrew" : ", English");
            ASSERT_EQ(r.code, 0) << what << ": " << show(r);
            const QString refused = read(dir + "/refused.txt");
            EXPECT_TRUE(refused.contains(apptest::catalogue_text(hebrew, 3509)))
                << what << ":\n"
                << refused.toStdString();
            EXPECT_TRUE(refused.contains(apptest::catalogue_text(hebrew, 3510))) << what;
            EXPECT_TRUE(read(dir + "/opening.txt")
                            .contains("[" + apptest::catalogue_text(hebrew, 1735) + "]"))
                << what;
            EXPECT_TRUE(read(dir + "/main.txt").contains(first_item)) << what;
        }
    }
}

// The named tender meets the same size and version gates as the chosen one.
TEST(DirectOpen, TheSizeAndVersionGatesStopANamedTender)
{
    const struct {
        const char* name;
        void (*change)(QJsonObject* src);
        int text; // first line of the message
    } cases[] = {
        {"newer",
         [](QJsonObject* src) {
             QJsonObject settings = (*src)["settings"].toObject();
             settings["issuing_version"] = 2.91;
             (*src)["settings"] = settings;
         },
         3503},
        {"short",
         [](QJsonObject* src) {
             QJsonArray raw = (*src).value("raw").toArray();
             raw.append(
                 QJsonObject{{"kind", "G"}, {"sub", 0}, {"hex", QString(88, '0') + "00e1f505"}});
             (*src)["raw"] = raw;
         },
         3505},
    };
    for (const auto& c : cases) {
        const QString dir = apptest::new_dir();
        QJsonObject src = apptest::demo_source(false);
        c.change(&src);
        const QString t = apptest::make_tender(dir, src, c.name);
        Outcome r = run_with(false, dir, "snapshot gate.txt\nkeys Enter\n", t + ".lrm");
        EXPECT_EQ(r.code, 0) << c.name << ": " << show(r);
        EXPECT_TRUE(read(dir + "/gate.txt").contains(apptest::catalogue_text(false, c.text)))
            << c.name << ":\n"
            << read(dir + "/gate.txt").toStdString();
    }
}

#endif

} // namespace
