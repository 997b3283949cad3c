#pragma once

#include "shared/CommandInfo.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class TServerClasses;

// The server end of the clients' command polls. A poll is answered as soon as a
// command is queued for its session; with nothing queued it is held open for up to
// the hold time and then answered with MessageID -1, so the poll keeps its meaning as
// the session's keep-alive. No thread is spent per waiting poll: one thread answers
// the polls whose time is up.
class CmdLongPoll {
public:
    using Reply = std::function<void(const TCommandInfo &cmd)>;
    static constexpr int DefaultHoldMs = 3000;

    // Subscribes to the session table's queue events until destroyed.
    CmdLongPoll(TServerClasses &sessions, int holdMs = DefaultHoldMs);
    // Answers every held poll with -1.
    ~CmdLongPoll();
    CmdLongPoll(const CmdLongPoll &) = delete;
    CmdLongPoll &operator=(const CmdLongPoll &) = delete;

    void SetHoldMs(int ms);
    int HoldMs() const;

    // Takes the session's oldest command (TServerClasses::GetCmd) and answers; with
    // none, holds the poll. `reply` runs once, on this thread or another.
    void Poll(const QString &id, Reply reply);
    // Held polls right now.
    int Waiting() const;

private:
    struct Waiter {
        std::chrono::steady_clock::time_point deadline;
        Reply reply;
    };
    void wake(const QStringList &ids);
    void run();

    TServerClasses &m_sessions;
    mutable std::mutex m_lock; // taken before the session table's lock, never after
    std::condition_variable m_changed;
    std::map<QString, Waiter> m_waiters; // by session ID in lower case
    int m_holdMs;
    bool m_stopping = false;
    std::thread m_thread;
};
