#pragma once

#include <QDateTime>

#include <functional>

// Local time as the server sees it; tests put a fixed or stepping clock in its place.
using ServerClock = std::function<QDateTime()>;

inline ServerClock SystemClock()
{
    return [] { return QDateTime::currentDateTime(); };
}
