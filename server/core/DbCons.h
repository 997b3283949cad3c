#pragma once

#include "platform/firebird/FbAttachment.h"

#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// One pooled connection to an account-set database.
class TDbCon {
public:
    TDbCon(FbAttachment con, const QString &dbDir) : SqlCon(std::move(con)), FDbDir(dbDir.toLower()) {}

    FbAttachment SqlCon;
    // True while a call holds the connection. Set under the pool lock, cleared by
    // the holder alone.
    std::atomic<bool> Used{false};

    QString DbDir() const { return FDbDir; }

private:
    QString FDbDir;
};

// Where the pool finds the databases and how it opens them.
struct DbConSettings {
    QString dataDir; // the server's data folder, with or without trailing "/"
    FbCredentials credentials;
    QString logFile; // error log for failed opens
};

// The connection pool: per account set as many connections as calls have ever
// needed at the same time. It never shrinks while the service runs; destroying it
// closes every connection.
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

    int ConnectionCount() const;
    int ConnectionCount(const QString &DbDir) const;
    int UsedCount() const;

private:
    DbConSettings m_settings;
    mutable QMutex fCmdLock;
    std::vector<std::unique_ptr<TDbCon>> DbConArr;
    QSet<QString> m_upgraded; // account sets whose indexes were checked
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
            m_con->Used.store(false);
        m_con = nullptr;
    }
    TDbCon *get() const { return m_con; }
    TDbCon *operator->() const { return m_con; }
    explicit operator bool() const { return m_con != nullptr; }

private:
    TDbCon *m_con;
};
