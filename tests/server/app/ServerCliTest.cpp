// The administration commands of the server program, run as a person or a script
// on a headless machine would run them.

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ServerCliTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;

    struct Result {
        int code = -1;
        QString out;
        QString err;
    };

    Result run(QStringList args, const QByteArray &input = {})
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        env.remove(QStringLiteral("PELLOMAR_SERVER_ROOT"));
        process.setProcessEnvironment(env);
        args << QStringLiteral("--root") << m_root.path();
        process.start(QStringLiteral(PELLOMAR_SERVER_BINARY), args);
        if (!process.waitForStarted())
            return {};
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // A headless server on the same root, listening on a free port.
    bool startServer(QProcess &server)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FIREBIRD_LOCK"));
        server.setProcessEnvironment(env);
        server.start(QStringLiteral(PELLOMAR_SERVER_BINARY),
                     {"--headless", "--port", "0", "--root", m_root.path()});
        return server.waitForReadyRead(60000) && server.readAllStandardOutput().contains("listening on port");
    }

private slots:
    void initTestCase() { QVERIFY(m_root.isValid()); }

    void createListDelete()
    {
        Result r = run({"account-set", "create", "Shop A", "ShopA", "--remark", "门店"}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("创建成功！")));

        r = run({"account-set", "create", "shop a", "other"}, "583\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("已存在名为：shop a 的账套！")), qPrintable(r.err));

        r = run({"account-set", "list"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Shop A\tshopa\t门店\t")), qPrintable(r.out));

        r = run({"account-set", "delete", "shopa", "--yes"}, "584\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("输入密码错误！")));
        r = run({"account-set", "delete", "shopa"}, "583\nn\n");
        QCOMPARE(r.code, 1);
        QVERIFY(QFileInfo::exists(m_root.filePath(QStringLiteral("data/shopa/data.mdb"))));
        r = run({"account-set", "delete", "Shop A"}, "583\ny\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("data/shopa"))));
        QVERIFY(run({"account-set", "list"}).out.isEmpty());
    }

    void backupRestore()
    {
        QCOMPARE(run({"account-set", "create", "备份", "bak"}, "583\n").code, 0);
        const QString file = m_root.filePath(QStringLiteral("b.VtBak"));
        Result r = run({"account-set", "backup", "bak", file}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("账套数据备份成功！")));
        r = run({"account-set", "restore", "bak", file, "--yes"}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("账套数据恢复成功！")));
    }

    // For cron: every account set, no questions, the newest kept, failures in the exit code.
    void backupAll()
    {
        QCOMPARE(run({"account-set", "create", "第二", "two"}, "583\n").code, 0);
        const QString folder = m_root.filePath(QStringLiteral("cron"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        Result r = run({"account-set", "backup", "--all", "--folder", folder, "--keep", "1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 (QStringList{QStringLiteral("bak %1 备份.VtBak").arg(today),
                              QStringLiteral("two %1 备份.VtBak").arg(today)}));
        QVERIFY2(r.err.contains(QStringLiteral("账套数据备份成功！two")), qPrintable(r.err));

        // A folder that cannot be made: nothing is written and the run reports it.
        QFile blocker(m_root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r = run({"account-set", "backup", "--all", "--folder", blocker.fileName() + QStringLiteral("/sub")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("账套数据备份失败！bak")), qPrintable(r.err));

        QCOMPARE(run({"account-set", "backup", "--all", "bak"}).code, 2);
        QCOMPARE(run({"account-set", "backup", "--all", "--keep", "0"}).code, 2);
        QCOMPARE(run({"account-set", "list", "--keep", "3"}).code, 2);
        QCOMPARE(run({"account-set", "delete", "two", "--yes"}, "583\n").code, 0);
    }

    // Delete and restore are refused while a server runs on the same root.
    void refusedWhileServing()
    {
        QProcess server;
        QVERIFY(startServer(server));
        const Result r = run({"account-set", "delete", "bak", "--yes"}, "583\n");
        server.terminate();
        QVERIFY(server.waitForFinished(60000));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("此操作必须先停止服务器工作")), qPrintable(r.err));
        QVERIFY(QFileInfo::exists(m_root.filePath(QStringLiteral("data/bak/data.mdb"))));
    }

    // While a server runs on the root, create, backup and list are done by it, asked
    // over its local socket with the administration password.
    void handedToTheRunningServer()
    {
        QProcess server;
        QVERIFY(startServer(server));

        Result r = run({"account-set", "create", "运行中", "Live", "--remark", "在线"}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("创建成功！")), qPrintable(r.err));
        r = run({"account-set", "list"}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("运行中\tlive\t在线\t")), qPrintable(r.out));
        r = run({"account-set", "list"}, "584\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("输入密码错误！")));
        QVERIFY(r.out.isEmpty());

        const QString file = m_root.filePath(QStringLiteral("live.VtBak"));
        r = run({"account-set", "backup", "live", file}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("账套数据备份成功！")));
        QVERIFY(QFileInfo(file).size() > 0);
        r = run({"account-set", "backup", "live", file}, "583\nn\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("账套数据备份失败！")), qPrintable(r.err));
        r = run({"account-set", "backup", "live", file, "--yes"}, "583\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));

        r = run({"account-set", "restore", "live", file, "--yes"}, "583\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("此操作必须先停止服务器工作")), qPrintable(r.err));

        server.terminate();
        QVERIFY(server.waitForFinished(60000));
        // The running server really made it: it is there once the server is gone.
        QVERIFY(QFileInfo::exists(m_root.filePath(QStringLiteral("data/live/data.mdb"))));
    }

    void adminPassword()
    {
        Result r = run({"admin-password"}, "583\nneu\nnew\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("您两次输入的密码不一致!")));
        r = run({"admin-password"}, "583\nnew\nnew\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(run({"account-set", "delete", "bak"}, "583\n").code, 1);
        r = run({"account-set", "delete", "bak", "--yes"}, "new\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

    void badCommandLine()
    {
        QCOMPARE(run({"account-set", "create", "only-name"}).code, 2);
        QCOMPARE(run({"account-set", "rename", "a", "b"}).code, 2);
    }
};

QTEST_GUILESS_MAIN(ServerCliTest)
#include "ServerCliTest.moc"
