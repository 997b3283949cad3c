#pragma once

#include "platform/firebird/FbAttachment.h"

#include <QString>

// Client work on an account set runs as an ordinary database user, not as the
// administrator: it holds select, insert, update and delete on the account set's own
// tables and select on its views, and nothing else, so the engine itself refuses
// DDL, "create shadow", "alter database" and grants. The administrator login stays
// for creating, upgrading, backing up and administering databases.
namespace AccountSetAccess {

constexpr const char *DefaultClientUser = "PELLOMAR_CLIENT";

// A user name the grants can name without quoting: a letter, then letters, digits,
// '_' or '$', at most 31 characters. Compared upper-case, as the engine stores it.
bool IsValidUserName(const QString &user);

// Gives `clientUser` the missing grants on every table and view of the database,
// working as `admin`. Idempotent; throws FbError.
void Grant(const QString &databasePath, const FbCredentials &admin, const QString &clientUser);

// Opens an attachment for client work: as `clientUser` (password as the admin's,
// the embedded engine does not check it), with the statement gate installed.
FbAttachment OpenForClients(const QString &databasePath, const FbCredentials &admin,
                            const QString &clientUser);

} // namespace AccountSetAccess
