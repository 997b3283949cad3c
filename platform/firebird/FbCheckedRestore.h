#pragma once

#include "platform/firebird/FbServices.h"

#include <QString>

// Backup and restore that never leave a damaged file in place of a good one.
//
// The engine's restore does not always report failure: a backup cut short ends with
// "Backup incomplete" from gbak while the service still ends cleanly, and what was
// restored so far stays behind. So a restore goes into a temporary file beside the
// target, is checked there, and only then replaces the target by one rename. A
// backup is written beside its target and renamed once its output says it is whole.
class FbCheckedRestore {
public:
    explicit FbCheckedRestore(const FbCredentials &credentials = {}) : m_credentials(credentials) {}

    // Throws FbError with the reason; the database is then exactly as before.
    void restore(const QString &backupPath, const QString &databasePath,
                 const FbServices::LineHandler &onLine = {}) const;
    // Throws FbError with the reason; no file is then left under `backupPath`.
    void backup(const QString &databasePath, const QString &backupPath,
                const FbServices::LineHandler &onLine = {}) const;

    // The checks a restored database passes: the engine brought it online (a restore
    // that stopped early leaves it shut down), online validation finds no error, and
    // every table's rows can be read. Throws FbError with the reason.
    void check(const QString &databasePath) const;

    static QString temporaryPath(const QString &target) { return target + QStringLiteral(".restoring"); }

private:
    FbCredentials m_credentials;
};
