#include "server/core/AccountSetBackup.h"

#include "platform/firebird/FbCheckedRestore.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerLogSites.h"
#include "server/core/ZtAdmin.h"
#include "shared/IniFile.h"
#include "shared/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

bool isPlainFolder(const QString &folder)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]+$"));
    return plain.match(folder).hasMatch();
}

// Only files named as our backups of this account set count: anything else in the
// folder is left alone.
QRegularExpression backupName(const QString &ztdir)
{
    return QRegularExpression(
        QStringLiteral("^%1 \\d{4}-\\d{2}-\\d{2} 备份\\.VtBak$").arg(QRegularExpression::escape(ztdir)));
}

QString sectionKey(const char *key)
{
    return QLatin1String(key);
}

} // namespace

BackupPlan BackupPlan::Read(const ServerPaths &paths)
{
    const IniFile ini(paths.iniFile);
    const QString section = sectionKey(Section);
    BackupPlan plan;
    const QString time = ini.readString(section, sectionKey(TimeKey), QString()).trimmed();
    plan.time = QTime::fromString(time, QStringLiteral("HH:mm"));
    if (!plan.time.isValid())
        plan.time = QTime::fromString(time, QStringLiteral("H:mm"));
    plan.folder = ini.readString(section, sectionKey(FolderKey), QString()).trimmed();
    if (plan.folder.isEmpty())
        plan.folder = paths.root + QStringLiteral("backup");
    else if (QDir::isRelativePath(plan.folder))
        plan.folder = paths.root + plan.folder;
    plan.keep = ini.readInt(section, sectionKey(KeepKey), DefaultKeep);
    plan.lastDay = QDate::fromString(ini.readString(section, sectionKey(LastDayKey), QString()), Qt::ISODate);
    return plan;
}

bool BackupPlan::Write(const ServerPaths &paths) const
{
    IniFile ini(paths.iniFile);
    const QString section = sectionKey(Section);
    return ini.writeString(section, sectionKey(TimeKey),
                           time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString()) &&
           ini.writeString(section, sectionKey(FolderKey), folder) &&
           ini.writeInt(section, sectionKey(KeepKey), keep);
}

bool BackupPlan::WriteLastDay(const ServerPaths &paths, const QDate &day)
{
    return IniFile(paths.iniFile)
        .writeString(sectionKey(Section), sectionKey(LastDayKey), day.toString(Qt::ISODate));
}

AccountSetBackup::AccountSetBackup(ServerPaths paths, FbCredentials login, QString folder, int keep)
    : m_paths(std::move(paths)), m_login(std::move(login)), m_folder(QDir::cleanPath(folder)),
      // The backup just made is always kept.
      m_keep(qMax(1, keep))
{
}

QString AccountSetBackup::LogPath(const ServerPaths &paths)
{
    return paths.setDir + QStringLiteral("Backup.log");
}

void AccountSetBackup::log(const QDateTime &now, const QString &line, bool failed) const
{
    const QString text = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line;
    QFile file(LogPath(m_paths));
    if (file.open(QIODevice::Append | QIODevice::Text))
        QTextStream(&file) << text << '\n';
    QTextStream(stderr) << text << Qt::endl;
    if (failed)
        WriteLog(line, m_paths.logFile, LogSite::ScheduledBackup);
}

QStringList AccountSetBackup::Existing(const QString &ztdir) const
{
    const QRegularExpression pattern = backupName(ztdir);
    QStringList names;
    const QStringList all = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    for (const QString &name : all) {
        if (pattern.match(name).hasMatch())
            names.append(name);
    }
    return names; // the date in the name sorts them oldest first
}

void AccountSetBackup::check(const QString &backupFile, const QString &ztdir) const
{
    const QString scratch = QDir(m_folder).filePath(QStringLiteral(".check-%1.fdb").arg(ztdir));
    QFile::remove(scratch);
    try {
        FbCheckedRestore(m_login).restore(backupFile, scratch);
        FbAttachment restored = FbAttachment::open(scratch, m_login);
        // The restored copy opens and its documents read back.
        restored.select(QStringLiteral("select count(*) from shdzb"));
        restored.select(QStringLiteral("select count(*) from shdcb"));
        restored.close();
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    QFile::remove(scratch);
}

BackupOutcome AccountSetBackup::Run(const QString &ztdir, const QDateTime &now)
{
    BackupOutcome outcome;
    outcome.ztdir = ztdir;
    const QString target = QDir(m_folder).filePath(ZtAdmin::ProposedBackupName(ztdir, now.date()));
    const QString partial = target + QStringLiteral(".part");
    const auto fail = [&](const QString &why) {
        outcome.error = why;
        QFile::remove(partial);
        log(now, QStringLiteral("账套数据备份失败！%1：%2").arg(ztdir, why), true);
        return outcome;
    };
    if (!isPlainFolder(ztdir))
        return fail(QStringLiteral("账套文件夹名不合法"));
    if (!QDir().mkpath(m_folder))
        return fail(QStringLiteral("无法创建备份文件夹 ") + m_folder);
    const QString database = m_paths.dataDir + ztdir + QStringLiteral("/data.mdb");
    if (!QFileInfo(database).isFile())
        return fail(QStringLiteral("找不到账套数据库 ") + database);
    QFile::remove(partial);
    try {
        FbCheckedRestore(m_login).backup(database, partial);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (QFileInfo(partial).size() <= 0)
        return fail(QStringLiteral("备份文件为空 ") + partial);
    try {
        check(partial, ztdir);
    } catch (const std::exception &e) {
        return fail(QStringLiteral("备份文件检查失败：") + QString::fromUtf8(e.what()));
    }
    // rename() replaces a backup of the same day in one step.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("无法命名备份文件 ") + target);
    outcome.ok = true;
    outcome.file = target;

    QStringList existing = Existing(ztdir);
    while (existing.size() > m_keep) {
        const QString oldest = existing.takeFirst();
        if (QDir(m_folder).remove(oldest))
            outcome.removed.append(oldest);
        else
            log(now, QStringLiteral("无法删除旧备份 ") + QDir(m_folder).filePath(oldest), true);
    }
    QString line = QStringLiteral("账套数据备份成功！%1 → %2").arg(ztdir, target);
    if (!outcome.removed.isEmpty())
        line += QStringLiteral("；已删除旧备份：") + outcome.removed.join(QStringLiteral("，"));
    log(now, line, false);
    return outcome;
}

bool AccountSetBackup::RunAll(const QDateTime &now, QList<BackupOutcome> *outcomes)
{
    QStringList folders;
    try {
        RegistryConnection registry(m_paths.dataDir + QStringLiteral("main.mdb"), m_login);
        const DataPacket list = registry.select(QStringLiteral("select ztdir from ztlb order by ztdir"));
        for (int row = 0; row < list.rowCount(); ++row)
            folders.append(list.value(row, QStringLiteral("ztdir")).toString());
    } catch (const std::exception &e) {
        log(now, QStringLiteral("账套数据备份失败！取得账套列表失败！") + QString::fromUtf8(e.what()), true);
        return false;
    }
    bool allOk = true;
    for (const QString &ztdir : folders) {
        const BackupOutcome outcome = Run(ztdir, now);
        allOk = allOk && outcome.ok;
        if (outcomes)
            outcomes->append(outcome);
    }
    return allOk;
}
