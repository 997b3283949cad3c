// pellomar-bench: figures of the service against the embedded engine running the same
// statements in this process, in the same run. See the README for how to run it.
#include "tools/bench/BenchStats.h"
#include "tools/bench/BenchWork.h"

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/ServerRuntime.h"
#include "shared/LocalTimeZone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const QString DbDir = QStringLiteral("bench");

double timeMs(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

QString ratioLine(const QString &what, const Samples &raw, const Samples &server)
{
    return QStringLiteral("%1: raw %2 | server %3 | ratio p50 %4x, mean %5x")
        .arg(what, -22)
        .arg(raw.summary())
        .arg(server.summary())
        .arg(server.percentile(50) / qMax(1e-9, raw.percentile(50)), 0, 'f', 2)
        .arg(server.mean() / qMax(1e-9, raw.mean()), 0, 'f', 2);
}

// Runs raw and server in alternating turns, so both see the same machine.
void compare(const QString &what, int rounds, const std::function<void()> &raw,
             const std::function<void()> &server)
{
    for (int i = 0; i < qMin(rounds, 10); ++i) { // warm caches and prepared paths
        raw();
        server();
    }
    Samples r, s;
    for (int i = 0; i < rounds; ++i) {
        r.add(timeMs(raw));
        s.add(timeMs(server));
    }
    printLine(ratioLine(what, r, s));
}

// Saves per second of `clients` threads for `seconds`; counts refusals.
struct Throughput {
    double perSecond = 0;
    int refused = 0;
};

// Saves per second of `clients` threads for `seconds`; counts refusals. Each thread
// makes its own client first (a connection serves the thread that opened it).
Throughput runClients(int clients, double seconds, const std::function<std::function<bool()>()> &makeClient)
{
    std::atomic_int saved{0}, refused{0}, ready{0};
    std::atomic_bool go{false}, stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            const std::function<bool()> work = makeClient();
            ++ready;
            while (!go.load())
                QThread::msleep(1);
            while (!stop.load())
                (work() ? saved : refused)++;
        });
    while (ready.load() < clients)
        QThread::msleep(10);
    QElapsedTimer t;
    t.start();
    go = true;
    QThread::msleep(qint64(seconds * 1000));
    stop = true;
    for (auto &th : threads)
        th.join();
    return {saved.load() / (double(t.elapsed()) / 1000.0), refused.load()};
}

struct Options {
    QString root;
    int notes = 100000;
    int linesPerNote = 5;
    int workstations = 200;
    int seconds = 60;
    double throughputSeconds = 8; // shorter runs swing with the disk's flush times
    bool load = true;
    bool loadOnly = false;
    QString serverBinary;
};

// The generated account set is kept beside the working one, so that every run, and the
// load run after the saves of the runs before it, starts from exactly the generated notes.
QString generatedCopy(const QString &dbPath, int notes)
{
    return QFileInfo(dbPath).dir().filePath(QStringLiteral("generated-%1.mdb").arg(notes));
}

bool restoreGenerated(const QString &dbPath, int notes)
{
    const QString copy = generatedCopy(dbPath, notes);
    if (!QFileInfo::exists(copy))
        return false;
    const QString next = dbPath + QStringLiteral(".next");
    QFile::remove(next);
    if (!QFile::copy(copy, next) || !QFile::setPermissions(next, QFile(dbPath).permissions()))
        return false;
    return ::rename(QFile::encodeName(next).constData(), QFile::encodeName(dbPath).constData()) == 0;
}

void ensureData(const QString &dbPath, const Options &o)
{
    if (restoreGenerated(dbPath, o.notes)) {
        printLine(QStringLiteral("account set: the %1 generated notes, as generated").arg(o.notes));
        return;
    }
    {
        FbAttachment con = FbAttachment::open(dbPath);
        // Six running digits: a benchmark saves far more than a thousand notes a day.
        con.execute(QStringLiteral("delete from bhgz where stm = 'shdzb'"));
        con.execute(QStringLiteral("insert into bhgz(stm, qz, bhw) values ('shdzb', 'No.', '4226')"));
        // Notes saved by earlier runs go; generated serial numbers begin with 2010.
        con.execute(QStringLiteral("delete from shdcb where lsh not starting with '2010'"));
        con.execute(QStringLiteral("delete from shdzb where lsh not starting with '2010'"));
        const int have = con.select(QStringLiteral("select count(*) as n from shdzb"))
                             .value(0, QStringLiteral("n"))
                             .toInt();
        printLine(QStringLiteral("generating %1 notes with %2 lines each ...")
                      .arg(qMax(0, o.notes - have))
                      .arg(o.linesPerNote));
        QElapsedTimer t;
        t.start();
        constexpr int chunk = 20000;
        for (int first = have; first < o.notes; first += chunk) {
            FbTransaction tr(con);
            tr.execute(BenchSql::generate(first, qMin(chunk, o.notes - first), o.linesPerNote));
            tr.commit();
        }
        // Reads every row once, so that what the deletes left behind is collected now.
        con.select(QStringLiteral("select count(*) from shdcb"));
        con.select(QStringLiteral("select count(*) from shdzb"));
        printLine(QStringLiteral("generated in %1 s").arg(t.elapsed() / 1000.0, 0, 'f', 1));
    }
    if (!QFile::copy(dbPath, generatedCopy(dbPath, o.notes)))
        printLine(QStringLiteral("could not keep a copy of the generated account set"));
}

void loadRun(const Options &o, const QString &password)
{
    printLine(
        QStringLiteral("\n== load: %1 workstations for %2 s (a page every 2 s, a 10-line save every 5 s) ==")
            .arg(o.workstations)
            .arg(o.seconds));
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    server.setProcessEnvironment(env);
    server.start(o.serverBinary, {"--headless", "--root", o.root, "--port", "0"});
    QString output;
    const QRegularExpression listening(QStringLiteral("listening on port (\\d+)"));
    while (!listening.match(output).hasMatch()) {
        if (!server.waitForReadyRead(60000)) {
            printLine(QStringLiteral("server did not start: ") + output);
            return;
        }
        output += QString::fromUtf8(server.readAll());
    }
    const quint16 port = quint16(listening.match(output).captured(1).toUInt());
    {
        // One call so the account set's database is open before the idle figure.
        RemoteSide warm;
        QString error;
        if (warm.open(port, password, DbDir, error))
            warm.listPage(1, 50);
    }
    QThread::msleep(500);
    const ProcessUsage before = ProcessUsage::of(server.processId());

    std::mutex lock;
    Samples reads, saves;
    std::atomic_int failures{0}, relayed{0}, started{0}, finished{0};
    QStringList failureTexts;
    std::atomic_bool stop{false};
    std::vector<std::thread> threads;
    const qint64 runMs = qint64(o.seconds) * 1000;
    for (int w = 0; w < o.workstations; ++w) {
        threads.emplace_back([&, w] {
            RemoteSide ui;
            QString error;
            if (!ui.open(port, password, DbDir, error)) {
                failures++;
                std::lock_guard l(lock);
                failureTexts << QStringLiteral("open: ") + error;
                return;
            }
            std::thread poller([&, id = ui.id()] {
                RemoteSide polls;
                QString e;
                if (!polls.openForPolls(port, password, id, e)) {
                    failures++;
                    return;
                }
                polls.connection().setCallTimeout(60000);
                while (!stop.load()) {
                    bool ok = false;
                    const TCommandInfo cmd = polls.poll(&ok);
                    if (!ok) {
                        if (!stop.load())
                            failures++;
                        return;
                    }
                    if (cmd.MessageID != CmdNone)
                        relayed++;
                }
            });
            started++;
            Samples myReads, mySaves;
            auto *random = QRandomGenerator::global();
            QElapsedTimer clock;
            clock.start();
            qint64 nextRead = random->bounded(2000), nextSave = random->bounded(5000);
            int n = 0;
            while (clock.elapsed() < runMs) {
                const qint64 now = clock.elapsed();
                const qint64 wait = qMin(nextRead, nextSave) - now;
                if (wait > 0) {
                    QThread::msleep(qMin<qint64>(wait, runMs - now + 1));
                    continue;
                }
                if (nextRead <= nextSave) {
                    nextRead += 2000;
                    bool ok = false;
                    myReads.add(timeMs([&] { ok = ui.listPage(1, 50); }));
                    if (!ok)
                        failures++;
                } else {
                    nextSave += 5000;
                    bool ok = false;
                    QString reason;
                    mySaves.add(
                        timeMs([&] { ok = ui.save(10, QStringLiteral("w%1n%2").arg(w).arg(n++), &reason); }));
                    if (!ok) {
                        failures++;
                        std::lock_guard l(lock);
                        if (failureTexts.size() < 5)
                            failureTexts << reason;
                    }
                }
            }
            {
                std::lock_guard l(lock);
                reads.add(myReads);
                saves.add(mySaves);
            }
            ++finished;
            while (!stop.load())
                QThread::msleep(50);
            poller.join();
        });
    }
    ProcessUsage peak;
    QElapsedTimer t;
    t.start();
    // Until every workstation has had the answer of its last call.
    while (t.elapsed() < runMs || finished.load() + (o.workstations - started.load()) < o.workstations) {
        QThread::msleep(1000);
        const ProcessUsage now = ProcessUsage::of(server.processId());
        peak.rssKb = qMax(peak.rssKb, now.rssKb);
        peak.threads = qMax(peak.threads, now.threads);
    }
    const qint64 loadMs = t.elapsed();
    QThread::msleep(3000);
    const ProcessUsage after = ProcessUsage::of(server.processId());
    stop = true;
    server.terminate();
    server.waitForFinished(60000);
    for (auto &th : threads)
        th.join();

    printLine(
        QStringLiteral("workstations started: %1, failures: %2%3")
            .arg(started.load())
            .arg(failures.load())
            .arg(failureTexts.isEmpty() ? QString() : QStringLiteral(" (") + failureTexts.join("; ") + ")"));
    printLine(QStringLiteral("run took %1 s until the last answer").arg(loadMs / 1000.0, 0, 'f', 1));
    printLine(QStringLiteral("reads (count + page 1..50): ") + reads.summary());
    printLine(QStringLiteral("saves (10 lines):           ") + saves.summary());
    printLine(QStringLiteral("commands relayed to polls:  %1").arg(relayed.load()));
    printLine(QStringLiteral("server before: %1 | peak: %2 | after: %3")
                  .arg(before.text(), peak.text(), after.text()));
}

} // namespace

int main(int argc, char *argv[])
{
    PinLocalTimeZone(); // as the server does
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pellomar-bench"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures the service against the embedded engine running the same statements in-process."));
    parser.addHelpOption();
    parser.addOption({"root", "Server root to build or reuse (default: a temporary folder).", "dir"});
    parser.addOption({"notes", "Notes in the generated account set (default 100000).", "n"});
    parser.addOption({"workstations", "Simulated workstations of the load run (default 200).", "n"});
    parser.addOption({"seconds", "Length of the load run (default 60).", "s"});
    parser.addOption({"throughput-seconds", "Length of each throughput run (default 8).", "s"});
    parser.addOption({"no-load", "Skip the load run."});
    parser.addOption({"load-only", "Only the load run (the account set is still built when missing)."});
    parser.process(app);

    Options o;
    QTemporaryDir temporary;
    o.root = parser.isSet("root") ? QDir(parser.value("root")).absolutePath() : temporary.path();
    if (parser.isSet("notes"))
        o.notes = parser.value("notes").toInt();
    if (parser.isSet("workstations"))
        o.workstations = parser.value("workstations").toInt();
    if (parser.isSet("seconds"))
        o.seconds = parser.value("seconds").toInt();
    if (parser.isSet("throughput-seconds"))
        o.throughputSeconds = parser.value("throughput-seconds").toDouble();
    o.load = !parser.isSet("no-load");
    o.loadOnly = parser.isSet("load-only");
    const QString programDir = QCoreApplication::applicationDirPath();
    o.serverBinary = QDir(programDir).filePath(QStringLiteral("pellomar-server"));
    raiseDescriptorLimit();

    QString password;
    {
        ServerRuntime runtime(ServerPaths::forRoot(o.root), FindDbScriptsDir(programDir));
        QString error;
        if (!runtime.Initialise(&error)) {
            printLine(QStringLiteral("cannot prepare the root: ") + error);
            return 1;
        }
        password = runtime.Settings().ConnectionPassword();
        const QString dbPath = QDir(runtime.Paths().dataDir).filePath(DbDir + "/data.mdb");
        if (!QFileInfo::exists(dbPath)) {
            const TZangTaoResult r = runtime.CreateZangTao(QStringLiteral("压测账套"), DbDir, QString());
            if (!r.ok) {
                printLine(QStringLiteral("cannot create the account set: ") + r.message);
                return 1;
            }
        }
        printLine(QStringLiteral("root: %1, %2 cores").arg(o.root).arg(QThread::idealThreadCount()));
        ensureData(dbPath, o);
        if (o.loadOnly) {
            loadRun(o, password);
            return 0;
        }
        runtime.SetPortOverride(0);
        if (!runtime.StartService(&error)) {
            printLine(QStringLiteral("cannot start the service: ") + error);
            return 1;
        }
        const quint16 port = runtime.ServicePort();

        TBianHaoLocks numbering;
        TLshSource serials;
        RawSide raw(dbPath, numbering, serials, DbDir);
        RemoteSide remote;
        if (!remote.open(port, password, DbDir, error)) {
            printLine(QStringLiteral("cannot log in: ") + error);
            return 1;
        }
        printLine(QStringLiteral(
            "\n== one client, raw = the same statements on the embedded engine in-process =="));
        compare(
            QStringLiteral("list page 1..50"), 200, [&] { raw.listPage(1, 50); },
            [&] { remote.listPage(1, 50); });
        compare(
            QStringLiteral("last list page"), 10, [&] { raw.listPage(o.notes - 49, o.notes); },
            [&] { remote.listPage(o.notes - 49, o.notes); });
        auto *random = QRandomGenerator::global();
        QString lsh;
        const auto pick = [&] {
            lsh = QStringLiteral("2010%1").arg(random->bounded(o.notes), 13, 10, QLatin1Char('0'));
        };
        compare(
            QStringLiteral("one note's lines"), 500,
            [&] {
                pick();
                raw.noteLines(lsh);
            },
            [&] { remote.noteLines(lsh); });
        {
            // What a call costs without the database: the floor under every ratio above.
            Samples echo;
            for (int i = 0; i < 500; ++i)
                echo.add(timeMs([&] { remote.echo(QStringLiteral("x")); }));
            printLine(QStringLiteral("%1: server %2")
                          .arg(QStringLiteral("echo (no database)"), -22)
                          .arg(echo.summary()));
        }
        int n = 0;
        compare(
            QStringLiteral("10-line save"), 200, [&] { raw.save(10, QStringLiteral("raw%1").arg(n++)); },
            [&] { remote.save(10, QStringLiteral("srv%1").arg(n++)); });

        printLine(QStringLiteral(
            "\n== list pages per second (count + rows 1..50): the ceiling under the load run =="));
        for (int clients : {2, 20}) {
            const Throughput r = runClients(clients, o.throughputSeconds, [&] {
                auto side = std::make_shared<RawSide>(dbPath, numbering, serials, DbDir);
                return std::function<bool()>([side] {
                    side->listPage(1, 50);
                    return true;
                });
            });
            const Throughput s = runClients(clients, o.throughputSeconds, [&] {
                auto side = std::make_shared<RemoteSide>();
                QString e;
                side->open(port, password, DbDir, e);
                return std::function<bool()>([side] { return side->listPage(1, 50); });
            });
            printLine(QStringLiteral("%1 clients: raw %2/s | server %3/s (%4 failed) | %5 % of raw")
                          .arg(clients, 2)
                          .arg(r.perSecond, 0, 'f', 1)
                          .arg(s.perSecond, 0, 'f', 1)
                          .arg(s.refused)
                          .arg(100.0 * s.perSecond / qMax(1e-9, r.perSecond), 0, 'f', 0));
        }

        printLine(QStringLiteral("\n== saves per second (10 lines), raw with in-process numbering =="));
        for (int clients : {1, 10, 50}) {
            std::atomic_int k{0};
            const Throughput r = runClients(clients, o.throughputSeconds, [&] {
                auto side = std::make_shared<RawSide>(dbPath, numbering, serials, DbDir);
                return std::function<bool()>(
                    [&, side] { return side->save(10, QStringLiteral("tr%1").arg(k++)); });
            });
            // The raw side's serial numbers may run ahead of the clock in a fast run; the
            // service's own must not meet them.
            const QDateTime rawLast = QDateTime::fromString(serials.Next(QDateTime::currentDateTime()),
                                                            QStringLiteral("yyyyMMddhhmmsszzz"));
            while (rawLast.isValid() && QDateTime::currentDateTime() <= rawLast)
                QThread::msleep(5);
            std::mutex reasonLock;
            QString firstRefusal;
            const Throughput s = runClients(clients, o.throughputSeconds, [&] {
                auto side = std::make_shared<RemoteSide>();
                QString e;
                side->open(port, password, DbDir, e);
                return std::function<bool()>([&, side] {
                    QString reason;
                    if (side->save(10, QStringLiteral("ts%1").arg(k++), &reason))
                        return true;
                    std::lock_guard l(reasonLock);
                    if (firstRefusal.isEmpty())
                        firstRefusal = reason;
                    return false;
                });
            });
            if (!firstRefusal.isEmpty())
                printLine(QStringLiteral("first refusal: ") + firstRefusal);
            printLine(
                QStringLiteral("%1 clients: raw %2/s (%3 refused) | server %4/s (%5 refused) | %6 % of raw")
                    .arg(clients, 2)
                    .arg(r.perSecond, 0, 'f', 1)
                    .arg(r.refused)
                    .arg(s.perSecond, 0, 'f', 1)
                    .arg(s.refused)
                    .arg(100.0 * s.perSecond / qMax(1e-9, r.perSecond), 0, 'f', 0));
        }

        printLine(QStringLiteral(
            "\n== relay A -> B (B long-polls; from A's save call to B holding the command) =="));
        {
            std::mutex timesLock;
            QHash<QString, QElapsedTimer> sentAt;
            QHash<QString, qint64> answeredAt; // ns after sentAt, when A had its answer
            Samples latency, afterAnswer;
            constexpr int relays = 200;
            QHash<QString, qint64> pending; // marker -> ns after sentAt, when B had it
            std::atomic_bool done{false}, polling{false};
            std::thread poller([&] {
                RemoteSide b;
                QString e;
                b.open(port, password, DbDir, e);
                while (b.poll().MessageID != CmdNone) {
                }
                polling = true;
                int got = 0;
                while (got < relays && !done.load()) {
                    const TCommandInfo cmd = b.poll();
                    if (cmd.MessageID != CmdDocAdded)
                        continue;
                    const QString marker = DataPacket::fromXml(cmd.NeiRon.at(0).toText())
                                               .value(0, QStringLiteral("bz"))
                                               .toString();
                    std::lock_guard l(timesLock);
                    if (sentAt.contains(marker)) {
                        const qint64 at = sentAt[marker].nsecsElapsed();
                        latency.add(double(at) / 1e6);
                        pending.insert(marker, at);
                        ++got;
                    }
                }
            });
            while (!polling.load())
                QThread::msleep(10);
            for (int i = 0; i < relays; ++i) {
                const QString marker = QStringLiteral("relay%1").arg(i);
                {
                    std::lock_guard l(timesLock);
                    sentAt[marker].start();
                }
                QString reason;
                if (!remote.save(3, marker, &reason))
                    printLine(QStringLiteral("relay save refused: ") + reason);
                {
                    std::lock_guard l(timesLock);
                    answeredAt.insert(marker, sentAt[marker].nsecsElapsed());
                }
                QThread::msleep(20);
            }
            QThread::msleep(2000);
            done = true;
            remote.save(1, QStringLiteral("relay-end")); // wakes the poller if it waits
            poller.join();
            for (auto it = pending.constBegin(); it != pending.constEnd(); ++it)
                if (answeredAt.contains(it.key()))
                    afterAnswer.add(double(it.value() - answeredAt.value(it.key())) / 1e6);
            printLine(QStringLiteral("relay latency from the start of A's save: ") + latency.summary());
            printLine(QStringLiteral("B had it this long after A had its answer (negative: before): ") +
                      afterAnswer.summary());
        }
        runtime.StopService();
    }
    if (o.load) {
        // The runs above saved thousands of notes; the load run starts from the generated ones.
        const QString dbPath =
            QDir(ServerPaths::forRoot(o.root).dataDir).filePath(DbDir + QStringLiteral("/data.mdb"));
        if (!restoreGenerated(dbPath, o.notes))
            printLine(QStringLiteral("the load run uses the account set as the runs above left it"));
        loadRun(o, password);
    }
    return 0;
}
