#pragma once

#include "platform/firebird/FbAttachment.h"
#include "server/core/ServerSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Where and how many backups the unattended backups keep (set/Set.Ini, section
// DingShiBeiFen). Both the daily schedule and `account-set backup --all` use it.
struct BackupPlan {
    static constexpr const char *Section = "DingShiBeiFen";
    static constexpr const char *TimeKey = "ShiJian";        // hh:mm; empty or missing: no daily backups
    static constexpr const char *FolderKey = "WenJianJia";   // default: <root>/backup
    static constexpr const char *KeepKey = "BaoLiuShu";      // backups kept per account set, default 7
    static constexpr const char *LastDayKey = "ShangCiRiQi"; // yyyy-MM-dd of the last daily run
    static constexpr int DefaultKeep = 7;

    QTime time; // invalid: the schedule is off
    QString folder;
    int keep = DefaultKeep;
    QDate lastDay;

    static BackupPlan Read(const ServerPaths &paths);
    // Time (invalid: off), folder and count; the last day is left alone.
    bool Write(const ServerPaths &paths) const;
    static bool WriteLastDay(const ServerPaths &paths, const QDate &day);
};

// What became of one account set's backup.
struct BackupOutcome {
    QString ztdir;
    QString file; // the checked backup, when ok
    bool ok = false;
    QString error;       // why not, when not ok
    QStringList removed; // older backups deleted beyond the keep count
};

// Backs up account sets into one folder without asking anybody. Each backup is
// written under a temporary name and checked by restoring it into a scratch
// database and reading it back; only a checked backup gets its final name, and
// only then are the oldest backups of that account set beyond the keep count
// deleted. A failure therefore never costs an older good backup. Every result is
// one line in set/Backup.log and on stderr; failures also go to the error log.
class AccountSetBackup {
public:
    AccountSetBackup(ServerPaths paths, FbCredentials login, QString folder, int keep);

    // Every account set of the registry. False when any of them (or the registry) failed.
    bool RunAll(const QDateTime &now, QList<BackupOutcome> *outcomes = nullptr);
    BackupOutcome Run(const QString &ztdir, const QDateTime &now);

    // The backups of `ztdir` in the folder, oldest first (file names).
    QStringList Existing(const QString &ztdir) const;

    const QString &Folder() const { return m_folder; }
    // set/Backup.log of the root.
    static QString LogPath(const ServerPaths &paths);

private:
    void check(const QString &backupFile, const QString &ztdir) const;
    void log(const QDateTime &now, const QString &line, bool failed) const;

    ServerPaths m_paths;
    FbCredentials m_login;
    QString m_folder;
    int m_keep;
};
