#pragma once

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// Numbering of concurrent saves. A save takes its number in a short step of its own,
// one save of an account set and table at a time: the highest committed number plus
// one, moved past the numbers that other saves hold but have not committed yet. The
// number stays reserved until the save's transaction has ended, so concurrent saves
// get distinct, consecutive numbers and the engine's work runs in parallel.
class TBianHaoLocks {
public:
    class Reservation {
    public:
        Reservation() = default;
        Reservation(Reservation &&other) noexcept;
        Reservation &operator=(Reservation &&other) noexcept;
        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;
        ~Reservation() { release(); }
        const QString &Number() const { return m_number; }
        // The number is committed (or given up): later saves read it from the table.
        void release();

    private:
        friend class TBianHaoLocks;
        TBianHaoLocks *m_owner = nullptr;
        QString m_key;
        QString m_number;
    };

    // `highestPlusOne` forms the number from the committed ones (empty on failure, which
    // reserves nothing); `next` gives the number after a given one.
    Reservation Take(const QString &dbDir, const QString &table, const std::function<QString()> &highestPlusOne,
                     const std::function<QString(const QString &)> &next);

    int Reserved() const;

private:
    struct Table {
        std::mutex numbering; // held only while a number is formed
        QSet<QString> reserved;
    };
    void give(const QString &key, const QString &number);

    mutable QMutex m_lock; // guards the map and every reserved set
    QHash<QString, std::shared_ptr<Table>> m_tables;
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
