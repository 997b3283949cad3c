#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "shared/CommandInfo.h"
#include "shared/Md5.h"
#include "shared/ServerMethodsClient.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class ServerHeadlessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpNamesTheModes();
    void createAccountSet_data();
    void createAccountSet();
    void headlessServesUntilTerminated();
    void badPortIsRefused();

private:
    QProcessEnvironment environment() const;
    int run(const QStringList &args, QString *output = nullptr);

    QTemporaryDir m_root;
};

QProcessEnvironment ServerHeadlessTest::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program must find its scripts beside itself and put its locks under the root.
    env.remove("PELLOMAR_DB_DIR");
    env.remove("FIREBIRD_LOCK");
    env.remove("PELLOMAR_SERVER_ROOT");
    return env;
}

int ServerHeadlessTest::run(const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(PELLOMAR_SERVER_BINARY, args);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void ServerHeadlessTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(QFileInfo::exists(QFileInfo(PELLOMAR_SERVER_BINARY).absolutePath() + "/db/registry.sql"));
}

void ServerHeadlessTest::helpNamesTheModes()
{
    QString output;
    QCOMPARE(run({"--help"}, &output), 0);
    QVERIFY(output.contains("--headless"));
    QVERIFY(output.contains("--create-account-set"));
    QVERIFY(output.contains("--root"));
    QCOMPARE(run({}, &output), 2);
}

void ServerHeadlessTest::createAccountSet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("new") << "商店A"
                         << "ShopA" << 0 << "创建成功！";
    QTest::newRow("same name in other case") << "商店a"
                                             << "shopb" << 1 << "已存在名为：商店a 的账套！";
    QTest::newRow("folder taken") << "商店B"
                                  << "SHOPA" << 1 << "文件夹：shopa 已被其他账套占用！";
    QTest::newRow("folder with a dash")
        << "商店C"
        << "shop-1" << 1 << "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！";
    QTest::newRow("path in the folder")
        << "商店D"
        << "../x" << 1 << "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！";
    QTest::newRow("second") << "商店B"
                            << "shop2" << 0 << "创建成功！";
}

void ServerHeadlessTest::createAccountSet()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QString output;
    QTEST(run({"--create-account-set", name, folder, "--remark", "试用", "--root", m_root.path()}, &output),
          "exitCode");
    QVERIFY2(output.contains(message), qPrintable(output));
    QVERIFY(QFileInfo::exists(m_root.filePath("data/main.mdb")));
    QVERIFY(QFileInfo::exists(m_root.filePath("data/data.mdb")));
    QVERIFY(QFileInfo(m_root.filePath("lock")).isDir());
    if (QTest::currentDataTag() == QLatin1String("new"))
        QVERIFY(QFileInfo::exists(m_root.filePath("data/shopa/data.mdb")));
}

void ServerHeadlessTest::headlessServesUntilTerminated()
{
    QProcess server;
    server.setProcessEnvironment(environment());
    server.start(PELLOMAR_SERVER_BINARY, {"--headless", "--root", m_root.path(), "--port", "0"});
    QVERIFY(server.waitForStarted(30000));
    QString line;
    while (!line.contains("listening on port")) {
        QVERIFY2(server.waitForReadyRead(60000), qPrintable(server.readAllStandardError()));
        line += QString::fromUtf8(server.readAllStandardOutput());
    }
    const QRegularExpressionMatch m = QRegularExpression("listening on port (\\d+)").match(line);
    QVERIFY(m.hasMatch());
    const quint16 port = quint16(m.captured(1).toUInt());
    QVERIFY(port > 0);

    {
        RemoteConnection connection;
        QString error;
        QVERIFY2(connection.open("127.0.0.1", port, "73925846", 10000, error), qPrintable(error));
        TServerMethods1Client proxy(&connection);
        RemoteValue list;
        QVERIFY(proxy.Raw(Wire::Method::smGetZtLst, RemoteValue(), list));
        const DataPacket registry = DataPacket::fromXml(list.toText());
        QCOMPARE(registry.rowCount(), 2);
        QCOMPARE(registry.value(0, "ztdir").toString(), QString("shopa"));
        QCOMPARE(registry.value(0, "bz").toString(), QString("试用"));

        RemoteValue out =
            RemoteValue::array({QString(), QString(), RemoteValue::array({"管理员", Md5Str(""), QString()})});
        QVERIFY(proxy.Raw(Wire::Method::smDlYz, QString("shopa"), out));
        QCOMPARE(out.at(2).at(2).toText(), QString(268, '1'));
    }

    server.terminate(); // SIGTERM
    QVERIFY(server.waitForFinished(60000));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
    QVERIFY(QFileInfo(m_root.filePath("set")).isDir());
}

void ServerHeadlessTest::badPortIsRefused()
{
    QString output;
    QCOMPARE(run({"--headless", "--root", m_root.path(), "--port", "70000"}, &output), 2);
}

QTEST_GUILESS_MAIN(ServerHeadlessTest)
#include "ServerHeadlessTest.moc"
