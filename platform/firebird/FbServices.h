#pragma once

#include "platform/firebird/FbAttachment.h"

#include <QString>
#include <functional>

// Backup and restore through the engine's services manager, run in this process.
// A failing service reports its error while its output is read, so both calls
// throw FbError only after the service has ended.
class FbServices {
public:
    // Receives every line of the service's verbose output, in order.
    using LineHandler = std::function<void(const QString &line)>;

    explicit FbServices(const FbCredentials &credentials = {}) : m_credentials(credentials) {}

    void backup(const QString &databasePath, const QString &backupPath, const LineHandler &onLine = {}) const;
    // Restores into `databasePath`, replacing an existing file, with page size 16384.
    // Fails while any attachment to that database is open.
    void restore(const QString &backupPath, const QString &databasePath,
                 const LineHandler &onLine = {}) const;

    // Online validation of every table and index; its report goes to `onLine`
    // (damage shows as lines with "ERROR" in them).
    void validate(const QString &databasePath, const LineHandler &onLine) const;

private:
    FbCredentials m_credentials;
};
