#include "server/core/BianHaoLocks.h"

#include "server/core/BianHaoGuiZe.h"

#include <QMutexLocker>

TBianHaoLocks::Reservation::Reservation(Reservation &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_key(std::move(other.m_key)),
      m_number(std::move(other.m_number))
{
}

TBianHaoLocks::Reservation &TBianHaoLocks::Reservation::operator=(Reservation &&other) noexcept
{
    if (this != &other) {
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_key = std::move(other.m_key);
        m_number = std::move(other.m_number);
    }
    return *this;
}

void TBianHaoLocks::Reservation::release()
{
    if (m_owner)
        std::exchange(m_owner, nullptr)->give(m_key, m_number);
}

TBianHaoLocks::Reservation TBianHaoLocks::Take(const QString &dbDir, const QString &table,
                                               const std::function<QString()> &highestPlusOne,
                                               const std::function<QString(const QString &)> &next)
{
    const QString key = dbDir.toLower() + QLatin1Char('/') + table.toLower();
    std::shared_ptr<Table> t;
    {
        QMutexLocker locker(&m_lock);
        std::shared_ptr<Table> &slot = m_tables[key];
        if (!slot)
            slot = std::make_shared<Table>();
        t = slot;
    }
    Reservation r;
    std::lock_guard numbering(t->numbering);
    QString number = highestPlusOne();
    if (number.isEmpty())
        return r;
    QMutexLocker locker(&m_lock);
    // Numbers of saves still running are not in the table yet: go past them.
    for (int guard = 0; t->reserved.contains(number) && guard < 100000; ++guard)
        number = next(number);
    t->reserved.insert(number);
    r.m_owner = this;
    r.m_key = key;
    r.m_number = number;
    return r;
}

void TBianHaoLocks::give(const QString &key, const QString &number)
{
    std::shared_ptr<Table> t;
    {
        QMutexLocker locker(&m_lock);
        t = m_tables.value(key);
    }
    if (!t)
        return;
    // Not while another save reads the highest number: its read may have begun before this
    // number was committed and so not see it; the reservation must still turn it away.
    std::lock_guard numbering(t->numbering);
    QMutexLocker locker(&m_lock);
    t->reserved.remove(number);
}

int TBianHaoLocks::Reserved() const
{
    QMutexLocker locker(&m_lock);
    int n = 0;
    for (const auto &t : m_tables)
        n += int(t->reserved.size());
    return n;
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
