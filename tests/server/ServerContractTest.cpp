// Every remote method once through the one wire contract: the client's request
// records packed by the proxy, read by the real server into the same records,
// answered, and read back into the client's answer records.

#include "shared/Md5.h"
#include "tests/server/ServerTestSupport.h"

using Wire::Method;

namespace {
const QString Shop = QStringLiteral("shopwire");
}

class ServerContractTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyMethodRoundTrips();

private:
    ServerFixture m_server;
};

void ServerContractTest::initTestCase()
{
    QVERIFY(m_server.start({Shop}));
}

void ServerContractTest::everyMethodRoundTrips()
{
    TestClient client;
    QVERIFY(client.open(m_server));
    TServerMethods1Client &proxy = client.proxy;

    QCOMPARE(proxy.EchoString("送货单").value(), QString("送货单"));
    QCOMPARE(proxy.ReverseString("ab").value(), QString("ba"));

    const auto sets = proxy.Call<Method::smGetZtLst>({});
    QVERIFY(sets && sets->result);
    QVERIFY(DataPacket::fromXml(sets->out.Text).rowCount() == 1);

    const auto names = proxy.Call<Method::smGetYhLb>({Shop});
    QVERIFY(names && names->result);
    QCOMPARE(DataPacket::fromXml(names->out.Text).value(0, "ygxm").toString(), QString("管理员"));

    TUser user;
    user.Name = "管理员";
    user.Pass = Md5Str(QString());
    const auto login = proxy.Call<Method::smDlYz>({Shop}, {QString(), QString(), user});
    QVERIFY(login && login->result);
    QVERIFY(!login->out.Id.isEmpty());
    QCOMPARE(login->out.YhOle.Name, user.Name);
    QVERIFY(login->out.YhOle.GetQuanXian(qxSonHuoDanTianJia));
    const QString id = login->out.Id;
    user = login->out.YhOle;

    // A second session of the same operator: its 1142 reaches the first one's poll.
    TestClient second;
    QVERIFY(second.open(m_server));
    const auto secondLogin = second.proxy.Call<Method::smDlYz>({Shop}, {QString(), QString(), user});
    QVERIFY(secondLogin && secondLogin->result);
    const auto loggedIn = proxy.Call<Method::smGetCmd>({id});
    QVERIFY(loggedIn && loggedIn->result);
    QCOMPARE(loggedIn->out.Cmd.MessageID, qint32(CmdOperatorLoggedIn));
    QCOMPARE(loggedIn->out.Cmd.Par2.toText(), secondLogin->out.Id);
    const auto nothing = proxy.Call<Method::smGetCmd>({id});
    QVERIFY(nothing && nothing->out.Cmd.MessageID == CmdNone);

    const QStringList twoQueries = {"select ygxm from czy", "select count(*) as n from khmc"};
    for (const bool binary : {true, false}) {
        const Wire::TsmGetSj_in in{id, user, qxWuXu, Wire::PackTexts(twoQueries), Shop};
        const auto read = binary ? proxy.Call<Method::smGetSj1>(in) : proxy.Call<Method::smGetSj2>(in);
        QVERIFY(read && read->result);
        QCOMPARE(read->out.JgData.count(), 2);
    }

    TCommandInfo added;
    added.MessageID = CmdOperatorAdded;
    added.Par1 = "小王";
    added.CtrlFormHandle = 42;
    const auto exec = proxy.Call<Method::smExCmd>(
        {id, user, qxWuXu, Wire::PackTexts({"insert into khmc (xh, khmc) values (1, '甲')"}),
         Wire::PackOpenSql({"select * from khmc"}), Shop},
        {QString(), added});
    QVERIFY(exec && exec->result);
    QCOMPARE(exec->out.Cmd.MessageID, qint32(CmdOperatorAdded));
    QCOMPARE(exec->out.Cmd.CtrlFormHandle, 42u);
    QCOMPARE(exec->out.Cmd.NeiRon.count(), 1);

    const auto bestEffort = proxy.Call<Method::smExCmd2>(
        {id, user, qxWuXu, Wire::PackTexts({"insert into khmc (xh, khmc) values (1, '甲')"}), Wire::PackOpenSql({}),
         Shop});
    QVERIFY(bestEffort && bestEffort->result); // the duplicate fails alone

    const auto number = proxy.Call<Method::smGetNewBianHao>({id, "shdzb", Shop});
    QVERIFY(number && number->result);
    QVERIFY(number->out.Text.startsWith("No."));

    TCommandInfo docAdded;
    docAdded.MessageID = CmdDocAdded;
    docAdded.Par1 = "shdzb";
    const auto saved = proxy.Call<Method::smDjbcA>(
        {id, user, qxSonHuoDanTianJia,
         Wire::PackTexts({"insert into shdzb(lsh, djbh, khmc, djje, ywrq, lrsj, lry) values "
                          "('||L|S|H||', '||D|J|B|H||', '甲', 10, '2011-6-15', current_timestamp, '管理员')",
                          "insert into shdcb(lsh, xh, spmc, dj, sl, je) values ('||L|S|H||', 1, '螺丝', 1, 10, 10)"}),
         Wire::PackTexts({"select lsh, djbh from shdzb where lsh = '||L|S|H||'"}), "shdzb", Shop},
        {QString(), QString(), docAdded});
    QVERIFY(saved && saved->result);
    const QString lsh = saved->out.Lsh;
    QCOMPARE(lsh.size(), 17);
    const DataPacket header = DataPacket::fromXml(saved->out.Cmd.NeiRon.at(0).toText());
    QCOMPARE(header.value(0, "djbh").toString(), number->out.Text);

    const auto changed = proxy.Call<Method::smDjbcU>(
        {id, user, qxSonHuoDanXiuGai, Wire::PackTexts({"update shdzb set bz = '改' where lsh = '" + lsh + "'"}),
         Wire::PackOpenSql({}), "shdzb", lsh, Shop},
        {QString(), TCommandInfo()});
    QVERIFY(changed && changed->result);

    const auto voided = proxy.Call<Method::smDjZfHf>(
        {id, user, qxSonHuoDanZuoFei, lsh, "shdzb", Wire::PackOpenSql({}), false, Shop});
    QVERIFY(voided && voided->result);
    const auto refused = proxy.Call<Method::smDjbcU>(
        {id, user, qxSonHuoDanXiuGai, Wire::PackTexts({"update shdzb set bz = '' where lsh = '" + lsh + "'"}),
         Wire::PackOpenSql({}), "shdzb", lsh, Shop});
    QVERIFY(refused && !refused->result);
    QCOMPARE(refused->out.ReStr, QString("此单据已作废！"));

    const auto deleted = proxy.Call<Method::smDjSc>({id, user, qxSonHuoDanShanChu, lsh, "shdzb", Shop});
    QVERIFY(deleted && deleted->result);

    DataPacket mb;
    mb.fields.append(DataField{"MB", FieldType::Blob, 0, 0});
    mb.rows.append(QVariantList{QByteArray("<template/>")});
    const Wire::TsmMb_in templateIn{user, qxWuXu, Shop, "ShdMb", "标准", mb.toBinary()};
    const auto imported = proxy.Call<Method::smMbJr>(templateIn);
    QVERIFY(imported && imported->result);
    const auto again = proxy.Call<Method::smMbJr>(templateIn);
    QVERIFY(again && !again->result);
    QCOMPARE(again->out.ReStr, QString("存在相同名称的模板！"));
    const auto replaced = proxy.Call<Method::smMbXg>(templateIn);
    QVERIFY(replaced && replaced->result);

    const auto bye = proxy.Call<Method::smExit>({id});
    QVERIFY(bye && bye->result);
}

QTEST_GUILESS_MAIN(ServerContractTest)
#include "ServerContractTest.moc"
