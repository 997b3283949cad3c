#include "server/core/ZangTaoGuanLi.h"

#include "platform/firebird/FbError.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerLogSites.h"
#include "shared/AccountSetDb.h"
#include "shared/Log.h"
#include "shared/SqlText.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

TZangTaoResult hint(const QString &message)
{
    TZangTaoResult r;
    r.message = message;
    return r;
}

TZangTaoResult errorBox(const QString &message, const QString &detail, qint64 errorNo)
{
    TZangTaoResult r;
    r.message = message;
    r.detail = detail;
    r.errorNo = errorNo;
    return r;
}

} // namespace

TZangTaoGuanLi::TZangTaoGuanLi(QString dataDir, FbCredentials credentials, RegistryConnection &registry,
                               QString logFile)
    : m_dataDir(std::move(dataDir)), m_credentials(std::move(credentials)), m_registry(registry),
      m_logFile(std::move(logFile))
{
}

QString TZangTaoGuanLi::CheckInput(const QString &name, QString &folder)
{
    if (name.isEmpty())
        return QStringLiteral("账套名不能为空！");
    if (folder.isEmpty())
        return QStringLiteral("账套文件夹不能为空！");
    folder = folder.toLower();
    static const QRegularExpression allowed(QStringLiteral("\\A[a-z0-9]+\\z"));
    if (!allowed.match(folder).hasMatch())
        return QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！");
    return {};
}

TZangTaoResult TZangTaoGuanLi::Create(const QString &name, const QString &folderIn, const QString &remark)
{
    QString folder = folderIn;
    const QString refusal = CheckInput(name, folder);
    if (!refusal.isEmpty())
        return hint(refusal);

    DataPacket list;
    try {
        list = m_registry.select(QStringLiteral("select ztm, ztdir from ztlb"));
    } catch (const std::exception &e) {
        return errorBox(QStringLiteral("取得账套列表失败！"), QString::fromUtf8(e.what()),
                        LogSite::CreateZangTao);
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.value(row, QStringLiteral("ztm")).toString().compare(name, Qt::CaseInsensitive) == 0)
            return hint(QStringLiteral("已存在名为：") + name + QStringLiteral(" 的账套！"));
    }
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.value(row, QStringLiteral("ztdir")).toString().compare(folder, Qt::CaseInsensitive) == 0)
            return hint(QStringLiteral("文件夹：") + folder + QStringLiteral(" 已被其他账套占用！"));
    }

    const QDir data(m_dataDir);
    const QString folderPath = data.filePath(folder);
    if (!QDir(folderPath).exists() && !QDir().mkpath(folderPath))
        return hint(QStringLiteral("创建账套文件夹失败！"));
    const QString dbPath = QDir(folderPath).filePath(QStringLiteral("data.mdb"));
    // QFile::copy refuses an existing target, as it should: an earlier failed
    // attempt leaves its copy for the administrator to look at.
    if (!QFile::copy(data.filePath(QStringLiteral("data.mdb")), dbPath))
        return hint(QStringLiteral("创建账套数据库失败！"));
    QFile::setPermissions(dbPath,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

    {
        FbAttachment con;
        try {
            con = FbAttachment::open(dbPath, m_credentials);
        } catch (const std::exception &e) {
            return errorBox(QStringLiteral("创建数据库时失败002"), QString::fromUtf8(e.what()),
                            LogSite::CreateZangTao);
        }
        QString statement;
        const QString failure = runClearData(con, &statement);
        if (!failure.isEmpty())
            return errorBox(QStringLiteral("初始数据库时失败002"),
                            failure + QStringLiteral(" sql:") + statement, LogSite::CreateZangTao);
        if (!m_templatesDir.isEmpty()) {
            try {
                insertDefaultTemplates(con, m_templatesDir);
            } catch (const std::exception &e) {
                return errorBox(QStringLiteral("初始数据库时失败002"), QString::fromUtf8(e.what()),
                                LogSite::CreateZangTao);
            }
        }
    }

    try {
        m_registry.execute(QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) values (") +
                           QuotedStr(name) + QStringLiteral(",") + QuotedStr(folder) + QStringLiteral(",") +
                           QuotedStr(remark) + QStringLiteral(",") + QStringLiteral("current_timestamp)"));
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), m_logFile, LogSite::CreateZangTao);
        return hint(QStringLiteral("创建失败！"));
    }
    TZangTaoResult r;
    r.ok = true;
    r.message = QStringLiteral("创建成功！");
    return r;
}
