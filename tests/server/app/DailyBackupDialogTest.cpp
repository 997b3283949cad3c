// The "定时备份" dialog of the server window: what it shows and what it stores
// (with PELLOMAR_SCREENSHOT_DIR set, a picture of it).

#include "platform/ui/ScriptedPrompter.h"
#include "server/app/FrmDingShiBeiFen.h"
#include "server/core/AccountSetBackup.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

using Kind = ScriptedPrompter::Kind;

class DailyBackupDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ServerPaths m_paths;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;

    static void ok(TFrmDingShiBeiFen &dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("BtnOk")), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_paths = ServerPaths::forRoot(m_dir.path());
        QVERIFY(m_paths.makeFolders());
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    }
    void init() { m_prompter.clear(); }
    void cleanup() { QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe())); }

    void offByDefault()
    {
        TFrmDingShiBeiFen dialog(m_paths);
        QVERIFY(!dialog.ChkQiYong->isChecked());
        QVERIFY(!dialog.EdtShiJian->isEnabled());
        QCOMPARE(dialog.EdtWenJianJia->text(), m_paths.root + QStringLiteral("backup"));
        QCOMPARE(dialog.SpnBaoLiuShu->value(), BackupPlan::DefaultKeep);
    }

    void storesThePlan()
    {
        const QString folder = m_dir.filePath(QStringLiteral("nightly/备份"));
        {
            TFrmDingShiBeiFen dialog(m_paths);
            dialog.ChkQiYong->setChecked(true);
            QVERIFY(dialog.EdtShiJian->isEnabled());
            dialog.EdtShiJian->setTime(QTime(3, 15));
            dialog.EdtWenJianJia->setText(folder);
            dialog.SpnBaoLiuShu->setValue(5);
            const QString shots = qEnvironmentVariable("PELLOMAR_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                dialog.grab().save(QDir(shots).filePath(QStringLiteral("server-daily-backup.png")));
            ok(dialog);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        BackupPlan plan = BackupPlan::Read(m_paths);
        QCOMPARE(plan.time, QTime(3, 15));
        QCOMPARE(plan.folder, folder);
        QCOMPARE(plan.keep, 5);
        QVERIFY2(QDir(folder).exists(), "the folder is made when the plan is stored");

        // Shown again as stored; switched off, the folder and count stay for next time.
        TFrmDingShiBeiFen again(m_paths);
        QVERIFY(again.ChkQiYong->isChecked());
        QCOMPARE(again.EdtShiJian->time(), QTime(3, 15));
        again.ChkQiYong->setChecked(false);
        ok(again);
        plan = BackupPlan::Read(m_paths);
        QVERIFY(!plan.time.isValid());
        QCOMPARE(plan.folder, folder);
    }

    void refusesAFolderItCannotUse_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "  "
                               << "备份文件夹不能为空！";
        QTest::newRow("below a file") << "set/Set.Ini/sub"
                                      << "无法创建备份文件夹：set/Set.Ini/sub";
    }

    void refusesAFolderItCannotUse()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        BackupPlan before;
        before.time = QTime(1, 0);
        before.folder = QStringLiteral("backup");
        QVERIFY(before.Write(m_paths));

        TFrmDingShiBeiFen dialog(m_paths);
        dialog.EdtShiJian->setTime(QTime(4, 0));
        dialog.EdtWenJianJia->setText(folder);
        ok(dialog);
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{message});
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(BackupPlan::Read(m_paths).time, QTime(1, 0));
    }
};

QTEST_MAIN(DailyBackupDialogTest)
#include "DailyBackupDialogTest.moc"
