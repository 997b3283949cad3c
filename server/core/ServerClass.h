#pragma once

#include "server/core/MinuteTick.h"
#include "server/core/ServerClock.h"
#include "shared/CommandInfo.h"

#include <QMutex>
#include <QString>

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One client session: its account set, its queue of change commands and the
// minute of its last poll.
class TServerClass {
public:
    TServerClass(const QString &id, const QString &dbDir, quint32 tick);

    quint32 LastUseTime = 0;
    TCommandList CmdList;

    QString DbDir() const { return FDbDir; }
    QString ID() const { return FID; }

private:
    QString FDbDir;
    QString FID;
};

// The session table. Every operation holds the table lock for its whole run and,
// under it, a session's queue lock; nothing takes them in the other order.
class TServerClasses {
public:
    // A queue that reaches this many commands is replaced by one CmdRequeryAll: the
    // client re-reads everything instead of silently missing changes.
    static constexpr int MaxQueuedCommands = 10000;
    // Sessions not polled for more than this many minutes expire.
    static constexpr quint32 ExpiryMinutes = 10;

    // Told, outside the table lock, which sessions just got a command.
    using QueuedListener = std::function<void(const QStringList &ids)>;

    explicit TServerClasses(const MinuteTick &tick, ServerClock clock = SystemClock());
    ~TServerClasses();
    TServerClasses(const TServerClasses &) = delete;
    TServerClasses &operator=(const TServerClasses &) = delete;

    // Registers a session. An existing ID is kept as it is (with its account set);
    // an empty ID gets a fresh one from the clock. `ID` holds the session's ID afterwards.
    bool AddSc(QString &ID, const QString &DbDir);
    // Queues a copy of `Cmd` for every session of `DbDir` except `NoAddID`.
    bool AddCmd(const QString &NoAddID, const QString &DbDir, const TCommandInfo &Cmd);
    // Takes the oldest command of the session (MessageID -1 when none) and expires
    // sessions that have not polled for too long.
    TCommandInfo GetCmd(const QString &ID);
    // Ends the session; true whether or not it existed.
    bool FreeSc(const QString &ID);

    // Set before the service starts; the listener must not call back into the table
    // under a lock that AddCmd's callers hold.
    void SetQueuedListener(QueuedListener listener);

    // Diagnostics for the window and tests.
    int SessionCount() const;
    bool HasSession(const QString &ID) const;
    int QueuedCount(const QString &ID) const;
    QString SessionDbDir(const QString &ID) const;

private:
    QString newIdLocked() const;
    bool hasIdLocked(const QString &lowerId) const;
    void placeLocked(std::unique_ptr<TServerClass> session, int preferredSlot);

    const MinuteTick &m_tick;
    QueuedListener m_queued;
    ServerClock m_clock;
    mutable QMutex fCmdLock;
    std::vector<std::unique_ptr<TServerClass>> Sces; // a freed session leaves an empty slot
};
