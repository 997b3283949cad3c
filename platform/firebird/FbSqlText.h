#pragma once

#include <QString>
#include <QStringList>

// Text work on SQL before it reaches the server: Firebird's DSQL knows only
// positional "?" parameters and runs one statement per call.
namespace FbSqlText {

// Replaces every named parameter ":name" outside quotes and comments by "?";
// the names, in order of appearance, go to `names`.
QString toPositional(const QString &sql, QStringList *names = nullptr);

// Splits an isql-style script into its statements. Terminators inside quotes and
// comments do not count, "SET TERM x" changes the terminator, comments are dropped,
// and isql's own commands ("SET TERM", "SET NAMES", "SET SQL DIALECT", "COMMIT", ...)
// are left out because the runner commits after every statement itself.
QStringList splitScript(const QString &script);

} // namespace FbSqlText
