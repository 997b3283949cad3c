#include "shared/RemoteContract.h"

#include <QTest>

using namespace Wire;

namespace {

RemoteValue user(const QString &name = "管理员")
{
    return RemoteValue::array({name, QString("d41d8cd98f00b204e9800998ecf8427e"), QString("ignored")});
}

RemoteValue texts(const QStringList &list, int lowBound = 0)
{
    QList<RemoteValue> elements;
    for (const QString &s : list)
        elements.append(s);
    return RemoteValue::array(elements, lowBound);
}

RemoteValue emptyCmd()
{
    TCommandInfo cmd;
    cmd.MessageID = 1135;
    cmd.Par1 = "shdzb";
    return CmdInfoToOle(cmd);
}

} // namespace

Q_DECLARE_METATYPE(RemoteValue)

class RemoteContractTest : public QObject {
    Q_OBJECT

private slots:
    void readsGetSj();
    void readsAtTheArraysLowerBound();
    void readsDocumentLayouts();
    void refusesWrongShapes_data();
    void refusesWrongShapes();
    void writeOut();
    void userRoundTrip();
    void everyMethodsRecordsRoundTrip();
    void methodNamesInClassOrder();
};

void RemoteContractTest::readsGetSj()
{
    TsmGetSj_in in;
    QVERIFY(in.unpack(RemoteValue::array(
        {QString("id1"), user(), qint32(3), texts({"select 1", "select 2"}), QString("shop1")})));
    QCOMPARE(in.Id, QString("id1"));
    QCOMPARE(in.User.Name, QString("管理员"));
    QCOMPARE(in.NeedQx, 3);
    QCOMPARE(in.Sql.count(), 2);
    QCOMPARE(in.DbDir, QString("shop1"));
}

void RemoteContractTest::readsAtTheArraysLowerBound()
{
    TsmExCmd_in in;
    const RemoteValue v = RemoteValue::array(
        {QString("id1"), user(), qint32(2), texts({"update x"}), qint32(0), QString("shop1")}, 5);
    QVERIFY(in.unpack(v));
    QCOMPARE(in.Id, QString("id1"));
    QCOMPARE(in.DbDir, QString("shop1"));
    QVERIFY(!in.OpenSql.isArray());

    TsmWrite_out out;
    QVERIFY(out.unpack(RemoteValue::array({QString(), emptyCmd()}, 1)));
    QCOMPARE(out.Cmd.MessageID, 1135);
}

void RemoteContractTest::readsDocumentLayouts()
{
    TsmDjZfHf_in zf;
    QVERIFY(zf.unpack(RemoteValue::array({QString("id"), user(), qint32(17), QString("20110615090000000"),
                                          QString("shdzb"), qint32(0), false, QString("shop1")})));
    QCOMPARE(zf.Lsh, QString("20110615090000000"));
    QCOMPARE(zf.Tbname, QString("shdzb"));
    QCOMPARE(zf.YouXiao, false);

    TsmDjbcA_in a;
    QVERIFY(a.unpack(RemoteValue::array({QString("id"), user(), qint32(12), texts({"insert"}),
                                         texts({"select"}), QString("shdzb"), QString("shop1")})));
    QCOMPARE(a.StName, QString("shdzb"));

    TsmDjbcA_out withLsh;
    QVERIFY(withLsh.unpack(RemoteValue::array({QString(), QString(), emptyCmd()})));

    TsmMb_in mb;
    QVERIFY(mb.unpack(RemoteValue::array(
        {user(), qint32(8), QString("shop1"), QString("ShdMb"), QString("标准"), QByteArray("x")})));
    QCOMPARE(mb.Mbm, QString("标准"));

    TsmExit_in exit;
    QVERIFY(exit.unpack(RemoteValue::array({QString("abc")})));
    QCOMPARE(exit.Id, QString("abc"));
}

void RemoteContractTest::refusesWrongShapes_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<RemoteValue>("value");

    QTest::newRow("getsj: not an array") << "getsj" << RemoteValue(QString("select 1"));
    QTest::newRow("getsj: empty") << "getsj" << RemoteValue();
    QTest::newRow("getsj: too short") << "getsj" << RemoteValue::array({QString("id"), user()});
    QTest::newRow("getsj: Sql not an array")
        << "getsj"
        << RemoteValue::array({QString("id"), user(), qint32(2), QString("select 1"), QString("shop1")});
    QTest::newRow("getsj: User not an array")
        << "getsj"
        << RemoteValue::array({QString("id"), QString("管理员"), qint32(2), texts({"x"}), QString("shop1")});
    QTest::newRow("getsj: NeedQx text")
        << "getsj"
        << RemoteValue::array({QString("id"), user(), QString("abc"), texts({"x"}), QString("shop1")});
    QTest::newRow("getsj: DbDir an array")
        << "getsj" << RemoteValue::array({QString("id"), user(), qint32(2), texts({"x"}), texts({"shop1"})});
    QTest::newRow("excmd: ExeSql not an array")
        << "excmd"
        << RemoteValue::array({QString("id"), user(), qint32(2), qint32(0), qint32(0), QString("shop1")});
    QTest::newRow("djbca: OpenSql not an array")
        << "djbca"
        << RemoteValue::array({QString("id"), user(), qint32(12), texts({"x"}), qint32(0), QString("shdzb"),
                               QString("shop1")});
    QTest::newRow("zfhf: YouXiao missing")
        << "zfhf"
        << RemoteValue::array({QString("id"), user(), qint32(17), QString("l"), QString("shdzb"), qint32(0),
                               RemoteValue(), QString("shop1")});
    QTest::newRow("write out: no command") << "out" << RemoteValue::array({QString("")});
    QTest::newRow("write out: command is text") << "out" << RemoteValue::array({QString(""), QString("cmd")});
    QTest::newRow("exit: bare text") << "exit" << RemoteValue(QString("abc"));
    QTest::newRow("exit: empty array") << "exit" << RemoteValue::array({});
    QTest::newRow("user: two elements") << "user" << RemoteValue::array({QString("a"), QString("b")});
}

void RemoteContractTest::refusesWrongShapes()
{
    QFETCH(QString, layout);
    QFETCH(RemoteValue, value);
    bool ok = true;
    if (layout == "getsj") {
        TsmGetSj_in r;
        ok = r.unpack(value);
    } else if (layout == "excmd") {
        TsmExCmd_in r;
        ok = r.unpack(value);
    } else if (layout == "djbca") {
        TsmDjbcA_in r;
        ok = r.unpack(value);
    } else if (layout == "zfhf") {
        TsmDjZfHf_in r;
        ok = r.unpack(value);
    } else if (layout == "out") {
        TsmWrite_out r;
        ok = r.unpack(value);
    } else if (layout == "exit") {
        TsmExit_in r;
        ok = r.unpack(value);
    } else if (layout == "user") {
        TUser u;
        ok = UnpackUser(value, u);
    }
    QVERIFY(!ok);
}

void RemoteContractTest::writeOut()
{
    TCommandInfo cmd;
    cmd.MessageID = 1134;
    cmd.CtrlFormHandle = 4000000000u;
    const RemoteValue out = TsmDjbcA_out{"20110615090000000", "note", cmd}.pack();
    QCOMPARE(out.count(), 3);
    QCOMPARE(out.at(0).toText(), QString("20110615090000000"));
    QCOMPARE(out.at(1).toText(), QString("note"));
    const TCommandInfo back = CmdInfoFromOle(out.at(2));
    QCOMPARE(back.MessageID, 1134);
    QCOMPARE(back.CtrlFormHandle, 4000000000u);
}

void RemoteContractTest::userRoundTrip()
{
    TUser u;
    u.Name = "张三";
    u.Pass = "abc";
    u.QuanXian = "0111";
    TUser back;
    QVERIFY(UnpackUser(u.ToOle(), back));
    QCOMPARE(back.Name, u.Name);
    QCOMPARE(back.Pass, u.Pass);
    QCOMPARE(back.QuanXian, u.QuanXian);
}

namespace {

// Packs, unpacks into a fresh record, and packs again: the wire form must be the same.
template <class Record> bool roundTrips(const Record &record)
{
    Record back;
    return back.unpack(record.pack()) && back.pack() == record.pack();
}

template <Method M>
bool methodRoundTrips(const typename Records<M>::In &in, const typename Records<M>::Out &out)
{
    return roundTrips(in) && roundTrips(out);
}

} // namespace

void RemoteContractTest::everyMethodsRecordsRoundTrip()
{
    TUser u;
    u.Name = "管理员";
    u.Pass = "d41d8cd98f00b204e9800998ecf8427e";
    u.QuanXian = "111";
    TCommandInfo cmd;
    cmd.MessageID = 1134;
    cmd.Par1 = "shdzb";
    cmd.NeiRon = texts({"<DATAPACKET/>"});
    cmd.CtrlFormHandle = 7;
    const RemoteValue sql = texts({"select 1", "select 2"});

    QVERIFY(methodRoundTrips<Method::EchoString>({"回声"}, {"回声"}));
    QVERIFY(methodRoundTrips<Method::ReverseString>({"abc"}, {"cba"}));
    QVERIFY(methodRoundTrips<Method::smGetZtLst>({}, {"<DATAPACKET/>"}));
    QVERIFY(methodRoundTrips<Method::smGetCmd>({"id"}, {cmd}));
    QVERIFY(methodRoundTrips<Method::smGetYhLb>({"shop1"}, {"<DATAPACKET/>"}));
    QVERIFY(methodRoundTrips<Method::smDlYz>({"shop1"}, {"id", "", u}));
    QVERIFY(methodRoundTrips<Method::smGetSj1>({"id", u, 2, sql, "shop1"},
                                               {"", RemoteValue::array({QByteArray("x")})}));
    QVERIFY(methodRoundTrips<Method::smGetSj2>({"id", u, 2, sql, "shop1"}, {"", texts({"<x/>"})}));
    QVERIFY(methodRoundTrips<Method::smExCmd>({"id", u, 2, sql, PackOpenSql({}), "shop1"}, {"", cmd}));
    QVERIFY(
        methodRoundTrips<Method::smExCmd2>({"id", u, 2, sql, PackOpenSql({"select 3"}), "shop1"}, {"", cmd}));
    QVERIFY(methodRoundTrips<Method::smGetNewBianHao>({"id", "shdzb", "shop1"}, {"No.201106150001"}));
    QVERIFY(methodRoundTrips<Method::smDjbcA>({"id", u, 12, sql, sql, "shdzb", "shop1"}, {"lsh", "", cmd}));
    QVERIFY(methodRoundTrips<Method::smDjbcU>({"id", u, 13, sql, sql, "shdzb", "lsh", "shop1"}, {"", cmd}));
    QVERIFY(methodRoundTrips<Method::smDjZfHf>({"id", u, 14, "lsh", "shdzb", sql, true, "shop1"}, {"", cmd}));
    QVERIFY(methodRoundTrips<Method::smDjSc>({"id", u, 15, "lsh", "shdzb", "shop1"}, {"", cmd}));
    QVERIFY(methodRoundTrips<Method::smMbXg>({u, 8, "shop1", "ShdMb", "标准", QByteArray("mb")}, {""}));
    QVERIFY(methodRoundTrips<Method::smMbJr>({u, 8, "shop1", "ShdMb", "标准", QByteArray("mb")}, {"存在"}));
    QVERIFY(methodRoundTrips<Method::smExit>({"id"}, {}));

    QCOMPARE(PackOpenSql({}), RemoteValue(qint32(0)));
    QCOMPARE(UnpackTexts(texts({"a", "b"}, 3)), QStringList({"a", "b"}));
}

void RemoteContractTest::methodNamesInClassOrder()
{
    QCOMPARE(MethodNames().size(), MethodCount);
    QCOMPARE(MethodName(Method::EchoString), QString("EchoString"));
    QCOMPARE(MethodName(Method::smGetNewBianHao), QString("smGetNewBianHao"));
    QCOMPARE(MethodName(Method::smExit), QString("smExit"));
}

QTEST_APPLESS_MAIN(RemoteContractTest)
#include "RemoteContractTest.moc"
