#include "SuJuMuKuai.h"

#include "AccountSetDb.h"
#include "BaseForm.h"
#include "ClientGlobals.h"
#include "DenLu.h"
#include "FbError.h"
#include "FuWuQiPeiZhi.h"
#include "Log.h"
#include "Messages.h"
#include "Net.h"
#include "XtszInfo.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <exception>

TDm1 *Dm1 = nullptr;

namespace {

// Error numbers of the logging sites.
enum : qint64 {
    ErrGetSjPack = 201103211429,
    ErrGetSjCall = 201104061732,
    ErrGetSjUnpack = 201103211626,
    ErrGetSjFalse = 2011040651736,
    ErrExcSqlPack = 201103211437,
    ErrWriteCall = 201101251618,
    ErrExcSqlUnpack = 201103211625,
    ErrDjbcAUnpack = 201103211634,
    ErrDjBcUUnpack = 201103211635,
    ErrDjZfHfUnpack = 201104072309,
    ErrDjScUnpack = 201104072310,
    ErrMbUnpack = 201103211635,
    ErrBianHaoPack = 201103211637,
    ErrBianHaoFalse = 201102121459,
    ErrListCall = 201104061607,
    ErrDlYzPack = 201103211348,
    ErrDlYzCall = 201104061655,
    ErrDlYzUnpack = 201104061657,
    ErrExitPack = 201105060825,
    ErrExitFalse = 201105060826,
    ErrExitCall = 201105060831,
};

const QString ConnectionBroken = QStringLiteral("连接异常！201103261437");

QString asText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// [ReStr, Cmd] or [Lsh, ReStr, Cmd].
bool unpackWriteOut(const RemoteValue &out, bool withLsh, QString &lsh, QString &reStr, TCommandInfo &cmd,
                    QString &error)
{
    const int n = withLsh ? 3 : 2;
    if (!out.isArray() || out.count() != n) {
        error = QStringLiteral("应答不是 %1 个元素的数组").arg(n);
        return false;
    }
    const int base = out.lowBound();
    try {
        cmd = CmdInfoFromOle(out.at(base + n - 1));
    } catch (const std::exception &e) {
        error = asText(e);
        return false;
    }
    if (withLsh)
        lsh = out.at(base).toText();
    reStr = out.at(base + n - 2).toText();
    return true;
}

} // namespace

RemoteValue SqlArray(const QStringList &texts)
{
    QList<RemoteValue> elements;
    elements.reserve(texts.size());
    for (const QString &s : texts)
        elements.append(RemoteValue(s));
    return RemoteValue::array(elements);
}

RemoteValue OpenSqlValue(const QStringList &texts)
{
    return texts.isEmpty() ? RemoteValue(qint32(0)) : SqlArray(texts);
}

TDm1::TDm1(QObject *parent) : QObject(parent)
{
    fClientID.clear();
    IsWangLuo = true;
    AskBeforeClose = true;
    Dm1 = this;
    connect(&m_tmr1, &QTimer::timeout, this, &TDm1::tmr1Timer);
    m_tmr1.start(FirstTickMs);
}

TDm1::~TDm1()
{
    m_tmr1.stop();
    StopCmdThread();
    FServerMethods1Client.reset();
    SqlCon1.close();
    m_cache.close();
    if (Dm1 == this)
        Dm1 = nullptr;
}

bool TDm1::Call(const std::function<bool(TServerMethods1Client &)> &call, bool &result, QString &error)
{
    result = false;
    if (!FServerMethods1Client) {
        error = QStringLiteral("未连接到服务器");
        return false;
    }
    try {
        result = call(*FServerMethods1Client);
        return true;
    } catch (const RemoteError &e) {
        error = e.text();
    } catch (const std::exception &e) {
        error = asText(e);
    }
    return false;
}

void TDm1::AddConnectionLostCommand()
{
    fCmdList.AddCommand(CmdLostConnection, RemoteValue(), RemoteValue(), RemoteValue());
}

bool TDm1::StartCmdThread()
{
    StopCmdThread();
    fCmdHread = std::make_unique<TGetCmdHread>(SqlConHread, fClientID, fCmdList, AppInfo.LogFile);
    fCmdHread->start();
    return true;
}

void TDm1::StopCmdThread()
{
    if (!fCmdHread)
        return;
    fCmdHread->RequestStop();
    while (!fCmdHread->HasStoped() && fCmdHread->isRunning())
        QThread::msleep(10);
    fCmdHread->wait();
    fCmdHread.reset();
}

void TDm1::CloseConnections()
{
    try {
        SqlCon1.close();
        FServerMethods1Client.reset();
        StopCmdThread();
    } catch (...) {
        // Nothing here may keep the user from reconnecting.
    }
}

void TDm1::Disconnect()
{
    CloseConnections();
}

bool TDm1::dmConToServer()
{
    TfrmFuWuQiPeiZhi dialog;
    for (;;) {
        CloseConnections();
        dialog.HadSave = false;
        dialog.exec();
        if (!dialog.HadSave)
            return false;

        QString host = AppInfo.HostName;
        if (AppInfo.LianJieLeiXin == 1)
            host = HostToIp(host);
        SqlConHread.HostName = host;
        SqlConHread.Port = quint16(AppInfo.SuJuFuWuDuanKou);
        SqlConHread.Password = ConnectionPassword();

        QString error;
        if (SqlCon1.open(SqlConHread.HostName, SqlConHread.Port, SqlConHread.Password, OpenTimeoutMs,
                         error)) {
            SqlCon1.setCallTimeout(CallTimeoutMs);
            FServerMethods1Client = std::make_unique<TServerMethods1Client>(&SqlCon1);
            return true;
        }
        MsgHint(QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！") + error);
    }
}

bool TDm1::dmGetZtList(QString &XmlData)
{
    RemoteValue out;
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return p.smGetZtLst(out); }, result, error)) {
        MsgErrorLog(QStringLiteral("网络错误！"), error, AppInfo.LogFile, ErrListCall);
        return false;
    }
    XmlData = out.toText();
    return result;
}

bool TDm1::dmGetUserNameList(QString &XmlData)
{
    RemoteValue in;
    try {
        in = RemoteValue(CurZtDir);
    } catch (const std::exception &e) {
        MsgHint(QStringLiteral("数据转换失败！") + asText(e));
        return false;
    }
    RemoteValue out;
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return p.smGetYhLb(in, out); }, result, error)) {
        MsgErrorLog(QStringLiteral("网络错误！"), error, AppInfo.LogFile, ErrListCall);
        return false;
    }
    XmlData = out.toText();
    return result;
}

bool TDm1::dmDenLuYanZen(const QString &UserName, const QString &UserPass, QString &ReStr)
{
    TUser user;
    user.Name = UserName;
    user.Pass = UserPass;
    RemoteValue in, out;
    try {
        in = RemoteValue(CurZtDir);
        out = RemoteValue::array({fClientID, ReStr, user.ToOle()});
    } catch (const std::exception &e) {
        ReStr = QStringLiteral("数据转换出错201103211348！");
        WriteLog(QStringLiteral("数据转换出错！") + asText(e), AppInfo.LogFile, ErrDlYzPack);
        return false;
    }
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return p.smDlYz(in, out); }, result, error)) {
        MsgErrorLog(QStringLiteral("网络错误！"), error, AppInfo.LogFile, ErrDlYzCall);
        return false;
    }
    if (!out.isArray() || out.count() != 3 || !user.FromOle(out.at(out.lowBound() + 2))) {
        MsgErrorLog(QStringLiteral("取结果集失败！"), QStringLiteral("登录应答格式错误"), AppInfo.LogFile,
                    ErrDlYzUnpack);
        return false;
    }
    ReStr = out.at(out.lowBound() + 1).toText();
    if (result) {
        fClientID = out.at(out.lowBound()).toText();
        CurUser = user;
        StartCmdThread();
    }
    return result;
}

bool TDm1::DoGetSj(bool binary, const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({QString(), CurUser.ToOle(), qint32(NeedQx), SqlArray(Sql), CurZtDir});
        out = RemoteValue::array({QString(), RemoteValue()});
    } catch (const std::exception &e) {
        MsgErrorLog(QStringLiteral("数据转换失败！"), asText(e), AppInfo.LogFile, ErrGetSjPack);
        return false;
    }
    bool result = false;
    QString error;
    const bool called =
        Call([&](TServerMethods1Client &p) { return binary ? p.smGetSj1(in, out) : p.smGetSj2(in, out); },
             result, error);
    if (!called) {
        MsgErrorLog(QStringLiteral("网络错误！"), error, AppInfo.LogFile, ErrGetSjCall);
        AddConnectionLostCommand();
        return false;
    }
    if (!out.isArray() || out.count() != 2) {
        MsgErrorLog(QStringLiteral("结果集转换失败！"), QStringLiteral("查询应答格式错误"), AppInfo.LogFile,
                    ErrGetSjUnpack);
        return false;
    }
    if (!result) {
        const QString reStr = out.at(out.lowBound()).toText();
        MsgErrorLog(QStringLiteral("数据查询失败！") + reStr, reStr, AppInfo.LogFile, ErrGetSjFalse);
        return false;
    }
    const RemoteValue jg = out.at(out.lowBound() + 1);
    QList<DataPacket> packets;
    bool shapeOk = jg.isArray() && jg.count() == Sql.size();
    QString parseError;
    for (int i = 0; shapeOk && i < jg.count(); ++i) {
        const RemoteValue item = jg.at(jg.lowBound() + i);
        bool ok = false;
        packets.append(binary ? DataPacket::fromBinary(item.toBytes(), &ok, &parseError)
                              : DataPacket::fromXml(item.toText(), &ok, &parseError));
        shapeOk = ok;
    }
    if (!shapeOk) {
        MsgErrorLog(QStringLiteral("结果集转换失败！"),
                    parseError.isEmpty() ? QStringLiteral("查询结果个数不符") : parseError, AppInfo.LogFile,
                    ErrGetSjUnpack);
        return false;
    }
    JgData = packets;
    return true;
}

bool TDm1::dmGetSj1(const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData)
{
    return DoGetSj(true, Sql, NeedQx, JgData);
}

bool TDm1::dmGetSj2(const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData)
{
    return DoGetSj(false, Sql, NeedQx, JgData);
}

bool TDm1::DoExcSql(bool second, const QStringList &ExeSql, const QStringList &OpenSql,
                    const TCommandInfo &Cmd, int NeedQx, QString &ReStr)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array(
            {fClientID, CurUser.ToOle(), qint32(NeedQx), SqlArray(ExeSql), OpenSqlValue(OpenSql), CurZtDir});
        out = RemoteValue::array({QString(), CmdInfoToOle(Cmd)});
    } catch (const std::exception &e) {
        ReStr = QStringLiteral("数据转换出错！201103211437");
        WriteLog(QStringLiteral("数据转换出错！") + asText(e), AppInfo.LogFile, ErrExcSqlPack);
        return false;
    }
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return second ? p.smExCmd2(in, out) : p.smExCmd(in, out); },
              result, error)) {
        ReStr = ConnectionBroken;
        WriteLog(error, AppInfo.LogFile, ErrWriteCall);
        AddConnectionLostCommand();
        return false;
    }
    QString lsh, reStr;
    TCommandInfo cmd;
    if (!unpackWriteOut(out, false, lsh, reStr, cmd, error)) {
        ReStr = QStringLiteral("结果集转换失败！201103211625");
        WriteLog(QStringLiteral("结果集转换失败！") + error, AppInfo.LogFile, ErrExcSqlUnpack);
        return false;
    }
    ReStr = reStr;
    if (!result)
        return false;
    fCmdList.AddCommand(cmd);
    return true;
}

bool TDm1::dmExcSql(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                    int NeedQx, QString &ReStr)
{
    return DoExcSql(false, ExeSql, OpenSql, Cmd, NeedQx, ReStr);
}

bool TDm1::dmExcSql2(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                     int NeedQx, QString &ReStr)
{
    return DoExcSql(true, ExeSql, OpenSql, Cmd, NeedQx, ReStr);
}

// What the document writes share once their arguments are packed: a failed
// call counts as a lost connection, an unreadable answer gives an error box,
// success queues the command the server returned.
#define PELLOMAR_WRITE_TAIL(METHOD, WITH_LSH, BOX_TEXT, BOX_NO)                                              \
    bool result = false;                                                                                     \
    QString error;                                                                                           \
    if (!Call([&](TServerMethods1Client &p) { return p.METHOD(in, out); }, result, error)) {                 \
        ReStr = ConnectionBroken;                                                                            \
        WriteLog(error, AppInfo.LogFile, ErrWriteCall);                                                      \
        AddConnectionLostCommand();                                                                          \
        return false;                                                                                        \
    }                                                                                                        \
    QString lsh, reStr;                                                                                      \
    TCommandInfo cmd;                                                                                        \
    if (!unpackWriteOut(out, WITH_LSH, lsh, reStr, cmd, error)) {                                            \
        MsgErrorLog(QStringLiteral(BOX_TEXT), error, AppInfo.LogFile, BOX_NO);                               \
        return false;                                                                                        \
    }                                                                                                        \
    ReStr = reStr;                                                                                           \
    if (!result)                                                                                             \
        return false;                                                                                        \
    fCmdList.AddCommand(cmd);

bool TDm1::dmDjbcA(const QStringList &ExeSql, const QStringList &OpenSql, const QString &StName,
                   const TCommandInfo &Cmd, int NeedQx, QString &Lsh, QString &ReStr)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({fClientID, CurUser.ToOle(), qint32(NeedQx), SqlArray(ExeSql),
                                 OpenSqlValue(OpenSql), StName, CurZtDir});
        out = RemoteValue::array({QString(), QString(), CmdInfoToOle(Cmd)});
    } catch (const std::exception &e) {
        ReStr = QStringLiteral("数据转换失败！") + asText(e);
        return false;
    }
    PELLOMAR_WRITE_TAIL(smDjbcA, true, "转换结果集失败！", ErrDjbcAUnpack)
    Lsh = lsh;
    return true;
}

bool TDm1::dmDjBcU(const QStringList &ExeSql, const QStringList &OpenSql, const QString &Lsh,
                   const QString &StName, const TCommandInfo &Cmd, int NeedQx, QString &ReStr)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({fClientID, CurUser.ToOle(), qint32(NeedQx), SqlArray(ExeSql),
                                 OpenSqlValue(OpenSql), StName, Lsh, CurZtDir});
        out = RemoteValue::array({QString(), CmdInfoToOle(Cmd)});
    } catch (const std::exception &) {
        ReStr = QStringLiteral("数据转换出错！");
        return false;
    }
    PELLOMAR_WRITE_TAIL(smDjbcU, false, "结果集转换失败！", ErrDjBcUUnpack)
    return true;
}

bool TDm1::dmDjZfHf(const QString &Tbname, const QString &Lsh, const QStringList &OpenSql, bool YouXiao,
                    const TCommandInfo &Cmd, int NeedQx, QString &ReStr)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({fClientID, CurUser.ToOle(), qint32(NeedQx), Lsh, Tbname,
                                 OpenSqlValue(OpenSql), YouXiao, CurZtDir});
        out = RemoteValue::array({QString(), CmdInfoToOle(Cmd)});
    } catch (const std::exception &e) {
        ReStr = QStringLiteral("数据转换失败！") + asText(e);
        return false;
    }
    PELLOMAR_WRITE_TAIL(smDjZfHf, false, "转换结果集失败！", ErrDjZfHfUnpack)
    return true;
}

bool TDm1::dmDjSc(const QString &Tbname, const QString &Lsh, const TCommandInfo &Cmd, int NeedQx,
                  QString &ReStr)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({fClientID, CurUser.ToOle(), qint32(NeedQx), Lsh, Tbname, CurZtDir});
        out = RemoteValue::array({QString(), CmdInfoToOle(Cmd)});
    } catch (const std::exception &) {
        ReStr = QStringLiteral("数据转换出错！");
        return false;
    }
    // An unreadable answer is reported like the other writes' instead of
    // escaping to the caller.
    PELLOMAR_WRITE_TAIL(smDjSc, false, "结果集转换失败！", ErrDjScUnpack)
    return true;
}

#undef PELLOMAR_WRITE_TAIL

QString TDm1::dmGetNewBianHao(const QString &StName)
{
    RemoteValue in, out;
    try {
        in = RemoteValue::array({QString(), StName, CurZtDir});
        out = RemoteValue(QString());
    } catch (const std::exception &e) {
        WriteLog(asText(e), AppInfo.LogFile, ErrBianHaoPack);
        return QString();
    }
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return p.smGetNewBianHao(in, out); }, result, error)) {
        WriteLog(error, AppInfo.LogFile, ErrWriteCall);
        return QString();
    }
    if (!result) {
        WriteLog(out.toText(), AppInfo.LogFile, ErrBianHaoFalse);
        return QString();
    }
    return out.toText();
}

bool TDm1::DoMb(bool replace, const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx,
                QString &ReStr)
{
    RemoteValue in, out;
    try {
        DataPacket packet;
        packet.fields.append(DataField{QStringLiteral("MB"), FieldType::Blob, 0, 0});
        packet.rows.append(QVariantList{Mb.isNull() ? QByteArray("") : Mb});
        in = RemoteValue::array({CurUser.ToOle(), qint32(NeedQx), CurZtDir, MbLx, Mbm, packet.toBinary()});
        out = RemoteValue::array({QString()});
    } catch (const std::exception &) {
        ReStr = QStringLiteral("数据转换出错！");
        return false;
    }
    bool result = false;
    QString error;
    if (!Call([&](TServerMethods1Client &p) { return replace ? p.smMbXg(in, out) : p.smMbJr(in, out); },
              result, error)) {
        ReStr = ConnectionBroken;
        WriteLog(error, AppInfo.LogFile, ErrWriteCall);
        AddConnectionLostCommand();
        return false;
    }
    if (!out.isArray() || out.count() != 1) {
        MsgErrorLog(QStringLiteral("结果集转换失败！"), QStringLiteral("模板应答格式错误"), AppInfo.LogFile,
                    ErrMbUnpack);
        return false;
    }
    ReStr = out.at(out.lowBound()).toText();
    return result;
}

bool TDm1::dmMbXg(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx, QString &ReStr)
{
    return DoMb(true, MbLx, Mbm, Mb, NeedQx, ReStr);
}

bool TDm1::dmMbJr(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx, QString &ReStr)
{
    return DoMb(false, MbLx, Mbm, Mb, NeedQx, ReStr);
}

void TDm1::CloseDm()
{
    RemoteValue in;
    bool packed = true;
    try {
        in = RemoteValue::array({fClientID});
    } catch (const std::exception &e) {
        packed = false;
        MsgErrorLog(QStringLiteral("出现意外错误！"), asText(e), AppInfo.LogFile, ErrExitPack);
    }
    if (packed) {
        RemoteValue out;
        bool result = false;
        QString error;
        if (!Call([&](TServerMethods1Client &p) { return p.smExit(in, out); }, result, error))
            WriteLog(error, AppInfo.LogFile, ErrExitCall);
        else if (!result)
            MsgErrorLog(QStringLiteral("出现意外错误！"), QStringLiteral("服务器错误。"), AppInfo.LogFile,
                        ErrExitFalse);
    }
    StopCmdThread();
    FServerMethods1Client.reset();
    SqlCon1.close();
}

bool TDm1::ConToDyMbDb(QString *error)
{
    m_cache.close();
    const QString path = CurZtPath + QStringLiteral("dymb.mdb");
    try {
        const FbCredentials credentials = LocalDbCredentials();
        if (!QFileInfo::exists(path))
            ensureTemplateCache(path, AppInfo.DbScriptsDir, credentials);
        m_cache = FbAttachment::open(path, credentials);
        return true;
    } catch (const FbError &e) {
        if (error)
            *error = e.message();
    } catch (const std::exception &e) {
        if (error)
            *error = asText(e);
    }
    return false;
}

bool TDm1::DefaultReLogin()
{
    if (!dmConToServer())
        return false;
    TFrmDenLu login(*this);
    login.exec();
    return login.CanLogin;
}

bool TDm1::ReConnect(bool refreshState)
{
    const bool ok = ReLogin ? ReLogin() : DefaultReLogin();
    if (!ok) {
        m_tmr1.stop();
        AskBeforeClose = false;
        emit SessionEnded();
        return false;
    }
    if (refreshState)
        emit ReLoggedIn();
    return true;
}

void TDm1::tmr1Timer()
{
    // No tick while this one runs, also while its dialogs are open.
    m_tmr1.stop();
    bool restart = true;
    const auto again = qScopeGuard([&] {
        if (restart)
            m_tmr1.start(TickMs);
    });

    TCommandInfo cmd;
    if (!fCmdList.PeekFirst(cmd))
        return;
    switch (cmd.MessageID) {
    case CmdRightsChanged:
        if (cmd.Par1.toText() == CurUser.Name)
            CurUser.QuanXian = cmd.Par2.toText();
        break;
    case CmdSettingsChanged: {
        bool ok = false;
        const DataPacket packet = DataPacket::fromXml(cmd.NeiRon.at(cmd.NeiRon.lowBound()).toText(), &ok);
        if (ok && packet.rowCount() > 0)
            ApplyXtszRow(XtszInfo, packet);
        break;
    }
    case CmdOperatorLoggedIn:
        if (cmd.Par1.toText() == CurUser.Name && cmd.Par2.toText() != fClientID) {
            MsgHint(QStringLiteral("当前操作员已在其他位置登录！"));
            if (!ReConnect(true)) {
                restart = false;
                return;
            }
        }
        break;
    case CmdLostConnection:
        MsgHint(QStringLiteral("到服务器的连接被断开！"));
        if (!ReConnect(false)) {
            restart = false;
            return;
        }
        break;
    default:
        break;
    }
    TFrmBase::DispatchCommand(cmd, AppInfo.LogFile);
    fCmdList.DelFirstCommand();
}
