// Fills an account set of a running server with a few customers, products and
// delivery notes, through the same remote methods the client uses. Notes are
// only added to an account set that has none, so running it twice is harmless.

#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "shared/CommandInfo.h"
#include "shared/Md5.h"
#include "shared/ServerMethodsClient.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

struct Line {
    const char *spmc;
    const char *xhgg;
    const char *dw;
    double dj;
    double sl;
};

struct Note {
    const char *khmc;
    const char *jsr;
    const char *ddh;
    int daysAgo;
    QList<Line> lines;
};

QString number(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Adds demo words and delivery notes to an account set."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Server address."),
                                  QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Server port."), QStringLiteral("N"),
                                  QStringLiteral("1687"));
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Account-set folder."),
                                    QStringLiteral("DIR"), QStringLiteral("demo"));
    const QCommandLineOption password(QStringLiteral("connection-password"),
                                      QStringLiteral("Connection password of the server."),
                                      QStringLiteral("TEXT"), QStringLiteral("73925846"));
    parser.addOptions({host, port, folder, password});
    parser.process(app);

    RemoteConnection connection;
    QString error;
    if (!connection.open(parser.value(host), quint16(parser.value(port).toUInt()), parser.value(password),
                         10000, error)) {
        err() << "cannot connect: " << error << Qt::endl;
        return 1;
    }
    TServerMethods1Client proxy(&connection);
    const QString dbDir = parser.value(folder);

    TUser user;
    user.Name = QStringLiteral("管理员");
    user.Pass = Md5Str(QString());
    QString id;
    {
        using Wire::Method;
        const auto failed = [](const char *what, const QString &why) {
            err() << what << ": " << why << Qt::endl;
            return 1;
        };
        const auto login = proxy.Call<Method::smDlYz>({dbDir}, {QString(), QString(), user});
        if (!login)
            return failed("connection failed", login.error());
        if (!login->result)
            return failed("login refused", login->out.ReStr);
        id = login->out.Id;
        user = login->out.YhOle;

        const auto exec = [&](const QStringList &sql, bool bestEffort) {
            const Wire::TsmExCmd_in in{id, user, qxWuXu, Wire::PackTexts(sql), Wire::PackOpenSql({}), dbDir};
            const auto answer =
                bestEffort ? proxy.Call<Method::smExCmd2>(in) : proxy.Call<Method::smExCmd>(in);
            const bool ok = answer && answer->result;
            if (!ok)
                err() << "statements failed: " << (answer ? answer->out.ReStr : answer.error()) << Qt::endl;
            return ok;
        };

        const QStringList customers = {QStringLiteral("华盛五金商行"), QStringLiteral("东方建材有限公司"),
                                       QStringLiteral("利民日用百货"), QStringLiteral("新宇机电设备厂")};
        const QStringList products = {QStringLiteral("不锈钢螺丝"), QStringLiteral("六角螺母"),
                                      QStringLiteral("镀锌水管"), QStringLiteral("电焊条"),
                                      QStringLiteral("铜芯电线")};
        const QStringList models = {QStringLiteral("M6×30"), QStringLiteral("M8"), QStringLiteral("DN25"),
                                    QStringLiteral("φ3.2"), QStringLiteral("BV2.5")};
        const QStringList units = {QStringLiteral("盒"), QStringLiteral("个"), QStringLiteral("米"),
                                   QStringLiteral("公斤"), QStringLiteral("卷")};
        QStringList words;
        const auto addWords = [&words](const QString &table, const QStringList &values) {
            for (int i = 0; i < values.size(); ++i)
                words << QStringLiteral("insert into %1 (xh, %1) values (%2, %3)")
                             .arg(table)
                             .arg(i + 1)
                             .arg(QuotedStr(values[i]));
        };
        addWords(QStringLiteral("khmc"), customers);
        addWords(QStringLiteral("spmc"), products);
        addWords(QStringLiteral("xhgg"), models);
        addWords(QStringLiteral("cydw"), units);
        // Words that are there already fail alone and are skipped.
        exec(words, true);

        const auto counted = proxy.Call<Method::smGetSj2>(
            {id, user, qxWuXu, Wire::PackTexts({QStringLiteral("select count(*) as n from shdzb")}), dbDir});
        if (!counted)
            return failed("connection failed", counted.error());
        if (!counted->result)
            return failed("query failed", counted->out.ReStr);
        const DataPacket count = DataPacket::fromXml(counted->out.JgData.at(0).toText());
        if (count.value(0, QStringLiteral("n")).toInt() > 0) {
            err() << "account set " << dbDir << " has delivery notes already" << Qt::endl;
        } else {
            const QList<Note> notes = {
                {"华盛五金商行",
                 "张伟",
                 "DD-1001",
                 12,
                 {{"不锈钢螺丝", "M6×30", "盒", 18.5, 20}, {"六角螺母", "M8", "个", 0.35, 500}}},
                {"东方建材有限公司", "李娜", "DD-1002", 9, {{"镀锌水管", "DN25", "米", 26.8, 120}}},
                {"利民日用百货",
                 "张伟",
                 "",
                 6,
                 {{"铜芯电线", "BV2.5", "卷", 168, 6},
                  {"电焊条", "φ3.2", "公斤", 12.4, 35},
                  {"六角螺母", "M8", "个", 0.35, 200}}},
                {"新宇机电设备厂", "王强", "DD-1003", 3, {{"电焊条", "φ3.2", "公斤", 12.4, 80}}},
                {"华盛五金商行", "李娜", "DD-1004", 1, {{"不锈钢螺丝", "M6×30", "盒", 18.5, 12}}},
            };
            // Company details, so that printed demo notes carry a letterhead.
            exec({QStringLiteral("delete from xtsz"),
                  QStringLiteral(
                      "insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, zdjxsp, "
                      "zdjxxh, zdjxkh, zdjxdw, yj) values (2, 2, 2, '华南五金贸易有限公司', "
                      "'广州市天河区五山路18号', '王经理', '020-87654321', '020-87654322', '510640', "
                      "'www.huanan-wujin.cn', 1, 1, 1, 1, 'sales@huanan-wujin.cn')")},
                 false);
            const QString lsh = QStringLiteral("'||L|S|H||'");
            for (const Note &note : notes) {
                double total = 0;
                QStringList sql;
                int xh = 0;
                for (const Line &line : note.lines) {
                    const double je = line.dj * line.sl;
                    total += je;
                    sql << QStringLiteral(
                               "insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je, bz) values (") +
                               lsh +
                               QStringLiteral(", %1, %2, %3, %4, %5, %6, %7, '')")
                                   .arg(++xh)
                                   .arg(QuotedStr(QString::fromUtf8(line.spmc)),
                                        QuotedStr(QString::fromUtf8(line.xhgg)),
                                        QuotedStr(QString::fromUtf8(line.dw)), number(line.dj),
                                        number(line.sl), number(je));
                }
                const QDate ywrq = QDate::currentDate().addDays(-note.daysAgo);
                sql.prepend(
                    QStringLiteral("insert into shdzb (lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, bz) "
                                   "values (") +
                    lsh +
                    QStringLiteral(", '||D|J|B|H||', %1, %2, %3, %4, %5, current_timestamp, %6, '')")
                        .arg(QuotedStr(QString::fromUtf8(note.ddh)), QuotedStr(QString::fromUtf8(note.khmc)),
                             QuotedStr(QString::fromUtf8(note.jsr)), number(total),
                             QuotedStr(ywrq.toString(QStringLiteral("yyyy-M-d"))), QuotedStr(user.Name)));
                TCommandInfo cmd;
                cmd.MessageID = CmdDocAdded;
                cmd.Par1 = QStringLiteral("shdzb");
                const auto saved = proxy.Call<Method::smDjbcA>(
                    {id, user, qxSonHuoDanTianJia, Wire::PackTexts(sql),
                     Wire::PackTexts({QStringLiteral("select * from shdzb where lsh = ") + lsh}),
                     QStringLiteral("shdzb"), dbDir},
                    {QString(), QString(), cmd});
                if (!saved)
                    return failed("connection failed", saved.error());
                if (!saved->result)
                    return failed("saving a note failed", saved->out.ReStr);
            }
            err() << "added " << notes.size() << " delivery notes to " << dbDir << Qt::endl;
        }
        proxy.Call<Method::smExit>({id});
    }
    return 0;
}
