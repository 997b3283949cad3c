#pragma once

#include "platform/firebird/FbAttachment.h"
#include "platform/remote/RemoteConnection.h"
#include "server/core/BianHaoLocks.h"
#include "shared/CommandInfo.h"
#include "shared/ServerMethodsClient.h"

#include <QString>
#include <QStringList>

// The statements of the measured operations, as the client sends them.
namespace BenchSql {
QString count();
QString page(int from, int to);
QString lines(const QString &lsh);
QStringList save(int lines, const QString &marker);
QString refresh();
// Fills shdzb/shdcb up to `notes` notes of `linesPerNote` lines inside the engine.
QString generate(int firstNote, int notes, int linesPerNote);
} // namespace BenchSql

// The same work done in this process on the embedded engine, without the service.
class RawSide {
public:
    RawSide(const QString &databasePath, TBianHaoLocks &numbering, TLshSource &serials, const QString &dbDir);
    void listPage(int from, int to);
    void noteLines(const QString &lsh);
    // Rule, number, inserts, commit and the refresh query, numbering held in-process.
    bool save(int lines, const QString &marker);

private:
    FbAttachment m_con;
    TBianHaoLocks &m_numbering;
    TLshSource &m_serials;
    QString m_dbDir;
};

// One workstation's connection to the service, logged in.
class RemoteSide {
public:
    RemoteSide() : m_proxy(&m_connection) {}
    bool open(quint16 port, const QString &password, const QString &dbDir, QString &error);
    // Joins an existing session (the poll connection of a workstation).
    bool openForPolls(quint16 port, const QString &password, const QString &id, QString &error);
    bool listPage(int from, int to);
    bool noteLines(const QString &lsh);
    // A refused save returns false with the reason in `reason`.
    bool save(int lines, const QString &marker, QString *reason = nullptr);
    TCommandInfo poll(bool *ok = nullptr);
    bool echo(const QString &text);
    const QString &id() const { return m_id; }
    RemoteConnection &connection() { return m_connection; }

private:
    RemoteConnection m_connection;
    TServerMethods1Client m_proxy;
    QString m_id;
    RemoteValue m_user;
    QString m_dbDir;
};
