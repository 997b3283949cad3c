#pragma once

#include "platform/remote/Result.h"

class QWidget;
class TDm1;

// Empties the account set (documents, words, operators) and leaves one fresh
// 管理员 without password, in one transaction on the server. Every operator
// the clearing removed is refused at their next call; sessions of 管理员
// elsewhere are sent back to the login (their password changed under them).
Result<QString> QinCuSuoYouSuJu(TDm1 &dm);

// Menu item 清除所有数据 after its right was checked: asks, clears, and
// closes `mainWindow` without the closing question, since the logged-in
// operator is gone.
void RunQinCuSuoYouSuJu(QWidget *mainWindow);
