// Account-set administration and the port change, driven through the scripted
// prompter on a temporary root made from db/*.sql.

#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbEnvironment.h"
#include "platform/ui/ScriptedPrompter.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerRuntime.h"
#include "server/core/ZtAdmin.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Kind = ScriptedPrompter::Kind;

namespace {

const QString Password = QStringLiteral("583");

} // namespace

class ServerAdminTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerRuntime> m_runtime;
    std::unique_ptr<RegistryConnection> m_registry;
    std::unique_ptr<ZtAdmin> m_admin;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;

    QString dataDir() const { return m_runtime->Paths().dataDir; }

    DataPacket query(const QString &database, const QString &sql)
    {
        FbAttachment con = FbAttachment::open(database, m_runtime->Settings().DatabaseLogin());
        return con.select(sql);
    }
    int count(const QString &database, const QString &table)
    {
        return query(database, QStringLiteral("select count(*) as n from ") + table)
            .value(0, QStringLiteral("n"))
            .toInt();
    }
    QString storedPassword()
    {
        return m_registry->select(QStringLiteral("select mm from ztglmm"))
            .value(0, QStringLiteral("mm"))
            .toString();
    }
    // Creates an account set through the administration steps.
    bool create(const QString &name, const QString &folder)
    {
        m_prompter.answerInput(Password);
        return m_admin->Create([&](QString &n, QString &f, QString &r) {
            n = name;
            f = folder;
            r = QStringLiteral("备注");
            return true;
        });
    }
    QString failureText() const { return m_prompter.describe(); }
    // What "gfix -v -full" says about a database: empty when it is sound.
    QString validationReport(const QString &database)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!FbEnvironment::lockFolder().isEmpty())
            env.insert(QStringLiteral("FIREBIRD_LOCK"), FbEnvironment::lockFolder());
        const FbCredentials login = m_runtime->Settings().DatabaseLogin();
        QProcess gfix;
        gfix.setProcessEnvironment(env);
        gfix.start(QStringLiteral("gfix"),
                   {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), login.user,
                    QStringLiteral("-password"), login.password, database});
        if (!gfix.waitForFinished(60000))
            return QStringLiteral("gfix did not finish");
        const QString out =
            QString::fromUtf8(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed();
        return gfix.exitCode() == 0 ? out : QStringLiteral("exit %1: %2").arg(gfix.exitCode()).arg(out);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtime =
            std::make_unique<ServerRuntime>(ServerPaths::forRoot(m_dir.path()), QString(PELLOMAR_DB_DIR));
        QString error;
        QVERIFY2(m_runtime->Initialise(&error), qPrintable(error));
        m_registry = std::make_unique<RegistryConnection>(
            QDir(dataDir()).filePath(QStringLiteral("main.mdb")), m_runtime->Settings().DatabaseLogin());
        QVERIFY2(m_registry->open(&error), qPrintable(error));
        m_admin = std::make_unique<ZtAdmin>(*m_runtime, *m_registry);
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    }
    void init() { m_prompter.clear(); }
    void cleanup()
    {
        QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(failureText()));
        QCOMPARE(m_prompter.pendingAnswers(), 0);
        m_runtime->StopService();
    }
    void cleanupTestCase()
    {
        m_admin.reset();
        m_registry.reset();
        m_scope.reset();
        m_runtime->Shutdown();
    }

    void passwordDigest()
    {
        const QString stored = AdminPassword::Hash(QStringLiteral("Secret 1"));
        QVERIFY(AdminPassword::IsHashed(stored));
        QVERIFY(stored.size() <= 40); // the registry column holds 40 characters
        QVERIFY(!stored.contains(QStringLiteral("Secret")));
        QVERIFY(AdminPassword::Matches(stored, QStringLiteral("Secret 1")));
        QVERIFY(!AdminPassword::Matches(stored, QStringLiteral("secret 1")));
        QVERIFY(!AdminPassword::Matches(stored, QStringLiteral("Secret 1 ")));
        QVERIFY(AdminPassword::Hash(QStringLiteral("x")) != AdminPassword::Hash(QStringLiteral("x")));
        QVERIFY(AdminPassword::Matches(QStringLiteral("583"), QStringLiteral("583")));
        QVERIFY(!AdminPassword::Matches(QStringLiteral("$p$broken$x"), QStringLiteral("583")));
    }

    // The registry ships the default password as a digest; a clear text left by an
    // older registry is accepted once and then stored as a digest.
    void clearPasswordIsRewritten()
    {
        QVERIFY(AdminPassword::IsHashed(storedPassword()));
        QVERIFY(AdminPassword::Matches(storedPassword(), Password));
        m_registry->execute(QStringLiteral("update ztglmm set mm = '583'"));
        QCOMPARE(storedPassword(), Password);
        m_prompter.answerInput(QStringLiteral("583 "));
        QVERIFY(!m_admin->CheckPassword());
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("输入密码错误！")});
        m_prompter.answerInput(Password);
        QVERIFY(m_admin->CheckPassword());
        QVERIFY(AdminPassword::IsHashed(storedPassword()));
        m_prompter.clear();
        m_prompter.answerInput(Password);
        QVERIFY(m_admin->CheckPassword());
        const auto prompts = m_prompter.calls();
        QCOMPARE(prompts.first().text, QStringLiteral("请输入管理密码(默认密码为“583”)："));
        QCOMPARE(prompts.first().passwordChar, QLatin1Char('*'));
        m_prompter.cancelInput();
        QVERIFY(!m_admin->CheckPassword());
        QCOMPARE(m_prompter.count(Kind::Hint), 0);
    }

    void createChecksFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("mixed case") << "Shop A"
                                    << "ShopA"
                                    << "shopa"
                                    << "创建成功！";
        QTest::newRow("upper case") << "Shop 1"
                                    << "SHOP1"
                                    << "shop1"
                                    << "创建成功！";
        QTest::newRow("hyphen") << "Shop 2"
                                << "shop-1"
                                << ""
                                << "账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！";
        QTest::newRow("same name other case") << "shop a"
                                              << "shopb"
                                              << ""
                                              << "已存在名为：shop a 的账套！";
        QTest::newRow("same folder") << "Shop B"
                                     << "SHOPA"
                                     << ""
                                     << "文件夹：shopa 已被其他账套占用！";
        QTest::newRow("empty name") << ""
                                    << "shopc"
                                    << ""
                                    << "账套名不能为空！";
    }
    void createChecksFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QCOMPARE(create(name, folder), !stored.isEmpty());
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{message});
        if (!stored.isEmpty()) {
            const auto row = m_admin->Find(name);
            QVERIFY(row);
            QCOMPARE(row->ztdir, stored);
            QVERIFY(QFile::exists(dataDir() + stored + QStringLiteral("/data.mdb")));
        }
    }

    // A new account set keeps the template's rules, settings and templates, and of
    // the operators and word lists only the administrator.
    void newAccountSetContent()
    {
        const QString templ = dataDir() + QStringLiteral("data.mdb");
        {
            FbAttachment con = FbAttachment::open(templ, m_runtime->Settings().DatabaseLogin());
            con.execute(QStringLiteral("insert into czy(ygxm, qx) values ('张三', '1')"));
            con.execute(QStringLiteral("insert into khmc(khmc) values ('某客户')"));
        }
        QVERIFY2(create(QStringLiteral("内容"), QStringLiteral("content")), qPrintable(failureText()));
        const QString db = dataDir() + QStringLiteral("content/data.mdb");
        const DataPacket ops = query(db, QStringLiteral("select ygxm, mm, qx from czy"));
        QCOMPARE(ops.rowCount(), 1);
        QCOMPARE(ops.value(0, QStringLiteral("ygxm")).toString(), QStringLiteral("管理员"));
        QVERIFY(ops.value(0, QStringLiteral("mm")).toString().isEmpty());
        QVERIFY(!ops.value(0, QStringLiteral("qx")).toString().contains(QLatin1Char('0')));
        for (const char *table : {"khmc", "spmc", "xhgg", "cydw", "shdzb"})
            QCOMPARE(count(db, QLatin1String(table)), 0);
        for (const char *table : {"bhgz", "xtsz", "dymb"})
            QCOMPARE(count(db, QLatin1String(table)), count(templ, QLatin1String(table)));
        QVERIFY(count(db, QStringLiteral("bhgz")) > 0);
        // 送货单A4, 送货单241 and one template of each of the nine statistics kinds
        QCOMPARE(count(db, QStringLiteral("dymb")), 11);
        {
            FbAttachment con = FbAttachment::open(templ, m_runtime->Settings().DatabaseLogin());
            con.execute(QStringLiteral("delete from czy where ygxm = '张三'"));
            con.execute(QStringLiteral("delete from khmc"));
        }
    }

    void deleteRefusedWhileRunning()
    {
        QVERIFY(create(QStringLiteral("待删"), QStringLiteral("todelete")));
        m_runtime->SetPortOverride(0);
        QString error;
        QVERIFY2(m_runtime->StartService(&error), qPrintable(error));
        m_prompter.clear();
        QVERIFY(!m_admin->Delete(m_admin->Find(QStringLiteral("todelete"))));
        QCOMPARE(m_prompter.count(Kind::InputText), 0);
        QCOMPARE(m_prompter.texts(Kind::Hint),
                 QStringList{QStringLiteral(
                     "此操作必须先停止服务器工作，无客户端连接的情况下进行操作！在“状态”标签停止服务器。")});
        QVERIFY(m_admin->Find(QStringLiteral("todelete")));
    }

    void deleteRemovesRowAndFolder()
    {
        QVERIFY(!m_runtime->IsServiceRunning());
        const auto row = m_admin->Find(QStringLiteral("todelete"));
        QVERIFY(row);
        m_prompter.answerInput(Password);
        m_prompter.answerNo();
        QVERIFY(!m_admin->Delete(row));
        QVERIFY(m_admin->Find(QStringLiteral("todelete")));

        m_prompter.answerInput(Password);
        m_prompter.answerYes();
        QVERIFY2(m_admin->Delete(row), qPrintable(failureText()));
        QVERIFY(!m_admin->Find(QStringLiteral("todelete")));
        QVERIFY(!QDir(dataDir() + QStringLiteral("todelete")).exists());

        m_prompter.clear();
        QVERIFY(!m_admin->Delete(std::nullopt));
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("没有可供操作的账套！")});
    }

    void backupThenRestore()
    {
        QVERIFY(create(QStringLiteral("备份"), QStringLiteral("bak")));
        const QString db = dataDir() + QStringLiteral("bak/data.mdb");
        {
            FbAttachment con = FbAttachment::open(db, m_runtime->Settings().DatabaseLogin());
            con.execute(QStringLiteral("insert into khmc(khmc) values ('保留客户')"));
        }
        const auto row = m_admin->Find(QStringLiteral("bak"));
        QString proposed;
        const QString chosen = m_dir.filePath(QStringLiteral("copy.fbk")); // extension becomes .VtBak
        const QString file = m_dir.filePath(QStringLiteral("copy.VtBak"));
        ZtFileChooser files;
        files.saveFile = [&](const QString &, const QString &, const QString &name) {
            proposed = name;
            return chosen;
        };
        files.openFile = [&](const QString &title, const QString &) {
            return title == QStringLiteral("请选择备份文件") ? file : QString();
        };
        m_prompter.clear();
        m_prompter.answerInput(Password);
        QVERIFY2(m_admin->Backup(row, files), qPrintable(failureText()));
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("账套数据备份成功！")});
        QCOMPARE(proposed, QStringLiteral("bak ") +
                               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                               QStringLiteral(" 备份.VtBak"));
        QVERIFY(QFileInfo(file).size() > 0);

        {
            FbAttachment con = FbAttachment::open(db, m_runtime->Settings().DatabaseLogin());
            con.execute(QStringLiteral("delete from khmc"));
            con.execute(QStringLiteral("insert into khmc(khmc) values ('后来客户')"));
        }
        m_prompter.clear();
        m_prompter.answerInput(Password);
        m_prompter.answerYes();
        m_prompter.answerYes();
        QVERIFY2(m_admin->Restore(row, files), qPrintable(failureText()));
        QCOMPARE(m_prompter.texts(Kind::YesNo).last(),
                 QStringLiteral("请再次确认，您要将要恢复的账套名为：备份"));
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("账套数据恢复成功！")});
        const DataPacket words = query(db, QStringLiteral("select khmc from khmc"));
        QCOMPARE(words.rowCount(), 1);
        QCOMPARE(words.value(0, QStringLiteral("khmc")).toString(), QStringLiteral("保留客户"));
        QCOMPARE(query(db, QStringLiteral("select mon$page_size as p from mon$database"))
                     .value(0, QStringLiteral("p"))
                     .toInt(),
                 16384);

        // The engine's own tools read the backup and the restored database.
        const QString lock = FbEnvironment::lockFolder();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!lock.isEmpty())
            env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
        const FbCredentials login = m_runtime->Settings().DatabaseLogin();
        const QString copy = m_dir.filePath(QStringLiteral("bygbak.fdb"));
        QProcess gbak;
        gbak.setProcessEnvironment(env);
        gbak.start(QStringLiteral("gbak"), {QStringLiteral("-c"), QStringLiteral("-user"), login.user,
                                            QStringLiteral("-password"), login.password, file, copy});
        QVERIFY(gbak.waitForFinished(60000));
        QVERIFY2(gbak.exitCode() == 0, gbak.readAllStandardError().constData());
        for (const QString &database : {copy, db}) {
            QProcess isql;
            isql.setProcessEnvironment(env);
            isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), login.user,
                                                   QStringLiteral("-password"), login.password, database});
            QVERIFY(isql.waitForStarted());
            isql.write("select khmc from khmc;\nquit;\n");
            isql.closeWriteChannel();
            QVERIFY(isql.waitForFinished(60000));
            const QString out = QString::fromUtf8(isql.readAllStandardOutput());
            QVERIFY2(out.contains(QStringLiteral("保留客户")), qPrintable(out + isql.readAllStandardError()));
        }
    }

    void backupKeepsExistingFileOnNo()
    {
        const QString file = m_dir.filePath(QStringLiteral("keep.VtBak"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier backup");
        }
        ZtFileChooser files;
        files.saveFile = [&](const QString &, const QString &, const QString &) { return file; };
        m_prompter.answerInput(Password);
        m_prompter.answerNo();
        QVERIFY(!m_admin->Backup(m_admin->Find(QStringLiteral("bak")), files));
        QCOMPARE(m_prompter.texts(Kind::YesNo),
                 QStringList{QStringLiteral("文件已存在，确认覆盖目标文件吗？")});
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("账套数据备份失败！")});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier backup"));
    }

    void restoreChecks()
    {
        const auto row = m_admin->Find(QStringLiteral("bak"));
        ZtFileChooser files;
        files.openFile = [&](const QString &, const QString &) {
            return m_dir.filePath(QStringLiteral("none.VtBak"));
        };
        // A missing file is reported before the second confirmation.
        m_prompter.answerInput(Password);
        m_prompter.answerYes();
        QVERIFY(!m_admin->Restore(row, files));
        QCOMPARE(m_prompter.count(Kind::YesNo), 1);
        QCOMPARE(m_prompter.texts(Kind::Hint),
                 (QStringList{QStringLiteral("备份文件不存在！"), QStringLiteral("账套数据恢复失败！")}));

        m_prompter.clear();
        m_runtime->SetPortOverride(0);
        QVERIFY(m_runtime->StartService());
        QVERIFY(!m_admin->Restore(row, files));
        QCOMPARE(m_prompter.count(Kind::InputText), 0);
        QCOMPARE(m_prompter.texts(Kind::Hint),
                 QStringList{QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。")});
    }

    // A backup cut short or damaged never replaces the account set; a good one still
    // restores exactly.
    void damagedBackupsLeaveTheAccountSetAlone()
    {
        QVERIFY(create(QStringLiteral("损坏"), QStringLiteral("dmg")));
        const QString db = dataDir() + QStringLiteral("dmg/data.mdb");
        {
            FbAttachment con = FbAttachment::open(db, m_runtime->Settings().DatabaseLogin());
            for (int i = 1; i <= 21; ++i) {
                const QString lsh = QString::number(20110615000 + i);
                con.execute(
                    QStringLiteral(
                        "insert into shdzb(lsh, djbh, khmc, bz) values ('%1', 'No.%2', '客户%2', '%3')")
                        .arg(lsh)
                        .arg(i)
                        .arg(QString(150, QChar(u'备'))));
                for (int line = 1; line <= 2; ++line)
                    con.execute(
                        QStringLiteral("insert into shdcb(lsh, xh, spmc, sl) values ('%1', %2, '商品%2', %3)")
                            .arg(lsh)
                            .arg(line)
                            .arg(i * line));
            }
        }
        const QString rowsSql = QStringLiteral("select z.lsh, z.djbh, c.xh, c.spmc, c.sl from shdzb z "
                                               "join shdcb c on c.lsh = z.lsh order by z.lsh, c.xh");
        const QString before = query(db, rowsSql).toXml();
        const auto row = m_admin->Find(QStringLiteral("dmg"));
        const QString good = m_dir.filePath(QStringLiteral("dmg.VtBak"));
        QString chosen;
        ZtFileChooser files;
        files.saveFile = [&](const QString &, const QString &, const QString &) { return good; };
        files.openFile = [&](const QString &, const QString &) { return chosen; };
        m_prompter.answerInput(Password);
        QVERIFY2(m_admin->Backup(row, files), qPrintable(failureText()));
        QVERIFY(!QFileInfo::exists(good + QStringLiteral(".part")));

        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QByteArray corrupted = bytes;
        QRandomGenerator noise(19);
        for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 4096 && i < bytes.size(); ++i)
            corrupted[i] = char(noise.bounded(256));
        const QList<std::pair<QString, QByteArray>> damaged{
            {QStringLiteral("half.VtBak"), bytes.left(bytes.size() / 2)},
            {QStringLiteral("most.VtBak"), bytes.left(bytes.size() * 9 / 10)},
            {QStringLiteral("noise.VtBak"), corrupted}};
        for (const auto &[name, content] : damaged) {
            chosen = m_dir.filePath(name);
            QFile out(chosen);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
            out.close();

            m_prompter.clear();
            m_prompter.answerInput(Password);
            m_prompter.answerYes();
            m_prompter.answerYes();
            QVERIFY2(!m_admin->Restore(row, files), qPrintable(name));
            const QStringList hints = m_prompter.texts(Kind::Hint);
            QCOMPARE(hints.size(), 1);
            QVERIFY2(hints.first().startsWith(QStringLiteral("账套数据恢复失败！\n")) &&
                         hints.first().size() > 10,
                     qPrintable(hints.first()));
            QCOMPARE(count(db, QStringLiteral("shdzb")), 21);
            QCOMPARE(count(db, QStringLiteral("shdcb")), 42);
            QCOMPARE(query(db, rowsSql).toXml(), before);
            QVERIFY(!QFileInfo::exists(db + QStringLiteral(".restoring")));
            QCOMPARE(validationReport(db), QString());
        }

        {
            FbAttachment con = FbAttachment::open(db, m_runtime->Settings().DatabaseLogin());
            con.execute(QStringLiteral("delete from shdzb where lsh > '20110615010'"));
        }
        chosen = good;
        m_prompter.clear();
        m_prompter.answerInput(Password);
        m_prompter.answerYes();
        m_prompter.answerYes();
        QVERIFY2(m_admin->Restore(row, files), qPrintable(failureText()));
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("账套数据恢复成功！")});
        QCOMPARE(query(db, rowsSql).toXml(), before);
        QCOMPARE(validationReport(db), QString());
    }

    void changePassword()
    {
        // A mistyped confirmation changes nothing.
        const QString before = storedPassword();
        m_prompter.answerInput(Password);
        m_prompter.answerInput(QStringLiteral("new1"));
        m_prompter.answerInput(QStringLiteral("new2"));
        QVERIFY(!m_admin->ChangePassword());
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("您两次输入的密码不一致!")});
        QCOMPARE(storedPassword(), before);

        // Answers are trimmed; the stored form is a digest.
        m_prompter.clear();
        m_prompter.answerInput(Password);
        m_prompter.answerInput(QStringLiteral(" 新密码 "));
        m_prompter.answerInput(QStringLiteral("新密码"));
        QVERIFY(m_admin->ChangePassword());
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("密码修改成功！")});
        QVERIFY(AdminPassword::Matches(storedPassword(), QStringLiteral("新密码")));
        QVERIFY(!AdminPassword::Matches(storedPassword(), Password));

        // Back to the default for the other steps.
        m_prompter.clear();
        m_prompter.answerInput(QStringLiteral("新密码"));
        m_prompter.answerInput(Password);
        m_prompter.answerInput(Password);
        QVERIFY(m_admin->ChangePassword());
    }

    void changePort_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("message");
        QTest::newRow("8080") << "8080" << 8080 << "";
        QTest::newRow("trimmed") << " 8081 " << 8081 << "";
        QTest::newRow("0") << "0" << 0 << "端口号只能为1-65535之间的整数!";
        QTest::newRow("65536") << "65536" << 0 << "端口号只能为1-65535之间的整数!";
        QTest::newRow("80.5") << "80.5" << 0 << "端口号只能为1-65535之间的整数!";
        QTest::newRow("abc") << "abc" << 0 << "端口号只能为1-65535之间的整数!";
        QTest::newRow("empty") << "  " << 0 << "";
    }
    void changePort()
    {
        QFETCH(QString, answer);
        QFETCH(int, stored);
        QFETCH(QString, message);
        m_runtime->Settings().SetDataPort(1687);
        m_prompter.answerInput(answer);
        int port = 0;
        QCOMPARE(ChangeServicePort(*m_runtime, port), stored != 0);
        QCOMPARE(m_runtime->Settings().DataPort(), stored != 0 ? stored : 1687);
        QCOMPARE(m_prompter.calls().first().initialText, QStringLiteral("1687"));
        QCOMPARE(m_prompter.calls().first().text, QStringLiteral("请输入新的端口号, 范围为1-65535"));
        QCOMPARE(m_prompter.texts(Kind::Hint), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void changePortRefusedWhileRunning()
    {
        m_runtime->SetPortOverride(0);
        QVERIFY(m_runtime->StartService());
        int port = 0;
        QVERIFY(!ChangeServicePort(*m_runtime, port));
        QCOMPARE(m_prompter.count(Kind::InputText), 0);
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("请先停止服务, 然后再更改端口")});
    }
};

QTEST_GUILESS_MAIN(ServerAdminTest)
#include "ServerAdminTest.moc"
