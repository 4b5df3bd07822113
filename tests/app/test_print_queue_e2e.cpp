// A real print queue: a private CUPS scheduler of this test with a queue on
// the cups-pdf back end; the full report printed to it from the preview in
// script mode, and the PDF the queue produced read back with pdftotext.
// Skips, saying why, where such a scheduler cannot run.
#include "script_process.h"
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <unistd.h>

#if defined(PRICORA_EXE) && defined(PRICORAH_EXE) && defined(TENDER_TOOL)

namespace
{

const char* const cupsd = "/usr/sbin/cupsd";
const char* const backend = "/usr/lib/cups/backend/cups-pdf";
const char* const ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const queue = "PricoraTestQueue";

QString tool(const QString& name)
{
    for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/bin/", "/sbin/"})
        if (QFileInfo::exists(dir + name))
            return dir + name;
    return QString();
}

// Why a private scheduler cannot run here; empty when it can.
QString missing()
{
    if (geteuid() != 0)
        return "not root: the cups-pdf back end runs only under a scheduler started as root";
    for (const char* f : {cupsd, backend, ppd})
        if (!QFileInfo::exists(f))
            return QString("%1 is not installed (packages cups and printer-driver-cups-pdf)")
                .arg(f);
    for (const char* t : {"lpadmin", "lpstat", "pdftotext"})
        if (tool(t).isEmpty())
            return QString("%1 is not installed").arg(t);
    return QString();
}

int run_tool(const QString& name, const QStringList& args, QString* out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool(name), args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A scheduler of our own: its files in a folder of the test, its socket
// there, so that the machine's own printing is left alone.
class Scheduler
{
  public:
    ~Scheduler() { stop(); }
    // "" when it runs with the queue, else why not.
    QString start()
    {
        if (!dir_.isValid())
            return "no temporary folder";
        root_ = dir_.path();
        QFile::setPermissions(root_, QFileDevice::Permissions(0x7755));
        for (const char* sub : {"spool", "cache", "state", "log", "ppd"})
            QDir(root_).mkpath(sub);
        socket_ = root_ + "/cups.sock";
        write("cupsd.conf", "Listen " + socket_ +
                                "\nLogLevel warn\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n");
        write("cups-files.conf", "ServerRoot " + root_ + "\nRequestRoot " + root_ +
                                     "/spool\nCacheDir " + root_ + "/cache\nStateDir " + root_ +
                                     "/state\nErrorLog " + root_ + "/log/error_log\nAccessLog " +
                                     root_ + "/log/access_log\nPageLog " + root_ +
                                     "/log/page_log\nSystemGroup root\n");
        qputenv("CUPS_SERVER", socket_.toLocal8Bit());
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(cupsd, {"-f", "-c", root_ + "/cupsd.conf", "-s", root_ + "/cups-files.conf"});
        if (!daemon_.waitForStarted(10000))
            return "cupsd did not start";
        QElapsedTimer clock;
        clock.start();
        QString out;
        while (run_tool("lpstat", {"-r"}, &out) != 0 || !out.contains("is running")) {
            if (daemon_.state() != QProcess::Running || clock.elapsed() > 15000)
                return "cupsd did not answer: " + QString::fromLocal8Bit(daemon_.readAll());
            QThread::msleep(100);
        }
        // The PostScript the back end gets is made with pdftocairo: the other
        // converters keep the glyphs but lose the text behind them.
        if (run_tool("lpadmin",
                     {"-p", queue, "-v", "cups-pdf:/", "-E", "-P", ppd, "-o",
                      "pdftops-renderer-default=pdftocairo"},
                     &out) != 0)
            return "lpadmin failed: " + out;
        return QString();
    }
    void stop()
    {
        if (daemon_.state() == QProcess::NotRunning)
            return;
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000))
            daemon_.kill();
        qunsetenv("CUPS_SERVER");
    }
    // Jobs not finished yet.
    int pending()
    {
        QString out;
        if (run_tool("lpstat", {"-o", queue}, &out) != 0)
            return -1;
        return static_cast<int>(out.count(QString(queue) + "-"));
    }

  private:
    void write(const char* name, const QString& text)
    {
        QFile f(root_ + "/" + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
    }
    QTemporaryDir dir_{"/tmp/pricora-cups-XXXXXX"};
    QString root_, socket_;
    QProcess daemon_;
};

// cups-pdf writes into the PDF folder of the job's user.
QString output_folder()
{
    const passwd* pw = getpwuid(geteuid());
    return QString::fromLocal8Bit(pw ? pw->pw_dir : "/root") + "/PDF";
}

QSet<QString> pdfs_in(const QString& folder)
{
    QStringList names = QDir(folder).entryList({"*.pdf"}, QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}

struct Edition {
    bool hebrew;
    const char *reports, *full, *pricing, *exit;
    const char* description; // a column title, in reading order
};

} // namespace

TEST(PrintQueue, TheFullReportPrintedToACupsQueueComesOutAsItsPdf)
{
    const QString why = missing();
    if (!why.isEmpty())
        GTEST_SKIP() << "no print queue test: " << why.toStdString();
    Scheduler cups;
    const QString failed = cups.start();
    if (!failed.isEmpty())
        GTEST_SKIP() << "no print queue test: " << failed.toStdString();

    const Edition editions[] = {
        {false, "Reports", "Full bid report", "Pricing", "Exit", "Description"},
        {true, "דוחות", "דוח הצעה מלא", "תמחור", "יציאה", "תיאור"},
    };
    const QString out = output_folder();
    for (const Edition& e : editions) {
        SCOPED_TRACE(e.hebrew ? "Hebrew" : "English");
        const QString dir = apptest::new_dir();
        const QString tender =
            apptest::make_tender(dir, apptest::two_item_source("Queue", 31), "queue");
        const QSet<QString> before = pdfs_in(out);
        // The preview's print button, the print-range dialog as proposed,
        // then the preview closed.
        const QString script = "open " + tender + "\nclick " + QString::fromUtf8(e.reports) +
                               "\nclick " + QString::fromUtf8(e.full) + "\nprinter " + queue +
                               "\npreview print\nkeys Enter Enter Enter\npreview close\nclick " +
                               QString::fromUtf8(e.pricing) + "\nclick " +
                               QString::fromUtf8(e.exit) + "\nkeys Enter\n";
        apptest::Outcome r = apptest::run(e.hebrew, dir, script);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();

        // The queue's PDF appears once the job is through the back end.
        QElapsedTimer clock;
        clock.start();
        QSet<QString> made;
        while (clock.elapsed() < 60000) {
            made = pdfs_in(out) - before;
            if (!made.isEmpty() && cups.pending() == 0)
                break;
            QThread::msleep(200);
        }
        ASSERT_EQ(made.size(), 1) << "the queue made no PDF in " << out.toStdString();
        const QString pdf = out + "/" + *made.begin();
        QString text;
        ASSERT_EQ(run_tool("pdftotext", {"-layout", pdf, "-"}, &text), 0) << text.toStdString();
        QFile::remove(pdf);
        // Both items with their amounts, the section's subtotal.
        for (const char* want : {"Digging", "Filling", "50.00", "30.00", "80.00"})
            EXPECT_TRUE(text.contains(want)) << want << " not in:\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(e.description))) << text.toStdString();
    }
}

#endif
