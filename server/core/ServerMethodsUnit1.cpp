#include "ServerMethodsUnit1.h"

#include "BianHaoGuiZe.h"
#include "DataPacket.h"
#include "FbAttachment.h"
#include "FbError.h"
#include "FbTransaction.h"
#include "Log.h"
#include "RegistryConnection.h"
#include "ServerClass.h"
#include "ServerLogSites.h"
#include "ServerMethodsParams.h"
#include "SqlText.h"

#include <QCryptographicHash>

#include <algorithm>

using namespace ServerParams;

namespace {

// Prefix that the clients look for in the reason of a failed query or write.
const QString SqlErrorMark = QStringLiteral("201101261431");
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

// The statements of a packed array in index order.
QList<QString> statements(const RemoteValue &array)
{
    QList<QString> list;
    for (const RemoteValue &e : array.elements())
        list.append(e.toText());
    return list;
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
    // Prepared once per connection; the name is a parameter, never part of the text.
    // Widened so that an over-long name is simply unknown rather than an error.
    static const QString sql = QStringLiteral("select ygxm, mm, Qx from czy where ygxm = cast(? as varchar(8191))");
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
        return false;
    }
    QString mm = result.value(0, QStringLiteral("mm")).toString();
    if (mm.isEmpty())
        mm = emptyPasswordDigest();
    if (user.Pass != mm) {
        reason = QStringLiteral("用户密码错误！");
        return false;
    }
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
    bool known = false;
    try {
        known = CheckUser(guard->ReadTransaction(), user, reason);
    } catch (const std::exception &e) {
        reason = QStringLiteral("用户验证失败！");
        log(errorText(e), LogSite::UserCheckQuery);
    }
    if (!known) {
        guard.release();
        return false;
    }
    if (user.GetQuanXian(NeedQx))
        return true;
    guard.release();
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
    TsmDlYz_Out out;
    if (VarIn.isArray() || !Read(VarOut, out)) {
        log(QStringLiteral("smDlYz: ") + ParamShapeError, LogSite::BadParams);
        out.ReStr = ParamShapeError;
        VarOut = DlYzOut(out);
        return false;
    }
    const QString dbDir = VarIn.toText();

    DbConGuard guard;
    if (!getCon(dbDir, guard)) {
        out.ReStr = QStringLiteral("服务端出错！1");
        log(QStringLiteral("GetFail1"), LogSite::DlYzCon);
        VarOut = DlYzOut(out);
        return false;
    }
    QString reason;
    const bool ok = CheckUser(guard->SqlCon, out.YhOle, reason);
    guard.release();
    if (!ok) {
        out.ReStr = reason;
        VarOut = DlYzOut(out);
        return false;
    }

    m_context.sessions->AddSc(out.Id, dbDir);
    TCommandInfo loggedIn;
    loggedIn.MessageID = 1142;
    loggedIn.Par1 = out.YhOle.Name;
    loggedIn.Par2 = out.Id;
    m_context.sessions->AddCmd(out.Id, dbDir, loggedIn);

    VarOut = DlYzOut(out);
    return true;
}

bool TServerMethods1::getSj(const RemoteValue &VarIn, RemoteValue &VarOut, bool binary)
{
    TsmGetSj_in in;
    if (!Read(VarIn, in)) {
        log(QStringLiteral("smGetSj: ") + ParamShapeError, LogSite::BadParams);
        VarOut = RemoteValue::array({ParamShapeError, RemoteValue()});
        return false;
    }
    QString reStr;
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, reStr)) {
        VarOut = RemoteValue::array({reStr, RemoteValue()});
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
            VarOut = RemoteValue::array({QStringLiteral("201101261431数据库查询失败！"), jgData});
            return false;
        }
    }
    VarOut = RemoteValue::array({reStr, jgData});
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

bool TServerMethods1::smExCmd(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmExCmd_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, false, out)) {
        log(QStringLiteral("smExCmd: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOut(ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, out.ReStr)) {
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }

    try {
        FbTransaction tr(guard->SqlCon);
        for (const QString &sql : statements(in.ExeSql)) {
            try {
                tr.execute(sql);
            } catch (const std::exception &e) {
                out.ReStr = SqlErrorMark + errorText(e);
                log(errorText(e) + QStringLiteral(" ML:") + sql, LogSite::ExCmdStatement);
                tr.rollback();
                VarOut = WriteOut(out.ReStr, out.Cmd);
                return false;
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        out.ReStr = SqlErrorMark + errorText(e);
        log(errorText(e), LogSite::TransactionStart);
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }

    bool result = true;
    try {
        ShuaXinFaSong(in.Id, out.Cmd, *guard.get(), in.OpenSql);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ExCmdRelay);
        out.ReStr = SyncFailedExCmd;
        result = false;
    }
    VarOut = WriteOut(out.ReStr, out.Cmd);
    return result;
}

bool TServerMethods1::smExCmd2(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmExCmd_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, false, out)) {
        log(QStringLiteral("smExCmd2: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOut(ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!getCon(in.DbDir, guard)) {
        out.ReStr = QStringLiteral("服务器错误2");
        log(QStringLiteral("GetDbConFail"), LogSite::ExCmd2Con);
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }
    // Only a known operator may write, even for best-effort statements; the right
    // itself is not checked here.
    if (!CheckUser(guard->SqlCon, in.User, out.ReStr)) {
        guard.release();
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }

    try {
        FbTransaction tr(guard->SqlCon);
        for (const QString &sql : statements(in.ExeSql)) {
            try {
                tr.execute(sql);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" ML:") + sql, LogSite::ExCmd2Statement);
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        out.ReStr = SqlErrorMark + errorText(e);
        log(errorText(e), LogSite::ExCmd2Commit);
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }
    VarOut = WriteOut(out.ReStr, out.Cmd);
    return true;
}

bool TServerMethods1::smGetNewBianHao(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmGetNewBianHao_in in;
    if (!Read(VarIn, in)) {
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
    TsmDjbcA_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, true, out)) {
        log(QStringLiteral("smDjbcA: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOutWithLsh(out.Lsh, ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, out.ReStr)) {
        VarOut = WriteOutWithLsh(out.Lsh, out.ReStr, out.Cmd);
        return false;
    }
    const auto fail = [&](const QString &reason) {
        VarOut = WriteOutWithLsh(out.Lsh, reason, out.Cmd);
        return false;
    };

    QString lsh;
    try {
        // Declared before the transaction: the number stays reserved until it has ended.
        TBianHaoLocks::Reservation number;
        FbTransaction tr(guard->SqlCon);
        TBianHaoGuiZeInfo rule;
        if (!ReadBianHaoGuiZe(tr, in.StName, rule))
            return fail(QStringLiteral("取得编号规则失败！"));
        const QDateTime now = m_context.clock();
        number = m_numbering.Take(
            guard->DbDir(), in.StName, [&] { return FormNewBianHao(tr, in.StName, rule, now.date()); },
            [&](const QString &taken) {
                return BianHao::NextNumber(BianHao::Stem(rule, now.date()), rule.Sun, taken);
            });
        const QString djbh = number.Number();
        if (djbh.isEmpty())
            return fail(QStringLiteral("取得新编号失败！"));
        lsh = m_lsh.Next(now);

        for (QString sql : statements(in.ExeSql)) {
            sql = sql.trimmed();
            sql.replace(QStringLiteral("||D|J|B|H||"), djbh);
            sql.replace(QStringLiteral("||L|S|H||"), lsh);
            try {
                tr.execute(sql);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" sql: ") + sql, LogSite::DjbcAStatement);
                tr.rollback();
                return fail(errorText(e));
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        return fail(errorText(e));
    }

    RemoteValue openSql = in.OpenSql;
    for (int i = openSql.lowBound(); i <= openSql.highBound(); ++i)
        openSql.set(i, openSql.at(i).toText().replace(QStringLiteral("||L|S|H||"), lsh));
    try {
        ShuaXinFaSong(in.ID, out.Cmd, *guard.get(), openSql);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::DjbcARelay);
        out.ReStr = SyncFailedDoc;
    }
    VarOut = WriteOutWithLsh(lsh, out.ReStr, out.Cmd);
    return true;
}

bool TServerMethods1::smDjbcU(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmDjbcU_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, false, out)) {
        log(QStringLiteral("smDjbcU: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOut(ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, out.ReStr)) {
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }
    const auto fail = [&](const QString &reason) {
        VarOut = WriteOut(reason, out.Cmd);
        return false;
    };

    try {
        FbTransaction tr(guard->SqlCon);
        const QString sql = flagsSql(in.StName, in.Lsh);
        DataPacket flags;
        try {
            if (!BianHao::IsPlainIdentifier(in.StName))
                throw FbError(QStringLiteral("单据表名无效"));
            flags = tr.select(sql);
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::DjbcUQuery);
            return fail(DocQueryFailed);
        }
        if (flags.rowCount() != 1)
            return fail(DocMissing);
        if (flags.value(0, QStringLiteral("yx")).toInt() != 1)
            return fail(QStringLiteral("此单据已作废！"));
        if (flags.value(0, QStringLiteral("ydy")).toInt() == 1)
            return fail(QStringLiteral("此单据已打印，如需修改请先置本单为未打印！"));

        for (QString statement : statements(in.ExeSql)) {
            statement = statement.trimmed();
            try {
                tr.execute(statement);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" sql: ") + statement, LogSite::DjbcUStatement);
                tr.rollback();
                return fail(errorText(e));
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        return fail(errorText(e));
    }

    try {
        ShuaXinFaSong(in.ID, out.Cmd, *guard.get(), in.OpenSql);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::DjbcURelay);
        out.ReStr = SyncFailedDoc;
    }
    VarOut = WriteOut(out.ReStr, out.Cmd);
    return true;
}

bool TServerMethods1::smDjZfHf(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmDjZfHf_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, false, out)) {
        log(QStringLiteral("smDjZfHf: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOut(ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, out.ReStr)) {
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }
    const auto fail = [&](const QString &reason) {
        VarOut = WriteOut(reason, out.Cmd);
        return false;
    };

    try {
        FbTransaction tr(guard->SqlCon);
        const QString sql = flagsSql(in.Tbname, in.Lsh);
        DataPacket flags;
        try {
            if (!BianHao::IsPlainIdentifier(in.Tbname))
                throw FbError(QStringLiteral("单据表名无效"));
            flags = tr.select(sql);
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::ZfHfQuery);
            return fail(DocQueryFailed);
        }
        if (flags.rowCount() != 1)
            return fail(DocMissing);
        const int yx = flags.value(0, QStringLiteral("yx")).toInt();
        const int ydy = flags.value(0, QStringLiteral("ydy")).toInt();
        if (!in.YouXiao && ydy == 1)
            return fail(QStringLiteral("此单据已打印，如需作废请先将本单置为未打印！"));

        QString update;
        if (in.YouXiao && yx != 1)
            update = QStringLiteral("update ") + in.Tbname + QStringLiteral(" set yx = 1 where lsh = ") +
                     QuotedStr(in.Lsh);
        else if (!in.YouXiao && yx != 0)
            update = QStringLiteral("update ") + in.Tbname + QStringLiteral(" set yx = 0 where lsh = ") +
                     QuotedStr(in.Lsh);
        if (!update.isEmpty()) {
            try {
                tr.execute(update);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" sql: ") + update, LogSite::ZfHfStatement);
                tr.rollback();
                return fail(DbOperationFailed);
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        return fail(DbOperationFailed);
    }

    try {
        ShuaXinFaSong(in.ID, out.Cmd, *guard.get(), in.OpenSql);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ZfHfRelay);
        out.ReStr = SyncFailedDoc;
    }
    VarOut = WriteOut(out.ReStr, out.Cmd);
    return true;
}

bool TServerMethods1::smDjSc(const RemoteValue &VarIn, RemoteValue &VarOut)
{
    TsmDjSc_in in;
    TsmWrite_out out;
    if (!Read(VarIn, in) || !ReadWriteOut(VarOut, false, out)) {
        log(QStringLiteral("smDjSc: ") + ParamShapeError, LogSite::BadParams);
        VarOut = WriteOut(ParamShapeError, out.Cmd);
        return false;
    }
    DbConGuard guard;
    if (!CheckQxWithCon(in.DbDir, in.User, in.NeedQx, guard, out.ReStr)) {
        VarOut = WriteOut(out.ReStr, out.Cmd);
        return false;
    }
    const auto fail = [&](const QString &reason) {
        VarOut = WriteOut(reason, out.Cmd);
        return false;
    };

    try {
        FbTransaction tr(guard->SqlCon);
        const QString sql = flagsSql(in.Tbname, in.Lsh);
        DataPacket flags;
        try {
            if (!BianHao::IsPlainIdentifier(in.Tbname))
                throw FbError(QStringLiteral("单据表名无效"));
            flags = tr.select(sql);
        } catch (const std::exception &e) {
            log(errorText(e) + QStringLiteral(" sql:") + sql, LogSite::ScQuery);
            return fail(DocQueryFailed);
        }
        // A serial number that does not exist leaves nothing to delete: success.
        if (flags.rowCount() == 1) {
            if (flags.value(0, QStringLiteral("ydy")).toInt() == 1)
                return fail(QStringLiteral("此单据已打印，如需删除请先将本单置未打印！"));
            const QString del = QStringLiteral("delete from ") + in.Tbname + QStringLiteral(" where lsh = ") +
                                QuotedStr(in.Lsh);
            try {
                tr.execute(del);
            } catch (const std::exception &e) {
                log(errorText(e) + QStringLiteral(" sql: ") + del, LogSite::ScStatement);
                tr.rollback();
                return fail(DbOperationFailed);
            }
        }
        tr.commit();
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::TransactionStart);
        return fail(DbOperationFailed);
    }

    try {
        m_context.sessions->AddCmd(in.ID, guard->DbDir(), out.Cmd);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ScRelay);
        out.ReStr = SyncFailedDoc;
    }
    VarOut = WriteOut(out.ReStr, out.Cmd);
    return true;
}

bool TServerMethods1::mbWrite(const RemoteValue &VarIn, RemoteValue &VarOut, bool replace)
{
    TsmMb_in in;
    if (!Read(VarIn, in)) {
        log(QStringLiteral("smMb: ") + ParamShapeError, LogSite::BadParams);
        VarOut = RemoteValue::array({ParamShapeError});
        return false;
    }
    const auto answer = [&VarOut](const QString &reStr, bool result) {
        VarOut = RemoteValue::array({reStr});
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
    QString id;
    if (!ReadExitId(VarIn, id)) {
        log(QStringLiteral("smExit: ") + ParamShapeError, LogSite::ExitUnpack);
        return false;
    }
    try {
        return m_context.sessions->FreeSc(id);
    } catch (const std::exception &e) {
        log(errorText(e), LogSite::ExitUnpack);
        return false;
    }
}
