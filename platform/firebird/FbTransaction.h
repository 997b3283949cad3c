#pragma once

#include "platform/dataset/DataPacket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class FbStatementCache;

#include <functional>

class FbAttachment;

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

struct FbTransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot };
    Isolation isolation = Isolation::ReadCommitted;
    bool readOnly = false;
    // Seconds to wait for a locked record: -1 waits until the lock is gone, 0 fails at once.
    int lockTimeout = -1;
};

// A transaction on one attachment. Rolls back unless committed. Holds a reference
// to the attachment, so a transaction left over after its attachment closed fails
// cleanly instead of touching freed memory.
class FbTransaction {
public:
    explicit FbTransaction(FbAttachment &attachment, const FbTransactionOptions &options = {});
    ~FbTransaction();
    FbTransaction(FbTransaction &&other) noexcept;
    FbTransaction &operator=(FbTransaction &&other) noexcept;
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;

    bool isActive() const { return m_transaction != nullptr; }
    void commit();
    // Never throws; an inactive transaction is left alone.
    void rollback();

    // Runs one statement; returns the rows it inserted, changed or deleted.
    qint64 execute(const QString &sql);
    // Runs one statement whose parameter ":mbb" (every occurrence) is bound to
    // `blob`; a null QByteArray binds NULL, an empty one an empty blob.
    qint64 execute(const QString &sql, const QByteArray &blob);
    // Runs a query and fetches every row with full column descriptions.
    DataPacket select(const QString &sql);
    // A query with "?" parameters bound to `params` as texts; the statement is prepared
    // once per attachment and reused by later calls.
    DataPacket select(const QString &sql, const QStringList &params);

private:
    void releaseAll() noexcept;
    Firebird::ITransaction *active() const;

    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    std::shared_ptr<FbStatementCache> m_cache;
    std::function<void(const QString &)> m_check; // the attachment's statement check
};
