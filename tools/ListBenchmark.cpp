// How fast the delivery-note list pages through a large account set: a fresh
// server root with one account set of generated notes, then the list's own
// queries (count + page) for the first page, the last page and a combined
// search, each through the running service as the client sends them and as
// the same two queries on a raw embedded attachment. Prints median times and
// their ratio.

#include "client/core/ClientGlobals.h"
#include "client/core/SuJuMuKuai.h"
#include "client/documents/DanJuTiaoJian.h"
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

// Notes numbered 1..count, two lines each, over about four years of dates and
// 500 customers; one in 20 void, one in 3 posted.
QString GenerateNotes(int count)
{
    return QStringLiteral(
               "execute block as\n"
               "declare i integer = 1;\n"
               "declare l varchar(17);\n"
               "begin\n"
               "  while (i <= %1) do begin\n"
               "    l = lpad(i, 17, '0');\n"
               "    insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, bz, yx, ydy, yrz)\n"
               "    values (:l, 'No.' || lpad(:i, 9, '0'), 'DD' || :i, '客户' || mod(:i, 500), '经手' || "
               "mod(:i, 7),\n"
               "            mod(:i, 1000) * 3.5, dateadd(-mod(:i * 7, 1500) day to date '2011-3-18'),\n"
               "            current_timestamp, '管理员', '', iif(mod(:i, 20) = 0, 0, 1), mod(:i, 2), "
               "iif(mod(:i, 3) = 0, 1, 0));\n"
               "    insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:l, 1, '螺丝', 'M6', "
               "'个', 2, 3, 6);\n"
               "    insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values (:l, 2, '螺母', 'M6', "
               "'个', 1.5, 4, 6);\n"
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
    parser.setApplicationDescription(
        QStringLiteral("Times the delivery-note list's queries on generated notes."));
    parser.addHelpOption();
    const QCommandLineOption notesOpt(QStringLiteral("notes"), QStringLiteral("Notes to generate."),
                                      QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs per query."),
                                     QStringLiteral("N"), QStringLiteral("15"));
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
    // A fresh attachment, as the server's pool has.
    raw = FbAttachment::open(dbFile);
    out() << "generated " << notes << " notes with " << 2 * notes << " lines in " << gen.elapsed() / 1000.0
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

    TCols_vt cols;
    DanJuZbzdSet(cols);
    const int pageSize = 50;
    const int lastPage = PagesCount(notes, pageSize);
    TDuoTiaoJian combined;
    combined.YouXiao = true;
    combined.KeHu = true;
    combined.KeHuTj = QStringLiteral("等于");
    combined.KeHuMin = QStringLiteral("客户123");
    combined.RiQi = true;
    combined.RiQiQ = QDate(2010, 1, 1);
    combined.RiQiZ = QDate(2010, 12, 31);
    const QString search = CombinedCondition(combined);

    struct Case {
        QString name;
        QString where;
        int page;
    };
    const QList<Case> cases = {
        {QStringLiteral("first page"), QString(), 1},
        {QStringLiteral("last page"), QString(), lastPage},
        {QStringLiteral("combined search"), search, 1},
    };
    out() << "median of " << runs << " runs, count + page of " << pageSize << " rows" << Qt::endl;
    out() << QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(QStringLiteral("query"), -18)
                 .arg(QStringLiteral("server ms"), 10)
                 .arg(QStringLiteral("raw ms"), 10)
                 .arg(QStringLiteral("ratio"), 7)
                 .arg(QStringLiteral("rows"), 6)
          << Qt::endl;
    for (const Case &c : cases) {
        const QStringList sql = {CountSql(QStringLiteral("shdzb"), c.where),
                                 PageSql(cols, QStringLiteral("shdzb"), c.where, c.page, pageSize)};
        int rows = 0;
        int total = 0;
        const double viaServer = MedianMs(runs, [&] {
            const auto r = dm.dmGetSj2(sql, qxWuXu);
            if (!r)
                out() << "server: " << r.failure().text << Qt::endl;
            else {
                total = r->value(0).value(0, QStringLiteral("jls")).toInt();
                rows = r->value(1).rowCount();
            }
            return r.ok();
        });
        const double rawMs = MedianMs(runs, [&] {
            FbTransactionOptions readOnly;
            readOnly.readOnly = true;
            FbTransaction tr(raw, readOnly);
            tr.select(sql.at(0));
            tr.select(sql.at(1));
            tr.commit();
            return true;
        });
        out() << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(c.name, -18)
                     .arg(viaServer, 10, 'f', 2)
                     .arg(rawMs, 10, 'f', 2)
                     .arg(rawMs > 0 ? viaServer / rawMs : 0, 7, 'f', 2)
                     .arg(rows, 6)
              << "  (" << total << " matching)" << Qt::endl;
    }
    dm.CloseDm();
    raw.close();
    server.StopService();
    return 0;
}
