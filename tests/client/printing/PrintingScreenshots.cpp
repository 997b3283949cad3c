// Not a test: pictures of printing for people to look at, against a real service
// and a private CUPS queue in temporary folders. Run under a virtual X server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" sh -c 'openbox & sleep 1; ./printing_screenshots DIR'
// writes DIR/template-choice.png, DIR/preview-A4.png, DIR/preview-241.png and the
// PDFs the queue received for both templates (printed-A4.pdf, printed-241.pdf).
#include "client/core/ClientSession.h"
#include "client/core/XiTonSeZhi.h"
#include "client/printing/DaYinXuLie.h"
#include "client/printing/DanJuDaYinBase.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "shared/DefaultColInfos.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"
#include "tests/support/PrivateCups.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QListWidget>
#include <QScreen>
#include <QTest>

namespace {
void shoot(const QString &file)
{
    QTest::qWait(600);
    QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    PrivateCups cups;
    QString error;
    if (!cups.start(QStringLiteral("PDF打印机"), &error)) {
        qWarning() << error;
        return 1;
    }
    ServerFixture server;
    if (!server.start({QStringLiteral("a")}))
        return 1;
    QTemporaryDir root;
    ResetClientGlobals(root.path());
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TClientSession session;
    if (!ConnectAndLogin(session.dm, server, QStringLiteral("a"), QStringLiteral("管理员")))
        return 1;
    QDir().mkpath(CurZtPath);
    TestClient raw;
    const QString lsh = QStringLiteral("20110318000000001");
    if (!LoginRaw(raw, server, QStringLiteral("a"), QStringLiteral("管理员")) ||
        !raw.exec(
            {QStringLiteral("delete from xtsz"),
             QStringLiteral(
                 "insert into xtsz (djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, zdjxsp, "
                 "zdjxxh, zdjxkh, zdjxdw) values (2, 2, 2, '华南五金贸易有限公司', "
                 "'广州市天河区五山路18号', '王经理', '020-87654321', '020-87654322', '510640', "
                 "'www.hnwj.cn', 'sales@hnwj.cn', 1, 1, 1, 1)"),
             QStringLiteral(
                 "insert into shdzb (lsh, djbh, ddh, khmc, jsr, ywrq, lry, djje, bz) values ('%1', "
                 "'SH201103180001', 'PO-7788', '南方建材有限公司', '李四', '2011-3-18', '管理员', "
                 "1250.5, '请当面点清，货款月结')")
                 .arg(lsh),
             QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values ('%1', 1, "
                            "'镀锌角钢', '50×5×6000', '根', 45.5, 20, 910, '加急')")
                 .arg(lsh),
             QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values ('%1', 2, "
                            "'膨胀螺栓', 'M10×80', '套', 1.25, 200, 250)")
                 .arg(lsh),
             QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values ('%1', 3, "
                            "'防锈漆', '5kg/桶', '桶', 90.5, 1, 90.5)")
                 .arg(lsh)}))
        return 1;
    if (!LoadXtSzAndTemplates(session.dm, session.cache))
        return 1;

    TfrmDanJuMuBanXuanZe dialog;
    dialog.MuBanLeiXin = QStringLiteral("ShdMb");
    dialog.show();
    if (!QTest::qWaitFor([&] { return dialog.Loaded; }, 10000))
        return 1;
    dialog.Cbb1->setCurrentIndex(dialog.Cbb1->findText(QStringLiteral("PDF打印机")));
    shoot(out + QStringLiteral("/template-choice.png"));

    TCols_vt zb, cb;
    DanJuZbzdSet(zb);
    DanJuCbzdSet(cb);
    const QString where = QStringLiteral(" where lsh = ") + QuotedStr(lsh);
    const auto data = session.dm.dmGetSj2({zb.GetSql() + QStringLiteral(" from shdzb") + where,
                                           cb.GetSql() + QStringLiteral(" from shdcb") + where},
                                          2);
    if (!data)
        return 1;
    for (const QString &name : {QStringLiteral("送货单A4"), QStringLiteral("送货单241")}) {
        dialog.lst1->setCurrentItem(dialog.lst1->findItems(name, Qt::MatchExactly).first());
        if (!dialog.GetDyMb())
            return 1;
        const QString tag = name.mid(3);
        for (bool print : {false, true}) {
            std::unique_ptr<TFrmDaYinBase> w(DaYinXuLie::FindClass(QString()).create(nullptr));
            auto *note = static_cast<TFrmDanJuDaYinBase *>(w.get());
            w->MuBanLeiXin = QStringLiteral("ShdMb");
            w->MuBanMin = name;
            w->MuBanFile = TfrmDanJuMuBanXuanZe::TempFile();
            note->CdsZb = data->value(0);
            note->CdsCb = data->value(1);
            if (!print) {
                w->show();
                w->Cbb1->setCurrentText(tag == QStringLiteral("A4") ? QStringLiteral("75%")
                                                                    : QStringLiteral("100%"));
                shoot(out + QStringLiteral("/preview-") + tag + QStringLiteral(".png"));
                w->hide();
                continue;
            }
            const int before = cups.jobCount();
            DaYinPrinter::SetCurrent(QStringLiteral("PDF打印机"));
            if (!w->ZhiJieDaYin())
                return 1;
            const QString pdf = cups.nextJob(before);
            QFile::remove(out + QStringLiteral("/printed-") + tag + QStringLiteral(".pdf"));
            QFile::copy(pdf, out + QStringLiteral("/printed-") + tag + QStringLiteral(".pdf"));
        }
    }
    session.dm.CloseDm();
    return 0;
}
