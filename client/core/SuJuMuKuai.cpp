#include "client/core/SuJuMuKuai.h"

#include "client/core/ClientGlobals.h"
#include "shared/Log.h"

using Wire::Method;

namespace {

// Error numbers of the logging sites.
enum : qint64 {
    ErrGetSjCall = 201104061732,
    ErrGetSjUnpack = 201103211626,
    ErrGetSjFalse = 2011040651736,
    ErrWriteCall = 201101251618,
    ErrExcSqlUnpack = 201103211625,
    ErrDjbcAUnpack = 201103211634,
    ErrDjBcUUnpack = 201103211635,
    ErrDjZfHfUnpack = 201104072309,
    ErrDjScUnpack = 201104072310,
    ErrMbUnpack = 201103211636,
    ErrBianHaoFalse = 201102121459,
    ErrListCall = 201104061607,
    ErrDlYzCall = 201104061655,
    ErrDlYzUnpack = 201104061657,
    ErrExitFalse = 201105060826,
    ErrExitCall = 201105060831,
};

const QString ConnectionBroken = QStringLiteral("连接异常！201103261437");
const QString NetworkError = QStringLiteral("网络错误！");
const QString UnreadableResult = QStringLiteral("结果集转换失败！");

} // namespace

TDm1::TDm1(TCommandList &queue, QObject *parent) : QObject(parent), m_queue(queue)
{
    SqlCon1.setCallTimeout(CallTimeoutMs);
}

TDm1::~TDm1()
{
    SqlCon1.close();
}

void TDm1::AddConnectionLostCommand()
{
    m_queue.AddCommand(CmdLostConnection, RemoteValue(), RemoteValue(), RemoteValue());
}

Result<void> TDm1::dmConToServer(const TConParams &address)
{
    Disconnect();
    m_address = address;
    QString error;
    if (!SqlCon1.open(address.HostName, address.Port, address.Password, OpenTimeoutMs, error))
        return Failure::transport(error);
    SqlCon1.setCallTimeout(CallTimeoutMs);
    return {};
}

void TDm1::Disconnect()
{
    SqlCon1.close();
    emit SessionClosed();
}

Result<QString> TDm1::dmGetZtList()
{
    const auto answer = m_proxy.Call<Method::smGetZtLst>({});
    if (!answer)
        return Failure::transport(NetworkError, ErrListCall, answer.error());
    if (!answer->result)
        return Failure::refused(QString());
    return answer->out.Text;
}

Result<QString> TDm1::dmGetUserNameList()
{
    const auto answer = m_proxy.Call<Method::smGetYhLb>({CurZtDir});
    if (!answer)
        return Failure::transport(NetworkError, ErrListCall, answer.error());
    if (!answer->result)
        return Failure::refused(QString());
    return answer->out.Text;
}

Result<void> TDm1::dmDenLuYanZen(const QString &UserName, const QString &UserPass)
{
    Wire::TsmDlYz_out credentials;
    credentials.Id = fClientID;
    credentials.YhOle.Name = UserName;
    credentials.YhOle.Pass = UserPass;
    const auto answer = m_proxy.Call<Method::smDlYz>({CurZtDir}, credentials);
    if (!answer) {
        if (answer.failure().kind == Failure::Kind::BadAnswer)
            return Failure::badAnswer(QStringLiteral("取结果集失败！"), ErrDlYzUnpack,
                                      QStringLiteral("登录应答格式错误"));
        return Failure::transport(NetworkError, ErrDlYzCall, answer.error());
    }
    if (!answer->result)
        return Failure::refused(answer->out.ReStr);
    fClientID = answer->out.Id;
    CurUser = answer->out.YhOle;
    emit SessionStarted(m_address, fClientID);
    return {};
}

Result<QList<DataPacket>> TDm1::GetSj(bool binary, const QStringList &Sql, int NeedQx)
{
    const Wire::TsmGetSj_in in{QString(), CurUser, NeedQx, Wire::PackTexts(Sql), CurZtDir};
    const auto answer = binary ? m_proxy.Call<Method::smGetSj1>(in) : m_proxy.Call<Method::smGetSj2>(in);
    if (!answer) {
        if (answer.failure().kind == Failure::Kind::BadAnswer)
            return Failure::badAnswer(UnreadableResult, ErrGetSjUnpack, QStringLiteral("查询应答格式错误"));
        AddConnectionLostCommand();
        return Failure::transport(NetworkError, ErrGetSjCall, answer.error());
    }
    if (!answer->result) {
        const QString reStr = answer->out.ReStr;
        return Failure::refused(QStringLiteral("数据查询失败！") + reStr, ErrGetSjFalse, reStr);
    }
    const RemoteValue &jg = answer->out.JgData;
    if (!jg.isArray() || jg.count() != Sql.size())
        return Failure::badAnswer(UnreadableResult, ErrGetSjUnpack, QStringLiteral("查询结果个数不符"));
    QList<DataPacket> packets;
    for (const RemoteValue &item : jg.elements()) {
        bool ok = false;
        QString parseError;
        packets.append(binary ? DataPacket::fromBinary(item.toBytes(), &ok, &parseError)
                              : DataPacket::fromXml(item.toText(), &ok, &parseError));
        if (!ok)
            return Failure::badAnswer(UnreadableResult, ErrGetSjUnpack, parseError);
    }
    return packets;
}

Result<QList<DataPacket>> TDm1::dmGetSj1(const QStringList &Sql, int NeedQx)
{
    return GetSj(true, Sql, NeedQx);
}

Result<QList<DataPacket>> TDm1::dmGetSj2(const QStringList &Sql, int NeedQx)
{
    return GetSj(false, Sql, NeedQx);
}

template <class Answer>
Result<QString> TDm1::WriteOutcome(const Result<Answer> &answer, const QString &badAnswerText,
                                   qint64 badAnswerNo)
{
    if (!answer) {
        if (answer.failure().kind == Failure::Kind::BadAnswer)
            return Failure::badAnswer(badAnswerText, badAnswerNo, answer.failure().detail);
        WriteLog(answer.error(), AppInfo.LogFile, ErrWriteCall);
        AddConnectionLostCommand();
        return Failure::transport(ConnectionBroken);
    }
    if (!answer->result)
        return Failure::refused(answer->out.ReStr);
    m_queue.AddCommand(answer->out.Cmd);
    return answer->out.ReStr;
}

Result<QString> TDm1::ExcSql(bool bestEffort, const QStringList &ExeSql, const QStringList &OpenSql,
                             const TCommandInfo &Cmd, int NeedQx)
{
    const Wire::TsmExCmd_in in{
        fClientID, CurUser, NeedQx, Wire::PackTexts(ExeSql), Wire::PackOpenSql(OpenSql), CurZtDir};
    const Wire::TsmWrite_out out{QString(), Cmd};
    const auto answer =
        bestEffort ? m_proxy.Call<Method::smExCmd2>(in, out) : m_proxy.Call<Method::smExCmd>(in, out);
    if (!answer && answer.failure().kind == Failure::Kind::BadAnswer) {
        // Only logged: the caller shows the text with its own message.
        WriteLog(UnreadableResult + answer.failure().detail, AppInfo.LogFile, ErrExcSqlUnpack);
        return Failure::badAnswer(QStringLiteral("结果集转换失败！201103211625"));
    }
    return WriteOutcome(answer, UnreadableResult, ErrExcSqlUnpack);
}

Result<QString> TDm1::dmExcSql(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                               int NeedQx)
{
    return ExcSql(false, ExeSql, OpenSql, Cmd, NeedQx);
}

Result<QString> TDm1::dmExcSql2(const QStringList &ExeSql, const QStringList &OpenSql,
                                const TCommandInfo &Cmd, int NeedQx)
{
    return ExcSql(true, ExeSql, OpenSql, Cmd, NeedQx);
}

Result<TDjbcAResult> TDm1::dmDjbcA(const QStringList &ExeSql, const QStringList &OpenSql,
                                   const QString &StName, const TCommandInfo &Cmd, int NeedQx)
{
    const auto answer = m_proxy.Call<Method::smDjbcA>(
        {fClientID, CurUser, NeedQx, Wire::PackTexts(ExeSql), Wire::PackOpenSql(OpenSql), StName, CurZtDir},
        {QString(), QString(), Cmd});
    const auto outcome = WriteOutcome(answer, QStringLiteral("转换结果集失败！"), ErrDjbcAUnpack);
    if (!outcome)
        return outcome.failure();
    return TDjbcAResult{answer->out.Lsh, outcome.value()};
}

Result<QString> TDm1::dmDjBcU(const QStringList &ExeSql, const QStringList &OpenSql, const QString &Lsh,
                              const QString &StName, const TCommandInfo &Cmd, int NeedQx)
{
    const auto answer = m_proxy.Call<Method::smDjbcU>({fClientID, CurUser, NeedQx, Wire::PackTexts(ExeSql),
                                                       Wire::PackOpenSql(OpenSql), StName, Lsh, CurZtDir},
                                                      {QString(), Cmd});
    return WriteOutcome(answer, UnreadableResult, ErrDjBcUUnpack);
}

Result<QString> TDm1::dmDjZfHf(const QString &Tbname, const QString &Lsh, const QStringList &OpenSql,
                               bool YouXiao, const TCommandInfo &Cmd, int NeedQx)
{
    const auto answer = m_proxy.Call<Method::smDjZfHf>(
        {fClientID, CurUser, NeedQx, Lsh, Tbname, Wire::PackOpenSql(OpenSql), YouXiao, CurZtDir},
        {QString(), Cmd});
    return WriteOutcome(answer, QStringLiteral("转换结果集失败！"), ErrDjZfHfUnpack);
}

Result<QString> TDm1::dmDjSc(const QString &Tbname, const QString &Lsh, const TCommandInfo &Cmd, int NeedQx)
{
    const auto answer =
        m_proxy.Call<Method::smDjSc>({fClientID, CurUser, NeedQx, Lsh, Tbname, CurZtDir}, {QString(), Cmd});
    return WriteOutcome(answer, UnreadableResult, ErrDjScUnpack);
}

QString TDm1::dmGetNewBianHao(const QString &StName)
{
    const auto answer = m_proxy.Call<Method::smGetNewBianHao>({QString(), StName, CurZtDir});
    if (!answer) {
        WriteLog(answer.error(), AppInfo.LogFile, ErrWriteCall);
        return QString();
    }
    if (!answer->result) {
        WriteLog(answer->out.Text, AppInfo.LogFile, ErrBianHaoFalse);
        return QString();
    }
    return answer->out.Text;
}

Result<QString> TDm1::Mb(bool replace, const QString &MbLx, const QString &Mbm, const QByteArray &Mb,
                         int NeedQx)
{
    DataPacket packet;
    packet.fields.append(DataField{QStringLiteral("MB"), FieldType::Blob, 0, 0});
    packet.rows.append(QVariantList{Mb.isNull() ? QByteArray("") : Mb});
    const Wire::TsmMb_in in{CurUser, NeedQx, CurZtDir, MbLx, Mbm, packet.toBinary()};
    const auto answer = replace ? m_proxy.Call<Method::smMbXg>(in) : m_proxy.Call<Method::smMbJr>(in);
    if (!answer) {
        if (answer.failure().kind == Failure::Kind::BadAnswer)
            return Failure::badAnswer(UnreadableResult, ErrMbUnpack, QStringLiteral("模板应答格式错误"));
        WriteLog(answer.error(), AppInfo.LogFile, ErrWriteCall);
        AddConnectionLostCommand();
        return Failure::transport(ConnectionBroken);
    }
    if (!answer->result)
        return Failure::refused(answer->out.ReStr);
    return answer->out.ReStr;
}

Result<QString> TDm1::dmMbXg(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx)
{
    return this->Mb(true, MbLx, Mbm, Mb, NeedQx);
}

Result<QString> TDm1::dmMbJr(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx)
{
    return this->Mb(false, MbLx, Mbm, Mb, NeedQx);
}

void TDm1::CloseDm()
{
    // Without a connection this fails at once and is only logged.
    const auto answer = m_proxy.Call<Method::smExit>({fClientID});
    if (!answer)
        WriteLog(answer.error(), AppInfo.LogFile, ErrExitCall);
    else if (!answer->result)
        WriteLog(QStringLiteral("出现意外错误！服务器错误。"), AppInfo.LogFile, ErrExitFalse);
    Disconnect();
}
