#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Durations of repeated operations, in milliseconds.
class Samples {
public:
    void add(double ms) { m_values.push_back(ms); }
    void add(const Samples &other) { m_values.insert(m_values.end(), other.m_values.begin(), other.m_values.end()); }
    int count() const { return int(m_values.size()); }
    double percentile(double p) const;
    double mean() const;
    QString summary() const; // "n=.. p50=.. p99=.. ms"

private:
    std::vector<double> m_values;
};

// Resident memory (kB) and thread count of a process, from /proc.
struct ProcessUsage {
    qint64 rssKb = -1;
    int threads = -1;
    static ProcessUsage of(qint64 pid);
    QString text() const;
};

void printLine(const QString &text);
