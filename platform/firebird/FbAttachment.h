#pragma once

#include "platform/dataset/DataPacket.h"

#include <QByteArray>
#include <QString>

#include <memory>

class FbStatementCache;
#include <functional>

namespace Firebird {
class IAttachment;
}

// Who we are to the database. Embedded Firebird takes the OS user when the
// name is missing, so it is always sent.
struct FbCredentials {
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("quiltborn");
};

// One attachment to a database file. Move-only; detaches when destroyed.
// Used by one thread at a time, but not bound to the thread that opened it.
// Every operation on a closed attachment throws FbError.
class FbAttachment {
public:
    FbAttachment() = default;
    ~FbAttachment();
    FbAttachment(FbAttachment &&other) noexcept;
    FbAttachment &operator=(FbAttachment &&other) noexcept;
    FbAttachment(const FbAttachment &) = delete;
    FbAttachment &operator=(const FbAttachment &) = delete;

    // Opens an existing database file.
    static FbAttachment open(const QString &path, const FbCredentials &credentials = {});
    // Creates a new database file (page size 16384, character set UTF8, dialect 3);
    // fails when the file exists.
    static FbAttachment create(const QString &path, const FbCredentials &credentials = {});

    bool isOpen() const { return m_handle != nullptr; }
    const QString &path() const { return m_path; }
    // Detaches. Never throws; false when the engine refused a clean detach (for
    // instance with a transaction still open), the attachment is closed anyway.
    bool close();

    // Conveniences, each in a short transaction of its own.
    // A statement, committed; returns the rows it changed.
    qint64 execute(const QString &sql);
    // A statement with the blob parameter ":mbb", committed.
    qint64 execute(const QString &sql, const QByteArray &blob);
    // A query in a read-only, read-committed transaction.
    DataPacket select(const QString &sql);
    // An isql-style script: every statement in a transaction of its own, committed
    // before the next one runs (DDL must be committed before it can be used).
    void executeScript(const QString &script);

    Firebird::IAttachment *handle() const { return m_handle; }
    // Where parameterised statements stay prepared for this attachment's lifetime.
    const std::shared_ptr<FbStatementCache> &statementCache() const { return m_cache; }

    // Runs on the text of every statement of this attachment's transactions before
    // the engine sees it; throws FbError to refuse the statement. None by default.
    using StatementCheck = std::function<void(const QString &sql)>;
    void setStatementCheck(StatementCheck check) { m_statementCheck = std::move(check); }
    const StatementCheck &statementCheck() const { return m_statementCheck; }

private:
    FbAttachment(Firebird::IAttachment *handle, const QString &path);
    static FbAttachment attach(const QString &path, const FbCredentials &credentials, bool create);

    Firebird::IAttachment *m_handle = nullptr;
    QString m_path;
    std::shared_ptr<FbStatementCache> m_cache;
    StatementCheck m_statementCheck;
};
