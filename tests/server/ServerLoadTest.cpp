// The service under many clients at once: concurrent saves, numbering prefixes, the
// long-polled relay of change commands and the bound on database connections.
#include "tests/server/ServerTestSupport.h"

#include <QSemaphore>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const QString ShopStorm = QStringLiteral("shopstorm");
const QString ShopPrefix = QStringLiteral("shopprefix");
const QString ShopRelay = QStringLiteral("shoprelay");

QStringList noteStatements(const QString &marker)
{
    return {"insert into shdzb(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values "
            "('||L|S|H||','||D|J|B|H||','','客户','',30,'2011-6-15',current_timestamp,'管理员','" +
                marker + "',1)",
            "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 1, '螺丝', 1, 10, 10)",
            "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 2, '螺母', 2, 10, 20)"};
}

struct Saved {
    bool ok = false;
    QString lsh;
    QString djbh;
    QString reStr;
};

Saved saveNote(TestClient &client, const QString &marker)
{
    TCommandInfo cmd;
    cmd.MessageID = CmdDocAdded;
    cmd.Par1 = QStringLiteral("shdzb");
    RemoteValue out = RemoteValue::array({QString(), QString(), CmdInfoToOle(cmd)});
    Saved s;
    s.ok = client.proxy.Raw(
        Wire::Method::smDjbcA,
        RemoteValue::array({client.id, client.userOle(), qint32(12),
                            TestClient::texts(noteStatements(marker)),
                            TestClient::texts({"select lsh, djbh, bz from shdzb where lsh = '||L|S|H||'"}),
                            QStringLiteral("shdzb"), client.dbDir}),
        out);
    s.lsh = out.at(0).toText();
    s.reStr = out.at(1).toText();
    if (s.ok)
        s.djbh =
            DataPacket::fromXml(CmdInfoFromOle(out.at(2)).NeiRon.at(0).toText()).value(0, "djbh").toString();
    return s;
}

} // namespace

class ServerLoadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void engineCallsWaitInOrderAndIdleConnectionsClose();
    void callWaitingForTheDiskLeavesItsTurn();
    void twentyClientsSaveTwentyNotesEach();
    void prefixesNumberRight_data();
    void prefixesNumberRight();
    void emptyPollIsHeldThenAnsweredEmpty();
    void heldPollIsAnsweredWhenACommandIsQueued();
    void burstOfSavesReachesTheOtherClientCompleteAndInOrder();

private:
    ServerFixture f;
};

void ServerLoadTest::initTestCase()
{
    QVERIFY(f.start({ShopStorm, ShopPrefix, ShopRelay}));
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(9, 0)));
}

void ServerLoadTest::cleanupTestCase()
{
    if (f.runtime)
        f.runtime->Shutdown();
}

void ServerLoadTest::engineCallsWaitInOrderAndIdleConnectionsClose()
{
    TDbCons &pool = *f.pool();
    const int bound = pool.MaxPerDbDir();
    QVERIFY(bound >= 2);
    std::vector<std::unique_ptr<DbConGuard>> held;
    for (int i = 0; i < bound; ++i) {
        TDbCon *con = nullptr;
        QVERIFY(pool.GetCon(ShopPrefix, con));
        held.push_back(std::make_unique<DbConGuard>(con));
    }
    // Two more calls of the same account set wait, and are served in the order they came.
    QStringList order;
    QMutex orderLock;
    std::vector<std::thread> waiting;
    for (int i = 0; i < 2; ++i) {
        waiting.emplace_back([&, i] {
            TDbCon *con = nullptr;
            if (!pool.GetCon(ShopPrefix, con))
                return;
            DbConGuard guard(con);
            const QMutexLocker lock(&orderLock);
            order << QString::number(i);
        });
        QTRY_COMPARE_WITH_TIMEOUT(pool.WaitingCount(), i + 1, 10000);
    }
    // Another account set is not held up by them.
    TDbCon *other = nullptr;
    QVERIFY(pool.GetCon(ShopRelay, other));
    DbConGuard(other).release();
    QCOMPARE(pool.ConnectionCount(ShopPrefix), bound);

    held.front()->release();
    for (auto &t : waiting)
        t.join();
    QCOMPARE(order, QStringList({"0", "1"}));
    QCOMPARE(pool.ConnectionCount(ShopPrefix), bound);
    held.clear();
    QCOMPARE(pool.WaitingCount(), 0);
    // Idle connections close, one per account set stays.
    pool.CloseIdle(0);
    QCOMPARE(pool.ConnectionCount(ShopPrefix), 1);
    TDbCon *again = nullptr;
    QVERIFY(pool.GetCon(ShopPrefix, again));
    DbConGuard(again).release();
}

void ServerLoadTest::callWaitingForTheDiskLeavesItsTurn()
{
    TDbCons &pool = *f.pool();
    const int bound = pool.MaxPerDbDir();
    std::vector<std::unique_ptr<DbConGuard>> held;
    for (int i = 0; i < bound; ++i) {
        TDbCon *con = nullptr;
        QVERIFY(pool.GetCon(ShopPrefix, con));
        held.push_back(std::make_unique<DbConGuard>(con));
    }
    std::atomic_bool served{false};
    std::thread waiter([&] {
        TDbCon *con = nullptr;
        if (!pool.GetCon(ShopPrefix, con))
            return;
        DbConGuard guard(con);
        served = true;
        while (served.load()) // holds its turn until told to end
            QThread::msleep(5);
    });
    QTRY_COMPARE_WITH_TIMEOUT(pool.WaitingCount(), 1, 10000);
    // One call waits for the disk: the waiting call gets a connection of its own.
    held.front()->get()->PauseForDisk();
    QTRY_VERIFY_WITH_TIMEOUT(served.load(), 10000);
    QVERIFY(pool.ConnectionCount(ShopPrefix) > bound);

    // Back from the disk, it waits for a turn, ahead of calls not yet begun.
    std::atomic_bool resumed{false};
    std::thread resumer([&] {
        held.front()->get()->ResumeAfterDisk();
        resumed = true;
    });
    QTRY_COMPARE_WITH_TIMEOUT(pool.WaitingCount(), 1, 10000);
    std::atomic_bool lateServed{false};
    std::thread late([&] {
        TDbCon *con = nullptr;
        if (pool.GetCon(ShopPrefix, con)) {
            DbConGuard guard(con);
            lateServed = true;
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(pool.WaitingCount(), 2, 10000);
    QVERIFY(!resumed.load());
    served = false; // the waiter ends its call
    waiter.join();
    resumer.join();
    QVERIFY(resumed.load());
    QVERIFY(!lateServed.load());
    held.clear();
    late.join();
    QVERIFY(lateServed.load());
    QCOMPARE(pool.WaitingCount(), 0);
    QVERIFY(pool.PeakActiveCount(ShopPrefix) <= bound);
    pool.CloseIdle(0);
}

void ServerLoadTest::twentyClientsSaveTwentyNotesEach()
{
    constexpr int clients = 20;
    constexpr int notes = 20;
    std::vector<QStringList> numbers(clients), lshs(clients), failures(clients);
    std::atomic_int ready{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            TestClient client;
            if (!client.open(f) || !client.login(ShopStorm, "管理员", "")) {
                failures[c] << "no connection";
                ++ready;
                return;
            }
            ++ready;
            while (ready.load() < clients)
                QThread::yieldCurrentThread();
            for (int n = 0; n < notes; ++n) {
                const Saved s = saveNote(client, QStringLiteral("c%1n%2").arg(c).arg(n));
                if (s.ok) {
                    numbers[c] << s.djbh;
                    lshs[c] << s.lsh;
                } else {
                    failures[c] << s.reStr;
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();

    QStringList allNumbers, allLsh, allFailures;
    for (int c = 0; c < clients; ++c) {
        allNumbers += numbers[c];
        allLsh += lshs[c];
        allFailures += failures[c];
    }
    QVERIFY2(allFailures.isEmpty(), qPrintable(allFailures.join(" | ")));
    QCOMPARE(allNumbers.size(), clients * notes);
    // Distinct and consecutive: exactly No.20110615001 to No.20110615400.
    allNumbers.sort();
    for (int i = 0; i < allNumbers.size(); ++i)
        QCOMPARE(allNumbers[i], QStringLiteral("No.20110615%1").arg(i + 1, 3, 10, QLatin1Char('0')));
    QCOMPARE(QSet<QString>(allLsh.begin(), allLsh.end()).size(), clients * notes);
    for (const QString &lsh : allLsh)
        QVERIFY2(lsh.size() == 17 && lsh.startsWith("20110615"), qPrintable(lsh));

    TestClient check;
    QVERIFY(check.open(f));
    QVERIFY(check.login(ShopStorm, "管理员", ""));
    QCOMPARE(check.query("select count(*) from shdzb").rows[0][0].toInt(), clients * notes);
    // Every note whole: two lines each, none without its header.
    QCOMPARE(
        check
            .query("select count(*) from shdzb z where (select count(*) from shdcb c where c.lsh = z.lsh) "
                   "<> 2")
            .rows[0][0]
            .toInt(),
        0);
    QCOMPARE(check.query("select count(*) from shdcb").rows[0][0].toInt(), 2 * clients * notes);
    // The engine never had more calls of one account set at once than the bound allows;
    // commits waiting for the disk leave their turn to others.
    QVERIFY(f.pool()->PeakActiveCount(ShopStorm) >= 1);
    QVERIFY(f.pool()->PeakActiveCount(ShopStorm) <= f.pool()->MaxPerDbDir());
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerLoadTest::prefixesNumberRight_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("decoy"); // an existing number the prefix must not match
    QTest::addColumn<QStringList>("expected");

    // "_" and "%" are plain characters of the prefix, not patterns.
    QTest::newRow("underscore") << "A_"
                                << "Aa20110615009" << QStringList{"A_20110615001", "A_20110615002"};
    QTest::newRow("percent") << "%"
                             << "Q20110615007" << QStringList{"%20110615001", "%20110615002"};
    // A character outside the basic plane counts as one character, as the engine counts it.
    const QString jí = QString::fromUtf8("\xF0\xA0\xAE\xB7");
    QTest::newRow("outside the basic plane")
        << jí << QString("Q20110615008")
        << QStringList{jí + "20110615001", jí + "20110615002", jí + "20110615003"};
}

void ServerLoadTest::prefixesNumberRight()
{
    QFETCH(QString, prefix);
    QFETCH(QString, decoy);
    QFETCH(QStringList, expected);
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(10, 0)));
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopPrefix, "管理员", ""));
    const QString quoted = QString(prefix).replace("'", "''");
    QVERIFY(client.exec({"delete from shdcb", "delete from shdzb", "delete from bhgz",
                         "insert into bhgz(stm, qz, bhw) values ('shdzb', '" + quoted + "', '4223')",
                         "insert into shdzb(LSH,DJBH,KHMC,DJJE,YWRQ,LRSJ,LRY,YX) values ('decoy','" + decoy +
                             "','客户',0,'2011-6-15',current_timestamp,'管理员',1)"}));
    for (const QString &number : expected) {
        const Saved s = saveNote(client, number);
        QVERIFY2(s.ok, qPrintable(s.reStr));
        QCOMPARE(s.djbh, number);
    }
}

void ServerLoadTest::emptyPollIsHeldThenAnsweredEmpty()
{
    f.runtime->Container().LongPoll().SetHoldMs(400);
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopRelay, "管理员", ""));
    client.drain();
    QElapsedTimer held;
    held.start();
    QCOMPARE(client.poll().MessageID, CmdNone);
    QVERIFY2(held.elapsed() >= 350, qPrintable(QString::number(held.elapsed())));
    f.runtime->Container().LongPoll().SetHoldMs(0);
}

void ServerLoadTest::heldPollIsAnsweredWhenACommandIsQueued()
{
    TestClient writer;
    QVERIFY(writer.open(f));
    QVERIFY(writer.login(ShopRelay, "管理员", ""));
    writer.drain();
    // Shorter than the clients' call timeout (30 s), far longer than the test needs.
    f.runtime->Container().LongPoll().SetHoldMs(20000);

    // A connection serves the thread that opened it: the watcher lives on its own.
    QSemaphore loggedIn;
    TCommandInfo got;
    qint64 waited = -1;
    std::thread poller([&] {
        TestClient watcher;
        if (!watcher.open(f) || !watcher.login(ShopRelay, "管理员", "")) {
            loggedIn.release();
            return;
        }
        loggedIn.release();
        QElapsedTimer t;
        t.start();
        got = watcher.poll();
        waited = t.elapsed();
    });
    loggedIn.acquire();
    QTRY_COMPARE_WITH_TIMEOUT(f.runtime->Container().LongPoll().Waiting(), 1, 10000);
    const Saved s = saveNote(writer, "held");
    poller.join();
    QVERIFY2(s.ok, qPrintable(s.reStr));
    QCOMPARE(got.MessageID, CmdDocAdded);
    // Answered by the queued command, long before the hold would have ended.
    QVERIFY2(waited < 10000, qPrintable(QString::number(waited)));
    f.runtime->Container().LongPoll().SetHoldMs(0);
}

void ServerLoadTest::burstOfSavesReachesTheOtherClientCompleteAndInOrder()
{
    constexpr int burst = 100;
    TestClient writer;
    QVERIFY(writer.open(f));
    QVERIFY(writer.login(ShopRelay, "管理员", ""));

    // The watcher polls the way the session watch does: again at once after a command.
    QSemaphore ready;
    QStringList received;
    std::atomic_bool writing{true};
    std::thread poller([&] {
        TestClient watcher;
        const bool usable = watcher.open(f) && watcher.login(ShopRelay, "管理员", "");
        if (usable)
            watcher.drain();
        ready.release();
        while (usable && received.size() < burst) {
            const TCommandInfo cmd = watcher.poll();
            if (cmd.MessageID == CmdDocAdded)
                received << DataPacket::fromXml(cmd.NeiRon.at(0).toText()).value(0, "bz").toString();
            else if (cmd.MessageID == CmdNone && !writing.load())
                break;
        }
    });
    ready.acquire();
    writer.drain();
    f.runtime->Container().LongPoll().SetHoldMs(5000);
    QStringList sent;
    for (int i = 0; i < burst; ++i) {
        const QString marker = QStringLiteral("burst%1").arg(i);
        const Saved s = saveNote(writer, marker);
        if (!s.ok)
            qWarning() << "save refused:" << s.reStr;
        sent << marker;
    }
    writing = false;
    poller.join();
    QCOMPARE(received, sent);
    f.runtime->Container().LongPoll().SetHoldMs(0);
}

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "ServerLoadTest.moc"
