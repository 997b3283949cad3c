#pragma once

#include "CommandInfo.h"
#include "DataPacket.h"
#include "FbAttachment.h"
#include "GetCmdHread.h"
#include "RemoteConnection.h"
#include "ServerMethodsClient.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// The client's only way to the server: both connections, the proxy, the
// session ID, the local command queue with its dispatcher, and the local
// template cache. Every wrapper (dm...) calls one remote method synchronously
// on the UI thread and turns every failure into false plus a text, a box or a
// log entry; a write that succeeded queues the command the server returned so
// that this client's own windows refresh like everybody else's.
class TDm1 : public QObject {
    Q_OBJECT
public:
    // How long a call of the UI thread may wait for its answer. A closed
    // connection fails at once; this only bounds a server that stopped
    // answering (long statistics queries still fit).
    static constexpr int CallTimeoutMs = 30000;
    static constexpr int OpenTimeoutMs = 10000;
    static constexpr int FirstTickMs = 1000;
    static constexpr int TickMs = 300;

    explicit TDm1(QObject *parent = nullptr);
    ~TDm1() override;

    // Shows the connection dialog and connects until it works or the user cancels.
    bool dmConToServer();
    bool dmGetZtList(QString &XmlData);
    bool dmGetUserNameList(QString &XmlData);
    // On success fClientID and CurUser are set and the polling thread runs.
    bool dmDenLuYanZen(const QString &UserName, const QString &UserPass, QString &ReStr);
    // One packet per query, in order. Failures show their own box.
    bool dmGetSj1(const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData);
    bool dmGetSj2(const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData);
    // Writes. An empty OpenSql list sends "no refresh queries".
    bool dmExcSql(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd, int NeedQx,
                  QString &ReStr);
    bool dmExcSql2(const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd, int NeedQx,
                   QString &ReStr);
    bool dmDjbcA(const QStringList &ExeSql, const QStringList &OpenSql, const QString &StName,
                 const TCommandInfo &Cmd, int NeedQx, QString &Lsh, QString &ReStr);
    bool dmDjBcU(const QStringList &ExeSql, const QStringList &OpenSql, const QString &Lsh,
                 const QString &StName, const TCommandInfo &Cmd, int NeedQx, QString &ReStr);
    bool dmDjZfHf(const QString &Tbname, const QString &Lsh, const QStringList &OpenSql, bool YouXiao,
                  const TCommandInfo &Cmd, int NeedQx, QString &ReStr);
    bool dmDjSc(const QString &Tbname, const QString &Lsh, const TCommandInfo &Cmd, int NeedQx,
                QString &ReStr);
    // The next document number; empty on any failure (nothing is shown).
    QString dmGetNewBianHao(const QString &StName);
    // Replaces / imports a template (Mb: the template file's bytes).
    bool dmMbXg(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx, QString &ReStr);
    bool dmMbJr(const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx, QString &ReStr);
    // Logs out, stops the polling thread, closes the connection.
    void CloseDm();
    // (Re)opens the local template cache of the current account set, creating it when missing.
    bool ConToDyMbDb(QString *error = nullptr);

    // Local template cache; open after a successful ConToDyMbDb.
    FbAttachment &SqlConXiangGuanSeZhi() { return m_cache; }

    QString ClientID() const { return fClientID; }
    TCommandList &CmdList() { return fCmdList; }
    bool IsConnected() const { return SqlCon1.isOpen(); }
    bool IsWangLuo = true;
    bool CmdThreadRunning() const { return fCmdHread != nullptr; }

    // Dispatcher: takes one command off the queue (runs on a 300 ms timer).
    void tmr1Timer();
    QTimer &tmr1() { return m_tmr1; }

    // Reconnect and log in again after a lost connection or a forced log-out.
    // Default: the connection dialog, then a login dialog. Replaceable for
    // programs that log in otherwise.
    std::function<bool()> ReLogin;

    void StopCmdThread();
    // Stops everything that talks to the server without logging out (tests:
    // a client that vanishes).
    void Disconnect();

signals:
    // The session watch logged in again after a forced log-out.
    void ReLoggedIn();
    // A lost connection or forced log-out was not resolved: the program ends.
    void SessionEnded();

private:
    bool StartCmdThread();
    void AddConnectionLostCommand();
    void CloseConnections();
    bool DefaultReLogin();
    bool ReConnect(bool refreshState);
    bool DoGetSj(bool binary, const QStringList &Sql, int NeedQx, QList<DataPacket> &JgData);
    bool DoExcSql(bool second, const QStringList &ExeSql, const QStringList &OpenSql, const TCommandInfo &Cmd,
                  int NeedQx, QString &ReStr);
    bool DoMb(bool replace, const QString &MbLx, const QString &Mbm, const QByteArray &Mb, int NeedQx,
              QString &ReStr);
    // Calls through the proxy; false with `error` set when the call itself failed.
    bool Call(const std::function<bool(TServerMethods1Client &)> &call, bool &result, QString &error);

    RemoteConnection SqlCon1;
    TConParams SqlConHread;
    QTimer m_tmr1;
    std::unique_ptr<TServerMethods1Client> FServerMethods1Client;
    QString fClientID;
    std::unique_ptr<TGetCmdHread> fCmdHread;
    TCommandList fCmdList;
    FbAttachment m_cache;
};

// The data module of the running program (the one created last).
extern TDm1 *Dm1;

// Texts as remote text arrays; OpenSql lists that are empty become the integer 0.
RemoteValue SqlArray(const QStringList &texts);
RemoteValue OpenSqlValue(const QStringList &texts);
