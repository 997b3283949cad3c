#include "server/core/DbCons.h"

#include "platform/firebird/FbError.h"
#include "server/core/ServerLogSites.h"
#include "shared/AccountSetDb.h"
#include "shared/Log.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {
constexpr qint64 ErrGetConOpen = LogSite::GetConOpen;
constexpr qint64 ErrGetConFolder = LogSite::GetConFolder;
} // namespace

TDbCons::TDbCons(DbConSettings settings) : m_settings(std::move(settings))
{
}

TDbCons::~TDbCons()
{
    QMutexLocker lock(&fCmdLock);
    for (auto &con : DbConArr) {
        // A connection that fails to detach must not keep the others open.
        if (con)
            con->SqlCon.close();
    }
    DbConArr.clear();
}

bool TDbCons::IsValidDbDir(const QString &DbDir)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9]+\\z"));
    return pattern.match(DbDir.toLower()).hasMatch();
}

QString TDbCons::DatabasePath(const QString &DbDir) const
{
    return QDir(m_settings.dataDir).filePath(DbDir.toLower() + QStringLiteral("/data.mdb"));
}

int DbConSettings::DefaultMaxPerDbDir()
{
    return qMax(2, QThread::idealThreadCount());
}

FbTransaction &TDbCon::ReadTransaction()
{
    if (!m_read || !m_read->isActive())
        m_read = std::make_unique<FbTransaction>(
            SqlCon, FbTransactionOptions{FbTransactionOptions::Isolation::ReadCommitted, true, -1});
    return *m_read;
}

void TDbCon::Release()
{
    if (m_read) {
        // Nothing to keep: a read-only transaction ends the same either way.
        m_read->rollback();
        m_read.reset();
    }
    if (Owner)
        Owner->release(this);
    else
        Used.store(false);
}

void TDbCon::PauseForDisk()
{
    if (Owner)
        Owner->pause(this);
}

void TDbCon::ResumeAfterDisk()
{
    if (Owner)
        Owner->resume(this);
}

int TDbCons::activeLocked(const QString &dir) const
{
    int n = 0;
    for (const auto &con : DbConArr)
        if (con->DbDir() == dir && con->Used.load() && !con->WaitsForDisk.load())
            ++n;
    return n;
}

void TDbCons::noteActiveLocked(const QString &dir)
{
    int &peak = m_peakActive[dir];
    peak = qMax(peak, activeLocked(dir));
}

void TDbCons::wakeNextLocked(const QString &dir)
{
    const auto resuming = m_resuming.constFind(dir);
    if (resuming != m_resuming.constEnd() && !resuming->empty()) {
        resuming->front()->turn.wakeOne();
        return;
    }
    const auto queue = m_queues.constFind(dir);
    if (queue != m_queues.constEnd() && !queue->empty())
        queue->front()->turn.wakeOne();
}

void TDbCons::pause(TDbCon *con)
{
    QMutexLocker lock(&fCmdLock);
    con->WaitsForDisk.store(true);
    wakeNextLocked(con->DbDir());
}

void TDbCons::resume(TDbCon *con)
{
    QMutexLocker lock(&fCmdLock);
    const QString dir = con->DbDir();
    Waiter me;
    // Looked up anew after every wait: the hash may have grown meanwhile.
    m_resuming[dir].push_back(&me);
    // No deadline: the call is half done and its transaction has ended; others only
    // compute for a short while.
    while (m_resuming[dir].front() != &me || activeLocked(dir) >= m_settings.maxPerDbDir)
        me.turn.wait(&fCmdLock);
    m_resuming[dir].pop_front();
    con->WaitsForDisk.store(false);
    noteActiveLocked(dir);
    wakeNextLocked(dir);
}

int TDbCons::PeakActiveCount(const QString &DbDir) const
{
    QMutexLocker lock(&fCmdLock);
    return m_peakActive.value(DbDir.toLower());
}

bool TDbCons::GetCon(const QString &DbDir, TDbCon *&DbCon, QString *error)
{
    DbCon = nullptr;
    const QString dir = DbDir.toLower();
    if (!IsValidDbDir(dir)) {
        const QString text = QStringLiteral("账套文件夹名无效：") + DbDir;
        WriteLog(text, m_settings.logFile, ErrGetConFolder);
        if (error)
            *error = text;
        return false;
    }

    QMutexLocker lock(&fCmdLock);
    // Wait for a turn: first in the queue, no call back from the disk ahead, and fewer
    // than the bound in the engine.
    Waiter me;
    // Looked up anew after every wait: the hash may have grown meanwhile.
    m_queues[dir].push_back(&me);
    const QDeadlineTimer deadline(m_settings.waitTimeoutMs);
    const auto resumersAhead = [&] {
        const auto resuming = m_resuming.constFind(dir);
        return resuming != m_resuming.constEnd() && !resuming->empty();
    };
    while (m_queues[dir].front() != &me || resumersAhead() || activeLocked(dir) >= m_settings.maxPerDbDir) {
        if (!me.turn.wait(&fCmdLock, deadline)) {
            std::deque<Waiter *> &queue = m_queues[dir];
            queue.erase(std::find(queue.begin(), queue.end(), &me));
            wakeNextLocked(dir);
            const QString text = QStringLiteral("等待数据库连接超时：") + dir;
            WriteLog(text, m_settings.logFile, ErrGetConOpen);
            if (error)
                *error = text;
            return false;
        }
    }
    m_queues[dir].pop_front();
    // The next in line may find a free slot too.
    wakeNextLocked(dir);

    for (auto &con : DbConArr) {
        if (con->DbDir() == dir && !con->Used.load()) {
            con->Used.store(true);
            DbCon = con.get();
            noteActiveLocked(dir);
            return true;
        }
    }
    try {
        if (!m_granted.contains(dir)) {
            // Existing account sets get their grants, and the list indexes they lack, when
            // first opened; both need the owner's attachment. A failed index upgrade leaves
            // the account set usable, only slower.
            {
                FbAttachment owner = FbAttachment::open(DatabasePath(dir), m_settings.credentials);
                try {
                    upgradeAccountSet(owner);
                } catch (const std::exception &e) {
                    WriteLog(QString::fromUtf8(e.what()), m_settings.logFile, ErrGetConOpen);
                }
            }
            AccountSetAccess::Grant(DatabasePath(dir), m_settings.credentials, m_settings.clientUser);
        }
        m_granted.insert(dir);
        // Opened under the lock: rare (about as many per account set as calls that wait
        // for the disk at once) and it keeps the bound exact.
        auto con =
            std::make_unique<TDbCon>(AccountSetAccess::OpenForClients(
                                         DatabasePath(dir), m_settings.credentials, m_settings.clientUser),
                                     dir, this);
        con->Used.store(true);
        DbCon = con.get();
        DbConArr.push_back(std::move(con));
        noteActiveLocked(dir);
        return true;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        WriteLog(text, m_settings.logFile, ErrGetConOpen);
        if (error)
            *error = text;
        return false;
    }
}

void TDbCons::release(TDbCon *con)
{
    QMutexLocker lock(&fCmdLock);
    con->Used.store(false);
    con->WaitsForDisk.store(false);
    con->IdleSince.restart();
    wakeNextLocked(con->DbDir());
}

int TDbCons::CloseIdle(int idleMs, int keep)
{
    std::vector<std::unique_ptr<TDbCon>> closing;
    {
        QMutexLocker lock(&fCmdLock);
        QHash<QString, int> kept;
        std::vector<std::unique_ptr<TDbCon>> stay;
        for (auto &con : DbConArr) {
            const bool idle = !con->Used.load() && con->IdleSince.elapsed() >= idleMs;
            if (idle && kept.value(con->DbDir()) >= keep) {
                closing.push_back(std::move(con));
                continue;
            }
            ++kept[con->DbDir()];
            stay.push_back(std::move(con));
        }
        DbConArr.swap(stay);
    }
    for (auto &con : closing)
        con->SqlCon.close();
    return int(closing.size());
}

int TDbCons::WaitingCount() const
{
    QMutexLocker lock(&fCmdLock);
    int n = 0;
    for (const auto &queue : m_queues)
        n += int(queue.size());
    for (const auto &resuming : m_resuming)
        n += int(resuming.size());
    return n;
}

int TDbCons::ConnectionCount() const
{
    QMutexLocker lock(&fCmdLock);
    return int(DbConArr.size());
}

int TDbCons::ConnectionCount(const QString &DbDir) const
{
    QMutexLocker lock(&fCmdLock);
    const QString dir = DbDir.toLower();
    int n = 0;
    for (const auto &con : DbConArr)
        if (con->DbDir() == dir)
            ++n;
    return n;
}

int TDbCons::UsedCount() const
{
    QMutexLocker lock(&fCmdLock);
    int n = 0;
    for (const auto &con : DbConArr)
        if (con->Used.load())
            ++n;
    return n;
}
