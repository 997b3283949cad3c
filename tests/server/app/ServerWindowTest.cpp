// The server's main window on a temporary root: service state, closing, the single
// instance, and (with PELLOMAR_SCREENSHOT_DIR set) pictures of both pages.

#include "platform/dataset/DataSetModel.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/ScriptedPrompter.h"
#include "server/app/FrmZangTaoXinXi.h"
#include "server/app/FrmZck.h"
#include "server/app/SingleInstance.h"
#include "server/core/ServerRuntime.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using Kind = ScriptedPrompter::Kind;

class ServerWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ServerRuntime> m_runtime;
    std::unique_ptr<TFrmZck_qelvanu_201106151522> m_window;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;

    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::Any, 0);
        return probe.serverPort();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_runtime =
            std::make_unique<ServerRuntime>(ServerPaths::forRoot(m_dir.path()), QString(PELLOMAR_DB_DIR));
        QString error;
        QVERIFY2(m_runtime->Initialise(&error), qPrintable(error));
        QVERIFY(m_runtime
                    ->CreateZangTao(QStringLiteral("总店账套"), QStringLiteral("zongdian"),
                                    QStringLiteral("主账套"))
                    .ok);
        QVERIFY(m_runtime->CreateZangTao(QStringLiteral("分店"), QStringLiteral("fendian"), QString()).ok);
        QVERIFY(m_runtime->Settings().SetDataPort(freePort()));
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
        m_window = std::make_unique<TFrmZck_qelvanu_201106151522>(*m_runtime);
    }
    void init() { m_prompter.clear(); }
    void cleanup() { QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe())); }
    void cleanupTestCase()
    {
        m_window.reset();
        m_scope.reset();
        m_runtime->Shutdown();
    }

    void firstShowStartsServiceAndLists()
    {
        QVERIFY(m_window->IsSouCiXianShi());
        m_window->ShowCentred();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(!m_window->IsSouCiXianShi());
        QVERIFY2(m_prompter.calls().isEmpty(), qPrintable(m_prompter.describe()));
        QVERIFY(m_runtime->IsServiceRunning());
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("服务运行中。"));
        QCOMPARE(m_window->startStopButton()->text(), QStringLiteral("停止服务"));
        QCOMPARE(m_window->portField()->value(), m_runtime->Settings().DataPort());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("PellomarServer V12.4.10"));
        QCOMPARE(m_window->pages()->currentIndex(), 0);
        QCOMPARE(QDir::currentPath() + QLatin1Char('/'), m_runtime->Paths().setDir);
        DataSetModel *list = m_window->grid()->dataModel();
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(m_window->grid()->columnTitle(0), QStringLiteral("账套名"));
        QCOMPARE(list->packet().value(0, QStringLiteral("ZTDIR")).toString(), QStringLiteral("fendian"));
    }

    // The port in use: the service stays stopped and says so.
    void failedStartLeavesStopped()
    {
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::Any, 0));
        const int stored = m_runtime->Settings().DataPort();
        m_runtime->Settings().SetDataPort(occupant.serverPort());
        QVERIFY(!m_window->StartService());
        QVERIFY(!m_runtime->IsServiceRunning());
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("服务已停止。"));
        QCOMPARE(m_window->startStopButton()->text(), QStringLiteral("开启服务"));
        QCOMPARE(m_prompter.count(Kind::Hint), 1);
        QVERIFY(m_prompter.texts(Kind::Hint)
                    .first()
                    .startsWith(QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\r\n")));
        m_runtime->Settings().SetDataPort(stored);
        m_window->startStopButton()->click();
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("服务运行中。"));
        m_window->startStopButton()->click();
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("服务已停止。"));
        m_window->startStopButton()->click();
        QVERIFY(m_runtime->IsServiceRunning());
    }

    void closingAsksFirst()
    {
        m_prompter.answerNo();
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QVERIFY(m_runtime->IsServiceRunning());
        QCOMPARE(m_prompter.texts(Kind::YesNo), QStringList{QStringLiteral("确定要退出本软件吗？")});
    }

    void trayMenuNamesTheToggle()
    {
        QMenu *menu = m_window->trayMenu();
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("隐藏窗口"));
        menu->actions().first()->trigger();
        QVERIFY(!m_window->isVisible());
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("恢复窗口"));
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("退出程序"));
    }

    // A second start reaches the first through the local socket and brings the
    // hidden window back, centred.
    void secondStartShowsFirstWindow()
    {
        SingleInstance first(m_dir.path());
        QVERIFY(first.Listen());
        connect(&first, &SingleInstance::showRequested, m_window.get(),
                &TFrmZck_qelvanu_201106151522::ShowCentred);
        m_window->hide();
        m_window->move(0, 0);
        SingleInstance second(m_dir.path());
        QVERIFY(!second.Listen());
        QVERIFY(second.SignalRunning());
        QTRY_VERIFY(m_window->isVisible());
        const QRect screen = m_window->screen()->availableGeometry();
        QVERIFY(qAbs(m_window->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(m_window->frameGeometry().center().y() - screen.center().y()) <= 1);
        // Another root is another server.
        QTemporaryDir otherRoot;
        SingleInstance elsewhere(otherRoot.path());
        QVERIFY(!elsewhere.OtherRunning());
    }

    // Without a tray the window must stay reachable: it is minimised instead.
    void hideToTray()
    {
        m_window->HideToTray();
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            QVERIFY(!m_window->isVisible());
        } else {
            QVERIFY(m_window->isVisible());
            QTRY_VERIFY(m_window->isMinimized());
        }
        m_window->ShowCentred();
        QTRY_VERIFY(!m_window->isMinimized());
    }

    // "新建账套": password, then the dialog; its checks keep it open until the input is right.
    void newAccountSetThroughDialog()
    {
        m_prompter.answerInput(QStringLiteral("583"));
        bool sawDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TFrmZangTaoXinXi *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            sawDialog = true;
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("BtnOk"));
            dialog->EdtZtwjj->setText(QStringLiteral("XinDian"));
            ok->click(); // no name yet
            QVERIFY(dialog->isVisible());
            dialog->Edtztm->setText(QStringLiteral("新店"));
            dialog->EdtBeiZu->setText(QStringLiteral("三号店"));
            const QString shots = qEnvironmentVariable("PELLOMAR_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                dialog->grab().save(QDir(shots).filePath(QStringLiteral("server-new-account-set.png")));
            ok->click();
        });
        m_window->NewZangTao();
        QVERIFY(sawDialog);
        QCOMPARE(m_prompter.texts(Kind::Hint),
                 (QStringList{QStringLiteral("账套名不能为空！"), QStringLiteral("创建成功！")}));
        const DataPacket &list = m_window->grid()->dataModel()->packet();
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.value(2, QStringLiteral("ZTDIR")).toString(), QStringLiteral("xindian"));
        QCOMPARE(list.value(2, QStringLiteral("BZ")).toString(), QStringLiteral("三号店"));
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("PELLOMAR_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        m_window->pages()->setCurrentIndex(0);
        QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("server-status.png"))));
        m_window->pages()->setCurrentIndex(1);
        QVERIFY(m_window->grab().save(QDir(dir).filePath(QStringLiteral("server-accountsets.png"))));
    }

    void closingStopsService()
    {
        m_prompter.answerYes();
        QVERIFY(m_window->close());
        QVERIFY(!m_runtime->IsServiceRunning());
    }
};

QTEST_MAIN(ServerWindowTest)
#include "ServerWindowTest.moc"
