#pragma once

#include <QtGlobal>

#include <atomic>

// Session ages are counted in minutes. The owner (window or headless loop)
// advances the counter from its timer; call threads only read it.
class MinuteTick {
public:
    quint32 value() const { return m_value.load(std::memory_order_relaxed); }
    void advance(quint32 minutes = 1) { m_value.fetch_add(minutes, std::memory_order_relaxed); }
    void reset() { m_value.store(0, std::memory_order_relaxed); }

private:
    std::atomic<quint32> m_value{0};
};
