#pragma once

#include <QStringList>

// The program's modes without a window. Each returns the process exit code:
// 0 done, 1 refused or failed, 2 bad command line.

// pellomar-server --headless / --create-account-set (service or one creation).
int RunHeadless(const QStringList &arguments);

// pellomar-server account-set list|create|delete|backup|restore ... / admin-password:
// the administration steps with the same password check and messages (on stderr).
int RunAdminCommand(const QStringList &arguments);

// True when `arguments` name an administration command.
bool IsAdminCommand(const QStringList &arguments);

// Help text shared by the modes.
QString ServerUsage();
