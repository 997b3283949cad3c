#include "tools/bench/BenchWork.h"

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/BianHaoGuiZe.h"
#include "shared/Md5.h"

namespace {

RemoteValue texts(const QStringList &list)
{
    QList<RemoteValue> elements;
    for (const QString &s : list)
        elements.append(s);
    return RemoteValue::array(elements);
}

const QString Fields = QStringLiteral("lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, bz, yx, ydy, yrz");

} // namespace

namespace BenchSql {

QString count()
{
    return QStringLiteral("select count(*) as jls from shdzb");
}

QString page(int from, int to)
{
    return QStringLiteral("select ") + Fields +
           QStringLiteral(" from shdzb order by djbh desc rows %1 to %2").arg(from).arg(to);
}

QString lines(const QString &lsh)
{
    return QStringLiteral("select * from shdcb where lsh = '%1' order by xh").arg(lsh);
}

QStringList save(int lines, const QString &marker)
{
    QStringList list{
        QStringLiteral("insert into shdzb(LSH,DJBH,DDH,KHMC,JSR,DJJE,YWRQ,LRSJ,LRY,BZ,YX) values "
                       "('||L|S|H||','||D|J|B|H||','','客户甲','',%1,'2011-6-15',current_timestamp,"
                       "'管理员','%2',1)")
            .arg(lines * 10)
            .arg(marker)};
    for (int i = 1; i <= lines; ++i)
        list << QStringLiteral("insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                               "('||L|S|H||', %1, '商品%1', 'M%1', '个', 1, 10, 10)")
                    .arg(i);
    return list;
}

QString refresh()
{
    return QStringLiteral("select * from shdzb where lsh = '||L|S|H||'");
}

QString generate(int firstNote, int notes, int linesPerNote)
{
    return QStringLiteral(
               "execute block as declare i integer = %1; declare j integer; declare l varchar(17); begin "
               "while (i < %2) do begin "
               "l = '2010' || lpad(i, 13, '0'); "
               "insert into shdzb(lsh, djbh, ddh, khmc, jsr, djje, ywrq, lrsj, lry, bz, yx, ydy, yrz) values "
               "(:l, 'H' || lpad(:i, 9, '0'), '', '客户' || mod(:i, 300), '张三', %3, "
               "dateadd(mod(:i, 700) day to date '2009-01-01'), current_timestamp, '管理员', '', 1, 0, 0); "
               "j = 1; while (j <= %4) do begin "
               "insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
               "(:l, :j, '商品' || mod(:i + :j, 500), 'M' || :j, '个', 1, 10, 10); j = j + 1; end "
               "i = i + 1; end end")
        .arg(firstNote)
        .arg(firstNote + notes)
        .arg(linesPerNote * 10)
        .arg(linesPerNote);
}

} // namespace BenchSql

RawSide::RawSide(const QString &databasePath, TBianHaoLocks &numbering, TLshSource &serials,
                 const QString &dbDir)
    : m_con(FbAttachment::open(databasePath)), m_numbering(numbering), m_serials(serials), m_dbDir(dbDir)
{
}

void RawSide::listPage(int from, int to)
{
    FbTransaction tr(m_con, {FbTransactionOptions::Isolation::ReadCommitted, true, -1});
    tr.select(BenchSql::count()).toBinary();
    tr.select(BenchSql::page(from, to)).toBinary();
    tr.commit();
}

void RawSide::noteLines(const QString &lsh)
{
    FbTransaction tr(m_con, {FbTransactionOptions::Isolation::ReadCommitted, true, -1});
    tr.select(BenchSql::lines(lsh)).toBinary();
    tr.commit();
}

bool RawSide::save(int lines, const QString &marker)
{
    QString lsh;
    try {
        TBianHaoLocks::Reservation number;
        FbTransaction tr(m_con);
        const TBianHaoGuiZeInfo rule = BianHao::RuleFromPacket(
            tr.select(QStringLiteral("select * from bhgz where stm = 'shdzb'")), QStringLiteral("shdzb"));
        const QDateTime now = QDateTime::currentDateTime();
        const QString stem = BianHao::Stem(rule, now.date());
        number = m_numbering.Take(
            m_dbDir, QStringLiteral("shdzb"),
            [&] {
                const DataPacket highest =
                    tr.select(BianHao::HighestNumberSql(QStringLiteral("shdzb"), stem, rule.Sun));
                return BianHao::NextNumber(
                    stem, rule.Sun,
                    highest.rowCount() ? highest.value(0, QStringLiteral("djbh")).toString() : QString());
            },
            [&](const QString &taken) { return BianHao::NextNumber(stem, rule.Sun, taken); });
        const QString djbh = number.Number();
        lsh = m_serials.Next(now);
        for (QString sql : BenchSql::save(lines, marker)) {
            sql.replace(QStringLiteral("||D|J|B|H||"), djbh);
            sql.replace(QStringLiteral("||L|S|H||"), lsh);
            tr.execute(sql);
        }
        tr.commit();
    } catch (const std::exception &) {
        return false;
    }
    m_con.select(QString(BenchSql::refresh()).replace(QStringLiteral("||L|S|H||"), lsh)).toXml();
    return true;
}

bool RemoteSide::open(quint16 port, const QString &password, const QString &dbDir, QString &error)
{
    if (!m_connection.open(QStringLiteral("127.0.0.1"), port, password, 30000, error))
        return false;
    m_dbDir = dbDir;
    RemoteValue out = RemoteValue::array(
        {QString(), QString(), RemoteValue::array({QStringLiteral("管理员"), Md5Str(QString()), QString()})});
    try {
        if (!m_proxy.Raw(Wire::Method::smDlYz, dbDir, out)) {
            error = out.at(1).toText();
            return false;
        }
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    m_id = out.at(0).toText();
    m_user = RemoteValue::array({QStringLiteral("管理员"), Md5Str(QString()), out.at(2).at(2).toText()});
    return true;
}

bool RemoteSide::openForPolls(quint16 port, const QString &password, const QString &id, QString &error)
{
    m_id = id;
    return m_connection.open(QStringLiteral("127.0.0.1"), port, password, 30000, error);
}

bool RemoteSide::listPage(int from, int to)
{
    RemoteValue out = RemoteValue::array({QString(), RemoteValue()});
    try {
        return m_proxy.Raw(
            Wire::Method::smGetSj1,
            RemoteValue::array(
                {m_id, m_user, qint32(2), texts({BenchSql::count(), BenchSql::page(from, to)}), m_dbDir}),
            out);
    } catch (const std::exception &) {
        return false;
    }
}

bool RemoteSide::noteLines(const QString &lsh)
{
    RemoteValue out = RemoteValue::array({QString(), RemoteValue()});
    try {
        return m_proxy.Raw(
            Wire::Method::smGetSj1,
            RemoteValue::array({m_id, m_user, qint32(2), texts({BenchSql::lines(lsh)}), m_dbDir}), out);
    } catch (const std::exception &) {
        return false;
    }
}

bool RemoteSide::save(int lines, const QString &marker, QString *reason)
{
    TCommandInfo cmd;
    cmd.MessageID = CmdDocAdded;
    cmd.Par1 = QStringLiteral("shdzb");
    RemoteValue out = RemoteValue::array({QString(), QString(), CmdInfoToOle(cmd)});
    try {
        const bool ok =
            m_proxy.Raw(Wire::Method::smDjbcA,
                        RemoteValue::array({m_id, m_user, qint32(12), texts(BenchSql::save(lines, marker)),
                                            texts({BenchSql::refresh()}), QStringLiteral("shdzb"), m_dbDir}),
                        out);
        if (!ok && reason)
            *reason = out.at(1).toText();
        return ok;
    } catch (const std::exception &e) {
        if (reason)
            *reason = QString::fromUtf8(e.what());
        return false;
    }
}

TCommandInfo RemoteSide::poll(bool *ok)
{
    RemoteValue out;
    try {
        QString error;
        const bool answered = m_proxy.Raw(Wire::Method::smGetCmd, m_id, out, &error) || error.isEmpty();
        if (ok)
            *ok = answered;
        return CmdInfoFromOle(out);
    } catch (const std::exception &) {
        if (ok)
            *ok = false;
        return {};
    }
}

bool RemoteSide::echo(const QString &text)
{
    try {
        return m_proxy.EchoString(text).ok();
    } catch (const std::exception &) {
        return false;
    }
}
