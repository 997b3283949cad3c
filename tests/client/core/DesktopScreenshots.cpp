// Whole-screen pictures of the client on a real desktop (window manager, task
// bar, tray) with the program's own message boxes and Qt's Chinese texts:
//   xvfb-run -a -s '-screen 0 1600x1000x24' sh -c 'openbox & tint2 & sleep 2; ./client_desktop_screenshots
//   OUTDIR'
// Not run by CTest.

#include "client/app/ZuCuangKou.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "controls/MyPageControl.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/QtPrompter.h"
#include "shared/Messages.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

QString g_out;

void shoot(const QString &name)
{
    QTest::qWait(400);
    const QString path = QDir(g_out).filePath(name);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path))
        qWarning() << "cannot write" << path;
    else
        qInfo() << "wrote" << path;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (!ChineseUi::Install(app))
        qWarning() << "Qt's Chinese catalogues are missing";
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);

    ServerFixture server;
    if (!server.start({QStringLiteral("demo"), QStringLiteral("shop2")}))
        return 1;
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);

    QTemporaryDir root;
    ResetClientGlobals(root.path());
    QtPrompter prompter;
    ScopedPrompter scope(prompter);
    ClientWindows::RegisterChild(QStringLiteral("N27"), TChildWindowClass::Of<TFrmSonHuoDanGuanLi>());

    TClientSession session;
    TFrmZuCuangKou window(session, root.path());
    QSignalSpy finished(&window, &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        d->RbIP->setChecked(true);
        d->EdtIP->setText(QStringLiteral("127.0.0.1"));
        d->EdtSuJuFuWu->setText(QString::number(silent.serverPort()));
        d->EdtIP->setFocus();
        d->EdtIP->selectAll();
        QMenu *menu = d->EdtIP->createStandardContextMenu();
        menu->popup(d->EdtIP->mapToGlobal(QPoint(20, d->EdtIP->height())));
        shoot(QStringLiteral("1-edit-context-menu.png"));
        menu->close();
        menu->deleteLater();
        d->BtnOk->click();
        // The attempt to a server that never answers: the band shows and can be cancelled.
        QTimer::singleShot(0, [&] {
            for (int i = 0; i < 100 && !window.pnl1Cancel->isVisible(); ++i)
                QTest::qWait(50);
            shoot(QStringLiteral("2-connecting.png"));
            window.pnl1Cancel->click();
        });
    });
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        d->EdtSuJuFuWu->setText(QString::number(server.port()));
        d->BtnOk->click();
    });
    driver.when<TFrmZangTaoXuanZe>([&](TFrmZangTaoXuanZe *d) {
        if (d->Cds1->rowCount() == 0)
            return false;
        shoot(QStringLiteral("3-account-set.png"));
        d->btn1->click();
        return true;
    });
    driver.then<TFrmDenLu>([&](TFrmDenLu *d) {
        d->cbb1->setEditText(QStringLiteral("管理员"));
        d->edt2->setText(QStringLiteral("secret"));
        shoot(QStringLiteral("4-login.png"));
        d->edt2->clear();
        d->btn1->click();
    });
    window.showMaximized();
    if (!finished.wait(60000) || !finished.first().first().toBool()) {
        qWarning() << "start-up failed";
        return 1;
    }
    window.closeChild();
    shoot(QStringLiteral("5-main-window-no-child.png"));
    driver.then<QMessageBox>([&](QMessageBox *box) {
        shoot(QStringLiteral("6-question-box.png"));
        box->button(QMessageBox::No)->click();
    });
    MsgYesNo(QStringLiteral("确认要关闭软件吗？"));
    driver.then<QMessageBox>([&](QMessageBox *box) {
        shoot(QStringLiteral("7-hint-box.png"));
        box->button(QMessageBox::Ok)->click();
    });
    MsgHint(QStringLiteral("创建成功！"));
    AskBeforeClose = false;
    window.close();
    return 0;
}
