#pragma once

#include "platform/dataset/DataPacket.h"

#include <QString>

#include <functional>
#include <optional>

class RegistryConnection;
class ServerRuntime;

namespace LogSite {
constexpr qint64 ZtAdminPassword = 201106151650; // reading or rewriting the administration password
constexpr qint64 ZtAdminDelete = 201106151651;   // deleting an account set
constexpr qint64 ZtAdminBackup = 201106151652;   // the backup service failed
constexpr qint64 ZtAdminRestore = 201106151653;  // the restore service failed
constexpr qint64 ZtAdminNewPassword = 201106151654;
} // namespace LogSite

// The administration password is kept as a salted PBKDF2-SHA256 digest that fits the
// registry's 40-character column: "$p$" + salt (12) + "$" + digest (22), base64url.
// A stored value without the marker is an old clear-text password.
namespace AdminPassword {
QString Hash(const QString &password);
bool IsHashed(const QString &stored);
// Exact comparison (untrimmed, case-sensitive) against a digest or a clear text.
bool Matches(const QString &stored, const QString &answer);
} // namespace AdminPassword

// The account set an administration step works on (the current grid row).
struct ZtRow {
    QString ztm;
    QString ztdir;
};

// Where backup files are chosen: the window shows file dialogs, the command line
// passes the path it was given. An empty answer means cancelled.
struct ZtFileChooser {
    std::function<QString(const QString &title, const QString &filter, const QString &proposedName)> saveFile;
    std::function<QString(const QString &title, const QString &filter)> openFile;
};

// The account-set information the new-account-set dialog collects; false when cancelled.
using ZtInfoAsker = std::function<bool(QString &name, QString &folder, QString &remark)>;

// Account-set administration behind the administration password. Every question and
// message goes through the prompter (MsgHint/MsgYesNo/InputText/MsgErrorLog), so the
// window, the command line and the tests run the same steps.
class ZtAdmin {
public:
    // `serviceRunning` tells whether the account-set databases are in use; by default
    // the runtime's own service (the command line also asks for another instance).
    ZtAdmin(ServerRuntime &runtime, RegistryConnection &registry, std::function<bool()> serviceRunning = {});

    // "select ztm, ztdir, bz, jlrq from ztlb order by ztm asc"; throws FbError.
    DataPacket List() const;
    // The row of `key` (folder or name, letter case ignored), when listed.
    std::optional<ZtRow> Find(const QString &key) const;

    // Asks the password and compares it with the registry. An old clear-text
    // password that matches is rewritten as a digest.
    bool CheckPassword();

    bool Create(const ZtInfoAsker &askInfo);
    // `row` empty: the list is empty.
    bool Delete(const std::optional<ZtRow> &row);
    bool Backup(const std::optional<ZtRow> &row, const ZtFileChooser &files);
    bool Restore(const std::optional<ZtRow> &row, const ZtFileChooser &files);
    bool ChangePassword();

    static QString BackupFilter();
    // ztdir + " yyyy-MM-dd " + "备份.VtBak"
    static QString ProposedBackupName(const QString &ztdir, const QDate &day);
    // The chosen name with its extension replaced by ".VtBak".
    static QString WithBackupExtension(const QString &path);

private:
    QString databasePath(const ZtRow &row) const;

    bool serviceRunning() const;

    ServerRuntime &m_runtime;
    RegistryConnection &m_registry;
    std::function<bool()> m_serviceRunning;
};

// The port change of the service page: refused while the service runs; the answer is
// asked with the current port; an empty answer changes nothing. True with the new
// port in `port` when one was written.
bool ChangeServicePort(ServerRuntime &runtime, int &port);
