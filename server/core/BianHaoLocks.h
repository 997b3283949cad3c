#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <mutex>

// Numbering of one account set and document table runs one save at a time: the
// number is read, used and committed before the next save reads it, so concurrent
// saves get distinct, consecutive numbers instead of colliding on the unique key.
class TBianHaoLocks {
public:
    // Held from reading the highest number until the save's transaction has ended.
    std::unique_lock<std::mutex> Lock(const QString &dbDir, const QString &table);

private:
    QMutex m_lock;
    QHash<QString, std::shared_ptr<std::mutex>> m_locks;
};

// Serial numbers of new documents: the moment of the save as "yyyymmddhhnnsszzz",
// moved on to the next free millisecond when another save already took this one.
class TLshSource {
public:
    QString Next(const QDateTime &now);

private:
    QMutex m_lock;
    qint64 m_lastMs = 0;
};
