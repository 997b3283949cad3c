// Pictures of the start-up dialogs and of the main window with two tabs, taken
// from a real start against an in-process service, for people to look at:
//   xvfb-run -a ./client_screenshots OUTDIR
// Not run by CTest.

#include "client/app/ZuCuangKou.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/DanJuLieBiao.h"
#include "controls/MyPageControl.h"
#include "tests/client/core/ClientTestSupport.h"

#include <QAction>
#include <QDir>
#include <QSignalSpy>

namespace {

void save(QWidget *w, const QString &dir, const QString &name)
{
    const QString path = QDir(dir).filePath(name);
    if (!w->grab().save(path))
        qWarning() << "cannot write" << path;
    else
        qInfo() << "wrote" << path;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    ServerFixture server;
    if (!server.start({QStringLiteral("demo"), QStringLiteral("test")}))
        return 1;
    {
        TestClient admin;
        if (!LoginRaw(admin, server, QStringLiteral("demo"), QStringLiteral("管理员")))
            return 1;
        const QStringList customers = {QStringLiteral("华盛五金商行"), QStringLiteral("东方建材有限公司"),
                                       QStringLiteral("利民日用百货")};
        QStringList sql = {QStringLiteral("insert into czy (ygxm, mm, qx) values ('张伟', '', '')")};
        for (int i = 0; i < 6; ++i)
            sql << QStringLiteral(
                       "insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, ydy) values "
                       "('2024050609%1', 'No.20240506%2', 'DD-10%2', '%3', '张伟', %4, '2024-5-6', "
                       "'2024-5-6 9:%5:00', '管理员', %6)")
                       .arg(i, 7, 10, QLatin1Char('0'))
                       .arg(i + 1, 3, 10, QLatin1Char('0'))
                       .arg(customers[i % 3])
                       .arg(128.5 * (i + 1), 0, 'f', 2)
                       .arg(10 + i)
                       .arg(i % 2);
        if (!admin.exec(sql))
            return 1;
    }

    QTemporaryDir root;
    ResetClientGlobals(root.path());
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    ClientWindows::RegisterChild(QStringLiteral("N27"), TChildWindowClass::Of<TFrmDanJuLieBiao>());

    TClientSession session;
    TFrmZuCuangKou window(session, root.path());
    QSignalSpy finished(&window, &TFrmZuCuangKou::StartUpFinished);
    ModalDriver driver;
    const quint16 port = server.port();
    driver.then<TfrmFuWuQiPeiZhi>([&](TfrmFuWuQiPeiZhi *d) {
        d->RbIP->setChecked(true);
        d->EdtIP->setText(QStringLiteral("127.0.0.1"));
        d->EdtSuJuFuWu->setText(QString::number(port));
        save(d, out, QStringLiteral("1-connection.png"));
        d->BtnOk->click();
    });
    driver.when<TFrmZangTaoXuanZe>([&](TFrmZangTaoXuanZe *d) {
        if (d->Cds1->rowCount() == 0)
            return false;
        save(d, out, QStringLiteral("2-account-set.png"));
        for (int row = 0; row < d->Cds1->rowCount(); ++row) {
            if (d->Cds1->value(row, QStringLiteral("ZTDIR")).toString() == QLatin1String("demo"))
                d->DbGrd1->setCurrentRow(row);
        }
        d->btn1->click();
        return true;
    });
    driver.then<TFrmDenLu>([&](TFrmDenLu *d) {
        d->cbb1->setEditText(QStringLiteral("管理员"));
        save(d, out, QStringLiteral("3-login.png"));
        d->btn1->click();
    });
    window.resize(1280, 760);
    window.show();
    if (!finished.wait(30000) || !finished.first().first().toBool()) {
        qWarning() << "start-up failed" << prompter.describe();
        return 1;
    }
    XtszInfo.YxDk = true;
    window.MenuItem(QStringLiteral("N27"))->trigger();
    window.Pgc1->setCurrentIndex(0);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    save(&window, out, QStringLiteral("4-main-window.png"));
    if (!prompter.calls().isEmpty())
        qWarning().noquote() << prompter.describe();
    AskBeforeClose = false;
    window.close();
    return 0;
}
