#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed number of threads running posted tasks in the order they came. stop()
// lets running tasks finish, drops the ones still waiting and joins the threads.
class RemoteWorkerPool {
public:
    using Task = std::function<void()>;

    RemoteWorkerPool() = default;
    ~RemoteWorkerPool() { stop(); }
    RemoteWorkerPool(const RemoteWorkerPool &) = delete;
    RemoteWorkerPool &operator=(const RemoteWorkerPool &) = delete;

    void start(int threads);
    void stop();
    // False when the pool is not running; the task is then dropped.
    bool post(Task task);

    int threadCount() const { return int(m_threads.size()); }
    // Tasks waiting for a thread.
    int queued() const;

private:
    void run();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_running = false;
};
