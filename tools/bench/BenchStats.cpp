#include "tools/bench/BenchStats.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <numeric>

double Samples::percentile(double p) const
{
    if (m_values.empty())
        return 0;
    std::vector<double> sorted = m_values;
    std::sort(sorted.begin(), sorted.end());
    const auto index =
        size_t(qBound(0.0, p / 100.0 * double(sorted.size() - 1) + 0.5, double(sorted.size() - 1)));
    return sorted[index];
}

double Samples::mean() const
{
    return m_values.empty()
               ? 0
               : std::accumulate(m_values.begin(), m_values.end(), 0.0) / double(m_values.size());
}

QString Samples::summary() const
{
    return QStringLiteral("n=%1 p50=%2 p99=%3 ms")
        .arg(count())
        .arg(percentile(50), 0, 'f', 2)
        .arg(percentile(99), 0, 'f', 2);
}

ProcessUsage ProcessUsage::of(qint64 pid)
{
    ProcessUsage usage;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return usage;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            usage.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        else if (line.startsWith("Threads:"))
            usage.threads = line.mid(8).trimmed().toInt();
    }
    return usage;
}

QString ProcessUsage::text() const
{
    return QStringLiteral("RSS %1 MB, %2 threads").arg(double(rssKb) / 1024.0, 0, 'f', 1).arg(threads);
}

void printLine(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
