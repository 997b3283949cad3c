#include "shared/AccountSetDb.h"
#include "platform/firebird/FbError.h"
#include "shared/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Operators' rights strings are this long; the administrator gets every right.
constexpr int RightsLength = 268;

QString readScript(const QString &scriptPath)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly))
        throw FbError(
            QStringLiteral("Cannot read the schema script %1: %2").arg(scriptPath, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

void ensureDatabase(const QString &path, const QString &scriptPath, const FbCredentials &credentials)
{
    if (QFileInfo::exists(path))
        return;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw FbError(QStringLiteral("Cannot create the folder of %1").arg(path));
    createDatabaseFromScript(path, scriptPath, credentials);
}

} // namespace

void createDatabaseFromScript(const QString &path, const QString &scriptPath,
                              const FbCredentials &credentials)
{
    if (QFileInfo::exists(path))
        throw FbError(QStringLiteral("The database file %1 already exists").arg(path));
    const QString script = readScript(scriptPath);

    // Built under a temporary name so that a failure never leaves a half-made
    // database where the programs look for a complete one.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    try {
        FbAttachment db = FbAttachment::create(building, credentials);
        db.executeScript(script);
        if (!db.close())
            throw FbError(QStringLiteral("Cannot close the new database %1").arg(building));
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw FbError(QStringLiteral("Cannot move the new database to %1").arg(path));
    }
}

void ensureServerDatabases(const QString &dataDir, const QString &scriptsDir,
                           const FbCredentials &credentials)
{
    const QDir data(dataDir);
    const QDir scripts(scriptsDir);
    ensureDatabase(data.filePath(QStringLiteral("main.mdb")), scripts.filePath(RegistryScript), credentials);
    const QString templatePath = data.filePath(QStringLiteral("data.mdb"));
    const bool made = !QFileInfo::exists(templatePath);
    ensureDatabase(templatePath, scripts.filePath(AccountSetScript), credentials);
    // New account sets are copies of this one: they start with the default print templates.
    if (made) {
        FbAttachment db = FbAttachment::open(templatePath, credentials);
        insertDefaultTemplates(db, defaultTemplatesDir(scriptsDir));
        db.close();
    }
}

void ensureTemplateCache(const QString &path, const QString &scriptsDir, const FbCredentials &credentials)
{
    ensureDatabase(path, QDir(scriptsDir).filePath(TemplateCacheScript), credentials);
}

QStringList clearDataStatements()
{
    QStringList statements;
    for (const char *table : {"cydw", "czy", "khmc", "shdzb", "spmc", "xhgg"})
        statements.append(QStringLiteral("delete from ") + QLatin1String(table));
    statements.append(QStringLiteral("insert into czy(ygxm, qx) values ('管理员', ") +
                      QuotedStr(QString(RightsLength, QLatin1Char('1'))) + QStringLiteral(")"));
    return statements;
}

QString runClearData(FbAttachment &attachment, QString *failedStatement)
{
    for (const QString &statement : clearDataStatements()) {
        try {
            attachment.execute(statement);
        } catch (const FbError &e) {
            if (failedStatement)
                *failedStatement = statement;
            return e.message().isEmpty() ? QStringLiteral("Unknown database error") : e.message();
        }
    }
    if (failedStatement)
        failedStatement->clear();
    return QString();
}

QString defaultTemplatesDir(const QString &scriptsDir)
{
    return QDir(scriptsDir).filePath(QStringLiteral("templates"));
}

QList<DefaultTemplate> defaultTemplates(const QString &templatesDir)
{
    QList<DefaultTemplate> templates;
    const QDir root(templatesDir);
    for (const QString &kind : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir folder(root.filePath(kind));
        for (const QFileInfo &file :
             folder.entryInfoList({QStringLiteral("*.pmrt")}, QDir::Files, QDir::Name)) {
            QFile f(file.filePath());
            if (!f.open(QIODevice::ReadOnly))
                throw FbError(
                    QStringLiteral("Cannot read the template %1: %2").arg(file.filePath(), f.errorString()));
            const QString name = file.fileName().chopped(int(QStringLiteral(".pmrt").size()));
            templates.append({kind, name, f.readAll()});
        }
    }
    return templates;
}

int insertDefaultTemplates(FbAttachment &attachment, const QString &templatesDir)
{
    int added = 0;
    for (const DefaultTemplate &t : defaultTemplates(templatesDir)) {
        const DataPacket present =
            attachment.select(QStringLiteral("select count(*) from dymb where mblx = ") + QuotedStr(t.kind) +
                              QStringLiteral(" and mbm = ") + QuotedStr(t.name));
        if (present.rowCount() > 0 && present.rows.first().value(0).toLongLong() > 0)
            continue;
        attachment.execute(QStringLiteral("insert into dymb(mblx, mbm, mb) values (") + QuotedStr(t.kind) +
                               QStringLiteral(",") + QuotedStr(t.name) + QStringLiteral(", :mbb)"),
                           t.bytes);
        ++added;
    }
    return added;
}

QList<QPair<QString, QString>> listIndexes()
{
    return {
        {QStringLiteral("IDX_SHDZB_DJBH_DESC"),
         QStringLiteral("create descending index idx_shdzb_djbh_desc on shdzb (djbh)")},
        {QStringLiteral("IDX_SHDZB_YWRQ"), QStringLiteral("create index idx_shdzb_ywrq on shdzb (ywrq)")},
        {QStringLiteral("IDX_SHDZB_KHMC"), QStringLiteral("create index idx_shdzb_khmc on shdzb (khmc)")},
        {QStringLiteral("IDX_SHDZB_JSR"), QStringLiteral("create index idx_shdzb_jsr on shdzb (jsr)")},
    };
}

int upgradeAccountSet(FbAttachment &attachment)
{
    const DataPacket present = attachment.select(
        QStringLiteral("select trim(rdb$index_name) from rdb$indices where rdb$relation_name = 'SHDZB'"));
    QStringList names;
    for (const QVariantList &row : present.rows)
        names << row.value(0).toString().trimmed().toUpper();
    int made = 0;
    for (const auto &[name, ddl] : listIndexes()) {
        if (names.contains(name))
            continue;
        attachment.execute(ddl);
        ++made;
    }
    return made;
}
