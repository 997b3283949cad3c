#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/ServerContainerUnit1.h"
#include "tests/server/ServerTestSupport.h"

#include <QCborArray>
#include <QCborValue>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

#include <atomic>

namespace {

const QString ShopA = QStringLiteral("shopa");
const QString ShopB = QStringLiteral("shopb");
const QString ShopPool = QStringLiteral("shoppool");

QByteArray frame(const QCborValue &value)
{
    const QByteArray body = value.toCbor();
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

} // namespace

class ServerServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void connectionPassword_data();
    void connectionPassword();
    void badCallsFailAlone();
    void registryAndOperatorLists();
    void login_data();
    void login();
    void rightsAreCheckedAgainstTheDatabase();
    void getSjStopsAtTheFailingQuery();
    void getSj1AnswersBinaryPackets();
    void exCmdRollsBackAFailingBatch();
    void exCmd2SkipsFailingStatements();
    void exCmd2RefusesAWrongOperator();
    void relayReachesTheOtherSessionsOfTheAccountSet();
    void secondLoginOfAnOperatorIsAnnounced();
    void aBurstOfCommandsIsKeptWhole();
    void sessionsExpireAfterMoreThanTenMinutes();
    void concurrentCallsGetTheirOwnConnections();
    void templates();
    void exitEndsTheSession();
    void sessionsSurviveStopAndStart();

private:
    bool addOperator(const QString &name, const QString &password, const QString &rights);

    ServerFixture f;
    TestClient admin;
};

void ServerServiceTest::initTestCase()
{
    QVERIFY(f.start({ShopA, ShopB, ShopPool}));
    QVERIFY(admin.open(f));
    QVERIFY(admin.login(ShopA, "管理员", ""));
    QVERIFY(addOperator("张三", "123", ""));
    QVERIFY(addOperator("李四", "456", QString(268, '1')));
    // The same operator name in another account set.
    TestClient other;
    QVERIFY(other.open(f));
    QVERIFY(other.login(ShopB, "管理员", ""));
    QVERIFY(other.exec({"insert into czy(ygxm, mm, qx) values ('张三', '" + Md5Str("123") + "', '')"}));
}

void ServerServiceTest::cleanupTestCase()
{
    admin.connection.close();
    if (f.runtime)
        f.runtime->Shutdown();
}

bool ServerServiceTest::addOperator(const QString &name, const QString &password, const QString &rights)
{
    return admin.exec({"insert into czy(ygxm, mm, qx) values ('" + name + "', '" + Md5Str(password) + "', '" +
                       rights + "')"});
}

void ServerServiceTest::connectionPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("right") << "73925846" << true;
    QTest::newRow("wrong") << "73925847" << false;
    QTest::newRow("missing") << "" << false;
}

void ServerServiceTest::connectionPassword()
{
    QFETCH(QString, password);
    QFETCH(bool, admitted);
    RemoteConnection connection;
    QString error;
    QCOMPARE(connection.open("127.0.0.1", f.port(), password, 10000, error), admitted);
    if (admitted) {
        TServerMethods1Client proxy(&connection);
        QCOMPARE(proxy.EchoString("回声").value(), QString("回声"));
        QCOMPARE(proxy.ReverseString("abc𝄞d").value(), QString("d𝄞cba"));
    } else {
        QVERIFY(!error.isEmpty());
    }
}

void ServerServiceTest::badCallsFailAlone()
{
    TestClient client;
    QVERIFY(client.open(f));

    // An unknown method answers a transport error and the connection keeps serving.
    RemoteValue out;
    bool result = true;
    QString error;
    QVERIFY(!client.connection.call("smNoSuchMethod", RemoteValue(), out, result, error));
    QVERIFY(!error.isEmpty());

    // Parameters of the wrong shape: false with a reason, nothing else.
    const QList<RemoteValue> wrong = {
        RemoteValue(), RemoteValue(QString("select 1")), RemoteValue::array({}),
        RemoteValue::array({qint32(1), qint32(2), qint32(3), qint32(4), qint32(5)})};
    for (const RemoteValue &varIn : wrong) {
        for (const QString &method :
             QStringList{"smGetSj2", "smExCmd", "smDjbcA", "smDjbcU", "smDjZfHf", "smDjSc", "smMbJr"}) {
            RemoteValue varOut = RemoteValue::array({QString(), RemoteValue()});
            QVERIFY(client.connection.call(method, varIn, varOut, result, error));
            QVERIFY2(!result, qPrintable(method));
            QVERIFY(varOut.isArray());
        }
    }
    RemoteValue exitOut;
    QVERIFY(client.connection.call("smExit", QString("bare"), exitOut, result, error));
    QVERIFY(!result);

    // A frame that is no CBOR closes only that connection.
    QTcpSocket raw;
    raw.connectToHost("127.0.0.1", f.port());
    QVERIFY(raw.waitForConnected(10000));
    raw.write(frame(QCborArray{"hello", 1, f.password()}.toCborValue()));
    QVERIFY(raw.waitForReadyRead(10000));
    raw.readAll();
    raw.write(QByteArray::fromHex("00000003ffffff"));
    raw.flush();
    QVERIFY(raw.state() == QAbstractSocket::UnconnectedState || raw.waitForDisconnected(10000));

    QCOMPARE(client.proxy.EchoString("still here").value(), QString("still here"));
    QCOMPARE(admin.proxy.EchoString("and here").value(), QString("and here"));
}

void ServerServiceTest::registryAndOperatorLists()
{
    RemoteValue out;
    QVERIFY(admin.proxy.Raw(Wire::Method::smGetZtLst, RemoteValue(), out));
    const DataPacket list = DataPacket::fromXml(out.toText());
    QCOMPARE(list.rowCount(), 3);
    QStringList folders;
    for (int r = 0; r < list.rowCount(); ++r)
        folders << list.value(r, "ztdir").toString();
    QCOMPARE(folders, (QStringList{ShopA, ShopB, ShopPool}));

    RemoteValue names;
    QVERIFY(admin.proxy.Raw(Wire::Method::smGetYhLb, ShopA, names));
    const DataPacket operators = DataPacket::fromXml(names.toText());
    QStringList all;
    for (int r = 0; r < operators.rowCount(); ++r)
        all << operators.value(r, "ygxm").toString();
    QVERIFY(all.contains("管理员") && all.contains("张三") && all.contains("李四"));

    // A folder that is no account-set folder name is refused before any path is made.
    RemoteValue none;
    QVERIFY(!admin.proxy.Raw(Wire::Method::smGetYhLb, QString("../data"), none));
    QVERIFY(!admin.proxy.Raw(Wire::Method::smGetYhLb, QString("nosuchset"), none));
}

void ServerServiceTest::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("rights");

    QTest::newRow("NULL password, empty digest") << "管理员"
                                                 << "" << true << "" << QString(268, '1');
    QTest::newRow("operator without rights") << "张三"
                                             << "123" << true << ""
                                             << "";
    QTest::newRow("wrong password") << "张三"
                                    << "124" << false << "用户密码错误！"
                                    << "";
    QTest::newRow("empty password of an operator who has one") << "李四"
                                                               << "" << false << "用户密码错误！"
                                                               << "";
    QTest::newRow("unknown name") << "王五"
                                  << "" << false << "此用户不存在！"
                                  << "";
    QTest::newRow("quote in the name") << "x' or '1'='1"
                                       << "" << false << "此用户不存在！"
                                       << "";
}

void ServerServiceTest::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, reason);

    TestClient client;
    QVERIFY(client.open(f));
    QString reStr;
    QCOMPARE(client.login(ShopA, name, password, &reStr), ok);
    QCOMPARE(reStr, reason);
    if (ok) {
        QTEST(client.user.QuanXian, "rights");
        QVERIFY(!client.id.isEmpty());
        QVERIFY(f.runtime->Sessions().HasSession(client.id));
    }
    // In every case the pooled connection went back.
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerServiceTest::rightsAreCheckedAgainstTheDatabase()
{
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopA, "张三", "123"));
    RemoteValue out;
    QVERIFY(client.getSj2({"select ygxm from czy"}, out, 2));

    // Rights the client claims are ignored: the database says 张三 has none.
    client.user.QuanXian = QString(30, '1');
    QVERIFY(!client.getSj2({"select ygxm from czy"}, out, 3));
    QCOMPARE(out.at(0).toText(), QString("该操作需要：系统设置 权限"));
    QVERIFY(out.at(1).isEmpty());

    QVERIFY(!client.getSj2({"select ygxm from czy"}, out, 99));
    QVERIFY(out.at(0).toText().startsWith("该操作需要："));

    RemoteValue exOut;
    QVERIFY(!client.exCmd({"delete from czy"}, exOut, {}, qint32(0), 4));
    QCOMPARE(exOut.at(0).toText(), QString("该操作需要：操作员管理 权限"));
    QCOMPARE(admin.query("select count(*) from czy").rows.value(0).value(0).toInt(), 3);

    client.user.Pass = Md5Str("wrong");
    QVERIFY(!client.getSj2({"select ygxm from czy"}, out, 2));
    QCOMPARE(out.at(0).toText(), QString("用户密码错误！"));
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerServiceTest::getSjStopsAtTheFailingQuery()
{
    RemoteValue out;
    QVERIFY(!admin.getSj2(
        {"select ygxm from czy order by ygxm", "select nosuchcolumn from czy", "select * from xtsz"}, out));
    QCOMPARE(out.at(0).toText(), QString("201101261431数据库查询失败！"));
    const RemoteValue jg = out.at(1);
    QCOMPARE(jg.count(), 3);
    bool ok = false;
    const DataPacket first = DataPacket::fromXml(jg.at(0).toText(), &ok);
    QVERIFY(ok);
    QCOMPARE(first.rowCount(), 3);
    QVERIFY(jg.at(1).isEmpty());
    QVERIFY(jg.at(2).isEmpty());
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerServiceTest::getSj1AnswersBinaryPackets()
{
    RemoteValue out = RemoteValue::array({QString(), RemoteValue()});
    QVERIFY(admin.proxy.Raw(
        Wire::Method::smGetSj1,
        RemoteValue::array({admin.id, admin.userOle(), qint32(2),
                            TestClient::texts({"select ygxm, qx from czy where ygxm = '管理员'"}), ShopA}),
        out));
    const RemoteValue packet = out.at(1).at(0);
    QCOMPARE(packet.kind(), RemoteValue::Kind::Bytes);
    bool ok = false;
    const DataPacket czy = DataPacket::fromBinary(packet.toBytes(), &ok);
    QVERIFY(ok);
    QCOMPARE(czy.value(0, "qx").toString(), QString(268, '1'));
}

void ServerServiceTest::exCmdRollsBackAFailingBatch()
{
    RemoteValue out;
    QVERIFY(!admin.exCmd(
        {"insert into khmc(xh, khmc) values (1, '甲公司')", "insert into nosuchtable values (1)"}, out));
    QVERIFY(out.at(0).toText().startsWith("201101261431"));
    QVERIFY(out.at(0).toText().contains("NOSUCHTABLE", Qt::CaseInsensitive));
    QCOMPARE(admin.query("select count(*) from khmc where khmc = '甲公司'").rows.value(0).value(0).toInt(),
             0);
    QCOMPARE(f.pool()->UsedCount(), 0);

    QVERIFY(admin.exCmd({"insert into khmc(xh, khmc) values (1, '甲公司')"}, out));
    QCOMPARE(admin.query("select count(*) from khmc where khmc = '甲公司'").rows.value(0).value(0).toInt(),
             1);
}

void ServerServiceTest::exCmd2SkipsFailingStatements()
{
    RemoteValue out;
    QVERIFY(admin.exCmd({"insert into spmc(spmc) values ('已有的词')"}, out));
    // The first statement fails on the unique word; the second still runs and commits.
    QVERIFY(
        admin.exCmd({"insert into spmc(spmc) values ('已有的词')", "insert into spmc(spmc) values ('新词')"},
                    out, {}, qint32(0), 2, true));
    QCOMPARE(admin.query("select count(*) from spmc where spmc in ('已有的词', '新词')")
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             2);
}

void ServerServiceTest::exCmd2RefusesAWrongOperator()
{
    TestClient client;
    QVERIFY(client.open(f));
    client.dbDir = ShopA;
    client.user.Name = "张三";
    client.user.Pass = Md5Str("wrong");
    RemoteValue out;
    QVERIFY(!client.exCmd({"insert into spmc(spmc) values ('不该写入')"}, out, {}, qint32(0), 2, true));
    QCOMPARE(out.at(0).toText(), QString("用户密码错误！"));
    client.user.Name = "nobody";
    QVERIFY(!client.exCmd({"insert into spmc(spmc) values ('不该写入')"}, out, {}, qint32(0), 2, true));
    QCOMPARE(out.at(0).toText(), QString("此用户不存在！"));
    QCOMPARE(admin.query("select count(*) from spmc where spmc = '不该写入'").rows.value(0).value(0).toInt(),
             0);
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerServiceTest::relayReachesTheOtherSessionsOfTheAccountSet()
{
    TestClient a, b, c, other;
    for (TestClient *client : {&a, &b, &c, &other})
        QVERIFY(client->open(f));
    QVERIFY(a.login(ShopA, "李四", "456"));
    QVERIFY(b.login(ShopA, "管理员", ""));
    QVERIFY(c.login(ShopA, "张三", "123"));
    QVERIFY(other.login(ShopB, "管理员", ""));
    for (TestClient *client : {&a, &b, &c, &other})
        client->drain();
    admin.drain();

    TCommandInfo cmd;
    cmd.MessageID = CmdDocChanged;
    cmd.Par1 = "khmc";
    cmd.CtrlFormHandle = 3000000000u;
    RemoteValue out;
    QVERIFY(a.exCmd(
        {"insert into khmc(xh, khmc) values (2, '乙公司')"}, out, cmd,
        TestClient::texts({"select * from khmc where khmc = '乙公司'", "  ", "select count(*) from khmc"})));
    // The writer gets the filled command back; empty refresh queries leave their slot empty.
    const TCommandInfo back = CmdInfoFromOle(out.at(1));
    QCOMPARE(back.MessageID, CmdDocChanged);
    QCOMPARE(back.NeiRon.count(), 3);
    QCOMPARE(DataPacket::fromXml(back.NeiRon.at(0).toText()).value(0, "khmc").toString(), QString("乙公司"));
    QVERIFY(back.NeiRon.at(1).isEmpty());

    for (TestClient *client : {&b, &c, &admin}) {
        const TCommandInfo got = client->poll();
        QCOMPARE(got, back);
        QCOMPARE(client->poll().MessageID, -1);
    }
    QCOMPARE(a.poll().MessageID, -1);
    QCOMPARE(other.poll().MessageID, -1);

    // A failing refresh query: the write stands, the command goes nowhere and comes back as -1.
    QVERIFY(a.exCmd({"insert into khmc(xh, khmc) values (3, '丙公司')"}, out, cmd,
                    TestClient::texts({"select nosuchcolumn from khmc"})));
    QCOMPARE(CmdInfoFromOle(out.at(1)).MessageID, -1);
    QCOMPARE(b.poll().MessageID, -1);
}

void ServerServiceTest::secondLoginOfAnOperatorIsAnnounced()
{
    TestClient first, second, elsewhere;
    QVERIFY(first.open(f) && second.open(f) && elsewhere.open(f));
    QVERIFY(first.login(ShopA, "张三", "123"));
    QVERIFY(elsewhere.login(ShopB, "张三", "123"));
    first.drain();
    elsewhere.drain();

    QVERIFY(second.login(ShopA, "张三", "123"));
    const TCommandInfo got = first.poll();
    QCOMPARE(got.MessageID, CmdOperatorLoggedIn);
    QCOMPARE(got.Par1.toText(), QString("张三"));
    QCOMPARE(got.Par2.toText(), second.id);
    QCOMPARE(second.poll().MessageID, -1);
    QCOMPARE(elsewhere.poll().MessageID, -1);

    // Logging in again with a known session ID keeps that session.
    const int sessions = f.runtime->Sessions().SessionCount();
    const QString id = second.id;
    QVERIFY(second.login(ShopA, "张三", "123"));
    QCOMPARE(second.id, id);
    QCOMPARE(f.runtime->Sessions().SessionCount(), sessions);
}

void ServerServiceTest::aBurstOfCommandsIsKeptWhole()
{
    TestClient sender, receiver;
    QVERIFY(sender.open(f) && receiver.open(f));
    QVERIFY(sender.login(ShopB, "管理员", ""));
    QVERIFY(receiver.login(ShopB, "管理员", ""));
    receiver.drain();
    for (int i = 1; i <= 64; ++i) {
        TCommandInfo cmd;
        cmd.MessageID = CmdDocChanged;
        cmd.Par1 = QString::number(i);
        RemoteValue out;
        QVERIFY(sender.exCmd({}, out, cmd));
    }
    QCOMPARE(f.runtime->Sessions().QueuedCount(receiver.id), 64);
    QCOMPARE(receiver.poll().Par1.toText(), QString("1"));
    QCOMPARE(receiver.drain(), 63);
}

void ServerServiceTest::sessionsExpireAfterMoreThanTenMinutes()
{
    TestClient idle, active;
    QVERIFY(idle.open(f) && active.open(f));
    QVERIFY(idle.login(ShopB, "管理员", ""));
    QVERIFY(active.login(ShopB, "管理员", ""));
    idle.drain();

    f.runtime->Tick().advance(10);
    active.poll();
    QVERIFY(f.runtime->Sessions().HasSession(idle.id));
    idle.poll(); // polled again: ten more minutes

    f.runtime->Tick().advance(11);
    active.poll();
    QVERIFY(!f.runtime->Sessions().HasSession(idle.id));
    // An expired session receives nothing any more.
    RemoteValue out;
    TCommandInfo cmd;
    cmd.MessageID = CmdDocChanged;
    QVERIFY(active.exCmd({}, out, cmd));
    QCOMPARE(idle.poll().MessageID, -1);
}

void ServerServiceTest::concurrentCallsGetTheirOwnConnections()
{
    TestClient setup;
    QVERIFY(setup.open(f));
    QVERIFY(setup.login(ShopPool, "管理员", ""));
    QVERIFY(setup.exec(
        {"insert into khmc(xh, khmc) values (1, 'A')", "insert into khmc(xh, khmc) values (2, 'B')"}));
    QCOMPARE(f.pool()->ConnectionCount(ShopPool), 1);

    // Hold both rows locked from outside the service, so each call waits inside the
    // server while holding its pooled connection.
    FbAttachment blocker = FbAttachment::open(f.runtime->Paths().dataDir + ShopPool + "/data.mdb",
                                              f.runtime->Settings().DatabaseLogin());
    FbTransaction lock(blocker);
    lock.execute("update khmc set xh = xh where khmc in ('A', 'B')");

    std::atomic<int> succeeded{0};
    const auto caller = [&](const QString &word) {
        return QThread::create([&, word] {
            TestClient client;
            if (!client.open(f) || !client.login(ShopPool, "管理员", ""))
                return;
            RemoteValue out;
            if (client.exCmd({"update khmc set xh = xh + 10 where khmc = '" + word + "'"}, out))
                succeeded.fetch_add(1);
        });
    };
    std::unique_ptr<QThread> one(caller("A")), two(caller("B"));
    one->start();
    two->start();
    QTRY_COMPARE_WITH_TIMEOUT(f.pool()->UsedCount(), 2, 30000);
    QCOMPARE(f.pool()->ConnectionCount(ShopPool), 2);
    lock.rollback();
    QVERIFY(one->wait(30000));
    QVERIFY(two->wait(30000));
    QCOMPARE(succeeded.load(), 2);
    blocker.close();

    // A third call after both ended reuses a free connection.
    RemoteValue out;
    QVERIFY(setup.getSj2({"select * from khmc"}, out));
    QCOMPARE(f.pool()->ConnectionCount(ShopPool), 2);
    QCOMPARE(f.pool()->UsedCount(), 0);
    // Folder names differing in case share the pool.
    setup.dbDir = ShopPool.toUpper();
    QVERIFY(setup.getSj2({"select * from khmc"}, out));
    QCOMPARE(f.pool()->ConnectionCount(ShopPool), 2);
}

void ServerServiceTest::templates()
{
    const auto mbPacket = [](const QByteArray &content) {
        DataPacket p;
        p.fields = {{"MB", FieldType::Blob, 0, 0}};
        p.rows = {QVariantList{content}};
        return p.toBinary();
    };
    const auto call = [&](const char *method, const QString &type, const QString &name,
                          const QByteArray &content, QString &reStr) {
        RemoteValue out = RemoteValue::array({QString()});
        const RemoteValue in =
            RemoteValue::array({admin.userOle(), qint32(8), ShopA, type, name, mbPacket(content)});
        const bool ok = QString(method) == "smMbJr" ? admin.proxy.Raw(Wire::Method::smMbJr, in, out)
                                                    : admin.proxy.Raw(Wire::Method::smMbXg, in, out);
        reStr = out.at(0).toText();
        return ok;
    };
    QString reStr;
    QVERIFY(call("smMbJr", "ShdMb", "测试模板", QByteArray("first\0bytes", 11), reStr));
    QVERIFY(!call("smMbJr", "ShdMb", "测试模板", "again", reStr));
    QCOMPARE(reStr, QString("存在相同名称的模板！"));
    QVERIFY(call("smMbJr", "ShdDjDzMb", "测试模板", "other type", reStr));

    QVERIFY(!call("smMbXg", "ShdMb", "没有这个模板", "x", reStr));
    QCOMPARE(reStr, QString("此模板不存在！"));
    QVERIFY(call("smMbXg", "ShdMb", "测试模板", QByteArray("replaced\0", 9), reStr));

    RemoteValue out = RemoteValue::array({QString(), RemoteValue()});
    QVERIFY(admin.proxy.Raw(
        Wire::Method::smGetSj1,
        RemoteValue::array(
            {admin.id, admin.userOle(), qint32(2),
             TestClient::texts({"select mb from dymb where mblx = 'ShdMb' and mbm = '测试模板'"}), ShopA}),
        out));
    const DataPacket stored = DataPacket::fromBinary(out.at(1).at(0).toBytes());
    QCOMPARE(stored.value(0, "mb").toByteArray(), QByteArray("replaced\0", 9));

    // A template value that is no packet is refused.
    RemoteValue bad = RemoteValue::array({QString()});
    QVERIFY(!admin.proxy.Raw(Wire::Method::smMbJr,
                             RemoteValue::array({admin.userOle(), qint32(8), ShopA, QString("ShdMb"),
                                                 QString("坏"), QByteArray("zz")}),
                             bad));
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerServiceTest::exitEndsTheSession()
{
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopB, "管理员", ""));
    QVERIFY(f.runtime->Sessions().HasSession(client.id));
    RemoteValue unused;
    QVERIFY(client.proxy.Raw(Wire::Method::smExit, RemoteValue::array({client.id}), unused));
    QVERIFY(!f.runtime->Sessions().HasSession(client.id));
    QVERIFY(client.proxy.Raw(Wire::Method::smExit, RemoteValue::array({client.id}), unused));
}

void ServerServiceTest::sessionsSurviveStopAndStart()
{
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopB, "管理员", ""));
    QVERIFY(f.pool()->ConnectionCount() > 0);

    f.runtime->StopService();
    QVERIFY(!f.runtime->IsServiceRunning());
    QVERIFY(f.pool() == nullptr);
    QString error;
    QVERIFY(f.runtime->StartService(&error));
    QCOMPARE(f.pool()->ConnectionCount(), 0);
    QVERIFY(f.runtime->Sessions().HasSession(client.id));

    // The old connection is gone; a new one carries on with the same session.
    TestClient again;
    QVERIFY(again.open(f));
    again.id = client.id;
    QCOMPARE(again.poll().MessageID, -1);
    QVERIFY(f.runtime->Sessions().HasSession(client.id));
    QVERIFY(admin.open(f));
}

QTEST_GUILESS_MAIN(ServerServiceTest)
#include "ServerServiceTest.moc"
