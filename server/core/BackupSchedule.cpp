#include "server/core/BackupSchedule.h"

#include "server/core/AccountSetBackup.h"

BackupSchedule::BackupSchedule(ServerPaths paths, ServerSettings settings, ServerClock clock)
    : m_paths(std::move(paths)), m_settings(std::move(settings)), m_clock(std::move(clock))
{
}

BackupSchedule::~BackupSchedule()
{
    Wait();
}

bool BackupSchedule::due(const QDateTime &now) const
{
    const BackupPlan plan = BackupPlan::Read(m_paths);
    if (!plan.time.isValid() || now.time() < plan.time)
        return false;
    return !plan.lastDay.isValid() || plan.lastDay < now.date();
}

bool BackupSchedule::RunIfDue()
{
    const QDateTime now = m_clock();
    if (!due(now))
        return false;
    // The day counts as done also when a backup failed: the failure is logged, and
    // trying again every minute would only fill the log.
    BackupPlan::WriteLastDay(m_paths, now.date());
    const BackupPlan plan = BackupPlan::Read(m_paths);
    AccountSetBackup(m_paths, m_settings.DatabaseLogin(), plan.folder, plan.keep).RunAll(now);
    return true;
}

void BackupSchedule::Poll()
{
    // Called from one thread only (the minute timer).
    if (m_busy || !due(m_clock()))
        return;
    Wait();
    m_busy = true;
    m_worker = std::thread([this] {
        RunIfDue();
        m_busy = false;
    });
}

void BackupSchedule::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}
