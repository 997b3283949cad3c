#include "tests/server/ServerTestSupport.h"

#include <QSemaphore>
#include <QSet>
#include <QThread>

namespace {

const QString ShopDefault = QStringLiteral("shopdefault");
const QString ShopRules = QStringLiteral("shoprules");
const QString ShopStates = QStringLiteral("shopstates");
const QString ShopRace = QStringLiteral("shoprace");

// The statements the entry window sends for a new note with two lines.
QStringList newNoteStatements(const QString &customer = QStringLiteral("客户甲"))
{
    return {"  insert into shdzb(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values "
            "('||L|S|H||','||D|J|B|H||','','" +
                customer + "','',30,'2011-6-15',current_timestamp,'管理员','',1)  ",
            "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 1, '螺丝', 1, 10, 10)",
            "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 2, '螺母', 2, 10, 20)"};
}

struct SaveResult {
    bool ok = false;
    QString lsh;
    QString reStr;
    TCommandInfo cmd;
};

SaveResult saveNew(TestClient &client, const QStringList &statements, const RemoteValue &openSql,
                   const QString &stName = QStringLiteral("shdzb"))
{
    TCommandInfo cmd;
    cmd.MessageID = CmdDocAdded;
    cmd.Par1 = stName;
    RemoteValue out = RemoteValue::array({QString(), QString(), CmdInfoToOle(cmd)});
    SaveResult r;
    r.ok =
        client.proxy.Raw(Wire::Method::smDjbcA,
                         RemoteValue::array({client.id, client.userOle(), qint32(12),
                                             TestClient::texts(statements), openSql, stName, client.dbDir}),
                         out);
    r.lsh = out.at(0).toText();
    r.reStr = out.at(1).toText();
    r.cmd = CmdInfoFromOle(out.at(2));
    return r;
}

SaveResult saveNew(TestClient &client)
{
    return saveNew(client, newNoteStatements(),
                   TestClient::texts({"select lsh, djbh from shdzb where lsh = '||L|S|H||'"}));
}

QString previewNumber(TestClient &client, bool *ok = nullptr)
{
    RemoteValue out;
    const bool result = client.proxy.Raw(
        Wire::Method::smGetNewBianHao, RemoteValue::array({client.id, QString("shdzb"), client.dbDir}), out);
    if (ok)
        *ok = result;
    return out.toText();
}

} // namespace

class ServerDocumentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void defaultRuleNumbersByDay();
    void savedNoteCarriesBothNumbers();
    void rules_data();
    void rules();
    void oneRunningDigitRunsOutAtTen();
    void markersAreReplacedInNewNotesOnly();
    void failingThirdStatementLeavesNoTrace();
    void states_data();
    void states();
    void deleteRelaysTheCommandAsItCame();
    void concurrentSavesNeverHalfWrite();

private:
    void useRule(const QString &prefix, const QString &layout);

    ServerFixture f;
    TestClient admin;
};

void ServerDocumentsTest::initTestCase()
{
    QVERIFY(f.start({ShopDefault, ShopRules, ShopStates, ShopRace}));
    QVERIFY(admin.open(f));
    QVERIFY(admin.login(ShopDefault, "管理员", ""));
}

void ServerDocumentsTest::cleanupTestCase()
{
    admin.connection.close();
    if (f.runtime)
        f.runtime->Shutdown();
}

void ServerDocumentsTest::useRule(const QString &prefix, const QString &layout)
{
    TestClient rules;
    QVERIFY(rules.open(f));
    QVERIFY(rules.login(ShopRules, "管理员", ""));
    QVERIFY(
        rules.exec({"delete from shdcb", "delete from shdzb", "delete from bhgz",
                    "insert into bhgz(stm, qz, bhw) values ('shdzb', '" + prefix + "', '" + layout + "')"}));
}

void ServerDocumentsTest::defaultRuleNumbersByDay()
{
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(9, 0)));
    // No rule row for shdzb, or the template's own that equals the default.
    const DataPacket rule = admin.query("select qz, bhw from bhgz where stm = 'shdzb'");
    QVERIFY(rule.rowCount() == 0 ||
            (rule.value(0, "qz").toString() == "No." && rule.value(0, "bhw").toString() == "4223"));
    bool ok = false;
    QCOMPARE(previewNumber(admin, &ok), QString("No.20110615001"));
    QVERIFY(ok);
    QCOMPARE(f.pool()->UsedCount(), 0);

    QVERIFY(saveNew(admin).ok);
    QCOMPARE(previewNumber(admin), QString("No.20110615002"));
    // A new day starts again at 1.
    f.clock.setBase(QDateTime(QDate(2011, 6, 16), QTime(9, 0)));
    QCOMPARE(previewNumber(admin), QString("No.20110616001"));

    RemoteValue out;
    QVERIFY(!admin.proxy.Raw(Wire::Method::smGetNewBianHao,
                             RemoteValue::array({admin.id, QString("shdzb"), QString("nosuchset")}), out));
    QCOMPARE(out.toText(), QString("服务端错误2"));
    QVERIFY(!admin.proxy.Raw(Wire::Method::smGetNewBianHao,
                             RemoteValue::array({admin.id, QString("shdzb x"), ShopDefault}), out));
    QCOMPARE(out.toText(), QString());
}

void ServerDocumentsTest::savedNoteCarriesBothNumbers()
{
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(10, 30, 15, 250)));
    TestClient other;
    QVERIFY(other.open(f));
    QVERIFY(other.login(ShopDefault, "管理员", ""));
    other.drain();

    const SaveResult saved = saveNew(admin);
    QVERIFY2(saved.ok, qPrintable(saved.reStr));
    QCOMPARE(saved.lsh.size(), 17);
    QVERIFY(saved.lsh.startsWith("20110615103015"));
    QCOMPARE(saved.cmd.MessageID, CmdDocAdded);
    const DataPacket header = DataPacket::fromXml(saved.cmd.NeiRon.at(0).toText());
    QCOMPARE(header.value(0, "lsh").toString(), saved.lsh);
    QCOMPARE(header.value(0, "djbh").toString(), QString("No.20110615002"));
    QCOMPARE(admin.query("select count(*) from shdcb where lsh = '" + saved.lsh + "'").rows[0][0].toInt(), 2);
    // The other client of the account set gets the same command.
    QCOMPARE(other.poll(), saved.cmd);
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerDocumentsTest::rules_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("4223") << "No."
                          << "4223" << QStringList{"No.20110615001", "No.20110615002"};
    QTest::newRow("short layout 49 reads as 4223") << "X"
                                                   << "49" << QStringList{"X20110615001", "X20110615002"};
    QTest::newRow("2006") << "Y"
                          << "2006" << QStringList{"Y11000001", "Y11000002"};
    QTest::newRow("2201") << "SH"
                          << "2201" << QStringList{"SH11061", "SH11062"};
}

void ServerDocumentsTest::rules()
{
    QFETCH(QString, prefix);
    QFETCH(QString, layout);
    QFETCH(QStringList, numbers);
    useRule(prefix, layout);
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(11, 0)));

    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopRules, "管理员", ""));
    for (const QString &expected : numbers) {
        QCOMPARE(previewNumber(client), expected);
        const SaveResult saved = saveNew(client);
        QVERIFY2(saved.ok, qPrintable(saved.reStr));
        QCOMPARE(DataPacket::fromXml(saved.cmd.NeiRon.at(0).toText()).value(0, "djbh").toString(), expected);
    }
}

void ServerDocumentsTest::oneRunningDigitRunsOutAtTen()
{
    useRule("SH", "2201");
    f.clock.setBase(QDateTime(QDate(2011, 6, 10), QTime(12, 0)));
    TestClient client;
    QVERIFY(client.open(f));
    QVERIFY(client.login(ShopRules, "管理员", ""));
    for (int i = 1; i <= 9; ++i)
        QVERIFY(saveNew(client).ok);
    QCOMPARE(previewNumber(client), QString("SH110610"));
    QVERIFY(saveNew(client).ok);
    // SH110610 has no longer the rule's length: the highest of the layout is still
    // SH11069 and the same number comes again; the save says why it cannot go on,
    // and keeps saying it, until the rule has more running digits.
    QCOMPARE(previewNumber(client), QString("SH110610"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const SaveResult again = saveNew(client);
        QVERIFY(!again.ok);
        QCOMPARE(again.reStr,
                 QString("单据编号的顺序号已超出编号规则的位数，请在编号规则设置中增加顺序号位数！"));
    }
    QCOMPARE(client.query("select count(*) as n from shdzb where djbh starting with 'SH1106'")
                 .value(0, "n")
                 .toInt(),
             10);
    QVERIFY(client.exec({"update bhgz set bhw = '2202' where stm = 'shdzb'"}));
    const SaveResult widened = saveNew(client);
    QVERIFY2(widened.ok, qPrintable(widened.reStr));
    QCOMPARE(DataPacket::fromXml(widened.cmd.NeiRon.at(0).toText()).value(0, "djbh").toString(),
             QString("SH110611"));

    // No running digits at all ("3920"): every save forms the stem and 1.
    useRule("Z", "3920");
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(12, 0)));
    QCOMPARE(previewNumber(client), QString("Z201106151"));
    QVERIFY(saveNew(client).ok);
    QCOMPARE(previewNumber(client), QString("Z201106151"));
    QVERIFY(!saveNew(client).ok);
}

void ServerDocumentsTest::markersAreReplacedInNewNotesOnly()
{
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(13, 0)));
    QStringList statements = newNoteStatements();
    statements << "update shdzb set bz = '||D|J|B|H||/||L|S|H||/||D|J|B|H||' where lsh = '||L|S|H||'";
    const SaveResult saved =
        saveNew(admin, statements, TestClient::texts({"select bz, djbh from shdzb where lsh = '||L|S|H||'"}));
    QVERIFY2(saved.ok, qPrintable(saved.reStr));
    const DataPacket header = DataPacket::fromXml(saved.cmd.NeiRon.at(0).toText());
    const QString djbh = header.value(0, "djbh").toString();
    QCOMPARE(header.value(0, "bz").toString(), djbh + "/" + saved.lsh + "/" + djbh);

    // A change executes the markers as written.
    TCommandInfo cmd;
    cmd.MessageID = CmdDocChanged;
    RemoteValue out = RemoteValue::array({QString(), CmdInfoToOle(cmd)});
    QVERIFY(admin.proxy.Raw(
        Wire::Method::smDjbcU,
        RemoteValue::array(
            {admin.id, admin.userOle(), qint32(13),
             TestClient::texts({"update shdzb set bz = '||D|J|B|H||' where lsh = '" + saved.lsh + "'"}),
             TestClient::texts({"select bz from shdzb where lsh = '||L|S|H||'"}), QString("shdzb"), saved.lsh,
             ShopDefault}),
        out));
    QCOMPARE(admin.query("select bz from shdzb where lsh = '" + saved.lsh + "'").value(0, "bz").toString(),
             QString("||D|J|B|H||"));
    // Its refresh query is run as sent too: it finds no row.
    QCOMPARE(DataPacket::fromXml(CmdInfoFromOle(out.at(1)).NeiRon.at(0).toText()).rowCount(), 0);
}

void ServerDocumentsTest::failingThirdStatementLeavesNoTrace()
{
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(14, 0)));
    const int headers = admin.query("select count(*) from shdzb").rows[0][0].toInt();
    const int lines = admin.query("select count(*) from shdcb").rows[0][0].toInt();
    QStringList statements = newNoteStatements();
    statements[2] = "insert into shdcb(lsh, xh, nosuchcolumn) values ('||L|S|H||', 2, 1)";
    const SaveResult saved = saveNew(admin, statements, TestClient::texts({}));
    QVERIFY(!saved.ok);
    QVERIFY(saved.reStr.contains("NOSUCHCOLUMN", Qt::CaseInsensitive));
    QCOMPARE(admin.query("select count(*) from shdzb").rows[0][0].toInt(), headers);
    QCOMPARE(admin.query("select count(*) from shdcb").rows[0][0].toInt(), lines);
    QCOMPARE(f.pool()->UsedCount(), 0);
}

void ServerDocumentsTest::states_data()
{
    QTest::addColumn<QString>("state");  // valid/void + printed/unprinted, or missing
    QTest::addColumn<QString>("action"); // change, void, restore, delete
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("yxAfter"); // -1: the note is gone (or was never there)

    const QString printedChange = "此单据已打印，如需修改请先置本单为未打印！";
    const QString printedVoid = "此单据已打印，如需作废请先将本单置为未打印！";
    const QString printedDelete = "此单据已打印，如需删除请先将本单置未打印！";
    const QString isVoid = "此单据已作废！";
    const QString missing = "此单据不存在！";

    QTest::newRow("valid unprinted: change") << "valid"
                                             << "change" << true << "" << 1;
    QTest::newRow("valid unprinted: void") << "valid"
                                           << "void" << true << "" << 0;
    QTest::newRow("valid unprinted: restore") << "valid"
                                              << "restore" << true << "" << 1;
    QTest::newRow("valid unprinted: delete") << "valid"
                                             << "delete" << true << "" << -1;
    QTest::newRow("valid printed: change") << "valid printed"
                                           << "change" << false << printedChange << 1;
    QTest::newRow("valid printed: void") << "valid printed"
                                         << "void" << false << printedVoid << 1;
    QTest::newRow("valid printed: restore") << "valid printed"
                                            << "restore" << true << "" << 1;
    QTest::newRow("valid printed: delete") << "valid printed"
                                           << "delete" << false << printedDelete << 1;
    QTest::newRow("void unprinted: change") << "void"
                                            << "change" << false << isVoid << 0;
    QTest::newRow("void unprinted: void") << "void"
                                          << "void" << true << "" << 0;
    QTest::newRow("void unprinted: restore") << "void"
                                             << "restore" << true << "" << 1;
    QTest::newRow("void unprinted: delete") << "void"
                                            << "delete" << true << "" << -1;
    QTest::newRow("void printed: change") << "void printed"
                                          << "change" << false << isVoid << 0;
    QTest::newRow("void printed: void") << "void printed"
                                        << "void" << false << printedVoid << 0;
    QTest::newRow("void printed: restore") << "void printed"
                                           << "restore" << true << "" << 1;
    QTest::newRow("void printed: delete") << "void printed"
                                          << "delete" << false << printedDelete << 0;
    QTest::newRow("missing: change") << "missing"
                                     << "change" << false << missing << -1;
    QTest::newRow("missing: void") << "missing"
                                   << "void" << false << missing << -1;
    QTest::newRow("missing: restore") << "missing"
                                      << "restore" << false << missing << -1;
    QTest::newRow("missing: delete") << "missing"
                                     << "delete" << true << "" << -1;
}

void ServerDocumentsTest::states()
{
    QFETCH(QString, state);
    QFETCH(QString, action);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(int, yxAfter);

    TestClient client, other;
    QVERIFY(client.open(f) && other.open(f));
    QVERIFY(client.login(ShopStates, "管理员", ""));
    QVERIFY(other.login(ShopStates, "管理员", ""));

    QString lsh = "20000101000000000";
    if (state != "missing") {
        const SaveResult saved = saveNew(client);
        QVERIFY2(saved.ok, qPrintable(saved.reStr));
        lsh = saved.lsh;
        const int yx = state.startsWith("valid") ? 1 : 0;
        const int ydy = state.endsWith("printed") ? 1 : 0;
        QVERIFY(client.exec(
            {QString("update shdzb set yx = %1, ydy = %2 where lsh = '%3'").arg(yx).arg(ydy).arg(lsh)}));
    }
    other.drain();
    const QString before =
        client.query("select bz from shdzb where lsh = '" + lsh + "'").value(0, "bz").toString();

    TCommandInfo cmd;
    cmd.MessageID = action == "delete" ? CmdDocDeleted : CmdDocChanged;
    cmd.Par1 = "shdzb";
    cmd.Par2 = lsh;
    RemoteValue out = RemoteValue::array({QString(), CmdInfoToOle(cmd)});
    const RemoteValue refresh = TestClient::texts({"select lsh, yx from shdzb where lsh = '" + lsh + "'"});
    bool result = false;
    if (action == "change") {
        result = client.proxy.Raw(
            Wire::Method::smDjbcU,
            RemoteValue::array(
                {client.id, client.userOle(), qint32(13),
                 TestClient::texts({"update shdzb set bz = 'changed' where lsh = '" + lsh + "'"}), refresh,
                 QString("shdzb"), lsh, ShopStates}),
            out);
    } else if (action == "void" || action == "restore") {
        result = client.proxy.Raw(
            Wire::Method::smDjZfHf,
            RemoteValue::array({client.id, client.userOle(), qint32(action == "void" ? 17 : 18), lsh,
                                QString("shdzb"), refresh, action == "restore", ShopStates}),
            out);
    } else {
        result = client.proxy.Raw(
            Wire::Method::smDjSc,
            RemoteValue::array({client.id, client.userOle(), qint32(14), lsh, QString("shdzb"), ShopStates}),
            out);
    }
    QCOMPARE(result, ok);
    QCOMPARE(out.at(0).toText(), reason);
    QCOMPARE(f.pool()->UsedCount(), 0);

    const DataPacket after = client.query("select yx, bz from shdzb where lsh = '" + lsh + "'");
    QCOMPARE(after.rowCount() == 1 ? after.value(0, "yx").toInt() : -1, yxAfter);
    if (after.rowCount() == 1)
        QCOMPARE(after.value(0, "bz").toString(), ok && action == "change" ? QString("changed") : before);
    // Every success is relayed, also when nothing had to be written.
    QCOMPARE(other.poll().MessageID, ok ? cmd.MessageID : -1);
}

void ServerDocumentsTest::deleteRelaysTheCommandAsItCame()
{
    TestClient client, other;
    QVERIFY(client.open(f) && other.open(f));
    QVERIFY(client.login(ShopStates, "管理员", ""));
    QVERIFY(other.login(ShopStates, "管理员", ""));
    const SaveResult saved = saveNew(client);
    QVERIFY(saved.ok);
    other.drain();

    TCommandInfo cmd;
    cmd.MessageID = CmdDocDeleted;
    cmd.Par1 = "shdzb";
    cmd.Par2 = saved.lsh;
    cmd.CtrlFormHandle = 7;
    RemoteValue out = RemoteValue::array({QString(), CmdInfoToOle(cmd)});
    QVERIFY(client.proxy.Raw(Wire::Method::smDjSc,
                             RemoteValue::array({client.id, client.userOle(), qint32(14), saved.lsh,
                                                 QString("shdzb"), ShopStates}),
                             out));
    QCOMPARE(CmdInfoFromOle(out.at(1)), cmd);
    QCOMPARE(other.poll(), cmd);
    // The lines went with the header.
    QCOMPARE(client.query("select count(*) from shdcb where lsh = '" + saved.lsh + "'").rows[0][0].toInt(),
             0);

    // The right the client names is checked against the database.
    QVERIFY(client.exec({"insert into czy(ygxm, mm, qx) values ('只看', '', '0000000000000')"}));
    TestClient reader;
    QVERIFY(reader.open(f));
    QVERIFY(reader.login(ShopStates, "只看", ""));
    RemoteValue refused = RemoteValue::array({QString(), CmdInfoToOle(cmd)});
    QVERIFY(!reader.proxy.Raw(Wire::Method::smDjSc,
                              RemoteValue::array({reader.id, reader.userOle(), qint32(14), saved.lsh,
                                                  QString("shdzb"), ShopStates}),
                              refused));
    QCOMPARE(refused.at(0).toText(), QString("该操作需要：送货单删除 权限"));
}

void ServerDocumentsTest::concurrentSavesNeverHalfWrite()
{
    f.clock.setBase(QDateTime(QDate(2011, 6, 15), QTime(15, 0)));
    constexpr int rounds = 25;
    QSemaphore ready, go;
    QStringList numbers[2];
    QStringList failures[2];

    const auto saver = [&](int index) {
        return QThread::create([&, index] {
            TestClient client;
            const bool usable = client.open(f) && client.login(ShopRace, "管理员", "");
            for (int round = 0; round < rounds; ++round) {
                ready.release();
                go.acquire();
                if (!usable) {
                    failures[index] << "no connection";
                    continue;
                }
                const SaveResult saved =
                    saveNew(client, newNoteStatements("客户" + QString::number(index)),
                            TestClient::texts({"select djbh from shdzb where lsh = '||L|S|H||'"}));
                if (saved.ok)
                    numbers[index]
                        << DataPacket::fromXml(saved.cmd.NeiRon.at(0).toText()).value(0, "djbh").toString();
                else
                    failures[index] << saved.reStr;
            }
        });
    };
    std::unique_ptr<QThread> one(saver(0)), two(saver(1));
    one->start();
    two->start();
    for (int round = 0; round < rounds; ++round) {
        ready.acquire(2); // both savers are at the start line
        go.release(2);
    }
    QVERIFY(one->wait(120000));
    QVERIFY(two->wait(120000));

    QSet<QString> distinct;
    for (int i = 0; i < 2; ++i) {
        for (const QString &number : numbers[i])
            distinct.insert(number);
        for (const QString &failure : failures[i])
            QVERIFY2(failure.contains("PRIMARY or UNIQUE KEY"), qPrintable(failure));
    }
    qInfo("%d notes saved, %d saves refused by the unique key", int(distinct.size()),
          int(failures[0].size() + failures[1].size()));
    QCOMPARE(distinct.size(), numbers[0].size() + numbers[1].size());
    QVERIFY(!distinct.isEmpty());

    TestClient check;
    QVERIFY(check.open(f));
    QVERIFY(check.login(ShopRace, "管理员", ""));
    QCOMPARE(check.query("select count(*) from shdzb").rows[0][0].toInt(), distinct.size());
    // Every header has both of its lines and no line lost its header.
    QCOMPARE(check.query("select count(*) from shdcb").rows[0][0].toInt(), 2 * distinct.size());
    QCOMPARE(
        check
            .query(
                "select count(*) from shdzb z where (select count(*) from shdcb c where c.lsh = z.lsh) <> 2")
            .rows[0][0]
            .toInt(),
        0);
    QCOMPARE(f.pool()->UsedCount(), 0);
}

QTEST_GUILESS_MAIN(ServerDocumentsTest)
#include "ServerDocumentsTest.moc"
