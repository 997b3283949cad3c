#pragma once

#include "platform/firebird/FbAttachment.h"

#include <QString>

class RegistryConnection;

// Outcome of an administration step. A failure with an error number is shown in
// the error box (message, then the number) and its detail goes to the log; any
// other message is a plain hint.
struct TZangTaoResult {
    bool ok = false;
    QString message;
    QString detail;
    qint64 errorNo = 0;
};

// Account-set administration shared by the window and the command line.
class TZangTaoGuanLi {
public:
    TZangTaoGuanLi(QString dataDir, FbCredentials credentials, RegistryConnection &registry, QString logFile);

    // The checks of the account-set dialog. `folder` comes back in lower case.
    // Empty result: the input is acceptable.
    static QString CheckInput(const QString &name, QString &folder);

    // Creates an account set: folder, copy of the template data.mdb, the clear-data
    // statements, registry row. Input is checked as the dialog does.
    TZangTaoResult Create(const QString &name, const QString &folder, const QString &remark);

    // Folder of the default print templates every new account set gets.
    void SetDefaultTemplatesDir(const QString &dir) { m_templatesDir = dir; }

private:
    QString m_dataDir;
    FbCredentials m_credentials;
    RegistryConnection &m_registry;
    QString m_logFile;
    QString m_templatesDir;
};
