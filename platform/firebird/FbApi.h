#pragma once

// Internal helpers of the Firebird layer; not for use outside platform/firebird.

#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbError.h"

#include <QByteArray>

#include <firebird/Interface.h>
#include <map>
#include <mutex>
#include <utility>

// A status object for one call sequence on the current thread. Firebird status
// objects are not shared between threads, so each operation makes its own.
class FbStatus {
public:
    FbStatus() : m_wrapper(FbEnvironment::master()->getStatus()) {}
    ~FbStatus() { m_wrapper.dispose(); }
    FbStatus(const FbStatus &) = delete;
    FbStatus &operator=(const FbStatus &) = delete;

    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Firebird's formatted text of a failed status (every line of it).
FbError fbErrorFrom(const Firebird::IStatus *status);

// Runs `call`, turning the library's exceptions into FbError.
template <class Call> auto fbGuard(Call &&call) -> decltype(call())
{
    try {
        return call();
    } catch (const Firebird::FbException &e) {
        throw fbErrorFrom(e.getStatus());
    }
}

// Statements of one attachment prepared once and run again in any of its
// transactions. Freed before the attachment detaches.
class FbStatementCache {
public:
    static constexpr size_t Capacity = 32;
    ~FbStatementCache() { clear(); }

    Firebird::IStatement *find(const QByteArray &sql)
    {
        std::lock_guard lock(m_lock);
        const auto it = m_statements.find(sql);
        return it == m_statements.end() ? nullptr : it->second;
    }
    // False when full: the caller then frees the statement itself.
    bool insert(const QByteArray &sql, Firebird::IStatement *statement)
    {
        std::lock_guard lock(m_lock);
        if (m_statements.size() >= Capacity)
            return false;
        m_statements.emplace(sql, statement);
        return true;
    }
    void clear()
    {
        std::lock_guard lock(m_lock);
        for (auto &[sql, statement] : m_statements) {
            FbStatus holder;
            try {
                statement->free(holder.get());
            } catch (const Firebird::FbException &) {
                statement->release();
            }
        }
        m_statements.clear();
    }

private:
    std::mutex m_lock;
    std::map<QByteArray, Firebird::IStatement *> m_statements;
};
