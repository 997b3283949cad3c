// How fast the statistics run on a large account set: a fresh server root with
// one account set of generated notes (five lines each), then over one year the
// two reconciliation queries and the seven chart queries, each through the
// running service as the windows send them and on a raw embedded attachment.
// Prints median times and their ratio.

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "client/statistics/TonJiTiaoJian.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/ServerRuntime.h"
#include "shared/DefaultColInfos.h"
#include "shared/Md5.h"
#include "shared/User.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Notes numbered 1..count over about four years, 500 customers, 7 handlers,
// five lines each over 40 products in 3 models; one in 20 void, one in 3 posted.
QString GenerateNotes(int count)
{
    return QStringLiteral(
               "execute block as\n"
               "declare i integer = 1;\n"
               "declare k integer;\n"
               "declare l varchar(17);\n"
               "begin\n"
               "  while (i <= %1) do begin\n"
               "    l = lpad(i, 17, '0');\n"
               "    insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, bz, yx, ydy, yrz)\n"
               "    values (:l, 'No.' || lpad(:i, 9, '0'), 'DD' || :i, '客户' || mod(:i, 500), '经手' || "
               "mod(:i, 7),\n"
               "            5 * (mod(:i, 9) + 1), dateadd(-mod(:i * 7, 1500) day to date '2011-3-18'),\n"
               "            current_timestamp, '管理员', '', iif(mod(:i, 20) = 0, 0, 1), mod(:i, 2), "
               "iif(mod(:i, 3) = 0, 1, 0));\n"
               "    k = 1;\n"
               "    while (k <= 5) do begin\n"
               "      insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:l, :k, '商品' || "
               "mod(:i + :k, 40), 'M' || mod(:i * :k, 3), '个', 1.25, mod(:i, 9) + 1, 1.25 * (mod(:i, 9) + "
               "1));\n"
               "      k = k + 1;\n"
               "    end\n"
               "    i = i + 1;\n"
               "  end\n"
               "end")
        .arg(count);
}

double MedianMs(int runs, const std::function<bool()> &once)
{
    QList<double> times;
    once(); // warm the caches first
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!once())
            return -1;
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the statistics queries on generated notes."));
    parser.addHelpOption();
    const QCommandLineOption notesOpt(QStringLiteral("notes"), QStringLiteral("Notes to generate."),
                                      QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs per query."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption dbOpt(QStringLiteral("db-scripts"),
                                   QStringLiteral("Folder of the schema scripts."), QStringLiteral("DIR"),
                                   QStringLiteral(PELLOMAR_DB_DIR));
    parser.addOptions({notesOpt, runsOpt, dbOpt});
    parser.process(app);
    const int notes = parser.value(notesOpt).toInt();
    const int runs = qMax(1, parser.value(runsOpt).toInt());

    QTemporaryDir root;
    ServerRuntime server(ServerPaths::forRoot(root.path()), parser.value(dbOpt));
    QString error;
    if (!server.Initialise(&error)) {
        out() << "server: " << error << Qt::endl;
        return 1;
    }
    if (const auto made = server.CreateZangTao(QStringLiteral("基准"), QStringLiteral("bench"), QString());
        !made.ok) {
        out() << "account set: " << made.message << Qt::endl;
        return 1;
    }
    const QString dbFile = QDir(root.path()).absoluteFilePath(QStringLiteral("data/bench/data.mdb"));
    QElapsedTimer gen;
    gen.start();
    FbAttachment raw = FbAttachment::open(dbFile);
    raw.execute(GenerateNotes(notes));
    raw.close();
    raw = FbAttachment::open(dbFile);
    out() << "generated " << notes << " notes with " << 5 * notes << " lines in " << gen.elapsed() / 1000.0
          << " s" << Qt::endl;

    server.SetPortOverride(0);
    if (!server.StartService(&error)) {
        out() << "start: " << error << Qt::endl;
        return 1;
    }
    TCommandList queue;
    TDm1 dm(queue);
    if (const auto c = dm.dmConToServer(TConParams{QStringLiteral("127.0.0.1"), server.ServicePort(),
                                                   server.Settings().ConnectionPassword()});
        !c) {
        out() << "connect: " << c.failure().text << Qt::endl;
        return 1;
    }
    SetCurZt(QStringLiteral("基准"), QStringLiteral("bench"));
    if (const auto l = dm.dmDenLuYanZen(QStringLiteral("管理员"), Md5Str(QString())); !l) {
        out() << "login: " << l.failure().text << Qt::endl;
        return 1;
    }

    TTonJiTiaoJian year;
    year.QiRi = QDate(2010, 1, 1);
    year.ZhiRi = QDate(2010, 12, 31);
    const QString where = TonJiSqlTiaoJian(year);
    TTonJiTiaoJian oneCustomer = year;
    oneCustomer.KeHu = true;
    oneCustomer.KeHuMin = QStringLiteral("客户123");

    const auto cols = [](TLbzdSetProcedure set) {
        TCols_vt c;
        set(c);
        return c;
    };
    const QString mx = QStringLiteral("shdMxSt");
    struct Case {
        QString name;
        QString sql;
    };
    const QList<Case> cases = {
        {QStringLiteral("对账 by note"), DuiZangSql(cols(DuiZangZbzdSet), QStringLiteral("shdzb"), where)},
        {QStringLiteral("对账 by line, 1 cust"),
         DuiZangSql(cols(MinXiDuiZangZbzdSet), mx, TonJiSqlTiaoJian(oneCustomer))},
        {QStringLiteral("对账 by line"), DuiZangSql(cols(MinXiDuiZangZbzdSet), mx, where)},
        {QStringLiteral("日报表"), TuBiaoSql(TTuBiaoFenZu::AnRi, cols(TuBiaoRqZbzdSet), mx, where)},
        {QStringLiteral("月报表"), TuBiaoSql(TTuBiaoFenZu::AnYue, cols(TuBiaoRqZbzdSet), mx, where)},
        {QStringLiteral("年报表"), TuBiaoSql(TTuBiaoFenZu::AnNian, cols(TuBiaoRqZbzdSet), mx, where)},
        {QStringLiteral("经手人报表"),
         TuBiaoSql(TTuBiaoFenZu::AnJinSouRen, cols(TuBiaoJsrZbzdSet), mx, where)},
        {QStringLiteral("客户名报表"), TuBiaoSql(TTuBiaoFenZu::AnKeHu, cols(TuBiaoKhZbzdSet), mx, where)},
        {QStringLiteral("商品名称报表"),
         TuBiaoSql(TTuBiaoFenZu::AnSangPinMin, cols(TuBiaoSpmcZbzdSet), mx, where)},
        {QStringLiteral("商品报表"), TuBiaoSql(TTuBiaoFenZu::AnSangPin, cols(TuBiaoSpZbzdSet), mx, where)},
    };
    out() << "median of " << runs << " runs over 2010" << Qt::endl;
    out() << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(QStringLiteral("query"), -16)
                 .arg(QStringLiteral("server ms"), 10)
                 .arg(QStringLiteral("raw ms"), 10)
                 .arg(QStringLiteral("ratio"), 7)
                 .arg(QStringLiteral("rows"), 7)
          << Qt::endl;
    for (const Case &c : cases) {
        int rows = 0;
        const double viaServer = MedianMs(runs, [&] {
            const auto r = dm.dmGetSj2({c.sql}, qxWuXu);
            if (!r)
                out() << "server: " << r.failure().text << Qt::endl;
            else
                rows = r->value(0).rowCount();
            return r.ok();
        });
        const double rawMs = MedianMs(runs, [&] {
            FbTransactionOptions readOnly;
            readOnly.readOnly = true;
            FbTransaction tr(raw, readOnly);
            tr.select(c.sql);
            tr.commit();
            return true;
        });
        out() << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(c.name, -16)
                     .arg(viaServer, 10, 'f', 2)
                     .arg(rawMs, 10, 'f', 2)
                     .arg(rawMs > 0 ? viaServer / rawMs : 0, 7, 'f', 2)
                     .arg(rows, 7)
              << Qt::endl;
    }
    dm.CloseDm();
    raw.close();
    server.StopService();
    return 0;
}
