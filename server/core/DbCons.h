#pragma once

#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/AccountSetAccess.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class TDbCons;

// One pooled connection to an account-set database.
class TDbCon {
public:
    TDbCon(FbAttachment con, const QString &dbDir, TDbCons *owner = nullptr)
        : SqlCon(std::move(con)), FDbDir(dbDir.toLower()), Owner(owner)
    {
        IdleSince.start();
    }

    FbAttachment SqlCon;
    // True while a call holds the connection. Changed under the pool lock.
    std::atomic<bool> Used{false};
    // True while the holder waits for the disk (a commit) and so leaves its turn in the
    // engine to another call. Changed under the pool lock.
    std::atomic<bool> WaitsForDisk{false};

    QString DbDir() const { return FDbDir; }
    // Hands the connection back to its pool (DbConGuard does this on every path).
    void Release();
    // One read-only transaction for the operator check and the queries of a call,
    // started on first use and ended when the connection goes back to the pool.
    FbTransaction &ReadTransaction();
    // Lets another call of the account set into the engine while this one waits for
    // the disk; ResumeAfterDisk() waits for a turn again, ahead of calls not yet begun.
    void PauseForDisk();
    void ResumeAfterDisk();

private:
    friend class TDbCons;
    std::unique_ptr<FbTransaction> m_read;
    QString FDbDir;
    TDbCons *Owner;
    QElapsedTimer IdleSince;
};

// Where the pool finds the databases and how it opens them.
struct DbConSettings {
    QString dataDir;           // the server's data folder, with or without trailing "/"
    FbCredentials credentials; // the administrator: grants only
    QString logFile;           // error log for failed opens
    QString clientUser = QString::fromLatin1(AccountSetAccess::DefaultClientUser); // client work
    // Calls in the engine at once per account set; the rest wait in arrival order.
    // About the machine's core count: more only makes every call slower.
    int maxPerDbDir = DefaultMaxPerDbDir();
    // How long a call waits for its turn before it is refused.
    int waitTimeoutMs = 60000;

    static int DefaultMaxPerDbDir();
};

// The connection pool: per account set at most maxPerDbDir calls in the engine at
// once, handed connections in the order they asked. A call that waits for the disk
// leaves its turn to the next, so an account set may hold more connections than
// calls in the engine. CloseIdle() gives back what has not been used for a while.
// Destroying it closes every connection.
class TDbCons {
public:
    explicit TDbCons(DbConSettings settings);
    ~TDbCons();
    TDbCons(const TDbCons &) = delete;
    TDbCons &operator=(const TDbCons &) = delete;

    // Hands out a free connection of the account set, marked Used, opening a new
    // one when all are busy. False (and the error logged) when it cannot be opened
    // or the folder name is not a plain account-set folder name.
    bool GetCon(const QString &DbDir, TDbCon *&DbCon, QString *error = nullptr);

    // The database file of an account-set folder.
    QString DatabasePath(const QString &DbDir) const;
    // Folder names are lower-case letters and digits; anything else could leave the
    // data folder, so it is never joined into a path.
    static bool IsValidDbDir(const QString &DbDir);

    // Closes connections unused for idleMs or longer, keeping `keep` per account set.
    int CloseIdle(int idleMs, int keep = 1);

    int ConnectionCount() const;
    int ConnectionCount(const QString &DbDir) const;
    int UsedCount() const;
    // Calls waiting for their turn now.
    int WaitingCount() const;
    // The most calls of an account set that ran in the engine at once (not counting those
    // that waited for the disk).
    int PeakActiveCount(const QString &DbDir) const;
    int MaxPerDbDir() const { return m_settings.maxPerDbDir; }

private:
    friend class TDbCon;
    void release(TDbCon *con);
    void pause(TDbCon *con);
    void resume(TDbCon *con);
    int activeLocked(const QString &dir) const;
    void noteActiveLocked(const QString &dir);
    void wakeNextLocked(const QString &dir);

    DbConSettings m_settings;
    mutable QMutex fCmdLock;
    std::vector<std::unique_ptr<TDbCon>> DbConArr;
    // One waiting call; only the one whose turn may have come is woken, so a freed slot
    // does not wake every waiting worker.
    struct Waiter {
        QWaitCondition turn;
    };
    // The calls waiting per account set, oldest first.
    QHash<QString, std::deque<Waiter *>> m_queues;
    QSet<QString> m_granted; // account sets whose grants were checked in this run
    // Calls back from the disk, waiting for a turn ahead of the queue.
    QHash<QString, std::deque<Waiter *>> m_resuming;
    QHash<QString, int> m_peakActive;
};

// Hands a connection back when the call ends, on every path. Declare it before any
// transaction on the connection so the transaction is rolled back first.
class DbConGuard {
public:
    explicit DbConGuard(TDbCon *con = nullptr) : m_con(con) {}
    ~DbConGuard() { release(); }
    DbConGuard(const DbConGuard &) = delete;
    DbConGuard &operator=(const DbConGuard &) = delete;

    void reset(TDbCon *con)
    {
        release();
        m_con = con;
    }
    void release()
    {
        if (m_con)
            m_con->Release();
        m_con = nullptr;
    }
    TDbCon *get() const { return m_con; }
    TDbCon *operator->() const { return m_con; }
    explicit operator bool() const { return m_con != nullptr; }

private:
    TDbCon *m_con;
};
