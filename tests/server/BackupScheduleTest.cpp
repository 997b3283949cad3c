// The daily backups of a running server, with a clock the test moves: one run a
// day at the set time, the newest backups kept, and a failing backup that costs
// no older one.

#include "platform/firebird/FbServices.h"
#include "server/core/AccountSetBackup.h"
#include "server/core/ServerRuntime.h"
#include "shared/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class BackupScheduleTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QDateTime m_now;
    std::unique_ptr<ServerRuntime> m_runtime;
    QString m_folder;

    void at(const QString &when) { m_now = QDateTime::fromString(when, QStringLiteral("yyyy-MM-dd hh:mm")); }

    QStringList backups(const QString &ztdir) const
    {
        return AccountSetBackup(m_runtime->Paths(), {}, m_folder, 1).Existing(ztdir);
    }

    static QString name(const QString &ztdir, const QString &day)
    {
        return ztdir + QLatin1Char(' ') + day + QStringLiteral(" 备份.VtBak");
    }

    QString readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    void setPlan(const QString &time, int keep)
    {
        IniFile ini(m_runtime->Paths().iniFile);
        QVERIFY(ini.writeString(QStringLiteral("DingShiBeiFen"), QStringLiteral("ShiJian"), time));
        QVERIFY(ini.writeString(QStringLiteral("DingShiBeiFen"), QStringLiteral("WenJianJia"), m_folder));
        QVERIFY(ini.writeInt(QStringLiteral("DingShiBeiFen"), QStringLiteral("BaoLiuShu"), keep));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("backups"));
        at(QStringLiteral("2026-03-01 00:00"));
        m_runtime =
            std::make_unique<ServerRuntime>(ServerPaths::forRoot(m_dir.filePath(QStringLiteral("root"))),
                                            QStringLiteral(PELLOMAR_DB_DIR), [this] { return m_now; });
        QString error;
        QVERIFY2(m_runtime->Initialise(&error), qPrintable(error));
        // "shop" and "shop2": the backups of one must never count as the other's.
        for (const QString &folder : {QStringLiteral("shop"), QStringLiteral("shop2")})
            QVERIFY(m_runtime->CreateZangTao(QStringLiteral("门店") + folder, folder, QString()).ok);
        m_runtime->SetPortOverride(0);
        QVERIFY2(m_runtime->StartService(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        if (m_runtime)
            m_runtime->Shutdown();
    }

    void offWithoutATime()
    {
        at(QStringLiteral("2026-03-01 12:00"));
        QVERIFY(!m_runtime->Backups().RunIfDue());
        QVERIFY(!QDir(m_folder).exists());
    }

    void threeDaysKeepTwo()
    {
        setPlan(QStringLiteral("02:00"), 2);
        QVERIFY(QDir().mkpath(m_folder));
        // Someone else's file in the backup folder stays whatever the count.
        QFile foreign(QDir(m_folder).filePath(QStringLiteral("shop 手工备份.VtBak")));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.close();

        at(QStringLiteral("2026-03-01 01:59"));
        QVERIFY(!m_runtime->Backups().RunIfDue());

        // Day 1 through the minute timer of the running server, on its worker thread.
        at(QStringLiteral("2026-03-01 02:00"));
        m_runtime->AdvanceMinute();
        m_runtime->Backups().Wait();
        QCOMPARE(backups(QStringLiteral("shop")),
                 QStringList{name(QStringLiteral("shop"), QStringLiteral("2026-03-01"))});
        QCOMPARE(backups(QStringLiteral("shop2")).size(), 1);
        at(QStringLiteral("2026-03-01 23:59"));
        QVERIFY2(!m_runtime->Backups().RunIfDue(), "one run a day");

        at(QStringLiteral("2026-03-02 02:30"));
        QVERIFY(m_runtime->Backups().RunIfDue());
        QCOMPARE(backups(QStringLiteral("shop")).size(), 2);

        // Started late on day 3: the day's backups are made at once.
        at(QStringLiteral("2026-03-03 17:45"));
        QVERIFY(m_runtime->Backups().RunIfDue());
        const QStringList kept{name(QStringLiteral("shop"), QStringLiteral("2026-03-02")),
                               name(QStringLiteral("shop"), QStringLiteral("2026-03-03"))};
        QCOMPARE(backups(QStringLiteral("shop")), kept);
        QCOMPARE(backups(QStringLiteral("shop2")),
                 (QStringList{name(QStringLiteral("shop2"), QStringLiteral("2026-03-02")),
                              name(QStringLiteral("shop2"), QStringLiteral("2026-03-03"))}));
        QVERIFY(foreign.exists());
        QVERIFY2(
            !QDir(m_folder)
                 .entryList({QStringLiteral("*.part"), QStringLiteral(".check*")}, QDir::Files | QDir::Hidden)
                 .size(),
            "no temporary file is left");

        const QString log = readFile(AccountSetBackup::LogPath(m_runtime->Paths()));
        QCOMPARE(log.count(QStringLiteral("账套数据备份成功！shop →")), 3);
        QCOMPARE(log.count(QStringLiteral("账套数据备份成功！shop2 →")), 3);
        QVERIFY2(log.contains(QStringLiteral("已删除旧备份：") +
                              name(QStringLiteral("shop"), QStringLiteral("2026-03-01"))),
                 qPrintable(log));

        // A kept backup is a real one: it restores into a working account set.
        const QString restored = m_dir.filePath(QStringLiteral("restored.fdb"));
        FbServices(m_runtime->Settings().DatabaseLogin())
            .restore(QDir(m_folder).filePath(kept.last()), restored);
        FbAttachment db = FbAttachment::open(restored, m_runtime->Settings().DatabaseLogin());
        QCOMPARE(db.select(QStringLiteral("select * from czy")).rowCount(), 1);
        db.close();
    }

    void failingBackupKeepsTheOldOnes()
    {
        const QStringList before = backups(QStringLiteral("shop"));
        QCOMPARE(before.size(), 2);
        // The folder takes no new file: read-only, and (root ignores modes) the
        // temporary names are taken by folders.
        for (const QString &ztdir : {QStringLiteral("shop"), QStringLiteral("shop2")})
            QVERIFY(
                QDir(m_folder).mkdir(name(ztdir, QStringLiteral("2026-03-04")) + QStringLiteral(".part")));
        QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));

        at(QStringLiteral("2026-03-04 02:00"));
        QVERIFY(m_runtime->Backups().RunIfDue());
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(backups(QStringLiteral("shop")), before);
        QCOMPARE(backups(QStringLiteral("shop2")).size(), 2);

        const QString log = readFile(AccountSetBackup::LogPath(m_runtime->Paths()));
        QVERIFY2(log.contains(QStringLiteral("2026-03-04 02:00:00 账套数据备份失败！shop：")),
                 qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("2026-03-04 02:00:00 账套数据备份失败！shop2：")));
        const QString errors = readFile(m_runtime->Paths().logFile);
        QVERIFY2(errors.contains(QStringLiteral("202612130500")) &&
                     errors.contains(QStringLiteral("账套数据备份失败！shop")),
                 qPrintable(errors));

        // The failed day counts as done; the next day works again and keeps two.
        at(QStringLiteral("2026-03-04 12:00"));
        QVERIFY(!m_runtime->Backups().RunIfDue());
        for (const QString &ztdir : {QStringLiteral("shop"), QStringLiteral("shop2")})
            QVERIFY(
                QDir(m_folder).rmdir(name(ztdir, QStringLiteral("2026-03-04")) + QStringLiteral(".part")));
        at(QStringLiteral("2026-03-05 02:00"));
        QVERIFY(m_runtime->Backups().RunIfDue());
        QCOMPARE(backups(QStringLiteral("shop")),
                 (QStringList{name(QStringLiteral("shop"), QStringLiteral("2026-03-03")),
                              name(QStringLiteral("shop"), QStringLiteral("2026-03-05"))}));
    }
};

QTEST_GUILESS_MAIN(BackupScheduleTest)
#include "BackupScheduleTest.moc"
