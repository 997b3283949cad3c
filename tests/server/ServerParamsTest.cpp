#include "ServerMethodsParams.h"

#include <QTest>

using namespace ServerParams;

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

class ServerParamsTest : public QObject {
    Q_OBJECT

private slots:
    void readsGetSj();
    void readsAtTheArraysLowerBound();
    void readsDocumentLayouts();
    void refusesWrongShapes_data();
    void refusesWrongShapes();
    void writeOut();
    void userRoundTrip();
};

void ServerParamsTest::readsGetSj()
{
    TsmGetSj_in in;
    QVERIFY(Read(RemoteValue::array(
                     {QString("id1"), user(), qint32(3), texts({"select 1", "select 2"}), QString("shop1")}),
                 in));
    QCOMPARE(in.Id, QString("id1"));
    QCOMPARE(in.User.Name, QString("管理员"));
    QCOMPARE(in.NeedQx, 3);
    QCOMPARE(in.Sql.count(), 2);
    QCOMPARE(in.DbDir, QString("shop1"));
}

void ServerParamsTest::readsAtTheArraysLowerBound()
{
    TsmExCmd_in in;
    const RemoteValue v = RemoteValue::array(
        {QString("id1"), user(), qint32(2), texts({"update x"}), qint32(0), QString("shop1")}, 5);
    QVERIFY(Read(v, in));
    QCOMPARE(in.Id, QString("id1"));
    QCOMPARE(in.DbDir, QString("shop1"));
    QVERIFY(!in.OpenSql.isArray());

    TsmWrite_out out;
    QVERIFY(ReadWriteOut(RemoteValue::array({QString(), emptyCmd()}, 1), false, out));
    QCOMPARE(out.Cmd.MessageID, 1135);
}

void ServerParamsTest::readsDocumentLayouts()
{
    TsmDjZfHf_in zf;
    QVERIFY(Read(RemoteValue::array({QString("id"), user(), qint32(17), QString("20110615090000000"),
                                     QString("shdzb"), qint32(0), false, QString("shop1")}),
                 zf));
    QCOMPARE(zf.Lsh, QString("20110615090000000"));
    QCOMPARE(zf.Tbname, QString("shdzb"));
    QCOMPARE(zf.YouXiao, false);

    TsmDjbcA_in a;
    QVERIFY(Read(RemoteValue::array({QString("id"), user(), qint32(12), texts({"insert"}), texts({"select"}),
                                     QString("shdzb"), QString("shop1")}),
                 a));
    QCOMPARE(a.StName, QString("shdzb"));

    TsmWrite_out out;
    QVERIFY(ReadWriteOut(RemoteValue::array({QString(), QString(), emptyCmd()}), true, out));

    TsmMb_in mb;
    QVERIFY(Read(RemoteValue::array({user(), qint32(8), QString("shop1"), QString("ShdMb"), QString("标准"),
                                     QByteArray("x")}),
                 mb));
    QCOMPARE(mb.Mbm, QString("标准"));

    QString id;
    QVERIFY(ReadExitId(RemoteValue::array({QString("abc")}), id));
    QCOMPARE(id, QString("abc"));
}

void ServerParamsTest::refusesWrongShapes_data()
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

void ServerParamsTest::refusesWrongShapes()
{
    QFETCH(QString, layout);
    QFETCH(RemoteValue, value);
    bool ok = true;
    if (layout == "getsj") {
        TsmGetSj_in r;
        ok = Read(value, r);
    } else if (layout == "excmd") {
        TsmExCmd_in r;
        ok = Read(value, r);
    } else if (layout == "djbca") {
        TsmDjbcA_in r;
        ok = Read(value, r);
    } else if (layout == "zfhf") {
        TsmDjZfHf_in r;
        ok = Read(value, r);
    } else if (layout == "out") {
        TsmWrite_out r;
        ok = ReadWriteOut(value, false, r);
    } else if (layout == "exit") {
        QString id;
        ok = ReadExitId(value, id);
    } else if (layout == "user") {
        TUser u;
        ok = UserFromOle(value, u);
    }
    QVERIFY(!ok);
}

void ServerParamsTest::writeOut()
{
    TCommandInfo cmd;
    cmd.MessageID = 1134;
    cmd.CtrlFormHandle = 4000000000u;
    const RemoteValue out = WriteOutWithLsh("20110615090000000", "note", cmd);
    QCOMPARE(out.count(), 3);
    QCOMPARE(out.at(0).toText(), QString("20110615090000000"));
    QCOMPARE(out.at(1).toText(), QString("note"));
    const TCommandInfo back = CmdInfoFromOle(out.at(2));
    QCOMPARE(back.MessageID, 1134);
    QCOMPARE(back.CtrlFormHandle, 4000000000u);
}

void ServerParamsTest::userRoundTrip()
{
    TUser u;
    u.Name = "张三";
    u.Pass = "abc";
    u.QuanXian = "0111";
    TUser back;
    QVERIFY(UserFromOle(UserToOle(u), back));
    QCOMPARE(back.Name, u.Name);
    QCOMPARE(back.Pass, u.Pass);
    QCOMPARE(back.QuanXian, u.QuanXian);
}

QTEST_APPLESS_MAIN(ServerParamsTest)
#include "ServerParamsTest.moc"
