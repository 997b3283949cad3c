#include "server/core/ServerClass.h"
#include "server/core/SessionId.h"

#include <QMutexLocker>
#include <QThread>

TServerClass::TServerClass(const QString &id, const QString &dbDir, quint32 tick)
    : LastUseTime(tick), FDbDir(dbDir.toLower()), FID(id.toLower())
{
}

TServerClasses::TServerClasses(const MinuteTick &tick, ServerClock clock)
    : m_tick(tick), m_clock(std::move(clock))
{
}

TServerClasses::~TServerClasses() = default;

bool TServerClasses::hasIdLocked(const QString &lowerId) const
{
    for (const auto &session : Sces)
        if (session && session->ID() == lowerId)
            return true;
    return false;
}

QString TServerClasses::newIdLocked() const
{
    // The clock text repeats within one millisecond: read it again until it is free.
    // A clock that stands still (tests) gets a running suffix after a while instead
    // of spinning forever.
    QString id;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        id = SessionId::New(m_clock());
        if (!hasIdLocked(id))
            return id;
        if (attempt % 50 == 49)
            QThread::usleep(100);
    }
    for (int suffix = 1;; ++suffix) {
        const QString candidate = id + QString::number(suffix);
        if (!hasIdLocked(candidate))
            return candidate;
    }
}

void TServerClasses::placeLocked(std::unique_ptr<TServerClass> session, int preferredSlot)
{
    if (preferredSlot >= 0 && preferredSlot < int(Sces.size()) && !Sces[preferredSlot]) {
        Sces[preferredSlot] = std::move(session);
        return;
    }
    Sces.push_back(std::move(session));
}

bool TServerClasses::AddSc(QString &ID, const QString &DbDir)
{
    QMutexLocker lock(&fCmdLock);
    const QString lowerId = ID.toLower();
    if (!lowerId.isEmpty() && hasIdLocked(lowerId)) {
        ID = lowerId;
        return true;
    }
    const QString id = lowerId.isEmpty() ? newIdLocked() : lowerId;
    int firstEmpty = -1;
    for (int i = 0; i < int(Sces.size()); ++i) {
        if (!Sces[i]) {
            firstEmpty = i;
            break;
        }
    }
    placeLocked(std::make_unique<TServerClass>(id, DbDir, m_tick.value()), firstEmpty);
    ID = id;
    return true;
}

void TServerClasses::SetQueuedListener(QueuedListener listener)
{
    QMutexLocker lock(&fCmdLock);
    m_queued = std::move(listener);
}

bool TServerClasses::AddCmd(const QString &NoAddID, const QString &DbDir, const TCommandInfo &Cmd)
{
    QStringList queued;
    QueuedListener listener;
    {
        QMutexLocker lock(&fCmdLock);
        const QString skip = NoAddID.toLower();
        const QString dir = DbDir.toLower();
        for (const auto &session : Sces) {
            if (!session || session->ID() == skip || session->DbDir() != dir)
                continue;
            // Held together with the table lock: table first, then the queue.
            if (session->CmdList.GetCmdCount() >= MaxQueuedCommands) {
                // Too far behind to catch up command by command: one re-read replaces them all.
                session->CmdList.Clear();
                TCommandInfo requery;
                requery.MessageID = CmdRequeryAll;
                session->CmdList.AddCommand(requery);
            }
            session->CmdList.AddCommand(Cmd);
            queued.append(session->ID());
        }
        listener = m_queued;
    }
    if (listener && !queued.isEmpty())
        listener(queued);
    return true;
}

TCommandInfo TServerClasses::GetCmd(const QString &ID)
{
    TCommandInfo result;
    result.MessageID = -1;

    QMutexLocker lock(&fCmdLock);
    const QString id = ID.toLower();
    const quint32 now = m_tick.value();
    bool found = false;
    int lastEmpty = -1;
    for (int i = 0; i < int(Sces.size()); ++i) {
        auto &session = Sces[i];
        if (!session) {
            lastEmpty = i;
            continue;
        }
        if (!found && session->ID() == id) {
            found = true;
            session->LastUseTime = now;
            session->CmdList.TakeFirst(result);
            continue;
        }
        // Expiry happens here only: a session unpolled for more than ten minutes goes.
        if (quint64(session->LastUseTime) + ExpiryMinutes < quint64(now)) {
            session.reset();
            lastEmpty = i;
        }
    }
    if (!found) {
        // An entry without ID or account set: it matches nothing and ages out.
        placeLocked(std::make_unique<TServerClass>(QString(), QString(), now), lastEmpty);
    }
    return result;
}

bool TServerClasses::FreeSc(const QString &ID)
{
    QMutexLocker lock(&fCmdLock);
    const QString id = ID.toLower();
    for (auto &session : Sces) {
        if (session && session->ID() == id) {
            session.reset();
            break;
        }
    }
    return true;
}

int TServerClasses::SessionCount() const
{
    QMutexLocker lock(&fCmdLock);
    int count = 0;
    for (const auto &session : Sces)
        if (session)
            ++count;
    return count;
}

bool TServerClasses::HasSession(const QString &ID) const
{
    QMutexLocker lock(&fCmdLock);
    return hasIdLocked(ID.toLower());
}

int TServerClasses::QueuedCount(const QString &ID) const
{
    QMutexLocker lock(&fCmdLock);
    const QString id = ID.toLower();
    for (const auto &session : Sces)
        if (session && session->ID() == id)
            return session->CmdList.GetCmdCount();
    return -1;
}

QString TServerClasses::SessionDbDir(const QString &ID) const
{
    QMutexLocker lock(&fCmdLock);
    const QString id = ID.toLower();
    for (const auto &session : Sces)
        if (session && session->ID() == id)
            return session->DbDir();
    return {};
}
