#include "BianHaoLocks.h"

#include "BianHaoGuiZe.h"

#include <QMutexLocker>

std::unique_lock<std::mutex> TBianHaoLocks::Lock(const QString &dbDir, const QString &table)
{
    std::shared_ptr<std::mutex> lock;
    {
        QMutexLocker locker(&m_lock);
        std::shared_ptr<std::mutex> &slot = m_locks[dbDir.toLower() + QLatin1Char('/') + table.toLower()];
        if (!slot)
            slot = std::make_shared<std::mutex>();
        lock = slot;
    }
    // The map never drops an entry, so the mutex outlives the returned lock.
    return std::unique_lock<std::mutex>(*lock);
}

QString TLshSource::Next(const QDateTime &now)
{
    const qint64 ms = now.toMSecsSinceEpoch();
    qint64 taken;
    {
        QMutexLocker locker(&m_lock);
        taken = qMax(ms, m_lastMs + 1);
        m_lastMs = taken;
    }
    return BianHao::SerialNumber(taken == ms ? now : now.addMSecs(taken - ms));
}
