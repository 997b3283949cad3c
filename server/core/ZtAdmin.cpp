#include "server/core/ZtAdmin.h"

#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbCheckedRestore.h"
#include "platform/firebird/FbServices.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/ui/Prompter.h"
#include "server/core/RegistryConnection.h"
#include "server/core/ServerRuntime.h"
#include "shared/Log.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

constexpr QLatin1String Marker("$p$");
constexpr int SaltBytes = 9;    // 12 base64 characters
constexpr int DigestBytes = 16; // 22 base64 characters without padding
constexpr int Iterations = 60000;

const auto B64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray derive(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, Iterations,
                                              DigestBytes);
}

QString noRows()
{
    return QStringLiteral("没有可供操作的账套！");
}

// Folder names come from the registry; never let one leave the data folder.
bool isPlainFolder(const QString &folder)
{
    static const QRegularExpression plain(QStringLiteral("\\A[a-z0-9]+\\z"));
    return plain.match(folder).hasMatch();
}

} // namespace

QString AdminPassword::Hash(const QString &password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    for (auto &byte : salt)
        byte = char(QRandomGenerator::system()->bounded(256));
    return Marker + QString::fromLatin1(salt.toBase64(B64)) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt).toBase64(B64));
}

bool AdminPassword::IsHashed(const QString &stored)
{
    return stored.startsWith(Marker) && stored.count(QLatin1Char('$')) == 3;
}

bool AdminPassword::Matches(const QString &stored, const QString &answer)
{
    if (!IsHashed(stored))
        return stored == answer;
    const QStringList parts = stored.mid(Marker.size()).split(QLatin1Char('$'));
    const auto salt = QByteArray::fromBase64Encoding(parts.value(0).toLatin1(), B64);
    const auto digest = QByteArray::fromBase64Encoding(parts.value(1).toLatin1(), B64);
    if (!salt || !digest || salt.decoded.isEmpty() || digest.decoded.size() != DigestBytes)
        return false;
    const QByteArray mine = derive(answer, salt.decoded);
    // Compare every byte so the time taken does not tell how much matched.
    char diff = 0;
    for (int i = 0; i < DigestBytes; ++i)
        diff |= char(mine[i] ^ digest.decoded[i]);
    return diff == 0;
}

ZtAdmin::ZtAdmin(ServerRuntime &runtime, RegistryConnection &registry, std::function<bool()> serviceRunning)
    : m_runtime(runtime), m_registry(registry), m_serviceRunning(std::move(serviceRunning))
{
}

bool ZtAdmin::serviceRunning() const
{
    return m_runtime.IsServiceRunning() || (m_serviceRunning && m_serviceRunning());
}

DataPacket ZtAdmin::List() const
{
    return m_registry.select(QStringLiteral("select ztm, ztdir, bz, jlrq from ztlb order by ztm asc"));
}

std::optional<ZtRow> ZtAdmin::Find(const QString &key) const
{
    const DataPacket list = List();
    for (int row = 0; row < list.rowCount(); ++row) {
        const ZtRow r{list.value(row, QStringLiteral("ztm")).toString(),
                      list.value(row, QStringLiteral("ztdir")).toString()};
        if (r.ztdir.compare(key, Qt::CaseInsensitive) == 0 || r.ztm.compare(key, Qt::CaseInsensitive) == 0)
            return r;
    }
    return std::nullopt;
}

QString ZtAdmin::databasePath(const ZtRow &row) const
{
    return QDir(m_runtime.Paths().dataDir).filePath(row.ztdir + QStringLiteral("/data.mdb"));
}

bool ZtAdmin::CheckPassword()
{
    QString answer;
    if (!InputText(QStringLiteral("请输入管理密码(默认密码为“583”)："), answer, QLatin1Char('*')))
        return false;
    const QString logFile = m_runtime.Paths().logFile;
    QString stored;
    try {
        const DataPacket rows = m_registry.select(QStringLiteral("select * from ZTGLMM"));
        if (rows.isEmpty())
            throw std::runtime_error("ZTGLMM holds no row");
        stored = rows.value(0, QStringLiteral("mm")).toString();
    } catch (const std::exception &e) {
        MsgErrorLog(QStringLiteral("验证管理密码时出错！") + QString::fromUtf8(e.what()),
                    QString::fromUtf8(e.what()), logFile, LogSite::ZtAdminPassword);
        return false;
    }
    if (!AdminPassword::Matches(stored, answer)) {
        MsgHint(QStringLiteral("输入密码错误！"));
        return false;
    }
    if (!AdminPassword::IsHashed(stored)) {
        // The shipped registry keeps the password in clear; replace it now it is known.
        try {
            m_registry.execute(QStringLiteral("update ztglmm set mm = ") +
                               QuotedStr(AdminPassword::Hash(answer)));
        } catch (const std::exception &e) {
            WriteLog(QString::fromUtf8(e.what()), logFile, LogSite::ZtAdminPassword);
        }
    }
    return true;
}

bool ZtAdmin::Create(const ZtInfoAsker &askInfo)
{
    if (!CheckPassword())
        return false;
    QString name, folder, remark;
    if (!askInfo || !askInfo(name, folder, remark))
        return false;
    const TZangTaoResult r = m_runtime.CreateZangTao(name, folder, remark);
    if (r.errorNo != 0)
        Prompter::current().error(r.message + r.detail + QStringLiteral("错误号为：") +
                                  QString::number(r.errorNo));
    else
        MsgHint(r.message);
    return r.ok;
}

bool ZtAdmin::Delete(const std::optional<ZtRow> &row)
{
    if (!row) {
        MsgHint(noRows());
        return false;
    }
    if (serviceRunning()) {
        MsgHint(QStringLiteral(
            "此操作必须先停止服务器工作，无客户端连接的情况下进行操作！在“状态”标签停止服务器。"));
        return false;
    }
    if (!CheckPassword())
        return false;
    if (!MsgYesNo(QStringLiteral("此操作将会彻底删除所选择账套的一切数据，且不可撤消，请谨慎操作！！")))
        return false;

    const QString logFile = m_runtime.Paths().logFile;
    try {
        // Its own attachment: the row comes back if the folder cannot be removed.
        FbAttachment registry = FbAttachment::open(m_registry.path(), m_runtime.Settings().DatabaseLogin());
        FbTransaction transaction(registry);
        transaction.execute(QStringLiteral("delete from ztlb where ztm = ") + QuotedStr(row->ztm));
        const QDir folder(QDir(m_runtime.Paths().dataDir).filePath(row->ztdir));
        if (!isPlainFolder(row->ztdir) || (folder.exists() && !QDir(folder).removeRecursively())) {
            transaction.rollback();
            MsgHint(QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！"));
            return false;
        }
        transaction.commit();
    } catch (const std::exception &e) {
        MsgErrorLog(QStringLiteral("删除账套失败！") + QString::fromUtf8(e.what()),
                    QString::fromUtf8(e.what()), logFile, LogSite::ZtAdminDelete);
        return false;
    }
    return true;
}

QString ZtAdmin::BackupFilter()
{
    return QStringLiteral("备份文件(.VtBak) (*.VtBak)");
}

QString ZtAdmin::ProposedBackupName(const QString &ztdir, const QDate &day)
{
    return ztdir + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(" 备份.VtBak");
}

QString ZtAdmin::WithBackupExtension(const QString &path)
{
    const QFileInfo info(path);
    QString result = path;
    if (!info.suffix().isEmpty())
        result.chop(info.suffix().size() + 1);
    return result + QStringLiteral(".VtBak");
}

bool ZtAdmin::Backup(const std::optional<ZtRow> &row, const ZtFileChooser &files)
{
    if (!row) {
        MsgHint(noRows());
        return false;
    }
    if (!CheckPassword())
        return false;
    const auto failed = [] {
        MsgHint(QStringLiteral("账套数据备份失败！"));
        return false;
    };
    const QString chosen = files.saveFile
                               ? files.saveFile(QStringLiteral("请输入备份文件名及备份位置"), BackupFilter(),
                                                ProposedBackupName(row->ztdir, QDate::currentDate()))
                               : QString();
    if (chosen.isEmpty())
        return failed();
    const QString target = WithBackupExtension(chosen);
    if (QFileInfo::exists(target)) {
        if (!MsgYesNo(QStringLiteral("文件已存在，确认覆盖目标文件吗？")))
            return failed();
        if (!QFile::remove(target)) {
            MsgHint(QStringLiteral("目标文件被其他程序访问，不能被覆盖！"));
            return failed();
        }
    }
    try {
        FbCheckedRestore(m_runtime.Settings().DatabaseLogin()).backup(databasePath(*row), target);
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), m_runtime.Paths().logFile, LogSite::ZtAdminBackup);
        MsgHint(QStringLiteral("账套数据备份失败！\n") + QString::fromUtf8(e.what()));
        return false;
    }
    MsgHint(QStringLiteral("账套数据备份成功！"));
    return true;
}

bool ZtAdmin::Restore(const std::optional<ZtRow> &row, const ZtFileChooser &files)
{
    if (!row) {
        MsgHint(noRows());
        return false;
    }
    if (serviceRunning()) {
        MsgHint(QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。"));
        return false;
    }
    if (!CheckPassword())
        return false;
    const auto failed = [] {
        MsgHint(QStringLiteral("账套数据恢复失败！"));
        return false;
    };
    if (!MsgYesNo(QStringLiteral("此操作将会完全覆盖所选择的账套数据库，此操作不可挽回，请谨慎操作！")))
        return failed();
    const QString source =
        files.openFile ? files.openFile(QStringLiteral("请选择备份文件"), BackupFilter()) : QString();
    if (source.isEmpty())
        return failed();
    if (!QFileInfo(source).isFile()) {
        MsgHint(QStringLiteral("备份文件不存在！"));
        return failed();
    }
    if (!MsgYesNo(QStringLiteral("请再次确认，您要将要恢复的账套名为：") + row->ztm))
        return failed();
    if (!isPlainFolder(row->ztdir))
        return failed();
    try {
        // Restored beside the database and checked there; the account set is replaced
        // only by a whole, valid copy.
        FbCheckedRestore(m_runtime.Settings().DatabaseLogin()).restore(source, databasePath(*row));
    } catch (const std::exception &e) {
        WriteLog(QString::fromUtf8(e.what()), m_runtime.Paths().logFile, LogSite::ZtAdminRestore);
        MsgHint(QStringLiteral("账套数据恢复失败！\n") + QString::fromUtf8(e.what()));
        return false;
    }
    MsgHint(QStringLiteral("账套数据恢复成功！"));
    return true;
}

bool ZtAdmin::ChangePassword()
{
    if (!CheckPassword())
        return false;
    QString first, second;
    if (!InputText(QStringLiteral("请输入新的密码："), first, QLatin1Char('*')))
        return false;
    if (!InputText(QStringLiteral("请再次确认您的新密码："), second, QLatin1Char('*')))
        return false;
    first = first.trimmed();
    second = second.trimmed();
    if (first != second) {
        MsgHint(QStringLiteral("您两次输入的密码不一致!"));
        return false;
    }
    try {
        m_registry.execute(QStringLiteral("update ztglmm set mm = ") + QuotedStr(AdminPassword::Hash(first)));
    } catch (const std::exception &e) {
        MsgErrorLog(QStringLiteral("密码修改失败！") + QString::fromUtf8(e.what()),
                    QString::fromUtf8(e.what()), m_runtime.Paths().logFile, LogSite::ZtAdminNewPassword);
        return false;
    }
    MsgHint(QStringLiteral("密码修改成功！"));
    return true;
}

bool ChangeServicePort(ServerRuntime &runtime, int &port)
{
    if (runtime.IsServiceRunning()) {
        MsgHint(QStringLiteral("请先停止服务, 然后再更改端口"));
        return false;
    }
    QString answer = QString::number(runtime.Settings().DataPort());
    if (!InputText(QStringLiteral("请输入新的端口号, 范围为1-65535"), answer))
        return false;
    answer = answer.trimmed();
    if (answer.isEmpty())
        return false;
    int value = 0;
    if (!ServerSettings::ParsePort(answer, value)) {
        MsgHint(QStringLiteral("端口号只能为1-65535之间的整数!"));
        return false;
    }
    if (!runtime.Settings().SetDataPort(value))
        return false;
    port = value;
    return true;
}
