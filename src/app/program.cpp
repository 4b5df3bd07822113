// Entry point: the working folder, script mode and the application object.
#include "app/program.h"

#include "app/lm_main.h"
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

int lm_program(int argc, char** argv, int edition)
{
    const char* script = nullptr;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc)
            script = argv[++i];
        else if (!folder)
            folder = argv[i];
    }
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
    // The working folder: a missing one leaves the current folder as it is.
    if (folder && *folder)
        QDir::setCurrent(QString::fromLocal8Bit(folder));
    try {
        lm_main(argc, argv, edition);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Pricora"), QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
