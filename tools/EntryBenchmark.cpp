// Benchmark of the delivery-note entry window: open a 50-line note in modify
// mode and save it, step by step, next to the same server calls made alone and
// the same statements on a raw embedded Firebird attachment. Starts its own
// server on a loopback port in a temporary folder. Prints medians in ms.
//   pellomar-entry-benchmark [rounds]     (QT_QPA_PLATFORM=offscreen without a display)

#include "client/core/ClientGlobals.h"
#include "client/core/ClientSession.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/ui/ScriptedPrompter.h"
#include "server/core/ServerRuntime.h"
#include "shared/Md5.h"
#include "shared/SqlText.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

struct Samples {
    QList<double> ms;
    double median() const
    {
        QList<double> s = ms;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s.at(s.size() / 2);
    }
};

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool fail(const char *what, const QString &why)
{
    fprintf(stderr, "%s: %s\n", what, qPrintable(why));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 15;

    QTemporaryDir dir;
    ServerRuntime server(ServerPaths::forRoot(dir.filePath(QStringLiteral("server"))),
                         QStringLiteral(PELLOMAR_DB_DIR));
    QString error;
    if (!server.Initialise(&error))
        return fail("server", error), 1;
    if (!server.CreateZangTao(QStringLiteral("账套a"), QStringLiteral("a"), QString()).ok)
        return fail("server", QStringLiteral("account set")), 1;
    server.SetPortOverride(0);
    if (!server.StartService(&error))
        return fail("server", error), 1;

    FillAppInfo(AppInfo, dir.filePath(QStringLiteral("client")), QString());
    ScriptedPrompter prompter;
    ScopedPrompter scope(prompter);
    TClientSession session;
    if (auto c = session.dm.dmConToServer(TConParams{QStringLiteral("127.0.0.1"), server.ServicePort(),
                                                     server.Settings().ConnectionPassword()});
        !c)
        return fail("connect", c.error()), 1;
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));
    QDir().mkpath(CurZtPath);
    if (auto l = session.dm.dmDenLuYanZen(QStringLiteral("管理员"), Md5Str(QString())); !l)
        return fail("login", l.error()), 1;

    // A note of 50 lines.
    QStringList add{QStringLiteral("insert into shdzb(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values "
                                   "('||L|S|H||','||D|J|B|H||','','基准客户','管理员',0,'2026-1-1',"
                                   "current_timestamp,'管理员','',1)")};
    for (int i = 1; i <= 50; ++i)
        add << QStringLiteral("insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values "
                              "('||L|S|H||',%1,'商品%1','型号%1','个',1.25,%1,%2,'')")
                   .arg(i)
                   .arg(QString::number(i * 1.25, 'f', 2));
    const auto stored =
        session.dm.dmDjbcA(add, {QStringLiteral("select lsh from shdzb where lsh = '||L|S|H||'")},
                           QStringLiteral("shdzb"), TCommandInfo(), 12);
    if (!stored)
        return fail("add", stored.error()), 1;
    const QString lsh = stored->Lsh;

    std::map<QString, Samples> s;
    QStringList saveSql;
    QStringList cmdSql;
    QStringList loadSql;
    QStringList wordSql;
    for (int round = 0; round < rounds; ++round) {
        prompter.clear();
        TFrmSonHuoDanXinXi *w = nullptr;
        s["1 open: create, ChuShiZhi, show (word lists)"].ms << timed([&] {
            w = new TFrmSonHuoDanXinXi;
            w->DanJuXianShiFangShi = djxsfsXiuGai;
            w->fLSH = lsh;
            w->ChuShiZhi();
            w->show();
        });
        s["2 load: until the 50 lines are shown"].ms << timed([&] {
            waitUntil([&] { return !w->EdtDanJuBianHao->text().isEmpty() && !w->Timer1->isActive(); });
        });
        s["3 save: BeforeSaveCheck (with word statements)"].ms << timed([&] { w->BeforeSaveCheck(); });
        saveSql = w->SetSaveSql();
        cmdSql = w->SetCmdSql();
        s["4 save: SaveToDb"].ms << timed([&] { w->SaveToDb(); });
        delete w;
        QCoreApplication::processEvents();
    }
    if (saveSql.size() != 52)
        return fail("statements", QString::number(saveSql.size())), 1;

    // The same calls alone.
    const QStringList lists{QStringLiteral("select ygxm from czy order by ygxm"),
                            QStringLiteral("select khmc from khmc order by xh asc"),
                            QStringLiteral("select spmc from spmc order by xh asc"),
                            QStringLiteral("select xhgg from xhgg order by xh asc"),
                            QStringLiteral("select cydw from cydw order by xh asc")};
    loadSql = {cmdSql.first(),
               QStringLiteral("select LSH,XH,SPMC,XHGG,DW,DJ,SL,JE,BZ from shdcb where lsh = ") +
                   QuotedStr(lsh) + QStringLiteral(" order by xh")};
    for (int i = 1; i <= 50; ++i)
        wordSql << QStringLiteral("insert into spmc(spmc) values ('商品%1')").arg(i);
    TCommandInfo cmd;
    cmd.MessageID = CmdDocChanged;
    cmd.Par1 = QStringLiteral("shdzb");
    for (int round = 0; round < rounds; ++round) {
        s["a server alone: word lists (dmGetSj2)"].ms << timed([&] { (void)session.dm.dmGetSj2(lists, 2); });
        s["b server alone: header + lines (dmGetSj2)"].ms
            << timed([&] { (void)session.dm.dmGetSj2(loadSql, 2); });
        s["c server alone: 50 known words again (dmExcSql2)"].ms
            << timed([&] { (void)session.dm.dmExcSql2(wordSql, {}, TCommandInfo(), 2); });
        s["d server alone: modify (dmDjBcU, 52 statements)"].ms << timed(
            [&] { (void)session.dm.dmDjBcU(saveSql, cmdSql, lsh, QStringLiteral("shdzb"), cmd, 13); });
    }

    // Raw embedded Firebird on the same file, in this process.
    try {
        FbAttachment raw = FbAttachment::open(dir.filePath(QStringLiteral("server/data/a/data.mdb")));
        for (int round = 0; round < rounds; ++round) {
            s["x raw Firebird: header + lines"].ms << timed([&] {
                FbTransaction t(raw);
                t.select(loadSql.at(0));
                t.select(loadSql.at(1));
                t.commit();
            });
            s["y raw Firebird: modify, 52 statements, one transaction"].ms << timed([&] {
                FbTransaction t(raw);
                for (const QString &sql : saveSql)
                    t.execute(sql);
                t.commit();
            });
        }
    } catch (const std::exception &e) {
        fprintf(stderr, "raw Firebird: %s\n", e.what());
    }

    printf("entry window, modify mode, 50-line note, %d rounds, median ms\n", rounds);
    for (const auto &[name, samples] : s)
        printf("  %-58s %8.2f\n", qPrintable(name), samples.median());
    const double open = s["1 open: create, ChuShiZhi, show (word lists)"].median() +
                        s["2 load: until the 50 lines are shown"].median();
    const double openServer = s["a server alone: word lists (dmGetSj2)"].median() +
                              s["b server alone: header + lines (dmGetSj2)"].median();
    const double save =
        s["3 save: BeforeSaveCheck (with word statements)"].median() + s["4 save: SaveToDb"].median();
    const double saveServer = s["d server alone: modify (dmDjBcU, 52 statements)"].median();
    const double saveRaw = s["y raw Firebird: modify, 52 statements, one transaction"].median();
    printf("  open total %.2f ms = %.2f x the server calls alone\n", open,
           openServer > 0 ? open / openServer : 0);
    printf("  first save (its new words sent): check %.2f ms\n",
           s["3 save: BeforeSaveCheck (with word statements)"].ms.value(0));
    printf("  save total %.2f ms = %.2f x the modify call alone; modify call = %.2f x raw Firebird\n", save,
           saveServer > 0 ? save / saveServer : 0,
           saveRaw > 0 ? s["d server alone: modify (dmDjBcU, 52 statements)"].median() / saveRaw : 0);
    session.dm.CloseDm();
    return 0;
}
