// kill -9 of the real server during a storm of saves from 30 clients, then restart:
// every acknowledged note is there and whole, no refused note is, and the database
// validates clean (but for the leftovers a kill -9 leaves by design, see validate()). CI
// runs two rounds; PELLOMAR_CRASH_ROUNDS asks for more.
#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "shared/CommandInfo.h"
#include "shared/Md5.h"
#include "shared/ServerMethodsClient.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

const QString Folder = QStringLiteral("crash");
constexpr int Clients = 30;

struct Outcome {
    QMutex lock;
    QHash<QString, QString> acked; // marker -> lsh
    QSet<QString> refused;
};

QStringList statements(const QString &marker, bool failing)
{
    QStringList list{
        "insert into shdzb(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values "
        "('||L|S|H||','||D|J|B|H||','','客户','',30,'2011-6-15',current_timestamp,'管理员','" +
            marker + "',1)",
        "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 1, '螺丝', 1, 10, 10)",
        "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 2, '螺母', 2, 10, 20)"};
    if (failing)
        list << "insert into no_such_table values (1)";
    return list;
}

RemoteValue texts(const QStringList &list)
{
    QList<RemoteValue> elements;
    for (const QString &s : list)
        elements.append(s);
    return RemoteValue::array(elements);
}

struct Client {
    RemoteConnection connection;
    TServerMethods1Client proxy{&connection};
    QString id;
    RemoteValue user;

    bool start(quint16 port)
    {
        QString error;
        if (!connection.open("127.0.0.1", port, "73925846", 10000, error))
            return false;
        RemoteValue out =
            RemoteValue::array({QString(), QString(), RemoteValue::array({"管理员", Md5Str(""), QString()})});
        if (!proxy.Raw(Wire::Method::smDlYz, Folder, out))
            return false;
        id = out.at(0).toText();
        user = RemoteValue::array({"管理员", Md5Str(""), out.at(2).at(2).toText()});
        return true;
    }

    // 1 acknowledged, 0 refused, -1 no answer (the server went).
    int save(const QString &marker, bool failing, QString &lsh)
    {
        TCommandInfo cmd;
        cmd.MessageID = CmdDocAdded;
        RemoteValue out = RemoteValue::array({QString(), QString(), CmdInfoToOle(cmd)});
        QString transport; // set when no answer came
        const bool ok =
            proxy.Raw(Wire::Method::smDjbcA,
                      RemoteValue::array({id, user, qint32(12), texts(statements(marker, failing)),
                                          texts({"select lsh, djbh from shdzb where lsh = '||L|S|H||'"}),
                                          QStringLiteral("shdzb"), Folder}),
                      out, &transport);
        if (!ok && !transport.isEmpty())
            return -1;
        lsh = out.at(0).toText();
        if (!ok && !failing)
            qWarning() << "unexpected refusal:" << out.at(1).toText();
        return ok ? 1 : 0;
    }

    // Six running digits: with the default three the storm would pass the 999th note of
    // the day, after which every save of the day is refused by the unique key.
    bool widenNumbering()
    {
        RemoteValue out = RemoteValue::array({QString(), CmdInfoToOle(TCommandInfo{})});
        return proxy.Raw(
            Wire::Method::smExCmd,
            RemoteValue::array({id, user, qint32(2),
                                texts({"delete from bhgz where stm = 'shdzb'",
                                       "insert into bhgz(stm, qz, bhw) values ('shdzb', 'No.', '4226')"}),
                                qint32(0), Folder}),
            out);
    }

    DataPacket query(const QString &sql)
    {
        RemoteValue out = RemoteValue::array({QString(), RemoteValue()});
        if (!proxy.Raw(Wire::Method::smGetSj2,
                       RemoteValue::array({id, user, qint32(2), texts({sql}), Folder}), out))
            return {};
        return DataPacket::fromXml(out.at(1).at(0).toText());
    }
};

// The lines of gfix's validation output that are not a crash's harmless leftovers.
QStringList ValidationFindingsThatMatter(const QString &output)
{
    static const QRegularExpression harmless(
        QStringLiteral("^Number of (pointer page|database page) warnings\\s*:\\s*\\d+$"));
    QStringList findings;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && text != QLatin1String("Summary of validation errors") &&
            !harmless.match(text).hasMatch())
            findings << text;
    }
    return findings;
}

} // namespace

class ServerCrashTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void validationVerdict_data();
    void validationVerdict();
    void killDuringSaveStormLosesNothingAndResurrectsNothing();

private:
    QProcessEnvironment environment() const;
    bool startServer(QProcess &server, quint16 &port);
    QString validate();
    void verify(quint16 port, const Outcome &outcome);

    QTemporaryDir m_root;
};

QProcessEnvironment ServerCrashTest::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("PELLOMAR_DB_DIR");
    env.remove("FIREBIRD_LOCK");
    env.remove("PELLOMAR_SERVER_ROOT");
    return env;
}

void ServerCrashTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QProcess create;
    create.setProcessEnvironment(environment());
    create.start(PELLOMAR_SERVER_BINARY, {"--create-account-set", "压测", Folder, "--root", m_root.path()});
    QVERIFY(create.waitForFinished(120000));
    QCOMPARE(create.exitCode(), 0);
}

bool ServerCrashTest::startServer(QProcess &server, quint16 &port)
{
    server.setProcessEnvironment(environment());
    server.start(PELLOMAR_SERVER_BINARY, {"--headless", "--root", m_root.path(), "--port", "0"});
    if (!server.waitForStarted(30000))
        return false;
    QString output;
    const QRegularExpression listening("listening on port (\\d+)");
    while (!listening.match(output).hasMatch()) {
        if (!server.waitForReadyRead(60000))
            return false;
        output += QString::fromUtf8(server.readAllStandardOutput());
    }
    port = quint16(listening.match(output).captured(1).toUInt());
    return port != 0;
}

// gfix's full validation of the account set, run while no server holds it; the
// empty text means clean. Two kinds of warning are what a kill -9 leaves by the engine's
// design and lose nothing: a page allocated but not yet linked (an orphan, counted as a
// database page warning) and a pointer page's full/empty hint bits lagging behind a data
// page (pointer page warning). Every error and every other warning fails.
QString ServerCrashTest::validate()
{
    QProcess gfix;
    QProcessEnvironment env = environment();
    env.insert("FIREBIRD_LOCK", m_root.filePath("lock"));
    gfix.setProcessEnvironment(env);
    gfix.start("gfix", {"-v", "-full", "-user", "SYSDBA", "-password", "quiltborn",
                        m_root.filePath("data/" + Folder + "/data.mdb")});
    if (!gfix.waitForFinished(300000))
        return "gfix did not finish";
    const QString output =
        QString::fromUtf8(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed();
    if (gfix.exitCode() != 0 || !ValidationFindingsThatMatter(output).isEmpty())
        return QString("gfix exit %1: %2").arg(gfix.exitCode()).arg(output);
    if (!output.isEmpty())
        qInfo("crash leftovers the validation fixed: %s", qPrintable(output.simplified()));
    return {};
}

void ServerCrashTest::validationVerdict_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("clean");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("orphan page") << "Summary of validation errors\n\tNumber of database page warnings\t: 1"
                                 << true;
    QTest::newRow("hint bits and orphan")
        << "Summary of validation errors\n\tNumber of pointer page warnings\t: 1\n"
           "\tNumber of database page warnings\t: 2"
        << true;
    QTest::newRow("index entries missing")
        << "Summary of validation errors\n\tNumber of index page errors\t: 3" << false;
    QTest::newRow("record errors beside a warning")
        << "Summary of validation errors\n\tNumber of pointer page warnings\t: 1\n"
           "\tNumber of record level errors\t: 1"
        << false;
    QTest::newRow("pointer page error")
        << "Summary of validation errors\n\tNumber of pointer page errors\t: 1" << false;
    QTest::newRow("data page warning")
        << "Summary of validation errors\n\tNumber of data page warnings\t: 1" << false;
    QTest::newRow("text gfix does not usually print") << "I/O error during read" << false;
}

void ServerCrashTest::validationVerdict()
{
    QFETCH(QString, output);
    QFETCH(bool, clean);
    QCOMPARE(ValidationFindingsThatMatter(output).isEmpty(), clean);
}

void ServerCrashTest::verify(quint16 port, const Outcome &outcome)
{
    Client check;
    QVERIFY(check.start(port));
    const DataPacket notes = check.query(
        "select z.bz, z.lsh, (select count(*) from shdcb c where c.lsh = z.lsh) as lines from shdzb z");
    QHash<QString, QString> present;
    for (int row = 0; row < notes.rowCount(); ++row) {
        const QString marker = notes.value(row, "bz").toString();
        present.insert(marker, notes.value(row, "lsh").toString());
        QVERIFY2(notes.value(row, "lines").toInt() == 2, qPrintable("note not whole: " + marker));
    }
    for (auto it = outcome.acked.constBegin(); it != outcome.acked.constEnd(); ++it) {
        QVERIFY2(present.contains(it.key()), qPrintable("acknowledged note lost: " + it.key()));
        QCOMPARE(present.value(it.key()), it.value());
    }
    for (const QString &marker : outcome.refused)
        QVERIFY2(!present.contains(marker), qPrintable("refused note came back: " + marker));
    QCOMPARE(
        check
            .query(
                "select count(*) from shdcb c where not exists (select 1 from shdzb z where z.lsh = c.lsh)")
            .rows.value(0)
            .value(0)
            .toInt(),
        0);
}

void ServerCrashTest::killDuringSaveStormLosesNothingAndResurrectsNothing()
{
    const int rounds = qMax(1, qEnvironmentVariableIntValue("PELLOMAR_CRASH_ROUNDS") > 0
                                   ? qEnvironmentVariableIntValue("PELLOMAR_CRASH_ROUNDS")
                                   : 2);
    Outcome outcome;
    int totalAcked = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess server;
        quint16 port = 0;
        QVERIFY(startServer(server, port));
        if (round > 0)
            verify(port, outcome);
        else {
            Client admin;
            QVERIFY(admin.start(port));
            QVERIFY(admin.widenNumbering());
        }
        if (QTest::currentTestFailed())
            return;

        std::atomic_int storming{0};
        std::atomic_int answered{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, c] {
                Client client;
                if (!client.start(port))
                    return;
                ++storming;
                for (int n = 0;; ++n) {
                    const QString marker = QString("r%1c%2n%3").arg(round).arg(c).arg(n);
                    QString lsh;
                    const int r = client.save(marker, n % 3 == 1, lsh);
                    if (r < 0)
                        return;
                    ++answered;
                    QMutexLocker lock(&outcome.lock);
                    if (r == 1)
                        outcome.acked.insert(marker, lsh);
                    else
                        outcome.refused.insert(marker);
                }
            });
        }
        // Killed in the thick of it: once the storm is under way, at a random moment.
        QTRY_VERIFY_WITH_TIMEOUT(storming.load() >= Clients / 2 && answered.load() >= 2 * Clients, 120000);
        QTest::qWait(200 + QRandomGenerator::global()->bounded(1500));
        server.kill(); // SIGKILL
        QVERIFY(server.waitForFinished(30000));
        for (auto &t : clients)
            t.join();
        const QString validation = validate();
        QVERIFY2(validation.isEmpty(), qPrintable(validation));
        totalAcked = int(outcome.acked.size());
    }
    QProcess server;
    quint16 port = 0;
    QVERIFY(startServer(server, port));
    verify(port, outcome);
    server.terminate();
    server.waitForFinished(60000);
    qInfo("%d rounds, %d notes acknowledged, %d refused", rounds, totalAcked, int(outcome.refused.size()));
    QVERIFY(totalAcked > 0);
    QVERIFY(!outcome.refused.isEmpty());
}

QTEST_GUILESS_MAIN(ServerCrashTest)
#include "ServerCrashTest.moc"
