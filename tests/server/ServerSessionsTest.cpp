#include "server/core/ServerClass.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

TCommandInfo command(qint32 id, const QString &par1 = QString())
{
    TCommandInfo cmd;
    cmd.MessageID = id;
    cmd.Par1 = par1;
    return cmd;
}

// A clock that moves one millisecond per reading, so IDs formed from it differ.
ServerClock steppingClock()
{
    auto ms = std::make_shared<std::atomic<qint64>>(0);
    return [ms] { return QDateTime(QDate(2011, 6, 15), QTime(8, 0)).addMSecs(ms->fetch_add(1)); };
}

} // namespace

class ServerSessionsTest : public QObject {
    Q_OBJECT

private slots:
    void newIdsComeFromTheClock();
    void idsStayDistinctWhenTheClockStandsStill();
    void guessesAroundTheLoginTimeFindNothing();
    void existingIdKeepsItsAccountSet();
    void idsAndFoldersIgnoreCase();
    void relayReachesOthersOfTheSameAccountSet();
    void burstIsKeptAndOverflowAsksForRequery();
    void expiry_data();
    void expiry();
    void unknownPollAddsAnAnonymousEntry();
    void freeScEndsTheSession();
    void freedSlotsAreReused();
    void concurrentRelayAndPollsLoseNothing();
};

void ServerSessionsTest::newIdsComeFromTheClock()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a, b;
    QVERIFY(sessions.AddSc(a, "shop1"));
    QVERIFY(sessions.AddSc(b, "shop1"));
    // The login time, then 128 random bits in lower-case hex.
    static const QRegularExpression form(QStringLiteral("^110615080000000[0-9a-f]{32}$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(b.startsWith(QStringLiteral("110615080000001")));
    QVERIFY(a.mid(15) != b.mid(15));
    QCOMPARE(sessions.SessionCount(), 2);
}

void ServerSessionsTest::idsStayDistinctWhenTheClockStandsStill()
{
    MinuteTick tick;
    TServerClasses sessions(tick, [] { return QDateTime(QDate(2011, 6, 15), QTime(8, 0)); });
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        QString id;
        sessions.AddSc(id, "shop1");
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 3);
}

void ServerSessionsTest::guessesAroundTheLoginTimeFindNothing()
{
    // A stranger who knows the login moment tries every millisecond around it, with
    // and without letter-case changes, as poll and as logout.
    MinuteTick tick;
    const QDateTime login(QDate(2011, 6, 15), QTime(8, 0, 5));
    TServerClasses sessions(tick, [login] { return login; });
    QString victim, other;
    QVERIFY(sessions.AddSc(victim, "shop1"));
    QVERIFY(sessions.AddSc(other, "shop1"));
    QVERIFY(sessions.AddCmd(other, "shop1", command(1134, "for the victim")));

    for (int i = 0; i < 10000; ++i) {
        const QString guess = login.addMSecs(i - 5000).toString(QStringLiteral("yyMMddHHmmsszzz"));
        const QString upper = guess + victim.mid(15, 8).toUpper();
        QCOMPARE(sessions.GetCmd(i % 2 ? guess : upper).MessageID, -1);
        sessions.FreeSc(guess);
    }
    QVERIFY(sessions.HasSession(victim));
    // The relayed change still reaches its owner, who can still log out, with the ID
    // in any letter case.
    const TCommandInfo got = sessions.GetCmd(victim.toUpper());
    QCOMPARE(got.MessageID, 1134);
    QCOMPARE(got.Par1, QString("for the victim"));
    QVERIFY(sessions.FreeSc(victim.toUpper()));
    QVERIFY(!sessions.HasSession(victim));
}

void ServerSessionsTest::existingIdKeepsItsAccountSet()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString id;
    sessions.AddSc(id, "shop1");
    QString again = id;
    QVERIFY(sessions.AddSc(again, "shop2"));
    QCOMPARE(again, id);
    QCOMPARE(sessions.SessionCount(), 1);
    QCOMPARE(sessions.SessionDbDir(id), QString("shop1"));

    // A given ID that no session has is taken as it is.
    QString chosen = "ABC123";
    sessions.AddSc(chosen, "shop2");
    QCOMPARE(chosen, QString("abc123"));
    QCOMPARE(sessions.SessionDbDir("abc123"), QString("shop2"));
}

void ServerSessionsTest::idsAndFoldersIgnoreCase()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a = "SessA", b = "sessb";
    sessions.AddSc(a, "Shop1");
    sessions.AddSc(b, "shop1");
    sessions.AddCmd("SESSB", "SHOP1", command(1135));
    QCOMPARE(sessions.QueuedCount("sessa"), 1);
    QCOMPARE(sessions.QueuedCount("sessb"), 0);
    QCOMPARE(sessions.GetCmd("SESSA").MessageID, 1135);
}

void ServerSessionsTest::relayReachesOthersOfTheSameAccountSet()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a = "a", b = "b", c = "c", other = "x";
    sessions.AddSc(a, "shop1");
    sessions.AddSc(b, "shop1");
    sessions.AddSc(c, "shop1");
    sessions.AddSc(other, "shop2");

    TCommandInfo cmd = command(1134, "shdzb");
    cmd.CtrlFormHandle = 0x80000001u;
    sessions.AddCmd(a, "shop1", cmd);

    for (const QString &id : {b, c}) {
        const TCommandInfo got = sessions.GetCmd(id);
        QCOMPARE(got.MessageID, 1134);
        QCOMPARE(got.Par1.toText(), QString("shdzb"));
        QCOMPARE(got.CtrlFormHandle, 0x80000001u);
        QCOMPARE(sessions.GetCmd(id).MessageID, -1);
    }
    QCOMPARE(sessions.GetCmd(a).MessageID, -1);
    QCOMPARE(sessions.GetCmd(other).MessageID, -1);
}

void ServerSessionsTest::burstIsKeptAndOverflowAsksForRequery()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString sender = "s", receiver = "r";
    sessions.AddSc(sender, "shop1");
    sessions.AddSc(receiver, "shop1");
    QStringList woken;
    sessions.SetQueuedListener([&woken](const QStringList &ids) { woken += ids; });

    // A burst far beyond the old 31 arrives whole and in order.
    for (int i = 1; i <= 500; ++i)
        sessions.AddCmd(sender, "shop1", command(1135, QString::number(i)));
    QCOMPARE(sessions.QueuedCount(receiver), 500);
    QCOMPARE(woken.size(), 500);
    QVERIFY(!woken.contains(sender));
    for (int i = 1; i <= 500; ++i)
        QCOMPARE(sessions.GetCmd(receiver).Par1.toText(), QString::number(i));
    QCOMPARE(sessions.GetCmd(receiver).MessageID, -1);

    // At the cap the queue gives way to one request to read everything again, then goes on.
    for (int i = 1; i <= TServerClasses::MaxQueuedCommands; ++i)
        sessions.AddCmd(sender, "shop1", command(1135, QString::number(i)));
    sessions.AddCmd(sender, "shop1", command(1135, "last"));
    QCOMPARE(sessions.QueuedCount(receiver), 2);
    QCOMPARE(sessions.GetCmd(receiver).MessageID, qint32(CmdRequeryAll));
    QCOMPARE(sessions.GetCmd(receiver).Par1.toText(), QStringLiteral("last"));
    QCOMPARE(sessions.GetCmd(receiver).MessageID, -1);
}

void ServerSessionsTest::expiry_data()
{
    QTest::addColumn<quint32>("minutes");
    QTest::addColumn<bool>("survives");
    QTest::newRow("nine") << 9u << true;
    QTest::newRow("exactly ten") << 10u << true;
    QTest::newRow("eleven") << 11u << false;
}

void ServerSessionsTest::expiry()
{
    QFETCH(quint32, minutes);
    QFETCH(bool, survives);
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString idle = "idle", active = "active";
    sessions.AddSc(idle, "shop1");
    sessions.AddSc(active, "shop1");
    tick.advance(minutes);
    // Expiry happens during another session's poll, and only there.
    QVERIFY(sessions.HasSession(idle));
    sessions.GetCmd(active);
    QCOMPARE(sessions.HasSession(idle), survives);
    QVERIFY(sessions.HasSession(active));
}

void ServerSessionsTest::unknownPollAddsAnAnonymousEntry()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a = "a";
    sessions.AddSc(a, "shop1");
    QCOMPARE(sessions.GetCmd("nobody").MessageID, -1);
    QCOMPARE(sessions.SessionCount(), 2);
    QVERIFY(!sessions.HasSession("nobody"));
    // The entry belongs to no account set, so no command reaches it, and it ages out.
    sessions.AddCmd("x", "shop1", command(1135));
    QCOMPARE(sessions.QueuedCount("a"), 1);
    tick.advance(11);
    sessions.GetCmd(a);
    QCOMPARE(sessions.SessionCount(), 1);
}

void ServerSessionsTest::freeScEndsTheSession()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a = "a", b = "b";
    sessions.AddSc(a, "shop1");
    sessions.AddSc(b, "shop1");
    QVERIFY(sessions.FreeSc("A"));
    QVERIFY(!sessions.HasSession("a"));
    QVERIFY(sessions.FreeSc("a")); // gone already: still true
    sessions.AddCmd(b, "shop1", command(1135));
    QCOMPARE(sessions.SessionCount(), 1);
}

void ServerSessionsTest::freedSlotsAreReused()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString a = "a", b = "b", c = "c";
    sessions.AddSc(a, "shop1");
    sessions.AddSc(b, "shop1");
    sessions.FreeSc(a);
    sessions.AddSc(c, "shop1");
    QCOMPARE(sessions.SessionCount(), 2);
    // Relay still reaches the session in the reused slot.
    sessions.AddCmd(b, "shop1", command(1136));
    QCOMPARE(sessions.GetCmd(c).MessageID, 1136);
}

void ServerSessionsTest::concurrentRelayAndPollsLoseNothing()
{
    MinuteTick tick;
    TServerClasses sessions(tick, steppingClock());
    QString sender = "sender", receiver = "receiver";
    sessions.AddSc(sender, "shop1");
    sessions.AddSc(receiver, "shop1");

    // Fewer commands than the cap in flight at any time: the poller keeps up because
    // the producer waits whenever the queue is near full.
    constexpr int total = 2000;
    std::atomic<int> received{0};
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> poller(QThread::create([&] {
        int expected = 0;
        while (received.load() < total) {
            const TCommandInfo cmd = sessions.GetCmd(receiver);
            if (cmd.MessageID == -1) {
                QThread::yieldCurrentThread();
                continue;
            }
            if (cmd.Par1.toInt() != expected)
                break;
            ++expected;
            received.fetch_add(1);
        }
        done = true;
    }));
    poller->start();
    for (int i = 0; i < total; ++i) {
        while (sessions.QueuedCount(receiver) >= 20 && !done.load())
            QThread::yieldCurrentThread();
        TCommandInfo cmd = command(1135);
        cmd.Par1 = qint32(i);
        sessions.AddCmd(sender, "shop1", cmd);
    }
    QVERIFY(poller->wait(60000));
    QCOMPARE(received.load(), total);
}

QTEST_APPLESS_MAIN(ServerSessionsTest)
#include "ServerSessionsTest.moc"
