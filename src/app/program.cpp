// Entry point: the working folder, script mode and the application object.
#include "app/program.h"

#include "app/lm_main.h"
#include "app/opening.h"
#include "app/script.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace
{

// The offscreen platform reports what it cannot do with windows; that is
// no news to the user of a script.
void quiet_platform_notes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, text).toLocal8Bit().constData());
}

} // namespace

LmStartKind lm_start_argument(const QString& arg, QString* path)
{
    path->clear();
    if (arg.isEmpty())
        return LM_START_NONE;
    QFileInfo given(arg);
    if (given.isDir()) {
        *path = arg;
        return LM_START_FOLDER;
    }
    // The argument may come from a file manager or a link: only the real,
    // regular file counts, never what a name or a link pretends to be.
    const QString real = given.canonicalFilePath();
    if (real.isEmpty() || !QFileInfo(real).isFile() ||
        !real.endsWith(QLatin1String(".lrm"), Qt::CaseInsensitive))
        return LM_START_BAD;
    *path = real;
    return LM_START_TENDER;
}

int lm_program(int argc, char** argv, int edition)
{
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc)
            script = argv[++i];
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool no_display = (!display || !*display) && (!wayland || !*wayland);
    if (script && no_display && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        if (runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    qInstallMessageHandler(quiet_platform_notes);
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style ...) out of argv: what
    // is left besides the script is the folder or tender.
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc)
            ++i;
        else if (!folder)
            folder = argv[i];
    }
    QApplication::setOrganizationName(QStringLiteral("Pricora"));
    QApplication::setApplicationName(edition == 1 ? QStringLiteral("Pricora")
                                                  : QStringLiteral("pricorah"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pricora/icon.png")));
    // Qt's own dialogs (the file dialog) speak the edition's language and
    // read right to left in the Hebrew edition.
    QTranslator qt_texts;
    if (edition != 1) {
        if (qt_texts.load(QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(&qt_texts);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    if (script) {
        QByteArray path =
            QFileInfo(QString::fromLocal8Bit(script)).absoluteFilePath().toLocal8Bit();
        if (lm_script_start(path.constData()) != 0)
            return 2;
    }
    // A folder is the working folder (a missing one leaves the current folder
    // as it is); a tender opens at once and its folder becomes the working
    // folder; anything else is refused before the opening screen.
    QString start;
    switch (lm_start_argument(folder ? QString::fromLocal8Bit(folder) : QString(), &start)) {
    case LM_START_NONE:
        break;
    case LM_START_FOLDER:
        QDir::setCurrent(start);
        break;
    case LM_START_TENDER:
        QDir::setCurrent(QFileInfo(start).absolutePath());
        lm_opening_direct(start);
        break;
    case LM_START_BAD:
        lm_opening_direct(QString());
        break;
    }
    try {
        lm_main(argc, argv, edition);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Pricora"), QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
