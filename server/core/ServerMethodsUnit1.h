#pragma once

#include "platform/remote/RemoteValue.h"
#include "server/core/BianHaoLocks.h"
#include "server/core/DbCons.h"
#include "server/core/ServerClock.h"
#include "shared/CommandInfo.h"
#include "shared/RemoteContract.h"
#include "shared/User.h"

#include <QString>

#include <atomic>

class DataPacket;
class FbAttachment;
class FbTransaction;
class RegistryConnection;
class TServerClasses;
struct TBianHaoGuiZeInfo;

// What the remote methods work with. The session table lives as long as the
// program; pool and registry connection are replaced at every start of the service.
struct TServerMethodsContext {
    TServerClasses *sessions = nullptr;
    QString logFile;
    ServerClock clock = SystemClock();
};

// The remote methods. One instance serves every connection thread at once; it
// keeps no state between calls beyond the shared session table and pool.
// Every method returns its result and leaves its packed answer in VarOut; no
// database error escapes as an exception.
class TServerMethods1 {
public:
    explicit TServerMethods1(TServerMethodsContext context);

    // Set by the container while the service is stopped.
    void setPool(TDbCons *pool) { m_pool.store(pool); }
    void setRegistry(RegistryConnection *registry) { m_registry.store(registry); }
    void setClock(ServerClock clock) { m_context.clock = std::move(clock); }

    QString EchoString(const QString &Value);
    QString ReverseString(const QString &Value);
    bool smGetZtLst(RemoteValue &VarOut);
    bool smGetCmd(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetYhLb(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDlYz(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetSj1(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetSj2(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExCmd(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExCmd2(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smGetNewBianHao(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjbcA(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjbcU(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjZfHf(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smDjSc(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smMbXg(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smMbJr(const RemoteValue &VarIn, RemoteValue &VarOut);
    bool smExit(const RemoteValue &VarIn, RemoteValue &VarOut);

    // Shared steps, public for the tests of their rules.
    // Checks name and password digest against czy; on success `user` carries the
    // rights from the database.
    bool CheckUser(FbAttachment &con, TUser &user, QString &reason);
    bool CheckUser(FbTransaction &tr, TUser &user, QString &reason);
    // Gets a connection for DbDir, checks the operator and right NeedQx; on success
    // `guard` holds the connection for the caller, otherwise it is handed back.
    bool CheckQxWithCon(const QString &DbDir, TUser &user, int NeedQx, DbConGuard &guard, QString &reason);
    // The operator and the right, checked in the caller's transaction.
    bool CheckQx(FbTransaction &tr, TUser &user, int NeedQx, QString &reason);
    // Runs the refresh queries after a commit, fills NeiRon and queues the command
    // for the other sessions of the account set. Throws only on unexpected errors.
    void ShuaXinFaSong(const QString &id, TCommandInfo &cmd, TDbCon &con, const RemoteValue &openSql);

    // Numbering on a connection (inside the caller's transaction when one is given).
    bool ReadBianHaoGuiZe(FbTransaction &tr, const QString &stName, TBianHaoGuiZeInfo &rule);
    bool NumberExists(FbTransaction &tr, const QString &stName, const QString &djbh);
    QString FormNewBianHao(FbTransaction &tr, const QString &stName, const TBianHaoGuiZeInfo &rule,
                           const QDate &date);

private:
    // How smExCmd and the document writes differ where they share their steps.
    struct TWriteRules {
        Wire::Method method;
        QString engineFailPrefix; // before the engine's text when a transaction fails...
        QString engineFailText;   // ...or this fixed text instead, when not null
        qint64 relaySite;
        QString relayFailText;
        bool relayFailureFails; // smExCmd answers false when the relay failed
    };
    template <class In, class Out, class Body>
    bool write(const TWriteRules &rules, const RemoteValue &VarIn, RemoteValue &VarOut, Body body);
    QString runStatements(FbTransaction &tr, const QStringList &sqls, qint64 site,
                          const QString &prefix = {});
    QString readFlags(FbTransaction &tr, const QString &table, const QString &lsh, qint64 site,
                      DataPacket &flags);
    bool getSj(const RemoteValue &VarIn, RemoteValue &VarOut, bool binary);
    bool mbWrite(const RemoteValue &VarIn, RemoteValue &VarOut, bool replace);
    bool getCon(const QString &DbDir, DbConGuard &guard);
    void log(const QString &detail, qint64 site) const;
    QString errorText(const std::exception &e) const;

    TServerMethodsContext m_context;
    std::atomic<TDbCons *> m_pool{nullptr};
    std::atomic<RegistryConnection *> m_registry{nullptr};
    TBianHaoLocks m_numbering;
    TLshSource m_lsh;
};
