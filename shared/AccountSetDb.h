#pragma once

#include "platform/firebird/FbAttachment.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Database files made from the schema scripts in the db/ folder (the installed
// copy for the programs, the source tree in tests).

// Script names in the scripts folder.
inline const QString AccountSetScript = QStringLiteral("account-set.sql");
inline const QString RegistryScript = QStringLiteral("registry.sql");
inline const QString TemplateCacheScript = QStringLiteral("template-cache.sql");

// Creates the database file `path` and runs the script `scriptPath` on it. The
// file appears only once it is complete. Throws FbError (also when `path` exists).
void createDatabaseFromScript(const QString &path, const QString &scriptPath,
                              const FbCredentials &credentials = {});

// Creates `dataDir`/main.mdb (registry) and `dataDir`/data.mdb (account-set
// template, with the default print templates) from the scripts in `scriptsDir`
// where they are missing. Throws FbError.
void ensureServerDatabases(const QString &dataDir, const QString &scriptsDir,
                           const FbCredentials &credentials = {});

// Creates the client's template cache (dymb.mdb) at `path` when missing. Throws FbError.
void ensureTemplateCache(const QString &path, const QString &scriptsDir,
                         const FbCredentials &credentials = {});

// The statements that empty a fresh account set, in order: no documents, no
// words, one operator 管理员 with every right and no password.
QStringList clearDataStatements();

// Runs clearDataStatements() one at a time, each committed by itself, and stops
// at the first failure. Returns an empty text on success, else the database's
// error text (and the failing statement in `failedStatement`).
QString runClearData(FbAttachment &attachment, QString *failedStatement = nullptr);

// Default print templates beside the schema scripts: templatesDir/<kind>/<name>.pmrt.
struct DefaultTemplate {
    QString kind; // mblx, e.g. "ShdMb"
    QString name; // mbm, e.g. "送货单A4"
    QByteArray bytes;
};
QList<DefaultTemplate> defaultTemplates(const QString &templatesDir);
// The templates folder that belongs to a scripts folder.
QString defaultTemplatesDir(const QString &scriptsDir);

// Puts every default template into dymb whose kind and name are not there yet;
// returns how many it added. Throws FbError.
int insertDefaultTemplates(FbAttachment &attachment, const QString &templatesDir);

// Indexes of the header table that paging and the list's conditions rely on, as
// name and statement; db/account-set.sql creates the same ones.
QList<QPair<QString, QString>> listIndexes();

// Creates the list indexes an older account set lacks; returns how many it
// made. Throws FbError.
int upgradeAccountSet(FbAttachment &attachment);
