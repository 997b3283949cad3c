#pragma once

// A private cupsd in a temporary folder with one queue that hands every job's file
// (the PDF Qt sends) to a folder, so a test reads what the printer would get. Nothing
// outside the folder is changed; the client is pointed at it with cupsSetServer.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>

#include <csignal>
#include <functional>
#include <sys/prctl.h>

class PrivateCups {
public:
    ~PrivateCups() { stop(); }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAll());
    }

    static bool waitFor(const std::function<bool()> &condition, int ms = 20000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // Starts cupsd with the queue `queue` and makes this process print through it.
    bool start(const QString &queue, QString *error)
    {
        m_queue = queue;
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        const QString root = m_dir.path();
        for (const char *sub : {"spool", "cache", "state", "log", "tmp", "conf", "bin/backend", "jobs"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        m_jobs = root + QStringLiteral("/jobs");
        QFile::setPermissions(m_jobs, QFile::Permissions(0x7777));
        for (const char *sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub),
                        root + QStringLiteral("/bin/") + QLatin1String(sub));
        // The backend copies the job's file and notes the copies argument.
        writeFile(QStringLiteral("bin/backend/pellomar-copy"),
                  QStringLiteral("#!/bin/sh\n"
                                 "if [ $# -eq 0 ]; then echo 'file pellomar-copy \"Unknown\" \"Copy jobs to "
                                 "a folder\"'; exit 0; fi\n"
                                 "dir=\"${DEVICE_URI#pellomar-copy:}\"\n"
                                 "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/job-$1.tmp\"; else cat > "
                                 "\"$dir/job-$1.tmp\"; fi\n"
                                 "mv \"$dir/job-$1.tmp\" \"$dir/job-$1.pdf\"\n"
                                 "printf '%s\\n%s\\n' \"$4\" \"$5\" > \"$dir/job-$1.info\"\n"),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_socket = root + QStringLiteral("/cups.sock");
        const QFile::Permissions readable =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        const QString conf =
            writeFile(QStringLiteral("cupsd.conf"),
                      QStringLiteral(
                          "Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                          "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                          "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                          .arg(m_socket),
                      readable);
        const QString files = writeFile(
            QStringLiteral("cups-files.conf"),
            QStringLiteral("ServerRoot %1/conf\nServerBin %1/bin\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                           "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                           "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n")
                .arg(root),
            readable);
        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // cupsd ends with the test even when the test is killed (timeout, crash).
        m_cupsd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
                      {QStringLiteral("-f"), QStringLiteral("-c"), conf, QStringLiteral("-s"), files});
        if (!m_cupsd.waitForStarted())
            return fail(error, QStringLiteral("cupsd (package cups-daemon) must be installed"));
        if (!waitFor([&] {
                QLocalSocket probe;
                probe.connectToServer(m_socket);
                return probe.waitForConnected(200);
            }))
            return fail(error, QString::fromUtf8(m_cupsd.readAll()));
        const QString added =
            run(QStringLiteral("lpadmin"),
                {QStringLiteral("-h"), m_socket, QStringLiteral("-p"), m_queue, QStringLiteral("-E"),
                 QStringLiteral("-v"), QStringLiteral("pellomar-copy:") + m_jobs});
        if (added.contains(QStringLiteral("rror")))
            return fail(error, added);
        run(QStringLiteral("lpadmin"), {QStringLiteral("-h"), m_socket, QStringLiteral("-d"), m_queue});
        cupsSetServer(QFile::encodeName(m_socket).constData());
        if (!waitFor([&] { return QPrinterInfo::availablePrinterNames().contains(m_queue); }))
            return fail(error, QStringLiteral("the queue did not appear"));
        return true;
    }

    void stop()
    {
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished();
        }
    }

    QString queue() const { return m_queue; }
    QString socket() const { return m_socket; }
    QString jobsDir() const { return m_jobs; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QStringList jobFiles() const
    {
        return QDir(m_jobs).entryList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
    }
    int jobCount() const { return int(jobFiles().size()); }

    // Waits for a job after the first `before` ones; its PDF path (empty on timeout)
    // and the copies the backend was given.
    QString nextJob(int before, QString *copies = nullptr, int ms = 20000) const
    {
        const auto infoOf = [this](const QString &pdf) {
            return QString(pdf).replace(QStringLiteral(".pdf"), QStringLiteral(".info"));
        };
        if (!waitFor(
                [&] {
                    const QStringList jobs = jobFiles();
                    return jobs.size() > before &&
                           QFileInfo::exists(m_jobs + QLatin1Char('/') + infoOf(jobs.last()));
                },
                ms))
            return {};
        const QString pdf = m_jobs + QLatin1Char('/') + jobFiles().last();
        if (copies) {
            QFile info(infoOf(pdf));
            info.open(QIODevice::ReadOnly);
            *copies = QString::fromUtf8(info.readLine()).trimmed();
        }
        return pdf;
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        if (error)
            *error = text;
        return false;
    }

    QString writeFile(const QString &name, const QString &content, QFile::Permissions permissions)
    {
        const QString file = m_dir.filePath(name);
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(content.toUtf8());
        f.close();
        f.setPermissions(permissions);
        return file;
    }

    QTemporaryDir m_dir;
    QProcess m_cupsd;
    QString m_queue;
    QString m_socket;
    QString m_jobs;
};
