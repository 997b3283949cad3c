#include "server/core/ServerMethodsUnit1.h"

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/BianHaoGuiZe.h"
#include "server/core/OperatorThrottle.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerClass.h"
#include "server/core/ServerLogSites.h"
#include "server/core/StatementGate.h"
#include "shared/Log.h"
#include "shared/SqlText.h"

#include <QCryptographicHash>

#include <algorithm>

using namespace Wire;

namespace {

// Prefix that the clients look for in the reason of a failed query or write.
const QString SqlErrorMark = QStringLiteral("201101261431");
// Saying why, instead of the unique key's refusal, which reads like a clash worth retrying.
const QString RunningDigitsUsedUp =
    QStringLiteral("单据编号的顺序号已超出编号规则的位数，请在编号规则设置中增加顺序号位数！");
const QString SyncFailedDoc = QStringLiteral("数据已正常写入，但在执行数据同步时失败，并不影响正常使用！");
const QString SyncFailedExCmd = QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。");
const QString DocQueryFailed = QStringLiteral("在查询这张单据时失败！");
const QString DocMissing = QStringLiteral("此单据不存在！");
const QString DbOperationFailed = QStringLiteral("数据库操作失败！");

// The stored digest of the empty password is the empty text; it compares as the
// digest the clients send for an empty password.
QString emptyPasswordDigest()
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Md5).toHex());
}

QString flagsSql(const QString &table, const QString &lsh)
{
    return QStringLiteral("select yx, ydy from ") + table + QStringLiteral(" where lsh = ") + QuotedStr(lsh);
}

} // namespace

TServerMethods1::TServerMethods1(TServerMethodsContext context) : m_context(std::move(context))
{
}

void TServerMethods1::log(const QString &detail, qint64 site) const
{
    WriteLog(detail, m_context.logFile, site);
}

QString TServerMethods1::errorText(const std::exception &e) const
{
    if (const auto *fb = dynamic_cast<const FbError *>(&e))
        return fb->message();
    return QString::fromUtf8(e.what());
}

bool TServerMethods1::getCon(const QString &DbDir, DbConGuard &guard)
{
    TDbCons *pool = m_pool.load();
    TDbCon *con = nullptr;
    if (!pool || !pool->GetCon(DbDir, con))
        return false;
    guard.reset(con);
    return true;
}

// ---------------------------------------------------------------- shared steps

bool TServerMethods1::CheckUser(FbAttachment &con, TUser &user, QString &reason)
{
    try {
        FbTransaction tr(con, {FbTransactionOptions::Isolation::ReadCommitted, true, -1});
        return CheckUser(tr, user, reason);
    } catch (const std::exception &e) {
        reason = QStringLiteral("用户验证失败！");
        log(errorText(e), LogSite::UserCheckQuery);
        return false;
    }
}

bool TServerMethods1::CheckUser(FbTransaction &tr, TUser &user, QString &reason)
{
    if (!OperatorThrottle::Allowed(reason))
        return false;
    // Prepared once per connection; the name is a parameter, never part of the text.
    // Widened so that an over-long name is simply unknown rather than an error.
    static const QString sql =
        QStringLiteral("select ygxm, mm, Qx from czy where ygxm = cast(? as varchar(8191))");
    DataPacket result;
    try {
        result = tr.select(sql, {user.Name});
    } catch (const std::exception &e) {
        reason = QStringLiteral("用户验证失败！");
        log(errorText(e) + QStringLiteral(" Sql:") + sql + QStringLiteral(" ygxm=") + QuotedStr(user.Name),
            LogSite::UserCheckQuery);
        return false;
    }
    if (result.rowCount() != 1) {
        reason = QStringLiteral("此用户不存在！");
        OperatorThrottle::Failed();
        return false;
    }
    QString mm = result.value(0, QStringLiteral("mm")).toString();
    if (mm.isEmpty())
        mm = emptyPasswordDigest();
    if (user.Pass != mm) {
        reason = QStringLiteral("用户密码错误！");
        OperatorThrottle::Failed();
        return false;
    }
    OperatorThrottle::Succeeded();
    user.QuanXian = result.value(0, QStringLiteral("qx")).toString();
    return true;
}

bool TServerMethods1::CheckQxWithCon(const QString &DbDir, TUser &user, int NeedQx, DbConGuard &guard,
                                     QString &reason)
{
    if (!getCon(DbDir, guard)) {
        reason = QStringLiteral("服务器错误2");
        log(QStringLiteral("GetDbConFail"), LogSite::QxGetCon);
        return false;
    }
    bool allowed = false;
    try {
        allowed = CheckQx(guard->ReadTransaction(), user, NeedQx, reason);
    } catch (const std::exception &e) {
        reason = QStringLiteral("用户验证失败！");
        log(errorText(e), LogSite::UserCheckQuery);
    }
    if (!allowed)
        guard.release();
    return allowed;
}

bool TServerMethods1::CheckQx(FbTransaction &tr, TUser &user, int NeedQx, QString &reason)
{
    bool known = false;
    try {
        known = CheckUser(tr, user, reason);
    } catch (const std::exception &e) {
        reason = QStringLiteral("用户验证失败！");
        log(errorText(e), LogSite::UserCheckQuery);
    }
    if (!known)
        return false;
    if (user.GetQuanXian(NeedQx))
        return true;
    // Positions outside the rights list are never granted; they have no name to show.
    const QString name = QuanXianMin(NeedQx);
    reason = QStringLiteral("该操作需要：") +
             (name.isEmpty() ? QStringLiteral("第") + QString::number(NeedQx) + QStringLiteral("项") : name) +
             QStringLiteral(" 权限");
    return false;
}

void TServerMethods1::ShuaXinFaSong(const QString &id, TCommandInfo &cmd, TDbCon &con,
                                    const RemoteValue &openSql)
{
    if (!openSql.isArray()) {
        m_context.sessions->AddCmd(id, con.DbDir(), cmd);
        return;
    }
    cmd.NeiRon = RemoteValue::array(QList<RemoteValue>(openSql.count()), openSql.lowBound());
    for (int i = openSql.lowBound(); i <= openSql.highBound(); ++i) {
        const QString sql = openSql.at(i).toText().trimmed();
        if (sql.isEmpty())
            continue;
        try {
            cmd.NeiRon.set(i, con.SqlCon.select(sql).toXml());
        } catch (const FbError &e) {
            log(e.message() + QStringLiteral(" sql:") + sql, LogSite::RelayQuery);
            cmd.MessageID = -1;
            return;
        }
    }
    m_context.sessions->AddCmd(id, con.DbDir(), cmd);
}

bool TServerMethods1::ReadBianHaoGuiZe(FbTransaction &tr, const QString &stName, TBianHaoGuiZeInfo &rule)
{
    const QString sql = QStringLiteral("select * from bhgz where stm = ") + QuotedStr(stName);
    try {
        rule = BianHao::RuleFromPacket(tr.select(sql), stName);
        return true;
    } catch (const std::exception &e) {
        log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::RuleQuery);
        return false;
    }
}

// Only asked once the running number has outgrown the rule, so it costs nothing usually.
bool TServerMethods1::NumberExists(FbTransaction &tr, const QString &stName, const QString &djbh)
{
    if (!BianHao::IsPlainIdentifier(stName))
        return false; // joined into the statement below
    return tr.select(QStringLiteral("select djbh from ") + stName +
                         QStringLiteral(" where djbh = cast(? as varchar(8191))"),
                     {djbh})
               .rowCount() > 0;
}

QString TServerMethods1::FormNewBianHao(FbTransaction &tr, const QString &stName,
                                        const TBianHaoGuiZeInfo &rule, const QDate &date)
{
    const QString stem = BianHao::Stem(rule, date);
    const QString sql = BianHao::HighestNumberSql(stName, stem, rule.Sun);
    if (!BianHao::IsPlainIdentifier(stName)) {
        log(QStringLiteral("单据表名无效 sql:") + sql, LogSite::NumberQuery);
        return {};
    }
    try {
        const DataPacket highest = tr.select(sql);
        const QString last =
            highest.rowCount() > 0 ? highest.value(0, QStringLiteral("djbh")).toString() : QString();
        return BianHao::NextNumber(stem, rule.Sun, last);
    } catch (const std::exception &e) {
        log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::NumberQuery);
        return {};
    }
}

// ---------------------------------------------------------------- methods

QString TServerMethods1::EchoString(const QString &Value)
{
    return Value;
}

QString TServerMethods1::ReverseString(const QString &Value)
{
    // By characters, so a character outside the basic plane stays whole.
    QList<uint> chars = Value.toUcs4();
    std::reverse(chars.begin(), chars.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size());
}

bool TServerMethods1::smGetZtLst(RemoteValue &VarOut)
{
    RegistryConnection *registry = m_registry.load();
    if (!registry) {
        log(QStringLiteral("smGetZtLst: 账套数据库未连接"), LogSite::ZtLst);
        return false;
    }
    try {
        VarOut = registry->select(QStringLiteral("select * from ZTLB order by jlrq asc")).toXml();
        return true;
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ZtLst);
        return false;
    }
}

bool TServerMethods1::smGetCmd(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    VarOut = CmdInfoToOle(m_context.sessions->GetCmd(VarIn.toText()));
    return true;
}

bool TServerMethods1::smGetYhLb(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    DbConGuard guard;
    if (!getCon(VarIn.toText(), guard)) {
        log(QStringLiteral("Get Connection Fail！"), LogSite::YhLbCon);
        return false;
    }
    try {
        VarOut = guard->SqlCon.select(QStringLiteral("Select ygxm from czy order by ygxm asc")).toXml();
        return true;
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::YhLbQuery);
        return false;
    }
}

bool TServerMethods1::smDlYz(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmDlYz_out out;
    if (VarIn.isArray() || !out.unpack(VarOut)) {
        log(QStringLiteral("smDlYz: ") + ParamShapeError, LogSite::BadParams);
        out.ReStr = ParamShapeError;
        VarOut = out.pack();
        return false;
    }
    const QString dbDir = VarIn.toText();

    DbConGuard guard;
    if (!getCon(dbDir, guard)) {
        out.ReStr = QStringLiteral("服务端出错！1");
        log(QStringLiteral("GetFail1"), LogSite::DlYzCon);
        VarOut = out.pack();
        return false;
    }
    QString reason;
    const bool ok = CheckUser(guard->SqlCon, out.YhOle, reason);
    guard.release();
    if (!ok) {
        out.ReStr = reason;
        VarOut = out.pack();
        return false;
    }

    m_context.sessions->AddSc(out.Id, dbDir);
    TCommandInfo loggedIn;
    loggedIn.MessageID = 1142;
    loggedIn.Par1 = out.YhOle.Name;
    loggedIn.Par2 = out.Id;
    m_context.sessions->AddCmd(out.Id, dbDir, loggedIn);

    VarOut = out.pack();
    return true;
}

bool TServerMethods1::getSj(const RemoteValue &VarIn, RemoteValue &VarOut, bool binary)
{
    TsmGetSj_in in;
    if (!in.unpack(VarIn)) {
        log(QStringLiteral("smGetSj: ") + ParamShapeError, LogSite::BadParams);
        VarOut = TsmGetSj_out{ParamShapeError, {}}.pack();
        return false;
    }
    QString reStr;
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, reStr)) {
        VarOut = TsmGetSj_out{reStr, {}}.pack();
        return false;
    }

    RemoteValue jgData = RemoteValue::array(QList<RemoteValue>(in.Sql.count()), in.Sql.lowBound());
    for (int i = in.Sql.lowBound(); i <= in.Sql.highBound(); ++i) {
        const QString sql = in.Sql.at(i).toText();
        try {
            const DataPacket packet = guard->ReadTransaction().select(sql);
            jgData.set(i, binary ? RemoteValue(packet.toBinary()) : RemoteValue(packet.toXml()));
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" ML:") + sql, LogSite::GetSjQuery);
            VarOut = TsmGetSj_out{QStringLiteral("201101261431数据库查询失败！") +
                                      (StatementGate::IsAllowed(sql) ? QString()
                                                                     : StatementGate::RefusalText(sql)),
                                  jgData}
                         .pack();
            return false;
        }
    }
    VarOut = TsmGetSj_out{reStr, jgData}.pack();
    return true;
}

bool TServerMethods1::smGetSj1(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    return getSj(VarIn, VarOut, true);
}

bool TServerMethods1::smGetSj2(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    return getSj(VarIn, VarOut, false);
}

// What smExCmd and the four document writes share: records read, operator and right
// checked on a pooled connection, the body run in one transaction and committed,
// then the refresh queries run and the command relayed. The body answers a
// refusal text, or a null text to commit; it names the refresh queries to relay.
template <class In, class Out, class Body>
bool TServerMethods1::write(const TWriteRules &rules, const RemoteValue &VarIn, RemoteValue &VarOut,
                            Body body)
{
    In in;
    Out out;
    const auto answer = [&](const QString &reStr, bool result) {
        out.ReStr = reStr;
        VarOut = out.pack();
        return result;
    };
    if (!in.unpack(VarIn) || !out.unpack(VarOut)) {
        log(Wire::MethodName(rules.method) + QStringLiteral(": ") + ParamShapeError, LogSite::BadParams);
        return answer(ParamShapeError, false);
    }
    DbConGuard guard;
    if (!getCon(in.DbDir, guard)) {
        log(QStringLiteral("GetDbConFail"), LogSite::QxGetCon);
        return answer(QStringLiteral("服务器错误2"), false);
    }

    RemoteValue openSql; // none unless the body names them
    try {
        // The operator is checked in the write's own transaction: one transaction start
        // less per write, and each start costs the engine a synchronous page write.
        FbTransaction tr(guard->SqlCon);
        QString reStr;
        if (!CheckQx(tr, in.User, in.NeedQx, reStr))
            return answer(reStr, false);
        const QString refusal = body(in, out, tr, openSql);
        if (!refusal.isNull())
            return answer(refusal, false); // the transaction rolls back as it ends
        // A commit mostly waits for the disk; another call may use the engine meanwhile.
        guard->PauseForDisk();
        tr.commit();
        guard->ResumeAfterDisk();
    } catch (const std::exception &e) {
        log(Wire::MethodName(rules.method) + QStringLiteral(": ") + errorText(e), LogSite::TransactionStart);
        return answer(rules.engineFailText.isNull() ? rules.engineFailPrefix + errorText(e)
                                                    : rules.engineFailText,
                      false);
    }

    try {
        ShuaXinFaSong(in.Id, out.Cmd, *guard.get(), openSql);
    } catch (const std::exception &e) {
        log(errorText(e), rules.relaySite);
        return answer(rules.relayFailText, !rules.relayFailureFails);
    }
    return answer(out.ReStr, true);
}

// Runs the statements in order; the first that fails refuses the write with its
// engine text behind `prefix`.
QString TServerMethods1::runStatements(FbTransaction &tr, const QStringList &sqls, qint64 site,
                                       const QString &prefix)
{
    for (const QString &sql : sqls) {
        try {
            tr.execute(sql);
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" sql: ") + sql, site);
            const QString reason = prefix + errorText(e);
            return reason.isEmpty() ? DbOperationFailed : reason;
        }
    }
    return {};
}

// Reads yx and ydy of one document; a refusal text when the query fails.
QString TServerMethods1::readFlags(FbTransaction &tr, const QString &table, const QString &lsh, qint64 site,
                                   DataPacket &flags)
{
    const QString sql = flagsSql(table, lsh);
    try {
        if (!BianHao::IsPlainIdentifier(table))
            throw FbError(QStringLiteral("单据表名无效"));
        flags = tr.select(sql);
    } catch (const std::exception &e) {
        log(errorText(e) + QStringLiteral(" sql:") + sql, site);
        return DocQueryFailed;
    }
    return {};
}

bool TServerMethods1::smExCmd(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    const TWriteRules rules{Wire::Method::smExCmd, SqlErrorMark,    QString(),
                            LogSite::ExCmdRelay,   SyncFailedExCmd, true};
    return write<TsmExCmd_in, TsmWrite_out>(
        rules, VarIn, VarOut, [&](TsmExCmd_in &in, TsmWrite_out &, FbTransaction &tr, RemoteValue &openSql) {
            openSql = in.OpenSql;
            return runStatements(tr, Wire::UnpackTexts(in.ExeSql), LogSite::ExCmdStatement, SqlErrorMark);
        });
}

bool TServerMethods1::smExCmd2(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmExCmd_in in;
    TsmWrite_out out;
    const auto answer = [&](const QString &reStr, bool result) {
        out.ReStr = reStr;
        VarOut = out.pack();
        return result;
    };
    if (!in.unpack(VarIn) || !out.unpack(VarOut)) {
        log(QStringLiteral("smExCmd2: ") + ParamShapeError, LogSite::BadParams);
        return answer(ParamShapeError, false);
    }
    DbConGuard guard;
    if (!getCon(in.DbDir, guard)) {
        log(QStringLiteral("GetDbConFail"), LogSite::ExCmd2Con);
        return answer(QStringLiteral("服务器错误2"), false);
    }
    // Only a known operator may write, even for best-effort statements; the right
    // itself is not checked here.
    QString reStr;
    if (!CheckUser(guard->SqlCon, in.User, reStr)) {
        guard.release();
        return answer(reStr, false);
    }

    try {
        FbTransaction tr(guard->SqlCon);
        for (const QString &sql : Wire::UnpackTexts(in.ExeSql)) {
            try {
                tr.execute(sql);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" ML:") + sql, LogSite::ExCmd2Statement);
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ExCmd2Commit);
        return answer(SqlErrorMark + errorText(e), false);
    }
    return answer(out.ReStr, true);
}

bool TServerMethods1::smGetNewBianHao(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmGetNewBianHao_in in;
    if (!in.unpack(VarIn)) {
        log(QStringLiteral("smGetNewBianHao: ") + ParamShapeError, LogSite::BadParams);
        VarOut = ParamShapeError;
        return false;
    }
    DbConGuard guard;
    if (!getCon(in.DbDir, guard)) {
        VarOut = QStringLiteral("服务端错误2");
        log(QStringLiteral("GetDbConFail"), LogSite::NewBianHaoCon);
        return false;
    }
    try {
        FbTransaction tr(guard->SqlCon, {FbTransactionOptions::Isolation::ReadCommitted, true, -1});
        TBianHaoGuiZeInfo rule;
        if (!ReadBianHaoGuiZe(tr, in.StName, rule)) {
            VarOut = QStringLiteral("取编号规则失败！");
            return false;
        }
        const QString number = FormNewBianHao(tr, in.StName, rule, m_context.clock().date());
        VarOut = number;
        return !number.isEmpty();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        VarOut = QStringLiteral("取编号规则失败！");
        return false;
    }
}

bool TServerMethods1::smDjbcA(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    const TWriteRules rules{Wire::Method::smDjbcA, QString(),     QString(),
                            LogSite::DjbcARelay,   SyncFailedDoc, false};
    // Outlives the write's transaction: the number stays reserved until it has ended.
    TBianHaoLocks::Reservation number;
    return write<TsmDjbcA_in, TsmDjbcA_out>(
        rules, VarIn, VarOut,
        [&](TsmDjbcA_in &in, TsmDjbcA_out &out, FbTransaction &tr, RemoteValue &openSql) {
            TBianHaoGuiZeInfo rule;
            if (!ReadBianHaoGuiZe(tr, in.StName, rule))
                return QStringLiteral("取得编号规则失败！");
            const QDateTime now = m_context.clock();
            number = m_numbering.Take(
                in.DbDir.toLower(), in.StName,
                [&] { return FormNewBianHao(tr, in.StName, rule, now.date()); },
                [&](const QString &taken) {
                    return BianHao::NextNumber(BianHao::Stem(rule, now.date()), rule.Sun, taken);
                });
            const QString djbh = number.Number();
            if (djbh.isEmpty())
                return QStringLiteral("取得新编号失败！");
            if (BianHao::OutgrowsRule(djbh, BianHao::Stem(rule, now.date()), rule.Sun) &&
                NumberExists(tr, in.StName, djbh))
                return RunningDigitsUsedUp;
            const QString lsh = m_lsh.Next(now);

            QStringList sqls = Wire::UnpackTexts(in.ExeSql);
            for (QString &sql : sqls) {
                sql = sql.trimmed();
                sql.replace(QStringLiteral("||D|J|B|H||"), djbh);
                sql.replace(QStringLiteral("||L|S|H||"), lsh);
            }
            const QString refusal = runStatements(tr, sqls, LogSite::DjbcAStatement);
            if (!refusal.isNull())
                return refusal;
            out.Lsh = lsh;
            openSql = in.OpenSql;
            for (int i = openSql.lowBound(); i <= openSql.highBound(); ++i)
                openSql.set(i, openSql.at(i).toText().replace(QStringLiteral("||L|S|H||"), lsh));
            return QString();
        });
}

bool TServerMethods1::smDjbcU(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    const TWriteRules rules{Wire::Method::smDjbcU, QString(),     QString(),
                            LogSite::DjbcURelay,   SyncFailedDoc, false};
    return write<TsmDjbcU_in, TsmWrite_out>(
        rules, VarIn, VarOut, [&](TsmDjbcU_in &in, TsmWrite_out &, FbTransaction &tr, RemoteValue &openSql) {
            DataPacket flags;
            QString refusal = readFlags(tr, in.StName, in.Lsh, LogSite::DjbcUQuery, flags);
            if (!refusal.isNull())
                return refusal;
            if (flags.rowCount() != 1)
                return DocMissing;
            if (flags.value(0, QStringLiteral("yx")).toInt() != 1)
                return QStringLiteral("此单据已作废！");
            if (flags.value(0, QStringLiteral("ydy")).toInt() == 1)
                return QStringLiteral("此单据已打印，如需修改请先置本单为未打印！");
            QStringList sqls = Wire::UnpackTexts(in.ExeSql);
            for (QString &sql : sqls)
                sql = sql.trimmed();
            openSql = in.OpenSql;
            return runStatements(tr, sqls, LogSite::DjbcUStatement);
        });
}

bool TServerMethods1::smDjZfHf(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    const TWriteRules rules{Wire::Method::smDjZfHf, QString(),     DbOperationFailed,
                            LogSite::ZfHfRelay,     SyncFailedDoc, false};
    return write<TsmDjZfHf_in, TsmWrite_out>(
        rules, VarIn, VarOut, [&](TsmDjZfHf_in &in, TsmWrite_out &, FbTransaction &tr, RemoteValue &openSql) {
            DataPacket flags;
            const QString refusal = readFlags(tr, in.Tbname, in.Lsh, LogSite::ZfHfQuery, flags);
            if (!refusal.isNull())
                return refusal;
            if (flags.rowCount() != 1)
                return DocMissing;
            const int yx = flags.value(0, QStringLiteral("yx")).toInt();
            const int ydy = flags.value(0, QStringLiteral("ydy")).toInt();
            if (!in.YouXiao && ydy == 1)
                return QStringLiteral("此单据已打印，如需作废请先将本单置为未打印！");
            openSql = in.OpenSql;
            const int wanted = in.YouXiao ? 1 : 0;
            if (yx == wanted)
                return QString();
            const QString update = QStringLiteral("update ") + in.Tbname + QStringLiteral(" set yx = ") +
                                   QString::number(wanted) + QStringLiteral(" where lsh = ") +
                                   QuotedStr(in.Lsh);
            return runStatements(tr, {update}, LogSite::ZfHfStatement).isNull() ? QString()
                                                                                : DbOperationFailed;
        });
}

bool TServerMethods1::smDjSc(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    const TWriteRules rules{Wire::Method::smDjSc, QString(),     DbOperationFailed,
                            LogSite::ScRelay,     SyncFailedDoc, false};
    return write<TsmDjSc_in, TsmWrite_out>(
        rules, VarIn, VarOut, [&](TsmDjSc_in &in, TsmWrite_out &, FbTransaction &tr, RemoteValue &) {
            DataPacket flags;
            const QString refusal = readFlags(tr, in.Tbname, in.Lsh, LogSite::ScQuery, flags);
            if (!refusal.isNull())
                return refusal;
            // A serial number that does not exist leaves nothing to delete: success.
            if (flags.rowCount() != 1)
                return QString();
            if (flags.value(0, QStringLiteral("ydy")).toInt() == 1)
                return QStringLiteral("此单据已打印，如需删除请先将本单置未打印！");
            const QString del = QStringLiteral("delete from ") + in.Tbname + QStringLiteral(" where lsh = ") +
                                QuotedStr(in.Lsh);
            return runStatements(tr, {del}, LogSite::ScStatement).isNull() ? QString() : DbOperationFailed;
        });
}

bool TServerMethods1::mbWrite(const RemoteValue &VarIn, RemoteValue &VarOut, bool replace)
{
    TsmMb_in in;
    if (!in.unpack(VarIn)) {
        log(QStringLiteral("smMb: ") + ParamShapeError, LogSite::BadParams);
        VarOut = TsmMb_out{ParamShapeError}.pack();
        return false;
    }
    const auto answer = [&VarOut](const QString &reStr, bool result) {
        VarOut = TsmMb_out{reStr}.pack();
        return result;
    };
    QString reStr;
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, reStr))
        return answer(reStr, false);

    bool ok = false;
    const DataPacket mb = DataPacket::fromBinary(in.Mb.toBytes(), &ok);
    if (!ok || in.Mb.kind() != RemoteValue::Kind::Bytes)
        return answer(QStringLiteral("模板数据格式错误！"), false);
    const QByteArray blob =
        mb.rowCount() > 0 ? mb.value(0, QStringLiteral("mb")).toByteArray() : QByteArray();

    const QString where = QStringLiteral(" where mblx = ") + QuotedStr(in.MbLx) +
                          QStringLiteral(" and mbm = ") + QuotedStr(in.Mbm);
    try {
        FbTransaction tr(guard->SqlCon);
        const QString sql = QStringLiteral("select mblx from dymb") + where;
        DataPacket existing;
        try {
            existing = tr.select(sql);
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::MbQuery);
            return answer(QStringLiteral("查询此模板时失败！"), false);
        }
        QString write;
        if (replace) {
            if (existing.rowCount() != 1)
                return answer(QStringLiteral("此模板不存在！"), false);
            write = QStringLiteral("update dymb set mb = :mbb") + where;
        } else {
            if (existing.rowCount() > 0)
                return answer(QStringLiteral("存在相同名称的模板！"), false);
            write = QStringLiteral("insert into dymb(mblx, mbm, mb) values (") + QuotedStr(in.MbLx) +
                    QStringLiteral(",") + QuotedStr(in.Mbm) + QStringLiteral(", :mbb)");
        }
        try {
            tr.execute(write, blob);
        } catch (const std::exception &e) {
            log(errorText(e), LogSite::MbStatement);
            tr.rollback();
            return answer(SqlErrorMark + errorText(e), false);
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        return answer(SqlErrorMark + errorText(e), false);
    }
    return answer(reStr, true);
}

bool TServerMethods1::smMbXg(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    return mbWrite(VarIn, VarOut, true);
}

bool TServerMethods1::smMbJr(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    return mbWrite(VarIn, VarOut, false);
}

bool TServerMethods1::smExit(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    Q_UNUSED(VarOut);
    TsmExit_in in;
    if (!in.unpack(VarIn)) {
        log(QStringLiteral("smExit: ") + ParamShapeError, LogSite::ExitUnpack);
        return false;
    }
    try {
        return m_context.sessions->FreeSc(in.Id);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ExitUnpack);
        return false;
    }
}
