#include "platform/remote/RemoteWorkerPool.h"

#include <QtGlobal>

#include <pthread.h>

void RemoteWorkerPool::start(int threads)
{
    stop();
    std::lock_guard lock(m_lock);
    m_running = true;
    for (int i = 0; i < qMax(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
    for (auto &t : m_threads)
        pthread_setname_np(t.native_handle(), "remote-worker");
}

void RemoteWorkerPool::stop()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_running && m_threads.empty())
            return;
        m_running = false;
        m_tasks.clear();
    }
    m_wake.notify_all();
    for (auto &t : m_threads)
        t.join();
    m_threads.clear();
}

bool RemoteWorkerPool::post(Task task)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_running)
            return false;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

int RemoteWorkerPool::queued() const
{
    std::lock_guard lock(m_lock);
    return int(m_tasks.size());
}

void RemoteWorkerPool::run()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return !m_running || !m_tasks.empty(); });
            if (!m_running)
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
    }
}
