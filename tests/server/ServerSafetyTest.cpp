// What an operator's statement texts can and cannot reach, through the real server.

#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/AccountSetAccess.h"
#include "server/core/OperatorThrottle.h"
#include "server/core/StatementGate.h"
#include "server/core/ZangTaoGuanLi.h"
#include "tests/server/ServerTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString ShopA = QStringLiteral("shopa");
const QString ShopB = QStringLiteral("shopb");

QString externalRead(const QString &path, const QString &query)
{
    return QStringLiteral("execute block returns (s varchar(200)) as begin for execute statement '") + query +
           QStringLiteral("' on external '") + path +
           QStringLiteral("' as user 'SYSDBA' password 'anything' into :s do suspend; end");
}

} // namespace

class ServerSafetyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void statementKinds_data();
    void statementKinds();
    void refusedThroughTheServer_data();
    void refusedThroughTheServer();
    void ordinaryWorkStillRuns();
    void engineRefusesWhatTheGateWouldLetThrough();
    void folderNamesEndAtTheirEnd();
    void callersCannotFloodOrForgeTheLog();
    void wrongOperatorPasswordsAreSlowedDown();
    void manyWrongOperatorPasswordsLockTheAddressOut();

private:
    QString dataPath(const QString &rel) const
    {
        return QDir(f.dir.path()).filePath(QStringLiteral("data/") + rel);
    }

    ServerFixture f;
    TestClient a;
};

void ServerSafetyTest::initTestCase()
{
    QVERIFY(f.start({ShopA, ShopB}));
    QVERIFY(a.open(f));
    QVERIFY(a.login(ShopA, "管理员", ""));
}

void ServerSafetyTest::statementKinds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("select") << "select * from czy"
                            << "select" << true;
    QTest::newRow("upper case, blanks") << " \r\n\tSELECT 1 from rdb$database"
                                        << "select" << true;
    QTest::newRow("cte") << "with x as (select 1 a from rdb$database) select a from x"
                         << "with" << true;
    QTest::newRow("insert") << "insert into khmc(khmc) values ('a')"
                            << "insert" << true;
    QTest::newRow("update after comments") << "/* note */ -- more\n update khmc set xh = 1"
                                           << "update" << true;
    QTest::newRow("delete") << "delete from khmc"
                            << "delete" << true;
    QTest::newRow("execute block") << "execute block as begin end"
                                   << "execute" << false;
    QTest::newRow("execute procedure") << "EXECUTE PROCEDURE p"
                                       << "execute" << false;
    QTest::newRow("hidden create") << "/* x */ create table t (x int)"
                                   << "create" << false;
    QTest::newRow("line comment create") << "-- select\ncreate table t (x int)"
                                         << "create" << false;
    QTest::newRow("recreate") << "recreate table t (x int)"
                              << "recreate" << false;
    QTest::newRow("alter") << "alter database add difference file '/tmp/d'"
                           << "alter" << false;
    QTest::newRow("grant") << "grant all on czy to public"
                           << "grant" << false;
    QTest::newRow("merge")
        << "merge into khmc using rdb$database on 1=0 when not matched then insert (khmc) values ('x')"
        << "merge" << false;
    QTest::newRow("set") << "set generator g to 1"
                         << "set" << false;
    QTest::newRow("commit") << "commit"
                            << "commit" << false;
    QTest::newRow("parenthesis") << "(select 1 from rdb$database)"
                                 << "" << false;
    QTest::newRow("unclosed comment") << "/* select 1 from rdb$database"
                                      << "" << false;
    QTest::newRow("comment only") << "-- select 1"
                                  << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("glued word") << "selectx from t"
                                << "selectx" << false;
}

void ServerSafetyTest::statementKinds()
{
    QFETCH(QString, sql);
    QFETCH(QString, first);
    QFETCH(bool, allowed);
    QCOMPARE(StatementGate::FirstWord(sql), first);
    QCOMPARE(StatementGate::IsAllowed(sql), allowed);
}

void ServerSafetyTest::refusedThroughTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("asQuery");

    const QString other = dataPath(ShopB + "/data.mdb");
    const QString registry = dataPath("main.mdb");
    QTest::newRow("external read of another account set")
        << externalRead(other, "select ygxm || mm from czy") << true;
    QTest::newRow("external write into another account set")
        << externalRead(other, "insert into khmc(khmc) values (''偷偷'') returning khmc") << false;
    QTest::newRow("external read of the registry") << externalRead(registry, "select mm from ztglmm") << true;
    QTest::newRow("create shadow") << QString("create shadow 1 '%1'").arg(dataPath("shadow.fdb")) << false;
    QTest::newRow("create table") << "create table t9 (x integer)" << false;
    QTest::newRow("alter database")
        << QString("alter database add difference file '%1'").arg(dataPath("d.delta")) << false;
    QTest::newRow("grant") << "grant all on czy to public" << false;
    QTest::newRow("comment-hidden ddl") << "/* x */ create table t8 (x integer)" << false;
    QTest::newRow("execute procedure") << "execute procedure nothing" << false;
}

void ServerSafetyTest::refusedThroughTheServer()
{
    QFETCH(QString, sql);
    QFETCH(bool, asQuery);
    const QString refused = QStringLiteral("服务器拒绝执行此语句");

    RemoteValue out;
    if (asQuery) {
        QVERIFY(!a.getSj2({sql}, out));
        QVERIFY2(out.at(0).toText().startsWith("201101261431数据库查询失败！"),
                 qPrintable(out.at(0).toText()));
    } else {
        QVERIFY(!a.exCmd({sql}, out));
        QVERIFY2(out.at(0).toText().startsWith("201101261431"), qPrintable(out.at(0).toText()));
    }
    QVERIFY2(out.at(0).toText().contains(refused), qPrintable(out.at(0).toText()));
    // The best-effort write skips it as well, and nothing reached another file.
    QVERIFY(a.exCmd({sql}, out, {}, qint32(0), 2, true));
    QVERIFY(!QFileInfo::exists(dataPath("shadow.fdb")));
    QVERIFY(!QFileInfo::exists(dataPath("d.delta")));

    TestClient b;
    QVERIFY(b.open(f));
    QVERIFY(b.login(ShopB, "管理员", ""));
    QCOMPARE(b.query("select count(*) as n from khmc").value(0, "n").toInt(), 0);
    QCOMPARE(a.query("select count(*) as n from rdb$relations where rdb$relation_name starting with 'T'")
                 .value(0, "n")
                 .toInt(),
             0);
}

void ServerSafetyTest::ordinaryWorkStillRuns()
{
    // Every table and the view of the account set, read and written as the clients do.
    QVERIFY(
        a.exec({"insert into khmc(khmc) values ('客户甲')", "update khmc set xh = 1 where khmc = '客户甲'",
                "insert into shdzb(lsh, djbh, khmc) values ('1', 'No.1', '客户甲')",
                "insert into shdcb(lsh, xh, spmc) values ('1', 1, '商品')", "update xtsz set djxsw = 2",
                "insert into spmc(spmc) values ('商品')", "insert into xhgg(xhgg) values ('型号')",
                "insert into cydw(cydw) values ('个')", "update bhgz set qz = qz"}));
    QCOMPARE(a.query("select count(*) as n from shdMxSt").value(0, "n").toInt(), 1);
    QCOMPARE(a.query("with x as (select khmc from khmc) select count(*) as n from x").value(0, "n").toInt(),
             1);
    QVERIFY(a.exec({"delete from shdzb where lsh = '1'", "delete from khmc", "delete from spmc",
                    "delete from xhgg", "delete from cydw"}));
    QCOMPARE(a.query("select count(*) as n from shdcb").value(0, "n").toInt(), 0);
    QCOMPARE(a.query("select current_user as u from rdb$database").value(0, "u").toString().trimmed(),
             QString(AccountSetAccess::DefaultClientUser));
}

void ServerSafetyTest::engineRefusesWhatTheGateWouldLetThrough()
{
    // Without the gate the ordinary user still cannot change the database's shape,
    // nor read a table it holds no grant on.
    const QString path = dataPath("spare.fdb");
    const FbCredentials admin = f.runtime->Settings().DatabaseLogin();
    {
        FbAttachment made = FbAttachment::create(path, admin);
        made.executeScript("create table kept (x integer); insert into kept values (1);");
    }
    AccountSetAccess::Grant(path, admin, "pellomar_client");
    AccountSetAccess::Grant(path, admin, "PELLOMAR_CLIENT"); // again: nothing changes, no error
    {
        FbAttachment made = FbAttachment::open(path, admin);
        made.executeScript("create table later (x integer);");
    }
    FbAttachment con = AccountSetAccess::OpenForClients(path, admin, "PELLOMAR_CLIENT");
    QVERIFY_THROWS_EXCEPTION(FbError,
                             con.select("execute block returns (x int) as begin x = 1; suspend; end"));
    con.setStatementCheck({});
    QCOMPARE(con.select("select x from kept").value(0, "x").toInt(), 1);
    QCOMPARE(con.execute("update kept set x = 2"), 1);
    for (const QString &sql :
         {QString("create table t (x integer)"),
          QString("create shadow 1 '%1'").arg(dataPath("spare.shadow")),
          QString("alter database add difference file '%1'").arg(dataPath("spare.delta")),
          QString("grant select on later to user PELLOMAR_CLIENT"), QString("select x from later")})
        QVERIFY_THROWS_EXCEPTION(FbError, con.execute(sql));
    QVERIFY(!QFileInfo::exists(dataPath("spare.shadow")));
    QVERIFY(!AccountSetAccess::IsValidUserName("SYSDBA"));
    QVERIFY(!AccountSetAccess::IsValidUserName("a b"));
    QVERIFY(!AccountSetAccess::IsValidUserName("x\" to public"));
}

void ServerSafetyTest::folderNamesEndAtTheirEnd()
{
    // "$" of a pattern also matches before a final line break.
    for (const QString &name :
         {QString("shopa\n"), QString("shopa\r\n"), QString("\nshopa"), QString("shop a")}) {
        QVERIFY(!TDbCons::IsValidDbDir(name));
        QString folder = name;
        QVERIFY(!TZangTaoGuanLi::CheckInput(QStringLiteral("名"), folder).isEmpty());
    }
    QVERIFY(TDbCons::IsValidDbDir("ShopA1"));
    TestClient c;
    QVERIFY(c.open(f));
    QString reason;
    QVERIFY(!c.login(ShopA + "\n", "管理员", "", &reason));
    QVERIFY(!QFileInfo::exists(dataPath(ShopA + "\n")));
}

void ServerSafetyTest::callersCannotFloodOrForgeTheLog()
{
    const QString logFile = f.runtime->Paths().logFile;
    const QString digest = Md5Str("secret");
    TestClient c;
    QVERIFY(c.open(f));
    QString reason;
    for (int i = 0; i < 3; ++i)
        QVERIFY(!c.login(QString(16 * 1024 * 1024, QLatin1Char('x')), "管理员", "", &reason));
    QVERIFY(!c.login("x\r\n2011-06-15 08:00:00 错误号：1", "管理员", "", &reason));
    RemoteValue out;
    QVERIFY(!a.exCmd({"update czy set mm = '" + digest + "', nosuch = 1 where ygxm = '管理员'"}, out));

    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    QVERIFY2(bytes.size() < 64 * 1024, qPrintable(QString::number(bytes.size())));
    QVERIFY(!bytes.contains(digest.toUtf8()));
    QVERIFY(bytes.contains("mm = '***'"));
    // Every line is either an entry's header or its indented detail.
    const QList<QByteArray> lines = bytes.split('\n');
    int headers = 0;
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const bool header = QString::fromUtf8(line).contains(
            QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 错误号：\\d+\r$"));
        QVERIFY2(header || line.startsWith("    错误内容："), line.left(80).constData());
        headers += header;
    }
    QCOMPARE(headers * 2, int(lines.size() - 1));
    QVERIFY(!bytes.contains("\n2011-06-15 08:00:00"));
    const QFile::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QVERIFY(!(QFileInfo(logFile).permissions() & others));
}

void ServerSafetyTest::wrongOperatorPasswordsAreSlowedDown()
{
    LoginThrottle::Policy p;
    p.freeFailures = 15;
    p.firstDelayMs = 200;
    p.maxDelayMs = 1500;
    p.lockoutFailures = 1000;
    OperatorThrottle::Instance().setPolicy(p);

    TestClient c;
    QVERIFY(c.open(f));
    QString reason;
    for (int i = 1; i <= 19; ++i)
        QVERIFY(!c.login(ShopA, "管理员", QString("guess%1").arg(i), &reason));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!c.login(ShopA, "管理员", "guess20", &reason));
    QVERIFY2(timer.elapsed() >= 1450, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(reason, QString("用户密码错误！"));
    // The right password is answered at once.
    timer.restart();
    QVERIFY(c.login(ShopA, "管理员", ""));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    OperatorThrottle::Instance().setPolicy(LoginThrottle::Policy());
}

void ServerSafetyTest::manyWrongOperatorPasswordsLockTheAddressOut()
{
    LoginThrottle::Policy p;
    p.freeFailures = 2;
    p.firstDelayMs = 10;
    p.maxDelayMs = 20;
    p.lockoutFailures = 4;
    OperatorThrottle::Instance().setPolicy(p);
    TestClient c;
    QVERIFY(c.open(f));
    QString reason;
    for (int i = 0; i < 4; ++i)
        QVERIFY(!c.login(ShopA, i % 2 ? "无此人" : "管理员", "x", &reason));
    // Locked out: even the right password, and every other call that checks the operator.
    QVERIFY(!c.login(ShopA, "管理员", "", &reason));
    QCOMPARE(reason, QString("密码错误次数过多，请稍后再试！"));
    RemoteValue out;
    QVERIFY(!a.getSj2({"select 1 from rdb$database"}, out));
    QCOMPARE(out.at(0).toText(), QString("密码错误次数过多，请稍后再试！"));
    OperatorThrottle::Instance().setPolicy(LoginThrottle::Policy()); // lifts the lock-out
    QVERIFY(c.login(ShopA, "管理员", ""));
}

QTEST_GUILESS_MAIN(ServerSafetyTest)
#include "ServerSafetyTest.moc"
