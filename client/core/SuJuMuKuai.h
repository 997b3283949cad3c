#pragma once

#include "client/core/GetCmdHread.h"
#include "platform/dataset/DataPacket.h"
#include "platform/remote/RemoteConnection.h"
#include "platform/remote/Result.h"
#include "shared/CommandInfo.h"
#include "shared/ServerMethodsClient.h"

#include <QObject>
#include <QStringList>

#include <memory>

// What a saved new document comes back with.
struct TDjbcAResult {
    QString Lsh;   // its serial number
    QString ReStr; // a warning of the server (e.g. the relay failed), usually empty
};

// The client's gateway to the server: the UI thread's connection and proxy, the
// session ID, and one dm... operation per remote call, each packing its records,
// calling, and answering the value or a Failure (text for the user, and a log
// number where the failure also belongs in the error log). No widgets: windows turn
// failures into boxes (ShowFailure). A write that succeeded appends the command the
// server returned to the local queue, so this client's own windows refresh like
// everybody else's; a call the connection failed appends a lost-connection command.
class TDm1 : public QObject {
    Q_OBJECT
public:
    // How long a call of the UI thread may wait for its answer. A closed
    // connection fails at once; this only bounds a server that stopped
    // answering (long statistics queries still fit).
    static constexpr int CallTimeoutMs = 30000;
    static constexpr int OpenTimeoutMs = 10000;

    explicit TDm1(TCommandList &queue, QObject *parent = nullptr);
    ~TDm1() override;

    // Connects to `address` (closing any earlier connection).
    Result<void> dmConToServer(const TConParams &address);
    // XML packets of the account sets and of the operator names of CurZtDir.
    Result<QString> dmGetZtList();
    Result<QString> dmGetUserNameList();
    // On success ClientID() and CurUser are set and SessionStarted is emitted.
    // A refusal carries the server's reason ("用户密码错误！" ...).
    Result<void> dmDenLuYanZen(const QString &UserName, const QString &UserPass);
    // One packet per query, in order.
    Result<QList<DataPacket>> dmGetSj1(const QStringList &Sql, int NeedQx);
    Result<QList<DataPacket>> dmGetSj2(const QStringList &Sql, int NeedQx);
    // Writes; the value is the server's ReStr (empty, or a warning). An empty
    // OpenSql list sends "no refresh queries".
    Result<QString> dmExcSql(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                             int NeedQx);
    Result<QString> dmExcSql2(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                              int NeedQx);
    Result<TDjbcAResult> dmDjbcA(const QStringList &ExeSql, const QStringList &OpenSql, const QString &StName,
                                 const TCommandInfo &Cmd, int NeedQx);
    Result<QString> dmDjBcU(const QStringList &ExeSql, const QStringList &OpenSql, const QString &Lsh,
                            const QString &StName, const TCommandInfo &Cmd, int NeedQx);
    Result<QString> dmDjZfHf(const QString &Tbname, const QString &Lsh, const QStringList &OpenSql,
                             bool YouXiao, const TCommandInfo &Cmd, int NeedQx);
    Result<QString> dmDjSc(const QString &Tbname, const QString &Lsh, const TCommandInfo &Cmd, int NeedQx);
    // The next document number; empty on any failure (logged, nothing shown).
    QString dmGetNewBianHao(const QString &StName);
    // Replaces / imports a template (Mb: the template file's bytes).
    Result<QString> dmMbXg(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx);
    Result<QString> dmMbJr(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx);
    // Logs out (failures only logged), emits SessionClosed, closes the connection.
    void CloseDm();
    // Drops the connection without logging out (a client that vanishes).
    void Disconnect();

    QString ClientID() const { return fClientID; }
    TConParams Address() const { return m_address; }
    bool IsConnected() const { return SqlCon1.isOpen(); }

signals:
    // A session began (the polling thread should watch it) or ended.
    void SessionStarted(const TConParams &address, const QString &clientId);
    void SessionClosed();

private:
    Result<QList<DataPacket>> GetSj(bool binary, const QStringList &Sql, int NeedQx);
    Result<QString> ExcSql(bool bestEffort, const QStringList &ExeSql, const QStringList &OpenSql,
                           const TCommandInfo &Cmd, int NeedQx);
    Result<QString> Mb(bool replace, const QString &MbLx, const QString &Mbm, const QByteArray &Mb,
                       int NeedQx);
    // The shared tail of the writes: a transport failure is a lost connection,
    // an unreadable answer a logged failure, a refusal the server's reason, and a
    // success queues the returned command.
    template <class Answer>
    Result<QString> WriteOutcome(const Result<Answer> &answer, const QString &badAnswerText,
                                 qint64 badAnswerNo);
    void AddConnectionLostCommand();

    RemoteConnection SqlCon1;
    TServerMethods1Client m_proxy{&SqlCon1};
    TConParams m_address;
    QString fClientID;
    TCommandList &m_queue;
};
