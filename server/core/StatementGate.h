#pragma once

#include <QString>

// Clients send ready-made statement texts; the server runs them only when they are
// of a kind the clients send: select (also "with … select"), insert, update,
// delete. Everything else — execute block, execute procedure, DDL, grants, set,
// commit — is refused before the engine sees it: embedded Firebird does not check
// passwords, so an "execute statement … on external" inside a block could open any
// database file, and DDL could write files anywhere.
namespace StatementGate {

// The first word after blanks and comments, in lower case; empty when there is none
// (or a comment is not closed).
QString FirstWord(const QString &sql);

bool IsAllowed(const QString &sql);

// The reason the clients show for a refused statement.
QString RefusalText(const QString &sql);

// For FbAttachment::setStatementCheck: throws FbError with RefusalText.
void Check(const QString &sql);

} // namespace StatementGate
